#include <gtest/gtest.h>

#include "aquarelle_rig.h"
#include "parameters/parameter_enum.h"

namespace I = BrushAquarelleEraserParameterIds;

TEST(BrushAquarelleEraser, ParameterTable)
{
    AquarelleRig rig(Family::Plain, 32, 32);
    BrushAquarelleEraser& b = *rig.eraser;
    struct Row
    {
        I::Enum id;
        char const* name;
        float value, lo, hi;
    };
    Row const rows[] = {
        {I::SIZE, "BrushAquarelleEraserParameterIds::SIZE", 30.5f, 2, 100},
        {I::OPACITY, "BrushAquarelleEraserParameterIds::OPACITY", 0, 0, 1},
        {I::HARDNESS, "BrushAquarelleEraserParameterIds::HARDNESS", 3, 0, 5},
        {I::PRESSURE, "BrushAquarelleEraserParameterIds::PRESSURE", 0.9f, 0.01f, 3},
        {I::STEP, "BrushAquarelleEraserParameterIds::STEP", 1, 1, 100},
        {I::ADD_WATER, "BrushAquarelleEraserParameterIds::ADD_WATER", 1, 0, 2},
    };
    EXPECT_EQ(b.mParameters.Count(), 8u);
    for (Row const& r : rows) {
        ParameterFloat* p = b.mParameters.GetFloat(r.id);
        EXPECT_EQ(p->mName, r.name);
        EXPECT_FLOAT_EQ(p->mValue, r.value) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutTo, r.hi) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInTo, r.hi) << r.name;
    }
    EXPECT_EQ(b.mParameters.GetEnum(I::BLENDING_MODE)->mName, "BrushAquarelleEraserParameterIds::BLENDING_MODE");
    EXPECT_EQ(b.mParameters.GetEnum(I::BLENDING_MODE)->mValue, int(ColorMixMode::NORMAL));
    EXPECT_FALSE(b.mParameters.GetBool(I::KEEP_LAYER_WET)->mValue);
    // The targets hold the defaults from the start.
    EXPECT_FLOAT_EQ(b.mSize, 30.5f);
    EXPECT_FLOAT_EQ(b.mHardness, 3.0f);
    EXPECT_FLOAT_EQ(b.mPressure, 0.9f);
    EXPECT_EQ(b.GetBrushSizeParam(), b.mParameters.GetFloat(I::SIZE));
    EXPECT_EQ(b.GetHardnessParam(), b.mParameters.GetFloat(I::HARDNESS));
}

TEST(BrushAquarelleEraser, FootprintParametersRebuildTheFootprintOthersDoNot)
{
    struct Row
    {
        I::Enum id;
        float value;
        bool rebuilds;
    };
    Row const rows[] = {{I::SIZE, 12, true},    {I::OPACITY, 0.5f, true}, {I::PRESSURE, 2, true},
                        {I::HARDNESS, 1, true}, {I::STEP, 5, false},      {I::ADD_WATER, 0.5f, false}};
    for (Row const& r : rows) {
        SCOPED_TRACE(int(r.id));
        AquarelleRig rig(Family::Plain, 32, 32);
        float* one = rig.prerend->MapBrushOne();
        one[footprint_index(0, 0)] = -1.0f;
        rig.eraser->mParameters.GetFloat(r.id)->SetOutputValue(r.value);
        rig.eraser->UpdateParams();
        EXPECT_EQ(one[footprint_index(0, 0)] != -1.0f, r.rebuilds);
        EXPECT_FLOAT_EQ(*(r.id == I::SIZE       ? &rig.eraser->mSize
                          : r.id == I::OPACITY  ? &rig.eraser->mOpacity
                          : r.id == I::PRESSURE ? &rig.eraser->mPressure
                          : r.id == I::HARDNESS ? &rig.eraser->mHardness
                          : r.id == I::STEP     ? &rig.eraser->mStep
                                                : &rig.eraser->mAddWater),
                        r.value);
    }
}

TEST(BrushAquarelleEraser, StrokeSnapshotHoldsListenerFreeClonesOfTheStartValues)
{
    AquarelleRig rig(Family::Second, 32, 32);
    BrushAquarelleEraser& b = *rig.eraser;
    int heard = 0;
    b.mParameters.GetFloat(I::SIZE)->mOnChangeCallbacks.Add(nullptr, [&](Parameter*) { ++heard; });
    b.mParameters.GetFloat(I::SIZE)->SetOutputValue(40);
    AffineTransformMapper view;
    b.StartDrawing();
    b.StartDrawingInternal(view);
    EXPECT_EQ(b.mSnapshot.Count(), 8u);
    ParameterFloat* copy = b.mSnapshot.GetFloat(I::SIZE);
    EXPECT_NE(copy, b.mParameters.GetFloat(I::SIZE));
    EXPECT_FLOAT_EQ(copy->mValue, 40);
    int const before = heard;
    copy->OnChange();
    EXPECT_EQ(heard, before);
    b.mParameters.GetFloat(I::SIZE)->SetOutputValue(50);
    EXPECT_FLOAT_EQ(b.mSnapshot.GetFloat(I::SIZE)->mValue, 40);
    b.StopFinishTimer();
}

TEST(BrushAquarelleEraser, EngineWithoutAnEraserOwnerDrawsNothing)
{
    for (Family f : {Family::Plain, Family::Second}) {
        AquarelleRig rig(f, 32, 32);
        rig.FillSheet(1, 50, 50, 0.6f);
        float* map = f == Family::Plain ? rig.prerend->MapBrushOne() : rig.prerend->MapPrerend();
        std::fill(map, map + kFootprintSize, 1.0f);
        rig.eraserEngine->mpBrush = nullptr;
        std::vector<std::uint32_t> const before = rig.Bits(false);
        rig.eraserEngine->Draw(20, 10, *rig.eraser->mpPosBuffer, 1.0f, 10);
        EXPECT_EQ(rig.Bits(false), before) << family_name(f);
    }
}

// The cursor is drawn on the GUI thread while the painter thread's steps
// write the size: it reads only what a step published.
TEST(BrushAquarelleEraser, CursorSizeReachesTheGuiThreadOnlyThroughAStep)
{
    AquarelleRig rig(Family::Plain, 32, 32);
    BrushAquarelleEraser& b = *rig.eraser;
    EXPECT_FLOAT_EQ(b.GetCursorRadius(1), 0.9f * 30.5f);
    b.mParameters.GetFloat(I::SIZE)->SetOutputValue(40);
    EXPECT_FLOAT_EQ(b.GetCursorRadius(1), 0.9f * 30.5f);
    AffineTransformMapper view;
    b.Update(view);
    EXPECT_FLOAT_EQ(b.mSize, 40);
    EXPECT_FLOAT_EQ(b.GetCursorRadius(1), 36);
    EXPECT_EQ(b.GenerateCursor(Coord2d<float>(0, 0), 1)->mCount, 73);
}
