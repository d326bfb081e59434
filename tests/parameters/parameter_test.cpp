#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "parameters/parameter_bool.h"
#include "parameters/parameter_number.h"
#include "test_support.h"

namespace {

QThread* here() { return QThread::currentThread(); }

// A parameter that implements nothing but what the base requires.
struct BareParameter : Parameter
{
    BareParameter(ParameterType::Enum type) : Parameter(type, 4, "Bare") {}
    Parameter* Clone() const override { return nullptr; }
};

// A value without outside variable.
struct PlainInt : Parameter_Impl<PlainInt, int, ParameterType::INT>
{
    PlainInt() : Parameter_Impl(2, "Plain", 1) {}
};

std::string printed(Parameter const& p)
{
    std::ostringstream os;
    os << p;
    return os.str();
}

// Records the generic and typed notifications of one float parameter.
struct FloatListeners
{
    std::vector<std::string> log;
    void Attach(ParameterFloat& p)
    {
        p.mOnChangeCallbacks.Add(here(), [this](Parameter* q) {
            log.push_back("generic " + static_cast<ParameterFloat*>(q)->ValueToString());
        });
        p.mOnChangeCallbacksTyped.Add(here(), [this](ParameterFloat* q) { log.push_back("typed " + q->ValueToString()); });
    }
};

TEST(Parameter, TypeNames)
{
    char const* const names[] = {"INT", "FLOAT", "BOOL", "ENUM", "STRING", "COLOR", "COORD2I", "COORD2F"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(ParameterType::ToString(ParameterType::Enum(i)), names[i]);
    EXPECT_STREQ(ParameterType::ToString(ParameterType::Enum(8)), "!!!UNKNOWN_TYPE!!!");
    EXPECT_STREQ(ParameterType::ToString(ParameterType::Enum(-1)), "!!!UNKNOWN_TYPE!!!");
}

TEST(Parameter, IdentityLineAndUnknownTypePrintsNothing)
{
    float v = 0;
    ParameterFloat opacity(&v, 0, "LayerParameterIds::OPACITY", 0, 1, 1);
    std::ostringstream os;
    opacity.Parameter::Print(os);
    EXPECT_EQ(os.str(), "id:0 name:LayerParameterIds::OPACITY type:FLOAT");

    BareParameter odd(ParameterType::Enum(9));
    std::ostringstream out;
    EXPECT_EQ(&(out << odd), &out);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(printed(BareParameter(ParameterType::STRING)), "id:4 name:Bare type:STRING");
}

TEST(Parameter, OperationsNotImplementedRaiseNamingClassAndOperation)
{
    BareParameter bare(ParameterType::INT);
    PlainInt plain;
    float v = 0;
    ParameterFloat other(&v, 1, "Other", 0, 1, 0);
    struct Row { std::function<void ()> call; char const* message; };
    Row const rows[] = {
        {[&] { bare.Changed(); }, "Parameter::Changed() should be overriden by a derived class!"},
        {[&] { bare.UpdateTargetVar(); }, "Parameter::UpdateTargetVar() should be overriden by a derived class!"},
        {[&] { bare.CopyValueFrom(&other); }, "Parameter::CopyValueFrom() should be overriden by a derived class!"},
        {[&] { bare.ResetOnChange(); }, "Parameter::ResetOnChange() should be overriden by a derived class!"},
        {[&] { bare.SetValueFrom(&other); }, "Parameter::SetValueFrom() should be overriden by a derived class!"},
        {[&] { bare.HasSameValueAs(&other); }, "Parameter::HasSameValueAs() should be overriden by a derived class!"},
        {[&] { bare.ValueToString(); }, "Parameter::ValueToString() should be overriden by a derived class!"},
        {[&] { bare.ValueFromString("1"); }, "Parameter::ValueFromString() should be overriden by a derived class!"},
        {[&] { plain.Changed(); }, "Parameter_Impl::Changed() should be overriden by a derived class!"},
        {[&] { plain.UpdateTargetVar(); }, "Parameter_Impl::UpdateTargetVar() should be overriden by a derived class!"},
        {[&] { plain.ResetOnChange(); }, "Parameter_Impl::ResetOnChange() should be overriden by a derived class!"},
    };
    for (Row const& r : rows) {
        try {
            r.call();
            ADD_FAILURE() << "no exception for " << r.message;
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    EXPECT_EQ(plain.mValue, 1);
    EXPECT_EQ(printed(plain), "id:2 name:Plain type:INT val:1");
}

TEST(Parameter, BaseOnChangeAndBlockingReachTheGenericList)
{
    BareParameter bare(ParameterType::BOOL);
    int calls = 0;
    bare.mOnChangeCallbacks.Add(here(), [&](Parameter* p) {
        EXPECT_EQ(p, &bare);
        ++calls;
    });
    bare.OnChange();
    EXPECT_EQ(calls, 1);
    bare.BlockCallbacks(true);
    bare.OnChange();
    EXPECT_EQ(calls, 1);
    bare.BlockCallbacks(false);
    bare.ClearOnChangeCallbacks();
    bare.OnChange();
    EXPECT_EQ(calls, 1);

    // Blocking the generic list silences Parameter::OnChange of a typed parameter too.
    float v = 0;
    ParameterFloat f(&v, 0, "F", 0, 1, 0);
    f.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });
    f.mOnChangeCallbacks.SetBlocked(true);
    f.Parameter::OnChange();
    EXPECT_EQ(calls, 1);
}

TEST(Parameter, SameInputValueTable)
{
    float a = 0, b = 0;
    int i = 0, j = 0;
    bool x = false, y = false;
    ParameterFloat f1(&a, 0, "F1", 0, 100, 0, 1, 0.5f);
    ParameterFloat f2(&b, 1, "F2", 0, 100, 0, 1, 0.504f);
    ParameterInt i1(&i, 2, "I1", 0, 100, 1);
    ParameterFloat f3(&b, 3, "F3", 0, 100, 1);
    ParameterInt i2(&j, 4, "I2", 0, 10, 1);
    ParameterBool b1(&x, 5, "B1", true);
    ParameterBool b2(&y, 6, "B2", true);
    ParameterBool b3(&y, 7, "B3", false);
    struct Row { Parameter const* p; Parameter const* q; bool sameInput; bool sameValue; };
    Row const rows[] = {
        {&f1, &f2, true, false}, // both show 50
        {&i1, &f3, false, false}, // different types
        {&f3, &i1, false, false},
        {&i1, &i2, true, true},
        {&b1, &b2, true, true},
        {&b1, &b3, false, false},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(r.p->HasSameInputValueAs(r.q), r.sameInput) << r.p->mName << " " << r.q->mName;
        EXPECT_EQ(r.p->HasSameValueAs(r.q), r.sameValue) << r.p->mName << " " << r.q->mName;
    }
}

TEST(Parameter, NotifiesGenericThenTypedOncePerRealChange)
{
    float target = 0, other = 0;
    ParameterFloat p(&target, 0, "P", 0, 1, 0.25f);
    ParameterFloat source(&other, 1, "S", 0, 1, 0.25f);
    FloatListeners listeners;
    listeners.Attach(p);

    p.CopyValueFrom(&source);
    EXPECT_TRUE(listeners.log.empty());

    source.mValue = 0.5f;
    p.CopyValueFrom(&source);
    EXPECT_EQ(listeners.log, (std::vector<std::string>{"generic 0.5", "typed 0.5"}));
    EXPECT_EQ(p.mValueOnChange, 0.5f);

    // The owner may change the value in steps and notify once.
    listeners.log.clear();
    p.mValue = 0.6f;
    p.mValue = 0.7f;
    p.OnChange();
    p.OnChange();
    EXPECT_EQ(listeners.log, (std::vector<std::string>{"generic 0.7", "typed 0.7"}));
}

TEST(Parameter, ChangesWhileBlockedAreReportedOnceAfterwardsIfStillDifferent)
{
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 1, 0.25f);
    FloatListeners listeners;
    listeners.Attach(p);

    p.BlockCallbacks(true);
    EXPECT_TRUE(p.mOnChangeCallbacks.IsBlocked());
    EXPECT_TRUE(p.mOnChangeCallbacksTyped.IsBlocked());
    p.SetOutputValue(0.5f);
    p.SetOutputValue(0.7f);
    EXPECT_TRUE(listeners.log.empty());
    EXPECT_EQ(p.mValueOnChange, 0.25f);
    p.BlockCallbacks(false);
    EXPECT_TRUE(listeners.log.empty());
    p.OnChange();
    EXPECT_EQ(listeners.log, (std::vector<std::string>{"generic 0.7", "typed 0.7"}));

    listeners.log.clear();
    p.BlockCallbacks(true);
    p.SetOutputValue(0.1f);
    p.SetOutputValue(0.7f);
    p.BlockCallbacks(false);
    p.OnChange();
    EXPECT_TRUE(listeners.log.empty());
}

TEST(Parameter, TypedListenerOnAnotherThreadRunsThere)
{
    QThread worker;
    worker.start();
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 1, 0);
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<ParameterFloat*> received{nullptr};
    p.mOnChangeCallbacksTyped.Add(&worker, [&](ParameterFloat* q) {
        received = q;
        ranOn = here();
    });
    p.SetOutputValue(0.5f);
    ASSERT_TRUE(process_events_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), &worker);
    EXPECT_EQ(received.load(), &p);
    worker.quit();
    worker.wait();
}

TEST(Parameter, FloatValueFromStringTable)
{
    struct Row { char const* text; bool ok; float value; };
    Row const rows[] = {
        {"1.5", true, 1.5f},
        {" 2e3abc", true, 2000},
        {"1,5", true, 1},
        {"-0.25", true, -0.25f},
        {"7e5", true, 10000}, // clamped to the range
        {"-1e9", true, -10000},
        {"abc", false, 0.25f},
        {"", false, 0.25f},
        {" ", false, 0.25f},
    };
    for (Row const& r : rows) {
        float target = 0;
        ParameterFloat p(&target, 0, "P", -10000, 10000, 0.25f);
        int calls = 0;
        p.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });
        EXPECT_EQ(p.ValueFromString(r.text), r.ok) << '"' << r.text << '"';
        EXPECT_EQ(p.mValue, r.value) << '"' << r.text << '"';
        EXPECT_EQ(calls, r.ok ? 1 : 0) << '"' << r.text << '"';
    }
}

TEST(Parameter, BoolValueFromStringTable)
{
    struct Row { char const* text; bool initial; bool ok; bool value; };
    Row const rows[] = {
        {"1", false, true, true},
        {"0", true, true, false},
        {" 1 trailing", false, true, true},
        {"true", false, false, false},
        {"false", true, false, true},
        {"2", false, false, false},
        {"", true, false, true},
    };
    for (Row const& r : rows) {
        bool target = false;
        ParameterBool p(&target, 0, "B", r.initial);
        EXPECT_EQ(p.ValueFromString(r.text), r.ok) << '"' << r.text << '"';
        EXPECT_EQ(p.mValue, r.value) << '"' << r.text << '"';
    }
}

TEST(Parameter, ValueToStringTable)
{
    struct Row { float value; char const* text; };
    Row const rows[] = {
        {0.1f, "0.1"}, {1234567.f, "1.23457e+06"}, {2.f, "2"}, {-0.0001f, "-0.0001"}, {0.00001f, "1e-05"},
    };
    for (Row const& r : rows) {
        float target = 0;
        ParameterFloat p(&target, 0, "P", -1e7f, 1e7f, r.value);
        EXPECT_EQ(p.ValueToString(), r.text);
    }
    bool t = false;
    EXPECT_EQ(ParameterBool(&t, 0, "B", true).ValueToString(), "1");
    EXPECT_EQ(ParameterBool(&t, 0, "B", false).ValueToString(), "0");
}

TEST(Parameter, TargetVariableMirrorsTheValueWhenAsked)
{
    float target = 9;
    ParameterFloat p(&target, 0, "P", 0, 10, 2);
    EXPECT_EQ(target, 2); // the constructor overwrites it
    EXPECT_FALSE(p.Changed());
    target = 3;
    EXPECT_TRUE(p.Changed());
    EXPECT_TRUE(p.UpdateTargetVar());
    EXPECT_EQ(target, 2);
    EXPECT_FALSE(p.UpdateTargetVar());

    target = 6;
    p.ResetOnChange();
    EXPECT_EQ(p.mValueOnChange, 6);

    bool flag = false;
    ParameterBool b(&flag, 0, "B", true);
    EXPECT_TRUE(flag);
    b.ValueFromString("0");
    EXPECT_TRUE(flag);
    EXPECT_TRUE(b.UpdateTargetVar());
    EXPECT_FALSE(flag);
}

TEST(Parameter, CloneHasNoListenersAndSharesTheTargetVariable)
{
    float target = 0;
    ParameterFloat p(&target, 5, "LayerParameterIds::OPACITY", 0, 100, 0, 1, 0.3f);
    int calls = 0;
    p.mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });
    p.mOnChangeCallbacksTyped.Add(here(), [&](ParameterFloat*) { ++calls; });
    p.BlockCallbacks(true);
    p.mValue = 0.4f; // not yet reported

    std::unique_ptr<Parameter> clone(p.Clone());
    auto* c = dynamic_cast<ParameterFloat*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mId, 5);
    EXPECT_EQ(c->mName, "LayerParameterIds::OPACITY");
    EXPECT_EQ(c->mValue, 0.4f);
    EXPECT_EQ(c->mValueOnChange, 0.4f);
    EXPECT_EQ(c->mpTargetVar, &target);
    EXPECT_EQ(target, 0.3f); // cloning writes nothing
    EXPECT_FALSE(c->mOnChangeCallbacks.IsBlocked());
    EXPECT_NE(c->mpRangeMap.get(), p.mpRangeMap.get());

    c->SetOutputValue(0.9f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(c->UpdateTargetVar());
    EXPECT_EQ(target, 0.9f);

    bool flag = false;
    ParameterBool b(&flag, 1, "B", true);
    std::unique_ptr<Parameter> boolClone(b.Clone());
    ASSERT_NE(dynamic_cast<ParameterBool*>(boolClone.get()), nullptr);
    EXPECT_TRUE(boolClone->HasSameValueAs(&b));
}

TEST(Parameter, BoolPrintLine)
{
    bool visible = false;
    ParameterBool p(&visible, 1, "LayerParameterIds::VISIBLE", true);
    visible = false;
    EXPECT_EQ(printed(p), "id:1 name:LayerParameterIds::VISIBLE type:BOOL val:1 target_var:0");
}

TEST(Parameter, CopyingFromAParameterOfAnotherClassLeavesTheValueAlone)
{
    float f = 0;
    bool b = false;
    int i = 0;
    ParameterFloat pf(&f, 0, "F", 0, 1, 0.5f);
    ParameterBool pb(&b, 1, "B", true);
    ParameterInt pi(&i, 2, "I", 0, 10, 3);
    int calls = 0;
    for (Parameter* p : std::initializer_list<Parameter*>{&pf, &pb, &pi})
        p->mOnChangeCallbacks.Add(here(), [&](Parameter*) { ++calls; });

    std::ostringstream captured;
    std::streambuf* const old = std::cerr.rdbuf(captured.rdbuf());
    pf.CopyValueFrom(&pb);
    pf.SetValueFrom(&pi);
    pb.CopyValueFrom(&pf);
    pb.SetValueFrom(nullptr);
    pi.CopyValueFrom(&pf);
    std::cerr.rdbuf(old);

    EXPECT_EQ(pf.mValue, 0.5f);
    EXPECT_TRUE(pb.mValue);
    EXPECT_EQ(pi.mValue, 3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(pf.HasSameValueAs(&pb));
    EXPECT_FALSE(pb.HasSameValueAs(nullptr));
    EXPECT_NE(captured.str().find("ERROR: F: CopyValueFrom() ignores B"), std::string::npos) << captured.str();
}

} // namespace
