#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"

namespace {

QThread* here() { return QThread::currentThread(); }

std::string printed(Parameter const& p)
{
    std::ostringstream os;
    os << p;
    return os.str();
}

// Stand-ins for enumerations of the higher libraries.
namespace MixMode {
enum Enum : int
{
    NORMAL = 0,
    MULTIPLY = 6,
    LUMINOSITY = 22,
};
}

namespace Loading {
enum Enum : int
{
    DRY = 0,
    WET = 1,
};
}

// Every parameter class over its own variable, with one value.
struct AllKinds
{
    std::string text;
    ColorA8 color;
    Coord2d<float> point;
    Coord2d<int> cell;
    MixMode::Enum mode = MixMode::NORMAL;

    std::unique_ptr<Parameter> Make(ParameterType::Enum type)
    {
        switch (type) {
        case ParameterType::STRING: return std::make_unique<ParameterString>(&text, 4, "S", "init");
        case ParameterType::COLOR: return std::make_unique<ParameterColor>(&color, 59, "C", ColorA8(1, 2, 3, 4));
        case ParameterType::COORD2F: return std::make_unique<ParameterCoord2f>(&point, 63, "F", Coord2d<float>(5, 6));
        case ParameterType::COORD2I: return std::make_unique<ParameterCoord2i>(&cell, 0, "I", Coord2d<int>(7, 8));
        case ParameterType::ENUM:
            return std::make_unique<ParameterEnumTarget<MixMode::Enum>>(&mode, 3, "E", MixMode::Enum(2));
        default: return nullptr;
        }
    }
};

TEST(ParameterValues, ValueFromStringTable)
{
    struct Row
    {
        ParameterType::Enum type;
        char const* text;
        bool ok;
        char const* after; // ValueToString afterwards
    };
    Row const rows[] = {
        {ParameterType::STRING, "", true, ""},
        {ParameterType::STRING, " two  words\t\n", true, " two  words\t\n"},
        {ParameterType::STRING, "Init", true, "Init"},
        {ParameterType::COLOR, "(255,  0,  0,255)", true, "(255,  0,  0,255)"},
        {ParameterType::COLOR, "(7,0,255,9)", true, "(  7,  0,255,  9)"},
        {ParameterType::COLOR, "colour (1, 2, 3, 4) and more", true, "(  1,  2,  3,  4)"},
        {ParameterType::COLOR, "(1,2,3,4", true, "(  1,  2,  3,  4)"},
        {ParameterType::COLOR, "(1;x,2,3,4)", true, "(  1,  2,  3,  4)"},
        {ParameterType::COLOR, "1,2,3,4)", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "(1,2,3)", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "(1,2,3,", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "(1,2,x,4)", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "(1,2,3,256)", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "(-1,2,3,4)", false, "(  3,  2,  1,  4)"},
        {ParameterType::COLOR, "", false, "(  3,  2,  1,  4)"},
        {ParameterType::COORD2F, "1 2", true, "[1, 2]"},
        {ParameterType::COORD2F, "1\t2", true, "[1, 2]"},
        {ParameterType::COORD2F, " 1\n2", true, "[1, 2]"},
        {ParameterType::COORD2F, "1e3 -2.5E-1", true, "[1000, -0.25]"},
        {ParameterType::COORD2F, "1 2 and more", true, "[1, 2]"},
        {ParameterType::COORD2F, "1", false, "[5, 6]"},
        {ParameterType::COORD2F, "1,2", false, "[5, 6]"},
        {ParameterType::COORD2F, "[1, 2]", false, "[5, 6]"},
        {ParameterType::COORD2I, "-3 4", true, "[-3, 4]"},
        {ParameterType::COORD2I, "3", false, "[7, 8]"},
        {ParameterType::ENUM, "3.9", true, "3"},
        {ParameterType::ENUM, "12abc", true, "12"},
        {ParameterType::ENUM, "42", true, "42"}, // no such mode, still held
        {ParameterType::ENUM, " -7", true, "-7"},
        {ParameterType::ENUM, "abc", false, "2"},
        {ParameterType::ENUM, "", false, "2"},
    };
    for (Row const& r : rows) {
        AllKinds kinds;
        std::unique_ptr<Parameter> p = kinds.Make(r.type);
        std::string const before = p->ValueToString();
        int calls = 0;
        p->mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });
        std::string const what = std::string(ParameterType::ToString(r.type)) + " \"" + r.text + '"';
        EXPECT_EQ(p->ValueFromString(r.text), r.ok) << what;
        EXPECT_EQ(p->ValueToString(), r.after) << what;
        EXPECT_EQ(calls, r.ok && before != r.after ? 1 : 0) << what;
        // The outside variable follows only when asked.
        EXPECT_EQ(p->Changed(), r.ok && before != r.after) << what;
    }
}

TEST(ParameterValues, ColourTextRoundTripsEveryChannelValue)
{
    ColorA8 target;
    ParameterColor p(&target, 3, "FluidParameterIds::mPaperColor", ColorA8(0, 0, 0, 0));
    ColorA8 back;
    ParameterColor q(&back, 3, "Q", ColorA8(9, 9, 9, 9));
    for (int v = 0; v < 256; ++v) {
        auto const c = [](int x) { return static_cast<unsigned char>(x); };
        // Each channel meets every value, each time beside different others.
        p.mValue = ColorA8(c(v), c(255 - v), c((v * 7) % 256), c((v + 128) % 256));
        std::string const text = p.ValueToString();
        ASSERT_EQ(text.size(), 17u) << text;
        ASSERT_TRUE(q.ValueFromString(text)) << text;
        ASSERT_EQ(q.mValue, p.mValue) << text;
    }
}

TEST(ParameterValues, ConstructorsOverwriteTheTargetAndNotifyNobody)
{
    std::string text = "old";
    ColorA8 color(9, 9, 9, 9);
    Coord2d<float> point(9, 9);
    MixMode::Enum mode = MixMode::MULTIPLY;
    ParameterString s(&text, 4, "LayerParameterIds::NAME", "Layer 1");
    ParameterColor c(&color, 59, "CoronaFieldsParameterIds::TINT_COLOR", ColorA8(0, 0, 255, 255));
    ParameterCoord2f f(&point, 63, "CoronaFieldsParameterIds::FIELD_POS", Coord2d<float>(1.5f, -2));
    ParameterEnumTarget<MixMode::Enum> e(&mode, 3, "LayerParameterIds::BLENDING_MODE", MixMode::NORMAL);
    EXPECT_EQ(text, "Layer 1");
    EXPECT_EQ(color, ColorA8(0, 0, 255, 255));
    EXPECT_EQ(point, Coord2d<float>(1.5f, -2));
    EXPECT_EQ(mode, MixMode::NORMAL);
    for (Parameter* p : std::initializer_list<Parameter*>{&s, &c, &f, &e}) {
        EXPECT_FALSE(p->Changed()) << p->mName;
        EXPECT_FALSE(p->UpdateTargetVar()) << p->mName;
    }
    EXPECT_EQ(s.mType, ParameterType::STRING);
    EXPECT_EQ(c.mType, ParameterType::COLOR);
    EXPECT_EQ(f.mType, ParameterType::COORD2F);
    EXPECT_EQ(e.mType, ParameterType::ENUM);
}

TEST(ParameterValues, ChangeDetectionHasNoToleranceOrFolding)
{
    // Generic then typed listener, once per real change.
    std::vector<std::string> log;
    std::string text;
    ParameterString s(&text, 4, "S", "Layer");
    s.mOnChangeCallbacks.Add(here(), [&](Parameter* p) { log.push_back("generic " + p->ValueToString()); });
    s.mOnChangeCallbacksTyped.Add(here(), [&](ParameterString* p) { log.push_back("typed " + p->mValue); });
    s.ValueFromString("Layer ");
    s.ValueFromString("Layer ");
    s.ValueFromString("layer ");
    EXPECT_EQ(log, (std::vector<std::string>{"generic Layer ", "typed Layer ", "generic layer ", "typed layer "}));

    int colorCalls = 0;
    ColorA8 color;
    ParameterColor c(&color, 0, "C", ColorA8(1, 2, 3, 4));
    c.mOnChangeCallbacksTyped.Add(here(), [&](ParameterColor*) { ++colorCalls; });
    c.mValue = ColorA8(1, 2, 3, 5); // alpha only
    c.OnChange();
    c.OnChange();
    EXPECT_EQ(colorCalls, 1);

    std::vector<std::string> pointLog;
    Coord2d<float> point;
    ParameterCoord2f f(&point, 63, "F", Coord2d<float>(1, 1));
    f.mOnChangeCallbacks.Add(here(), [&](Parameter*) { pointLog.push_back("generic"); });
    f.mOnChangeCallbacksTyped.Add(here(), [&](ParameterCoord2f*) { pointLog.push_back("typed"); });
    f.mValue.y = std::nextafter(1.f, 2.f); // the smallest step, in y only
    f.OnChange();
    f.OnChange();
    EXPECT_EQ(pointLog, (std::vector<std::string>{"generic", "typed"}));
    EXPECT_TRUE(f.Changed());
    EXPECT_TRUE(f.UpdateTargetVar());
    EXPECT_EQ(point.y, std::nextafter(1.f, 2.f));
}

TEST(ParameterValues, PrintLines)
{
    std::string name;
    ParameterString s(&name, 4, "LayerParameterIds::NAME", "a b\nc");
    EXPECT_EQ(printed(s), "id:4 name:LayerParameterIds::NAME type:STRING val:a b\nc target_var:a b\nc");

    ColorA8 tint;
    ParameterColor c(&tint, 59, "CoronaFieldsParameterIds::TINT_COLOR", ColorA8(0, 0, 255, 255));
    ASSERT_TRUE(c.ValueFromString("(0,0,255,255)"));
    // The value is not mirrored yet.
    EXPECT_EQ(printed(c),
              "id:59 name:CoronaFieldsParameterIds::TINT_COLOR type:COLOR val:(  0,  0,255,255) "
              "target_var:(255,  0,  0,255)");

    Coord2d<int> cell;
    ParameterCoord2i i(&cell, 2, "P", Coord2d<int>(-3, 4));
    EXPECT_EQ(printed(i), "id:2 name:P type:COORD2I val:[-3, 4] target_var:[-3, 4]");

    Coord2d<float> pos;
    ParameterCoord2f f(&pos, 63, "CoronaFieldsParameterIds::FIELD_POS", Coord2d<float>(1234567, 0.1f));
    EXPECT_EQ(f.ValueToString(), "[1.23457e+06, 0.1]");
    EXPECT_EQ(printed(f), "id:63 name:CoronaFieldsParameterIds::FIELD_POS type:COORD2F val:[1.23457e+06, 0.1] "
                          "target_var:[1.23457e+06, 0.1]");

    MixMode::Enum mode = MixMode::NORMAL;
    ParameterEnumTarget<MixMode::Enum> e(&mode, 3, "LayerParameterIds::BLENDING_MODE", MixMode::MULTIPLY);
    std::ostringstream address;
    address << static_cast<void const*>(&mode);
    EXPECT_EQ(printed(e), "id:3 name:LayerParameterIds::BLENDING_MODE type:ENUM val:6 mpTargetVar:" + address.str()
                              + " *mpTargetVar:6 mValueOnChange:6");

    ParameterEnum bare(3, "B", 2);
    EXPECT_EQ(printed(bare), "id:3 name:B type:ENUM val:2 mValueOnChange:2");
}

TEST(ParameterValues, EnumValueMirrorsOnlyWhenAsked)
{
    MixMode::Enum mode = MixMode::MULTIPLY;
    ParameterEnumTarget<MixMode::Enum> e(&mode, 3, "LayerParameterIds::BLENDING_MODE", MixMode::NORMAL);
    int generic = 0, typed = 0;
    e.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++generic; });
    e.mOnChangeCallbacksTyped.Add(here(), [&](ParameterEnum* p) {
        EXPECT_EQ(p, &e);
        ++typed;
    });
    EXPECT_EQ(mode, MixMode::NORMAL);
    EXPECT_EQ(generic + typed, 0);

    EXPECT_TRUE(e.ValueFromString("6"));
    EXPECT_EQ(e.mValue, 6);
    EXPECT_EQ(generic, 1);
    EXPECT_EQ(typed, 1);
    EXPECT_EQ(mode, MixMode::NORMAL);
    EXPECT_TRUE(e.UpdateTargetVar());
    EXPECT_EQ(mode, MixMode::MULTIPLY);
    EXPECT_FALSE(e.UpdateTargetVar());

    // An int outside the enumeration is held and mirrored unchanged.
    EXPECT_TRUE(e.ValueFromString("42"));
    EXPECT_TRUE(e.UpdateTargetVar());
    EXPECT_EQ(int(mode), 42);

    // Blocked: nothing now, one report after unblocking.
    e.BlockCallbacks(true);
    e.mValue = 7;
    e.OnChange();
    e.mValue = 8;
    e.OnChange();
    EXPECT_EQ(generic, 2);
    e.BlockCallbacks(false);
    e.OnChange();
    EXPECT_EQ(generic, 3);
    EXPECT_EQ(typed, 3);
    e.OnChange();
    EXPECT_EQ(generic, 3);

    mode = MixMode::LUMINOSITY;
    e.ResetOnChange();
    EXPECT_EQ(e.mValueOnChange, 22);
}

TEST(ParameterValues, EnumCloneSharesListenersRegisteredBeforeCloning)
{
    MixMode::Enum mode = MixMode::NORMAL;
    ParameterEnumTarget<MixMode::Enum> e(&mode, 3, "LayerParameterIds::BLENDING_MODE", MixMode::NORMAL);
    int before = 0, after = 0;
    e.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++before; });
    e.BlockCallbacks(true);
    e.mValue = 5; // a change not yet reported
    e.OnChange();

    std::unique_ptr<Parameter> clone(e.Clone());
    auto* c = dynamic_cast<ParameterEnumTarget<MixMode::Enum>*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mpTargetVar, &mode);
    EXPECT_EQ(c->mName, e.mName);
    EXPECT_EQ(c->mValue, 5);
    EXPECT_EQ(c->mValueOnChange, 0); // not yet reported in the clone either
    EXPECT_FALSE(c->mOnChangeCallbacks.IsBlocked());
    EXPECT_EQ(mode, MixMode::NORMAL); // cloning writes nothing
    e.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++after; });

    c->OnChange();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(c->UpdateTargetVar());
    EXPECT_EQ(int(mode), 5);

    c->ClearOnChangeCallbacks();
    c->mValue = 9;
    c->OnChange();
    EXPECT_EQ(before, 1);
}

TEST(ParameterValues, IsEnumKnowsItsEnumeration)
{
    MixMode::Enum mode = MixMode::NORMAL;
    Loading::Enum loading = Loading::DRY;
    ParameterEnumTarget<MixMode::Enum> blend(&mode, 3, "LayerParameterIds::BLENDING_MODE", MixMode::NORMAL);
    ParameterEnumTarget<Loading::Enum> load(&loading, 14, "L", Loading::WET);
    EXPECT_TRUE(blend.IsEnum(typeid(MixMode::Enum)));
    EXPECT_FALSE(blend.IsEnum(typeid(Loading::Enum)));
    EXPECT_FALSE(blend.IsEnum(typeid(int)));
    EXPECT_TRUE(load.IsEnum(typeid(Loading::Enum)));
    EXPECT_FALSE(load.IsEnum(typeid(MixMode::Enum)));

    // Copying between enum parameters of different enumerations takes the int.
    blend.CopyValueFrom(&load);
    EXPECT_EQ(blend.mValue, 1);
    EXPECT_TRUE(blend.HasSameValueAs(&load));
}

TEST(ParameterValues, EnumBaseLevelRaisesForWhatOnlyTheTargetLevelDoes)
{
    ParameterEnum bare(3, "B", 2);
    struct Row
    {
        std::function<void ()> call;
        char const* message;
    };
    Row const rows[] = {
        {[&] { delete bare.Clone(); }, "ParameterEnum::Clone() should be overriden by a derived class!"},
        {[&] { bare.Changed(); }, "ParameterEnum::Changed() should be overriden by a derived class!"},
        {[&] { bare.UpdateTargetVar(); }, "ParameterEnum::UpdateTargetVar() should be overriden by a derived class!"},
        {[&] { bare.ResetOnChange(); }, "Parameter_Impl::ResetOnChange() should be overriden by a derived class!"},
        {[&] { bare.IsEnum(typeid(int)); }, "ParameterEnum::IsEnum(e) should be overriden by a derived class!"},
    };
    for (Row const& r : rows) {
        try {
            r.call();
            ADD_FAILURE() << "no exception for " << r.message;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

TEST(ParameterValues, CopyingFromAParameterOfAnotherClassReadsNoForeignMemory)
{
    AllKinds kinds;
    ParameterType::Enum const types[] = {ParameterType::STRING, ParameterType::COLOR, ParameterType::COORD2F,
                                         ParameterType::COORD2I, ParameterType::ENUM};
    int number = 0;
    ParameterInt sameValueType(&number, 9, "I", 0, 100, 33); // an int like the enum, but another class
    for (ParameterType::Enum to : types) {
        for (ParameterType::Enum from : types) {
            if (to == from)
                continue;
            std::unique_ptr<Parameter> target = kinds.Make(to);
            std::unique_ptr<Parameter> source = kinds.Make(from);
            std::string const before = target->ValueToString();
            int calls = 0;
            target->mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });
            std::ostringstream captured;
            std::streambuf* const old = std::cerr.rdbuf(captured.rdbuf());
            target->CopyValueFrom(source.get());
            target->SetValueFrom(source.get());
            target->CopyValueFrom(&sameValueType);
            std::cerr.rdbuf(old);
            std::string const what = std::string(ParameterType::ToString(from)) + " into " + ParameterType::ToString(to);
            EXPECT_EQ(target->ValueToString(), before) << what;
            EXPECT_EQ(calls, 0) << what;
            EXPECT_FALSE(target->HasSameValueAs(source.get())) << what;
            EXPECT_NE(captured.str().find("ERROR: "), std::string::npos) << what;
        }
    }
}

} // namespace
