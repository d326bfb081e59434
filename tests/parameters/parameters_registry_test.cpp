#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "parameters/parameters.h"

namespace {

QThread* here() { return QThread::currentThread(); }

namespace MixMode {
enum Enum : int
{
    NORMAL = 0,
    MULTIPLY = 6,
};
}

// The settings of a layer, as a layer keeps them.
struct LayerSettings
{
    float opacity = 0;
    bool visible = false;
    bool locked = true;
    MixMode::Enum mode = MixMode::NORMAL;
    std::string name;
    bool referential = true;

    Parameters<LayerParameterIds::Enum> registry;

    LayerSettings()
    {
        using namespace LayerParameterIds;
        registry.AddParameter(OPACITY, new ParameterFloat(&opacity, OPACITY, "LayerParameterIds::OPACITY", 0, 1, 1));
        registry.AddParameter(VISIBLE, new ParameterBool(&visible, VISIBLE, "LayerParameterIds::VISIBLE", true));
        registry.AddParameter(LOCKED, new ParameterBool(&locked, LOCKED, "LayerParameterIds::LOCKED", false));
        registry.AddParameter(BLENDING_MODE, new ParameterEnumTarget<MixMode::Enum>(
                                                 &mode, BLENDING_MODE, "LayerParameterIds::BLENDING_MODE",
                                                 MixMode::NORMAL));
        registry.AddParameter(NAME, new ParameterString(&name, NAME, "LayerParameterIds::NAME", "Layer 1"));
        registry.AddParameter(IS_REFERENTIAL, new ParameterBool(&referential, IS_REFERENTIAL,
                                                                "LayerParameterIds::IS_REFERENTIAL", false));
    }
};

std::string captured_cerr(std::function<void ()> const& f)
{
    std::ostringstream captured;
    std::streambuf* const old = std::cerr.rdbuf(captured.rdbuf());
    f();
    std::cerr.rdbuf(old);
    return captured.str();
}

TEST(ParameterRegistry, FallbacksForMissingIds)
{
    using Layer = Parameters<LayerParameterIds::Enum>;
    Layer registry;
    auto const id7 = LayerParameterIds::Enum(7);
    struct Row
    {
        std::function<Parameter* (Layer&)> get;
        char const* name;
        ParameterType::Enum type;
        char const* text; // ValueToString of the zero value
    };
    Row const rows[] = {
        {[&](Layer& r) { return r.GetInt(id7); }, "UNKNOWN_SAFETY_INT::7", ParameterType::INT, "0"},
        {[&](Layer& r) { return r.GetFloat(id7); }, "UNKNOWN_SAFETY_FLOAT::7", ParameterType::FLOAT, "0"},
        {[&](Layer& r) { return r.GetBool(id7); }, "UNKNOWN_SAFETY_BOOL::7", ParameterType::BOOL, "0"},
        {[&](Layer& r) { return r.GetString(id7); }, "UNKNOWN_SAFETY_STRING::7", ParameterType::STRING, ""},
        {[&](Layer& r) { return r.GetColor(LayerParameterIds::Enum(63)); }, "UNKNOWN_SAFETY_STRING::63",
         ParameterType::COLOR, "(  0,  0,  0,  0)"},
        {[&](Layer& r) { return r.GetCoord2f(LayerParameterIds::Enum(63)); }, "UNKNOWN_SAFETY_STRING::63",
         ParameterType::COORD2F, "[0, 0]"},
        {[&](Layer& r) { return r.GetEnum(id7); }, "UNKNOWN_SAFETY_ENUM::7", ParameterType::ENUM, "0"},
    };
    for (Row const& r : rows) {
        Parameter* const first = r.get(registry);
        ASSERT_NE(first, nullptr) << r.name;
        EXPECT_EQ(first->mName, r.name);
        EXPECT_EQ(first->mType, r.type) << r.name;
        EXPECT_EQ(first->ValueToString(), r.text) << r.name;
        // Writes through a fallback reach nothing: the next lookup is a new zero.
        first->ValueFromString("1");
        Parameter* const second = r.get(registry);
        EXPECT_NE(second, first) << r.name;
        EXPECT_EQ(second->ValueToString(), r.text) << r.name;
        EXPECT_FALSE(registry.HasParameter(LayerParameterIds::Enum(first->mId))) << r.name;
        EXPECT_EQ(registry.GetParameter(LayerParameterIds::Enum(first->mId)), nullptr) << r.name;
    }
    EXPECT_EQ(registry.Count(), 0u);

    ParameterFloat* const f = registry.GetFloat(id7);
    EXPECT_EQ(f->mpRangeMap->mOutFrom, 0);
    EXPECT_EQ(f->mpRangeMap->mOutTo, 1);
    EXPECT_EQ(f->mpRangeMap->mInTo, 1);
    ParameterInt* const i = registry.GetInt(id7);
    EXPECT_EQ(i->mpRangeMap->mOutTo, 1);
    i->SetOutputValue(5);
    EXPECT_EQ(i->mValue, 1);

    ParameterEnum* const e = registry.GetEnum(id7);
    EXPECT_FALSE(e->IsEnum(typeid(MixMode::Enum)));
    EXPECT_FALSE(e->IsEnum(typeid(LayerParameterIds::Enum)));

    Parameters<FluidParameterIds::Enum> fluid;
    EXPECT_EQ(fluid.GetFloat(FluidParameterIds::showWater)->mName, "UNKNOWN_SAFETY_FLOAT::51");
}

TEST(ParameterRegistry, TypedGetterOfAnotherClassGivesAFallbackNotForeignMemory)
{
    LayerSettings layer;
    using namespace LayerParameterIds;
    struct Row
    {
        std::function<Parameter* ()> get;
        char const* fallbackName;
    };
    auto& r = layer.registry;
    Row const rows[] = {
        {[&] { return r.GetString(OPACITY); }, "UNKNOWN_SAFETY_STRING::0"},
        {[&] { return r.GetInt(OPACITY); }, "UNKNOWN_SAFETY_INT::0"},
        {[&] { return r.GetFloat(VISIBLE); }, "UNKNOWN_SAFETY_FLOAT::1"},
        {[&] { return r.GetEnum(NAME); }, "UNKNOWN_SAFETY_ENUM::4"},
        {[&] { return r.GetColor(NAME); }, "UNKNOWN_SAFETY_STRING::4"},
        {[&] { return r.GetCoord2f(BLENDING_MODE); }, "UNKNOWN_SAFETY_STRING::3"},
        {[&] { return r.GetBool(BLENDING_MODE); }, "UNKNOWN_SAFETY_BOOL::3"},
    };
    for (Row const& row : rows) {
        Parameter* got = nullptr;
        std::string const err = captured_cerr([&] { got = row.get(); });
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->mName, row.fallbackName);
        EXPECT_EQ(err.rfind("ERROR: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The right class finds the stored parameter, without a word.
    std::string const err = captured_cerr([&] {
        EXPECT_EQ(r.GetFloat(OPACITY)->mName, "LayerParameterIds::OPACITY");
        EXPECT_EQ(r.GetEnum(BLENDING_MODE)->mName, "LayerParameterIds::BLENDING_MODE");
        EXPECT_EQ(r.GetString(NAME)->mValue, "Layer 1");
    });
    EXPECT_EQ(err, "");
}

TEST(ParameterRegistry, HasSameValuesAsIsOneSided)
{
    float a0 = 0, a1 = 0, b0 = 0, b1 = 0, b2 = 0;
    using Ids = StringsParameterIds::Enum;
    Parameters<Ids> a, b;
    a.AddParameter(Ids(0), new ParameterFloat(&a0, 0, "X", 0, 10, 2));
    a.AddParameter(Ids(1), new ParameterFloat(&a1, 1, "Y", 0, 10, 3));
    b.AddParameter(Ids(0), new ParameterFloat(&b0, 0, "X", 0, 10, 2));
    b.AddParameter(Ids(1), new ParameterFloat(&b1, 1, "Y", 0, 10, 3));
    b.AddParameter(Ids(2), new ParameterFloat(&b2, 2, "Z", 0, 10, 4));
    EXPECT_TRUE(a.HasSameValuesAs(&b));
    EXPECT_FALSE(b.HasSameValuesAs(&a));
    EXPECT_TRUE(a.HasSameValuesAs(&a));
    EXPECT_TRUE(Parameters<Ids>().HasSameValuesAs(&a));
    b.GetFloat(Ids(1))->SetOutputValue(5);
    EXPECT_FALSE(a.HasSameValuesAs(&b));
    EXPECT_FALSE(b.HasSameValuesAs(&a));
}

TEST(ParameterRegistry, SnapshotAndRestoreThroughSetValuesFrom)
{
    LayerSettings layer;
    std::vector<std::string> notified;
    layer.registry.AddOnChangeCallback(here(), [&](Parameter* p) { notified.push_back(p->mName); }, false);

    Parameters<LayerParameterIds::Enum> snapshot;
    snapshot.SetValuesFrom(&layer.registry);
    ASSERT_EQ(snapshot.Count(), 6u);
    EXPECT_TRUE(snapshot.HasSameValuesAs(&layer.registry));
    EXPECT_TRUE(layer.registry.HasSameValuesAs(&snapshot));
    layer.registry.ForEachParameter([&](LayerParameterIds::Enum id, Parameter* p) {
        Parameter* const copy = snapshot.GetParameter(id);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, p);
        EXPECT_EQ(copy->mName, p->mName);
    });
    // The snapshot is bound to the layer's variables but carries no listeners.
    EXPECT_EQ(snapshot.GetFloat(LayerParameterIds::OPACITY)->mpTargetVar, &layer.opacity);
    snapshot.GetEnum(LayerParameterIds::BLENDING_MODE)->ValueFromString("6");
    snapshot.GetEnum(LayerParameterIds::BLENDING_MODE)->ValueFromString("0");
    EXPECT_TRUE(notified.empty());

    // The user changes the opacity; the snapshot applied back restores it
    // and tells the layer's listeners of that one parameter only.
    layer.registry.GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(0.25f);
    notified.clear();
    layer.registry.SetValuesFrom(&snapshot);
    EXPECT_EQ(layer.registry.GetFloat(LayerParameterIds::OPACITY)->mValue, 1);
    EXPECT_EQ(notified, std::vector<std::string>{"LayerParameterIds::OPACITY"});
}

TEST(ParameterRegistry, SetValuesFromClonesWhatTheTargetLacksAndKeepsItsOwn)
{
    float own = 7, shared = 0, only = 0;
    using Ids = CoronaFieldsParameterIds::Enum;
    Parameters<Ids> target, source;
    target.AddParameter(CoronaFieldsParameterIds::OPACITY, new ParameterFloat(&own, 51, "O", 0, 10, 7));
    target.AddParameter(CoronaFieldsParameterIds::GLOW_RADIUS, new ParameterFloat(&own, 61, "G", 0, 10, 1));
    source.AddParameter(CoronaFieldsParameterIds::GLOW_RADIUS, new ParameterFloat(&shared, 61, "G", 0, 100, 50));
    source.AddParameter(CoronaFieldsParameterIds::FIELD_MASS, new ParameterFloat(&only, 64, "M", 0, 1, 0.5f));
    target.SetValuesFrom(&source);
    EXPECT_EQ(target.Count(), 3u);
    EXPECT_EQ(target.GetFloat(CoronaFieldsParameterIds::OPACITY)->mValue, 7);
    // A number takes over the source's range too.
    EXPECT_EQ(target.GetFloat(CoronaFieldsParameterIds::GLOW_RADIUS)->mValue, 50);
    EXPECT_EQ(target.GetFloat(CoronaFieldsParameterIds::GLOW_RADIUS)->mpRangeMap->mOutTo, 100);
    ParameterFloat* const clone = target.GetFloat(CoronaFieldsParameterIds::FIELD_MASS);
    EXPECT_NE(clone, source.GetParameter(CoronaFieldsParameterIds::FIELD_MASS));
    EXPECT_EQ(clone->mpTargetVar, &only);

    // CopyValuesFrom copies only ids both hold, clamped to this side's range.
    Parameters<Ids> narrow;
    float n = 0;
    narrow.AddParameter(CoronaFieldsParameterIds::GLOW_RADIUS, new ParameterFloat(&n, 61, "G", 0, 10, 1));
    narrow.AddParameter(CoronaFieldsParameterIds::BLUR_RADIUS, new ParameterFloat(&n, 62, "B", 0, 10, 3));
    narrow.CopyValuesFrom(&source);
    EXPECT_EQ(narrow.GetFloat(CoronaFieldsParameterIds::GLOW_RADIUS)->mValue, 10);
    EXPECT_EQ(narrow.GetFloat(CoronaFieldsParameterIds::BLUR_RADIUS)->mValue, 3);
    EXPECT_EQ(narrow.Count(), 2u);
}

// A listener runs without the registry's lock: another thread that reads a
// parameter meanwhile is not kept waiting. A layer's listeners take the
// layer manager's lock, which the window's thread holds while it reads the
// layer's parameters; with the registry's lock held around the listeners
// the two threads would wait for each other for ever.
TEST(ParameterRegistry, ListenersRunWithoutTheRegistrysLock)
{
    using Registry = Parameters<LayerParameterIds::Enum>;
    struct Row
    {
        char const* name;
        // Makes a change that runs the listener (or adds it, with call_now).
        std::function<void(LayerSettings&, Registry&, std::function<void(Parameter*)> const&)> change;
    };
    Row const rows[] = {
        {"SetValuesFrom", [](LayerSettings& layer, Registry& other, auto const&) { layer.registry.SetValuesFrom(&other); }},
        {"CopyValuesFrom", [](LayerSettings& layer, Registry& other, auto const&) { layer.registry.CopyValuesFrom(&other); }},
        {"AddOnChangeCallback, called now", [](LayerSettings& layer, Registry&, auto const& listener) {
             layer.registry.AddOnChangeCallback(here(), listener, true);
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        LayerSettings layer;
        Registry other;
        other.SetValuesFrom(&layer.registry);
        other.GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(0.25f);
        std::vector<std::thread> readers;
        int calls = 0;
        int readInTime = 0;
        auto const listener = [&](Parameter*) {
            ++calls;
            auto done = std::make_shared<std::atomic<bool>>(false);
            readers.emplace_back([&layer, done] {
                layer.registry.GetFloat(LayerParameterIds::OPACITY);
                *done = true;
            });
            auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!*done && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (*done)
                ++readInTime;
        };
        if (std::string(row.name).find("called now") == std::string::npos)
            layer.registry.AddOnChangeCallback(here(), listener, false);
        row.change(layer, other, listener);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_GE(calls, 1);
        EXPECT_EQ(readInTime, calls);
    }
}

TEST(ParameterRegistry, AddOnChangeCallbackWithCallNow)
{
    LayerSettings layer;
    std::multiset<std::string> calls;
    layer.registry.AddOnChangeCallback(here(), [&](Parameter* p) { calls.insert(p->mName); }, true);
    EXPECT_EQ(calls.size(), 6u);
    layer.registry.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) { EXPECT_EQ(calls.count(p->mName), 1u); });

    LayerSettings quiet;
    int count = 0;
    quiet.registry.AddOnChangeCallback(here(), [&](Parameter*) { ++count; }, false);
    EXPECT_EQ(count, 0);
    quiet.registry.GetBool(LayerParameterIds::LOCKED)->ValueFromString("1");
    EXPECT_EQ(count, 1);

    // A parameter added afterwards does not get the listener.
    int later = 0;
    auto const extra = LayerParameterIds::Enum(9);
    quiet.registry.AddParameter(extra, new ParameterInt(&later, 9, "Extra", 0, 10, 0));
    quiet.registry.GetInt(extra)->SetOutputValue(4);
    EXPECT_EQ(count, 1);

    // Blocked parameters are not called now.
    LayerSettings blocked;
    blocked.registry.GetParameter(LayerParameterIds::NAME)->BlockCallbacks(true);
    int blockedCount = 0;
    blocked.registry.AddOnChangeCallback(here(), [&](Parameter*) { ++blockedCount; }, true);
    EXPECT_EQ(blockedCount, 5);

    Parameters<LayerParameterIds::Enum> empty;
    empty.AddOnChangeCallback(here(), [&](Parameter*) { ++blockedCount; }, true);
    EXPECT_EQ(blockedCount, 5);
}

TEST(ParameterRegistry, ClearKeepsSharedParametersAlive)
{
    LayerSettings layer;
    std::shared_ptr<Parameter> held = layer.registry.ShareParameter(LayerParameterIds::OPACITY);
    std::weak_ptr<Parameter> dropped = layer.registry.ShareParameter(LayerParameterIds::LOCKED);
    ParameterFloat* const raw = layer.registry.GetFloat(LayerParameterIds::OPACITY);
    layer.registry.Clear();
    EXPECT_EQ(layer.registry.Count(), 0u);
    for (auto const& row : parameter_id_table(LayerParameterIds::Enum()))
        EXPECT_FALSE(layer.registry.HasParameter(LayerParameterIds::Enum(row.mValue))) << row.mName;
    EXPECT_EQ(layer.registry.GetFloat(LayerParameterIds::OPACITY)->mName, "UNKNOWN_SAFETY_FLOAT::0");
    // A holder's parameter still works; an unheld one is gone.
    EXPECT_EQ(held.get(), raw);
    raw->SetOutputValue(0.5f);
    EXPECT_TRUE(raw->UpdateTargetVar());
    EXPECT_EQ(layer.opacity, 0.5f);
    EXPECT_TRUE(dropped.expired());
}

TEST(ParameterRegistry, AddParameterWithAnExistingIdReplacesIt)
{
    float a = 0, b = 0;
    Parameters<PaletteParameterIds::Enum> registry;
    registry.AddParameter(PaletteParameterIds::GRADIENT_SPEED, new ParameterFloat(&a, 2, "first", 0, 1, 0.1f));
    std::weak_ptr<Parameter> first = registry.ShareParameter(PaletteParameterIds::GRADIENT_SPEED);
    registry.AddParameter(PaletteParameterIds::GRADIENT_SPEED, new ParameterFloat(&b, 2, "second", 0, 1, 0.2f));
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_EQ(registry.GetParameter(PaletteParameterIds::GRADIENT_SPEED)->mName, "second");
    EXPECT_TRUE(first.expired());
    registry.AddParameter(PaletteParameterIds::GRADIENT_SPEED, nullptr);
    EXPECT_EQ(registry.GetParameter(PaletteParameterIds::GRADIENT_SPEED)->mName, "second");
}

TEST(ParameterRegistry, IterationCountAndLookupByName)
{
    LayerSettings layer;
    EXPECT_EQ(layer.registry.Count(), 6u);
    std::vector<int> ids;
    layer.registry.ForEachParameter([&](LayerParameterIds::Enum id, Parameter* p) {
        ids.push_back(id);
        EXPECT_EQ(p->mId, int(id));
    });
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(layer.registry.GetParameterByName("LayerParameterIds::NAME"),
              layer.registry.GetParameter(LayerParameterIds::NAME));
    EXPECT_EQ(layer.registry.GetParameterByName("NAME"), nullptr);

    // The walk may change the registry.
    layer.registry.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
        layer.registry.Clear();
        EXPECT_FALSE(p->mName.empty());
    });
    EXPECT_EQ(layer.registry.Count(), 0u);
}

TEST(ParameterRegistry, UpdateTargetVarsReportsAnyChange)
{
    LayerSettings layer;
    EXPECT_FALSE(layer.registry.UpdateTargetVars());
    layer.registry.GetBool(LayerParameterIds::VISIBLE)->ValueFromString("0");
    layer.registry.GetString(LayerParameterIds::NAME)->ValueFromString("Sky");
    EXPECT_TRUE(layer.registry.UpdateTargetVars());
    EXPECT_FALSE(layer.visible);
    EXPECT_EQ(layer.name, "Sky");
    EXPECT_FALSE(layer.registry.UpdateTargetVars());
}

TEST(ParameterRegistry, CopiesOfARegistryCarryNoListenersOfTheSource)
{
    LayerSettings layer;
    int sourceCalls = 0;
    layer.registry.AddOnChangeCallback(CALLBACKS_ANY_THREAD, [&](Parameter*) { ++sourceCalls; }, false);
    layer.registry.GetEnum(LayerParameterIds::BLENDING_MODE)
        ->mOnChangeCallbacksTyped.Add(here(), [&](ParameterEnum*) { ++sourceCalls; });

    Parameters<LayerParameterIds::Enum> copy(layer.registry);
    Parameters<LayerParameterIds::Enum> assigned;
    float stale = 0;
    assigned.AddParameter(LayerParameterIds::Enum(8), new ParameterFloat(&stale, 8, "stale", 0, 1, 0));
    assigned = layer.registry;
    int k = 0;
    for (Parameters<LayerParameterIds::Enum>* r : {&copy, &assigned}) {
        ++k;
        EXPECT_EQ(r->Count(), 6u);
        EXPECT_TRUE(r->HasSameValuesAs(&layer.registry));
        EXPECT_NE(r->GetParameter(LayerParameterIds::BLENDING_MODE),
                  layer.registry.GetParameter(LayerParameterIds::BLENDING_MODE));
        EXPECT_EQ(r->GetEnum(LayerParameterIds::BLENDING_MODE)->mName, "LayerParameterIds::BLENDING_MODE");
        ParameterEnum* const mode = r->GetEnum(LayerParameterIds::BLENDING_MODE);
        mode->mValue = 3 * k;
        mode->OnChange();
        r->GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(0.1f * k);
        EXPECT_TRUE(r->UpdateTargetVars());
    }
    EXPECT_FALSE(assigned.HasParameter(LayerParameterIds::Enum(8)));
    EXPECT_EQ(sourceCalls, 0);
    EXPECT_EQ(int(layer.mode), 6); // the copies share the layer's variables
    auto const& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.Count(), 6u);
}

TEST(ParameterRegistry, DestroyingARegistryFreesItsParametersAndKeepsTheVariables)
{
    std::weak_ptr<Parameter> watched;
    float opacity = 0;
    {
        Parameters<LayerParameterIds::Enum> registry;
        registry.AddParameter(LayerParameterIds::OPACITY, new ParameterFloat(&opacity, 0, "O", 0, 1, 0.3f));
        watched = registry.ShareParameter(LayerParameterIds::OPACITY);
        registry.GetFloat(LayerParameterIds::OPACITY)->SetOutputValue(0.6f);
        registry.UpdateTargetVars();
        registry.GetFloat(LayerParameterIds::Enum(5)); // a fallback, freed with the registry
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(opacity, 0.6f);
}

// Brushes renew their pressure-adjusted copies with Clear and SetValuesFrom
// at every stroke; the replaced clones must be freed, or every stroke leaks a
// whole set. LeakSanitizer checks the rest at exit.
TEST(ParameterRegistry, ClearAndSetValuesFromLoopFreesTheReplacedClones)
{
    LayerSettings layer;
    Parameters<LayerParameterIds::Enum> pressure;
    std::vector<std::weak_ptr<Parameter>> earlier;
    std::shared_ptr<Parameter> heldByUndo;
    for (int i = 0; i < 10000; ++i) {
        pressure.Clear();
        pressure.SetValuesFrom(&layer.registry);
        if (i == 3)
            heldByUndo = pressure.ShareParameter(LayerParameterIds::NAME);
        if (i < 3)
            earlier.push_back(pressure.ShareParameter(LayerParameterIds::OPACITY));
    }
    EXPECT_EQ(pressure.Count(), 6u);
    for (auto const& w : earlier)
        EXPECT_TRUE(w.expired());
    ASSERT_NE(heldByUndo, nullptr);
    EXPECT_EQ(heldByUndo->ValueToString(), "Layer 1");
    EXPECT_TRUE(heldByUndo->ValueFromString("kept"));
}

TEST(ParameterRegistry, TwoRegistriesCopiedBothWaysDoNotDeadlock)
{
    LayerSettings a, b;
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i)
            b.registry.CopyValuesFrom(&a.registry);
        done = true;
    });
    for (int i = 0; i < 2000; ++i) {
        a.registry.CopyValuesFrom(&b.registry);
        EXPECT_TRUE(a.registry.HasSameValuesAs(&a.registry));
    }
    other.join();
    EXPECT_TRUE(done);
}

TEST(ParameterRegistry, PrintAllParametersWritesNothing)
{
    LayerSettings layer;
    std::ostringstream out;
    std::streambuf* const old = std::cout.rdbuf(out.rdbuf());
    std::string const err = captured_cerr([&] { layer.registry.PrintAllParameters(); });
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err, "");
}

} // namespace
