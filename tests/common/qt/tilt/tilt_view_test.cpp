#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <vector>

#include "common/qt/tilt/tilt_view.h"
#include "fluid/fluid_interface.h"
#include "fluid/fluid_params.h"
#include "input/accelerometer.h"
#include "parameters/parameter_number.h"
#include "scoped_dpi.h"
#include "undo/action_tilt.h"
#include "undo/actions.h"

namespace {

struct TiltRig
{
    struct Fluid : FluidInterface
    {
        FluidParams params;
        Parameters<FluidParameterIds::Enum>* GetFluidParameters() override { return params.mParameters.get(); }
    };

    ScopedDpi dpi{ScopedDpi::Base};
    Fluid fluid;
    Actions actions;
    TiltView view;

    explicit TiltRig(QSize size = QSize(220, 220))
    {
        view.resize(size);
        view.Bind(&fluid, &actions);
    }
    Coord2d<float> Tilt() const { return ActionTilt::ReadTilt(const_cast<Fluid*>(&fluid)); }
    void Press(QPoint p) { QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, p); }
    void Move(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    void Release(QPoint p) { QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, p); }
    void Drag(QPoint p)
    {
        Press(p);
        Release(p);
    }
};

constexpr float kTolerance = 1e-7f;

TEST(TiltView, TheDragSetsTheStrengthFromTheCentreButtonToTheOuterCircle)
{
    TiltRig rig(QSize(220, 221));
    EXPECT_FLOAT_EQ(rig.view.GetCenterRadius(), 11.0f);
    EXPECT_FLOAT_EQ(rig.view.GetOuterRadius(), 106.0f);
    struct Row
    {
        QPoint at;
        float x, y;
    };
    // The centre is (110, 110.5).
    Row const rows[] = {
        {{110, 169}, 0.0f, 0.0025f},   // 58.5 below the centre
        {{110, 52}, 0.0f, -0.0025f},   // 58.5 above
        {{110, 221}, 0.0f, 0.005f},    // beyond the outer circle
        {{110, 0}, 0.0f, -0.005f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x() << ", " << row.at.y());
        rig.Drag(row.at);
        EXPECT_NEAR(rig.Tilt().x, row.x, kTolerance);
        EXPECT_NEAR(rig.Tilt().y, row.y, kTolerance);
    }
    // Exactly on the button's rim: not on the button, and no tilt.
    TiltRig square;
    square.Drag({121, 110});
    EXPECT_TRUE(square.view.IsActive());
    EXPECT_EQ(square.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
    // A drag back into the button changes nothing.
    square.Press({216, 110});
    square.Move({112, 110});
    EXPECT_NEAR(square.Tilt().x, 0.005f, kTolerance);
    square.Release({112, 110});
}

TEST(TiltView, EveryReleaseIsOneUndoStepAndSwitchingOffHoldsTheTilt)
{
    TiltRig rig;
    rig.Drag({216, 110});
    rig.Drag({110, 4});
    ASSERT_NE(rig.actions.GetCurrentAction(), nullptr);
    EXPECT_EQ(rig.actions.GetCurrentAction()->GetType(), 19);
    EXPECT_EQ(rig.actions.GetCurrentAction()->WorksOnLayerWithId(), -1);
    Coord2d<float> const up = rig.Tilt();
    EXPECT_NEAR(up.y, -0.005f, kTolerance);

    // Off: the tilt is held, the fluid untilted, and the click's release is a step.
    rig.Drag({110, 110});
    EXPECT_FALSE(rig.view.IsActive());
    EXPECT_EQ(rig.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
    EXPECT_EQ(rig.view.GetHeldTilt(), up);
    // On again: exactly the held tilt.
    rig.Drag({110, 110});
    EXPECT_TRUE(rig.view.IsActive());
    EXPECT_EQ(rig.Tilt(), up);

    // Four steps, never merged: back to the first drag, then to no tilt.
    rig.actions.Undo();
    rig.actions.Undo();
    EXPECT_EQ(rig.Tilt(), up);
    rig.actions.Undo();
    EXPECT_NEAR(rig.Tilt().x, 0.005f, kTolerance);
    rig.actions.Undo();
    EXPECT_EQ(rig.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
    EXPECT_FALSE(rig.actions.CanUndo());

    // A press outside the button while off starts from the fluid's tilt,
    // not from the held one.
    rig.Drag({216, 110});
    rig.view.SetActive(false);
    rig.Press({110, 4});
    EXPECT_TRUE(rig.view.IsActive());
    EXPECT_EQ(rig.view.GetHeldTilt(), (Coord2d<float>{0.0f, 0.0f}));
    EXPECT_NEAR(rig.Tilt().y, -0.005f, kTolerance);
    rig.Release({110, 4});
}

// A newcomer grabs the blue button to drag: a drag from anywhere tilts,
// only a click that stays on the button switches the tilt.
TEST(TiltView, ADragFromTheCentreButtonTiltsAndOnlyAClickOnItSwitches)
{
    struct Row
    {
        char const* gesture;
        bool activeBefore;
        std::vector<QPoint> moves; // between the press and the release, both on the last point
        bool activeAfter;
        float x;
    };
    QPoint const centre(110, 110);
    Row const rows[] = {
        {"a drag from the button", true, {{150, 110}, {216, 110}}, true, 0.005f},
        {"a drag from the button while off", false, {{216, 110}}, true, 0.005f},
        {"a drag out and back onto the button", true, {{216, 110}, {112, 110}}, true, 0.005f},
        {"a click", true, {}, false, 0.0f},
        {"a click while off", false, {}, true, 0.0f},
        {"a click that wobbles on the button", true, {{114, 112}, {108, 109}}, false, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.gesture);
        TiltRig rig;
        rig.view.SetActive(row.activeBefore);
        rig.Press(centre);
        EXPECT_EQ(rig.view.IsActive(), row.activeBefore) << "nothing is switched at the press";
        for (QPoint const& p : row.moves)
            rig.Move(p);
        rig.Release(row.moves.empty() ? centre : row.moves.back());
        EXPECT_EQ(rig.view.IsActive(), row.activeAfter);
        EXPECT_NEAR(rig.Tilt().x, row.x, kTolerance);
        EXPECT_NEAR(rig.Tilt().y, 0.0f, kTolerance);
        // One undo step for the gesture, back to no tilt.
        ASSERT_TRUE(rig.actions.CanUndo());
        rig.actions.Undo();
        EXPECT_EQ(rig.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
        EXPECT_FALSE(rig.actions.CanUndo());
    }
}

TEST(TiltView, AQuarterTurnOfTheViewKeepsTheScreenDirectionOnlyWhenFollowingTheScreen)
{
    for (bool const locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked to the canvas" : "following the screen");
        TiltRig rig;
        rig.view.SetLockToCanvas(locked);
        rig.Drag({216, 110});
        QPointF const screenBefore = rig.view.GetTiltCurrent();
        rig.view.OnViewTransformChanged(90.0, 1.0, 1.0);
        QPointF const screen = QTransform().rotate(90.0).map(QPointF(rig.Tilt().x, rig.Tilt().y));
        if (locked) {
            EXPECT_NEAR(rig.Tilt().x, 0.005f, kTolerance);
            EXPECT_NEAR(rig.Tilt().y, 0.0f, kTolerance);
            EXPECT_NEAR(screen.y(), 0.005, 1e-7);
        } else {
            EXPECT_NEAR(rig.Tilt().x, 0.0f, kTolerance);
            EXPECT_NEAR(std::abs(rig.Tilt().y), 0.005f, kTolerance);
            EXPECT_NEAR(screen.x(), 0.005, 1e-7);
            EXPECT_NEAR(screen.y(), 0.0, 1e-7);
            // What the settings keep is the direction on screen.
            EXPECT_NEAR(rig.view.GetTiltCurrent().x(), screenBefore.x(), 1e-7);
        }
        // A drag to the right after the turn tilts to the right on screen.
        rig.Drag({216, 110});
        QPointF const dragged = QTransform().rotate(90.0).map(QPointF(rig.Tilt().x, rig.Tilt().y));
        EXPECT_NEAR(dragged.x(), 0.005, 1e-7);
    }
}

TEST(TiltView, StoredStatesThatAreNoNumbersUntiltAndOthersAreClamped)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        QPointF old, current;
        bool active;
        Coord2d<float> tilt, held;
    };
    Row const rows[] = {
        {{nan, nan}, {nan, 0.001}, true, {0.0f, 0.001f}, {0.0f, 0.0f}},
        {{0, 0}, {1e9, -1e9}, true, {0.005f, -0.005f}, {0.0f, 0.0f}},
        {{1e9, 0.002}, {0.004, 0}, false, {0.0f, 0.0f}, {0.005f, 0.002f}},
    };
    for (Row const& row : rows) {
        TiltRig rig;
        rig.view.SetState(row.old, row.current, row.active);
        EXPECT_EQ(rig.view.IsActive(), row.active);
        EXPECT_EQ(rig.Tilt(), row.tilt);
        EXPECT_EQ(rig.view.GetHeldTilt(), row.held);
    }
}

TEST(TiltView, AccelerometerReadingsSetTheTiltOutsideTheDeadZone)
{
    TiltRig rig;
    rig.view.SetUseAccelerometer(true);
    EXPECT_EQ(rig.view.GetMode(), TiltView::ACCELEROMETER);
    struct Row
    {
        float sensitivity;
        QVector3D reading;
        float x, y;
    };
    Row const rows[] = {
        {1.0f, {0.0f, 0.0f, -1.0f}, 0.0f, 0.0f},
        {1.0f, {0.05f, 0.0f, -1.0f}, 0.0f, 0.0f},    // sideways 0.0499 x 1
        {4.0f, {0.5f, 0.0f, -0.5f}, 0.005f, 0.0f},   // 0.707 x 4, beyond 1
        {2.0f, {0.0f, 0.6f, -0.8f}, 0.0f, -0.005f},  // length 1.2 -> full, y negated
        {0.5f, {0.0f, 0.6f, -0.8f}, 0.0f, -0.0015f}, // 0.3 of full
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sensitivity << " " << row.reading.x() << " " << row.reading.y());
        rig.view.SetSensitivity(row.sensitivity);
        rig.view.OnAccelerometerUpdated(row.reading.x(), row.reading.y(), row.reading.z());
        EXPECT_NEAR(rig.Tilt().x, row.x, 1e-6f);
        EXPECT_NEAR(rig.Tilt().y, row.y, 1e-6f);
    }
    // Nothing from a reading without a direction or with a broken number.
    rig.view.OnAccelerometerUpdated(0.0f, 0.0f, 0.0f);
    rig.view.OnAccelerometerUpdated(std::numeric_limits<float>::quiet_NaN(), 0.0f, -1.0f);
    EXPECT_NEAR(rig.Tilt().y, -0.0015f, 1e-6f);
    // A drag does nothing in this mode.
    rig.Drag({216, 110});
    EXPECT_NEAR(rig.Tilt().x, 0.0f, 1e-6f);

    // Level calibration: under a degree keeps the identity; otherwise the
    // present reading becomes level.
    rig.view.SetSensitivity(4.0f);
    rig.view.OnAccelerometerUpdated(0.01f, 0.0f, -1.0f);
    rig.view.CenterAccelerometer();
    EXPECT_TRUE(rig.view.GetCalibration().isIdentity());
    rig.view.OnAccelerometerUpdated(0.3f, 0.2f, -0.9f);
    EXPECT_GT(std::abs(rig.Tilt().x), 0.0f);
    rig.view.CenterAccelerometer();
    EXPECT_FALSE(rig.view.GetCalibration().isIdentity());
    EXPECT_EQ(rig.Tilt(), (Coord2d<float>{0.0f, 0.0f}));
    rig.view.OnAccelerometerUpdated(0.3f, 0.2f, -0.9f);
    EXPECT_NEAR(rig.Tilt().x, 0.0f, 1e-6f);
    EXPECT_NEAR(rig.Tilt().y, 0.0f, 1e-6f);

    // The proxy's smoothed readings reach the view; off, it is only disabled.
    AccelerometerUpdateProxy* const proxy = rig.view.GetAccelerometerProxy();
    ASSERT_NE(proxy, nullptr);
    rig.view.SetUseAccelerometer(false);
    EXPECT_EQ(rig.view.GetMode(), TiltView::FOLLOW_SCREEN);
    EXPECT_TRUE(proxy->AddReading(1.0, 0.0, -1.0, 1));
    EXPECT_EQ(rig.view.GetAccelerometerProxy(), proxy);
}

TEST(TiltView, PortraitTurnsTheSensorsYIntoTheScreensX)
{
    struct Row
    {
        Qt::ScreenOrientation orientation;
        QVector3D expected;
    };
    Row const rows[] = {
        {Qt::PortraitOrientation, {2, -1, 3}},
        {Qt::LandscapeOrientation, {1, 2, 3}},
        {Qt::InvertedPortraitOrientation, {-2, 1, 3}},
        {Qt::InvertedLandscapeOrientation, {-1, -2, 3}},
        {Qt::PrimaryOrientation, {1, 2, 3}},
    };
    for (Row const& row : rows)
        EXPECT_EQ(TiltView::GetOrientationMatrix(row.orientation).map(QVector3D(1, 2, 3)), row.expected)
            << row.orientation;
}

} // namespace

namespace {

TEST(TiltView, TheIndicatorPointsAlongTheTiltAndTheFloatingViewHasItsBackground)
{
    TiltRig rig;
    auto colour_at = [&](QPoint p) { return QColor(rig.view.grab().toImage().pixel(p)); };
    QColor const blue("#3796df");
    // The thick line runs from the button's rim to the outer circle at full tilt.
    QPoint const onLine(110 + 60, 110);
    EXPECT_NE(colour_at(onLine), blue);
    rig.Drag({216, 110});
    EXPECT_EQ(colour_at(onLine), blue);
    EXPECT_NE(colour_at(QPoint(110 - 60, 110)), blue);
    // Switched off, the line stays where the held tilt points, in grey.
    rig.view.SetActive(false);
    EXPECT_EQ(colour_at(onLine), QColor("#a2a2a2"));

    EXPECT_NE(colour_at(QPoint(1, 1)), QColor("#393939"));
    rig.view.SetUndocked(true);
    EXPECT_EQ(colour_at(QPoint(1, 1)), QColor("#393939"));
}

} // namespace
