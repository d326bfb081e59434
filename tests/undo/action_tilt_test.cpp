#include <gtest/gtest.h>

#include <QThread>

#include <limits>
#include <sstream>

#include "fluid/fluid_interface.h"
#include "fluid/fluid_params.h"
#include "parameters/parameter_number.h"
#include "undo/action_tilt.h"
#include "undo/actions.h"

namespace {

struct TiltFluid : FluidInterface
{
    FluidParams params;
    Parameters<FluidParameterIds::Enum>* GetFluidParameters() override { return params.mParameters.get(); }
    ParameterFloat* X() { return params.mParameters->GetFloat(FluidParameterIds::tiltSpeedX); }
    ParameterFloat* Y() { return params.mParameters->GetFloat(FluidParameterIds::tiltSpeedY); }
    Coord2d<float> Tilt() { return {X()->mValue, Y()->mValue}; }
};

TEST(ActionTilt, UndoAndRedoWriteThePairsInOrderAndNeverMerge)
{
    TiltFluid fluid;
    std::vector<char> written;
    fluid.X()->mOnChangeCallbacks.Add(QThread::currentThread(), [&](Parameter*) { written.push_back('x'); });
    fluid.Y()->mOnChangeCallbacks.Add(QThread::currentThread(), [&](Parameter*) { written.push_back('y'); });

    ActionTilt const probe(&fluid, {}, {});
    EXPECT_EQ(probe.GetType(), 19);
    EXPECT_EQ(probe.WorksOnLayerWithId(), -1);
    std::ostringstream name;
    probe.Print(name);
    EXPECT_EQ(name.str(), "ACTION_TILT");

    Actions actions;
    ActionTilt::WriteTilt(&fluid, {0.001f, -0.002f});
    ASSERT_TRUE(actions.Add(new ActionTilt(&fluid, {0.0f, 0.0f}, {0.001f, -0.002f})));
    ActionTilt::WriteTilt(&fluid, {0.004f, 0.003f});
    ASSERT_TRUE(actions.Add(new ActionTilt(&fluid, {0.001f, -0.002f}, {0.004f, 0.003f})));
    // A gesture that changed nothing is a step too.
    ASSERT_TRUE(actions.Add(new ActionTilt(&fluid, {0.004f, 0.003f}, {0.004f, 0.003f})));

    actions.Undo();
    EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{0.004f, 0.003f}));
    written.clear();
    actions.Undo();
    EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{0.001f, -0.002f}));
    EXPECT_EQ(written, (std::vector<char>{'x', 'y'}));
    actions.Undo();
    EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
    EXPECT_FALSE(actions.CanUndo());
    actions.Redo();
    actions.Redo();
    EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{0.004f, 0.003f}));
}

TEST(ActionTilt, StoredValuesOutOfRangeAreClampedAndNoNumberIsUntilted)
{
    struct Row
    {
        float x, y;
        float expectedX, expectedY;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    Row const rows[] = {
        {0.01f, -0.01f, 0.005f, -0.005f},
        {1e9f, -inf, 0.005f, -0.005f},
        {nan, 0.002f, 0.0f, 0.002f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        TiltFluid fluid;
        ActionTilt action(&fluid, {0.003f, 0.003f}, {row.x, row.y});
        action.Redo();
        EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{row.expectedX, row.expectedY}));
        action.Undo();
        EXPECT_EQ(fluid.Tilt(), (Coord2d<float>{0.003f, 0.003f}));
    }
}

} // namespace
