#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/parameter_enum.h"
#include "tool_rig.h"

namespace {

struct FloatRow
{
    int id;
    char const* name;
    float value, lo, hi;
};

template <class Ids>
void expect_floats(Parameters<Ids>& registry, std::vector<FloatRow> const& rows)
{
    for (FloatRow const& r : rows) {
        ParameterFloat* p = registry.GetFloat(Ids(r.id));
        EXPECT_EQ(p->mName, r.name);
        EXPECT_FLOAT_EQ(p->mValue, r.value) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutTo, r.hi) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInTo, r.hi) << r.name;
    }
}

} // namespace

TEST(BrushAquarelleBlend, ParameterTable)
{
    BlendRig rig(Family::Plain, 32, 32);
    BrushAquarelleBlend& b = *rig.tool;
    EXPECT_EQ(b.mToolId, ToolId::AQUARELLE_BLEND);
    EXPECT_EQ(b.mParameters.Count(), 6u);
    expect_floats(b.mParameters, {
                                     {0, "BrushAquarelleBlendParameterIds::SIZE", 30.5f, 2, 100},
                                     {1, "BrushAquarelleBlendParameterIds::OPACITY", 0.5f, 0, 1},
                                     {2, "BrushAquarelleBlendParameterIds::HARDNESS", 3, 0, 5},
                                     {3, "BrushAquarelleBlendParameterIds::PRESSURE", 0.51f, 0.15f, 1.2f},
                                     {4, "BrushAquarelleBlendParameterIds::STEP", 1, 1, 100},
                                     {5, "BrushAquarelleBlendParameterIds::STRENGTH", 0.4f, 0, 1},
                                 });
    EXPECT_FLOAT_EQ(b.mStrength, 0.4f);
    EXPECT_FLOAT_EQ(b.mPressure, 0.51f);
    EXPECT_EQ(b.GetBrushSizeParam(), b.mParameters.GetFloat(BrushAquarelleBlendParameterIds::SIZE));
    EXPECT_EQ(b.GetHardnessParam(), b.mParameters.GetFloat(BrushAquarelleBlendParameterIds::HARDNESS));
}

TEST(BrushAquarelleBlow, ParameterTable)
{
    BlowRig rig(Family::Plain, 32, 32);
    BrushAquarelleBlow& b = *rig.tool;
    EXPECT_EQ(b.mToolId, ToolId::AQUARELLE_BLOW);
    EXPECT_EQ(b.mParameters.Count(), 8u);
    expect_floats(b.mParameters, {
                                     {0, "BrushAquarelleBlowParameterIds::SIZE", 30.5f, 2, 100},
                                     {1, "BrushAquarelleBlowParameterIds::OPACITY", 0.8f, 0, 1},
                                     {2, "BrushAquarelleBlowParameterIds::HARDNESS", 3, 0, 5},
                                     {3, "BrushAquarelleBlowParameterIds::PRESSURE", 0.7f, 0.3f, 2},
                                     {4, "BrushAquarelleBlowParameterIds::STEP", 1, 1, 100},
                                     {5, "BrushAquarelleBlowParameterIds::STRENGTH", 0.025f, 0, 1},
                                     {6, "BrushAquarelleBlowParameterIds::MAX_LIMIT", 0.7f, 0, 1},
                                     {7, "BrushAquarelleBlowParameterIds::SMUDGE", 0, 0, 1},
                                 });
    EXPECT_FLOAT_EQ(b.mStrength, 0.025f);
    EXPECT_FLOAT_EQ(b.mMaxLimit, 0.7f);
    EXPECT_EQ(b.GetHardnessParam(), b.mParameters.GetFloat(BrushAquarelleBlowParameterIds::HARDNESS));
}

TEST(BrushAquarelleDry, ParameterTable)
{
    DryRig rig(Family::Plain, 32, 32);
    BrushAquarelleDry& b = *rig.tool;
    EXPECT_EQ(b.mToolId, ToolId::AQUARELLE_DRY);
    EXPECT_EQ(b.mParameters.Count(), 7u);
    expect_floats(b.mParameters, {
                                     {0, "BrushAquarelleDryParameterIds::SIZE", 30.5f, 2, 100},
                                     {1, "BrushAquarelleDryParameterIds::OPACITY", 0.5f, 0.01f, 1},
                                     {2, "BrushAquarelleDryParameterIds::HARDNESS", 3, 0, 5},
                                     {3, "BrushAquarelleDryParameterIds::PRESSURE", 0.67f, 0.12f, 1.2f},
                                     {4, "BrushAquarelleDryParameterIds::STEP", 1, 1, 100},
                                 });
    EXPECT_EQ(b.mParameters.GetEnum(BrushAquarelleDryParameterIds::BLENDING_MODE)->mName,
              "BrushAquarelleDryParameterIds::BLENDING_MODE");
    EXPECT_EQ(b.mParameters.GetEnum(BrushAquarelleDryParameterIds::BLENDING_MODE)->mValue, int(ColorMixMode::NORMAL));
    ParameterBool* keep = b.mParameters.GetBool(BrushAquarelleDryParameterIds::KEEP_LAYER_WET);
    EXPECT_EQ(keep->mName, "BrushAquarelleDryParameterIds::KEEP_LAYER_WET");
    EXPECT_FALSE(keep->mValue);
    EXPECT_FLOAT_EQ(b.mOpacity, 0.5f);
}

// SIZE, OPACITY, PRESSURE and HARDNESS make a new footprint; the others are
// taken as they are.
TEST(BlendBlowDryTools, FootprintParametersRebuildTheFootprintOthersDoNot)
{
    struct Row
    {
        ToolId::Enum tool;
        int id;
        float value;
        bool rebuilds;
    };
    Row const rows[] = {
        {ToolId::AQUARELLE_BLEND, 0, 12, true},   {ToolId::AQUARELLE_BLEND, 1, 0.2f, true},
        {ToolId::AQUARELLE_BLEND, 3, 1, true},    {ToolId::AQUARELLE_BLEND, 2, 1, true},
        {ToolId::AQUARELLE_BLEND, 4, 5, false},   {ToolId::AQUARELLE_BLEND, 5, 0.9f, false},
        {ToolId::AQUARELLE_BLOW, 0, 12, true},    {ToolId::AQUARELLE_BLOW, 3, 1.5f, true},
        {ToolId::AQUARELLE_BLOW, 5, 0.5f, false}, {ToolId::AQUARELLE_BLOW, 6, 0.2f, false},
        {ToolId::AQUARELLE_DRY, 1, 0.9f, true},   {ToolId::AQUARELLE_DRY, 2, 4, true},
        {ToolId::AQUARELLE_DRY, 4, 7, false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.tool)) + " id " + std::to_string(r.id));
        BlendRig blend(Family::Plain, 32, 32);
        BlowRig blow(Family::Plain, 32, 32);
        DryRig dry(Family::Plain, 32, 32);
        AquarelleRig& rig = r.tool == ToolId::AQUARELLE_BLEND   ? static_cast<AquarelleRig&>(blend)
                            : r.tool == ToolId::AQUARELLE_BLOW ? static_cast<AquarelleRig&>(blow)
                                                                : static_cast<AquarelleRig&>(dry);
        float* one = rig.prerend->MapBrushOne();
        one[footprint_index(0, 0)] = -1.0f;
        ParameterFloat* p = nullptr;
        BrushAquarelle* tool = nullptr;
        if (r.tool == ToolId::AQUARELLE_BLEND) {
            p = blend.tool->mParameters.GetFloat(BrushAquarelleBlendParameterIds::Enum(r.id));
            tool = blend.tool.get();
        } else if (r.tool == ToolId::AQUARELLE_BLOW) {
            p = blow.tool->mParameters.GetFloat(BrushAquarelleBlowParameterIds::Enum(r.id));
            tool = blow.tool.get();
        } else {
            p = dry.tool->mParameters.GetFloat(BrushAquarelleDryParameterIds::Enum(r.id));
            tool = dry.tool.get();
        }
        p->SetOutputValue(r.value);
        tool->UpdateParams();
        EXPECT_EQ(one[footprint_index(0, 0)] != -1.0f, r.rebuilds);
        float const* const targets[] = {&tool->mSize, &tool->mOpacity, &tool->mHardness, &tool->mPressure,
                                        &tool->mStep};
        float const* target = r.id < 5                          ? targets[r.id]
                              : r.tool == ToolId::AQUARELLE_BLEND ? &blend.tool->mStrength
                              : r.id == 5                        ? &blow.tool->mStrength
                                                                 : &blow.tool->mMaxLimit;
        EXPECT_FLOAT_EQ(*target, r.value);
    }
}

TEST(BlendBlowDryTools, StrokeSnapshotHoldsListenerFreeClones)
{
    BlowRig rig(Family::Second, 32, 32);
    BrushAquarelleBlow& b = *rig.tool;
    int heard = 0;
    b.mParameters.GetFloat(BrushAquarelleBlowParameterIds::STRENGTH)->mOnChangeCallbacks.Add(nullptr,
                                                                                            [&](Parameter*) { ++heard; });
    AffineTransformMapper view;
    b.StartDrawing();
    b.StartDrawingInternal(view);
    EXPECT_EQ(b.mSnapshot.Count(), 8u);
    ParameterFloat* copy = b.mSnapshot.GetFloat(BrushAquarelleBlowParameterIds::STRENGTH);
    EXPECT_NE(copy, b.mParameters.GetFloat(BrushAquarelleBlowParameterIds::STRENGTH));
    int const before = heard;
    copy->OnChange();
    EXPECT_EQ(heard, before);
    b.StopFinishTimer();
}

// The tools hand their values to the engine; blow also the previous dab.
TEST(BlendBlowDryTools, DrawPassesTheToolsValues)
{
    BlowRig blow(Family::Second, 64, 48);
    blow.FillSheet(0, 0, 0, 0);
    blow.SetWeights(1, false);
    blow.tool->mParameters.GetFloat(BrushAquarelleBlowParameterIds::STRENGTH)->SetOutputValue(0.5f);
    blow.tool->UpdateParams();
    blow.tool->mPrevDab = Coord2d<int>(20 + blow.L(), 10 + blow.T());
    blow.tool->mDab = Coord2d<int>(24 + blow.L(), 13 + blow.T());
    blow.tool->Draw();
    EXPECT_FLOAT_EQ(blow.U(24, 13), 0.4f);
    EXPECT_FLOAT_EQ(blow.V(24, 13), 0.3f);

    DryRig dry(Family::Plain, 64, 48);
    dry.FillSheet(2, 0, 0, 0.5f);
    dry.tool->mParameters.GetFloat(BrushAquarelleDryParameterIds::OPACITY)->SetOutputValue(1.0f);
    dry.tool->UpdateParams();
    dry.SetWeights(1, true);
    dry.tool->mDab = Coord2d<int>(30 + dry.L(), 20 + dry.T());
    dry.tool->Draw();
    EXPECT_FLOAT_EQ(dry.Mass(30, 20), 1.96f);
}
