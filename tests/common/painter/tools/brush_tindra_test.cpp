#include <gtest/gtest.h>

#include "common/painter/tools/brush_tindra.h"

namespace {

// Every id of the table is registered under its name and type, and the
// variables already hold the values.
template <class Ids>
void expect_registry_follows_table(Parameters<Ids>& registry)
{
    ParameterIdTable const table = parameter_id_table(Ids());
    EXPECT_EQ(registry.Count(), table.size());
    for (ParameterIdInfo const& row : table) {
        SCOPED_TRACE(row.mName);
        Parameter* const parameter = registry.GetParameter(Ids(row.mValue));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->mName, row.mName);
        EXPECT_EQ(parameter->mType, row.mType);
        EXPECT_EQ(parameter->mId, row.mValue);
        EXPECT_FALSE(parameter->Changed());
    }
}

} // namespace

TEST(BrushTindra, RegistriesHoldEveryIdWithItsNameAndType)
{
    BrushTindra brush;
    expect_registry_follows_table(brush.mParameters);
    expect_registry_follows_table(brush.mStrings.mStringsParameters);
}

TEST(BrushTindra, RangesAndDefaultsReachTheVariables)
{
    BrushTindra brush;
    using B = BrushTindraParameterIds::Enum;
    using S = StringsParameterIds::Enum;
    Parameters<S>& strings = brush.mStrings.mStringsParameters;

    // Clamped to the ranges, written through to the variables.
    brush.mParameters.GetInt(B::STEP)->SetOutputValue(99);
    brush.mParameters.GetInt(B::DETAIL)->SetOutputValue(0);
    brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(2.0f);
    strings.GetInt(S::PART_NUM)->SetOutputValue(301);
    brush.mParameters.UpdateTargetVars();
    strings.UpdateTargetVars();
    EXPECT_EQ(brush.mStep, 20);
    EXPECT_EQ(brush.mDetail, 1);
    EXPECT_EQ(brush.mOpacity, 1.0f);
    EXPECT_EQ(brush.mStrings.mPartNum, 300);

    // The two ranges given larger bound first run backwards: the low end of
    // the user-interface scale is the larger value.
    for (S id : {S::VEL_INF, S::DIST_Z}) {
        ParameterFloat* const p = strings.GetFloat(id);
        EXPECT_GT(p->mpRangeMap->mInFrom, p->mpRangeMap->mInTo) << p->mName;
        p->SetInputValue(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(p->mValue, p->mpRangeMap->mOutFrom) << p->mName;
    }
    EXPECT_EQ(strings.GetFloat(S::VEL_INF)->mValue, 1.0f);
    EXPECT_EQ(strings.GetFloat(S::DIST_Z)->mValue, 300.0f);
}
