#include "common/painter/layers/corona_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "animation/animation_manager.h"

namespace {

namespace CoronaIds = CoronaFieldsParameterIds;

std::vector<int> field_order(CoronaFields const& fields)
{
    return std::vector<int>(fields.mpFieldOrder.get(), fields.mpFieldOrder.get() + CoronaFields::FIELD_COUNT);
}

std::vector<int> order_of(std::vector<int> head)
{
    for (int i = int(head.size()); i < CoronaFields::FIELD_COUNT; ++i)
        head.push_back(i);
    return head;
}

TEST(CoronaFields, NewSetHasFourActiveFieldsAtTheOrigin)
{
    CoronaFields fields;
    EXPECT_EQ(fields.mCount, 4);
    EXPECT_EQ(field_order(fields), order_of({}));
    EXPECT_FLOAT_EQ(fields.mOpacity, 0.4f);
    EXPECT_EQ(fields.mTargetIterations, 5000);
    EXPECT_EQ(fields.mTintColor, ColorA8(255, 0, 95, 255));
    EXPECT_EQ(fields.mVariationsNumber, 50);
    std::ostringstream os;
    os << fields;
    EXPECT_EQ(os.str(), "field#0: [x:0 y:0 m:0 z:0 l:0]\nfield#1: [x:0 y:0 m:0 z:0 l:0]\n"
                        "field#2: [x:0 y:0 m:0 z:0 l:0]\nfield#3: [x:0 y:0 m:0 z:0 l:0]\n");
    EXPECT_EQ(fields.mpParameters->GetParameter(CoronaIds::COUNT)->mName, "CoronaFieldsParameterIds::COUNT");
}

TEST(CoronaFields, OrderOperations)
{
    struct Case
    {
        char const* what;
        int count;
        std::function<void(CoronaFields&)> act;
        std::vector<int> order;
        int countAfter;
    } const cases[] = {
        {"COUNT 15 stores 12", 4,
         [](CoronaFields& f) {
             f.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(15);
             f.UpdateTargetVars();
         },
         order_of({}), 12},
        {"move 1 to the end", 4, [](CoronaFields& f) { f.MoveFieldToEnd(1); }, order_of({0, 2, 3, 1}), 4},
        {"the last stays", 4, [](CoronaFields& f) { f.MoveFieldToEnd(3); }, order_of({}), 4},
        {"remove position 1", 4, [](CoronaFields& f) { f.RemoveFields({1}); }, order_of({0, 2, 3, 1}), 3},
        {"remove both of two", 2, [](CoronaFields& f) { f.RemoveFields({0, 1}); }, order_of({}), 0},
        {"remove one", 4, [](CoronaFields& f) { f.RemoveField(0); }, order_of({1, 2, 3, 0}), 3},
        {"swap 0 and 3", 4, [](CoronaFields& f) { EXPECT_TRUE(f.SwapFields(0, 3)); }, order_of({3, 1, 2, 0}), 4},
        {"swap 2 with itself", 4, [](CoronaFields& f) { EXPECT_TRUE(f.SwapFields(2, 2)); }, order_of({}), 4},
        {"swap with an inactive one", 4, [](CoronaFields& f) { EXPECT_FALSE(f.SwapFields(0, 5)); }, order_of({}), 4},
        {"swap with one active", 1, [](CoronaFields& f) { EXPECT_FALSE(f.SwapFields(0, 0)); }, order_of({}), 1},
    };
    for (Case const& c : cases) {
        CoronaFields fields;
        fields.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(c.count);
        fields.UpdateTargetVars();
        c.act(fields);
        EXPECT_EQ(field_order(fields), c.order) << c.what;
        EXPECT_EQ(fields.mCount, c.countAfter) << c.what;
        EXPECT_EQ(fields.mpParameters->GetInt(CoronaIds::COUNT)->mValue, c.countAfter) << c.what;
    }
}

TEST(CoronaFields, FieldSlidersShowTheSignedSquareRoot)
{
    CoronaField field;
    ParameterFloat* const mass = field.mpParameters->GetFloat(CoronaIds::FIELD_MASS);
    mass->SetInputValue(1000);
    EXPECT_FLOAT_EQ(mass->mValue, 1e6f);
    mass->SetOutputValue(-4e6f);
    EXPECT_NEAR(mass->GetInputValueWithoutRounding(), -2000.0f, 0.1f);
    ParameterFloat* const length = field.mpParameters->GetFloat(CoronaIds::FIELD_DIST_LENGTH);
    length->SetOutputValue(-5);
    EXPECT_EQ(length->mValue, 0.0f);
}

TEST(CoronaFields, RandomLayoutsKeepSlotOnePositiveAndTheRunningMeanAboveZero)
{
    EXPECT_FLOAT_EQ(CoronaFields::GetRandomizeScale(1000, 1000), std::sqrt(2.5f));
    EXPECT_EQ(CoronaFields::GetRandomizeScale(0, 600), 0.0f);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        CoronaFields fields;
        fields.Randomize(1000, 1000, seed);
        EXPECT_EQ(fields.mWidth, 1000);
        float const s2 = 2.5f;
        EXPECT_GE(fields.mpFields[1].mMass, 100 * s2 - 1) << "seed " << seed;
        float sum = 0;
        for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
            sum += fields.mpFields[i].mMass;
            ASSERT_GE(sum / float(i + 1), 0.0f) << "seed " << seed << " slot " << i;
        }
    }
    CoronaFields flat;
    flat.Randomize(0, 601, 7);
    for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
        CoronaField const& f = flat.mpFields[i];
        EXPECT_EQ(f.mPos, Coord2d<float>(0, 300));
        EXPECT_EQ(f.mMass, 0.0f);
        EXPECT_EQ(f.mDistZ, 0.0f);
        EXPECT_EQ(f.mDistLength, 0.0f);
    }
}

TEST(CoronaFields, ALayoutFromASeedIgnoresTheProcessWideGenerator)
{
    CoronaFields a, b;
    std::srand(1);
    a.Randomize(800, 600, 99);
    for (int i = 0; i < 17; ++i)
        std::rand();
    b.Randomize(800, 600, 99);
    EXPECT_TRUE(a == b);
}

TEST(CoronaFields, ResizeScalesOrMovesPositionsValuesAndKeyframes)
{
    AnimationManager& animation = *AnimationManager::GetInstance();
    CoronaFields fields;
    CoronaField& f = fields.mpFields[5];
    f.mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue = {100, 50};
    f.mpParameters->GetFloat(CoronaIds::FIELD_MASS)->SetOutputValue(3);
    f.mpParameters->GetFloat(CoronaIds::FIELD_DIST_Z)->SetOutputValue(-2);
    f.mpParameters->GetFloat(CoronaIds::FIELD_DIST_LENGTH)->SetOutputValue(1);
    Parameter* const pos = f.mpParameters->GetParameter(CoronaIds::FIELD_POS);
    Parameter* const mass = f.mpParameters->GetParameter(CoronaIds::FIELD_MASS);
    animation.SetKeyframe(pos, Keyframe(3, {100, 50}), false);
    animation.SetKeyframe(mass, Keyframe(3, {3}), false);

    fields.Resize(800, 600, 1600, 1200, true);
    EXPECT_EQ(f.mPos, Coord2d<float>(200, 100));
    EXPECT_EQ(f.mMass, 12.0f);
    EXPECT_EQ(f.mDistZ, -8.0f);
    EXPECT_EQ(f.mDistLength, 4.0f);
    EXPECT_EQ(animation.GetKeyframe(pos, 3)->mValues, (std::vector<float>{200, 100}));
    EXPECT_EQ(animation.GetKeyframe(mass, 3)->mValues, (std::vector<float>{12}));
    EXPECT_EQ(animation.GetKeyframe(mass, 3)->mHandleOut, (std::vector<float>{12}));
    EXPECT_EQ(fields.mWidth, 1600);

    fields.Resize(1600, 1200, 1800, 1200, false);
    EXPECT_EQ(f.mPos, Coord2d<float>(300, 100));
    EXPECT_EQ(f.mMass, 12.0f);
    EXPECT_EQ(animation.GetKeyframe(pos, 3)->mValues, (std::vector<float>{300, 100}));

    // No old size: nothing to scale by, so nothing becomes infinite.
    fields.Resize(0, 0, 800, 600, true);
    EXPECT_EQ(f.mPos, Coord2d<float>(300, 100));
    EXPECT_EQ(f.mMass, 12.0f);
}

TEST(CoronaFields, ACopyEqualsItsSourceWhateverItsPaletteSettings)
{
    CoronaFields source;
    source.Randomize(640, 480, 5);
    source.mSeed = 11;
    source.mPaletteSettings.mUseGradient = true;
    source.mPaletteSettings.mIsSet = true;
    CoronaFields copy(source);
    EXPECT_FALSE(copy.mPaletteSettings.mIsSet);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(copy.mpFields[3].mPos, source.mpFields[3].mPos);
    copy.mSeed = 12;
    EXPECT_TRUE(copy != source);
    copy.mSeed = 11;
    copy.mpBrushParameters->GetFloat(CoronaBrushParameterIds::WAVE_LENGTH)->SetOutputValue(0.1f);
    EXPECT_TRUE(copy != source);
}

TEST(CoronaFields, ListenersHearTheSlotOrMinusOneButNotBrushParameters)
{
    CoronaFields fields;
    fields.SwapFields(0, 3);
    std::vector<std::pair<int, int>> heard;
    fields.AddOnChangeCallback(
        CALLBACKS_ANY_THREAD, [&heard](int index, Parameter* p) { heard.emplace_back(index, p->mId); }, true);
    EXPECT_EQ(heard.size(), std::size_t(13 + 4 * CoronaFields::FIELD_COUNT)) << "every parameter at once";
    EXPECT_EQ(heard.front().first, -1);
    heard.clear();
    fields.mpFields[7].mpParameters->GetFloat(CoronaIds::FIELD_MASS)->SetOutputValue(5);
    fields.mpParameters->GetFloat(CoronaIds::OPACITY)->SetOutputValue(0.9f);
    ParameterEnum* const wave = fields.mpBrushParameters->GetEnum(CoronaBrushParameterIds::WAVE_TYPE);
    wave->mValue = 2;
    wave->OnChange();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(7, int(CoronaIds::FIELD_MASS)));
    EXPECT_EQ(heard[1], std::make_pair(-1, int(CoronaIds::OPACITY)));
}

TEST(CoronaFields, CentreOfNoActiveFieldIsTheCanvasCentre)
{
    CoronaFields fields;
    fields.mWidth = 200;
    fields.mHeight = 100;
    fields.RemoveFields({0, 1, 2, 3});
    Coord2d<float> const c = fields.GetFieldsCentre();
    EXPECT_EQ(c, Coord2d<float>(100, 50));
}

} // namespace
