#include "viewport_test_support.h"

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <functional>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct ZoomCase
{
    char const* name;
    float start;
    std::function<void(Viewport&)> change;
    float expected;
    bool announced;
};

TEST(ViewportZoom, StepsLevelsAndClampsAsTheTableSays)
{
    std::vector<ZoomCase> const cases = {
        {"zoom in at 0.5", 0.5f, [](Viewport& v) { v.ZoomIn(); }, 0.6f, true},
        {"zoom out at 0.5", 0.5f, [](Viewport& v) { v.ZoomOut(); }, 0.45f, true},
        {"zoom out at 0.505", 0.505f, [](Viewport& v) { v.ZoomOut(); }, 0.5f, true},
        {"one level up at 17.5", 17.5f, [](Viewport& v) { v.AddScale(1); }, 20.0f, true},
        {"two levels up at 17.5 clamp", 17.5f, [](Viewport& v) { v.AddScale(2); }, 20.0f, true},
        {"forty levels up at 17.5", 17.5f, [](Viewport& v) { v.AddScale(40); }, 17.5f, false},
        {"two levels down at 0.02", 0.02f, [](Viewport& v) { v.AddScale(-2); }, 0.02f, false},
        {"one level down at 0.02", 0.02f, [](Viewport& v) { v.AddScale(-1); }, 0.01f, true},
        {"set 0.001", 1.0f, [](Viewport& v) { v.SetScale(0.001f); }, 0.01f, true},
        {"set 50", 1.0f, [](Viewport& v) { v.SetScale(50.0f); }, 20.0f, true},
        {"zoom in at 20", 20.0f, [](Viewport& v) { v.ZoomIn(); }, 20.0f, false},
        {"set 1 again", 1.0f, [](Viewport& v) { v.SetScale(1.0f); }, 1.0f, false},
        {"zoom 100", 3.0f, [](Viewport& v) { v.Zoom100(); }, 1.0f, true},
        {"factor about a point", 2.0f, [](Viewport& v) { v.AddScale(1.5f, Coord2d<float>(10, 10)); }, 3.0f, true},
    };
    for (ZoomCase const& c : cases) {
        ViewFixture f(400, 300, 800, 600);
        f.Apply([&](Viewport& v) { v.SetScale(c.start); });
        ASSERT_FLOAT_EQ(float(f.Scale()), c.start) << c.name;
        int announced = 0;
        f.mViewport->AddOnTransformChangedCallback(QThread::currentThread(), [&] { ++announced; }, false);
        f.Apply(c.change);
        EXPECT_FLOAT_EQ(float(f.Scale()), c.expected) << c.name;
        EXPECT_EQ(announced > 0, c.announced) << c.name;
    }
}

TEST(ViewportZoom, ZoomInBelowTheFirstLevelTakesIt)
{
    // Only a fit reaches 0.005: 0.96 * 200 / 38400.
    ViewFixture f(38400, 10, 200, 200);
    f.Apply([](Viewport& v) { v.FitToWindow(); });
    ASSERT_NEAR(f.Scale(), 0.005, 1e-9);
    f.Apply([](Viewport& v) { v.ZoomIn(); });
    EXPECT_FLOAT_EQ(float(f.Scale()), 0.01f);
}

TEST(ViewportZoom, ZoomAtCursorKeepsThePointerPointOrTheCentre)
{
    Settings().setValue("zoom_at_cursor", "0");
    for (bool atCursor : {false, true}) {
        Settings().setValue("zoom_at_cursor", atCursor ? "1" : "0");
        ViewFixture f(400, 300, 800, 600);
        f.mViewport->PreferencesChanged();
        ASSERT_EQ(f.mViewport->mZoomAtCentre, !atCursor);
        Coord2d<float> const pointer(100, 50);
        Coord2d<float> const kept = atCursor ? pointer : Coord2d<float>(400, 300);
        AffineTransformMapper const before = f.mViewport->mInverseTransform;
        double const cx = before.m11 * kept.x + before.dx;
        double const cy = before.m22 * kept.y + before.dy;
        f.Apply([&](Viewport& v) { v.AddScale(1, pointer); });
        ASSERT_FLOAT_EQ(float(f.Scale()), 1.25f);
        AffineTransformMapper const& t = f.mViewport->mTransform;
        EXPECT_NEAR(t.m11 * cx + t.dx, kept.x, 1e-3) << atCursor;
        EXPECT_NEAR(t.m22 * cy + t.dy, kept.y, 1e-3) << atCursor;
    }
    Settings().setValue("zoom_at_cursor", "0");
}

TEST(ViewportRotation, StepsOfTenAndAbsoluteAngles)
{
    struct Case
    {
        float start;
        int steps;
        float expected;
    };
    for (Case c : {Case{15, 1, 20}, Case{15, 3, 20}, Case{20, 1, 30}, Case{20, 2, 40}, Case{15, -1, 10},
                   Case{-15, -1, -20}, Case{0, -1, -10}, Case{355, 1, 360}}) {
        ViewFixture f(400, 300, 800, 600);
        f.Apply([&](Viewport& v) { v.SetRotation(c.start); });
        f.Apply([&](Viewport& v) { v.AddRotation(c.steps); });
        EXPECT_FLOAT_EQ(float(f.Angle()), c.expected) << c.start << " " << c.steps;
    }
}

TEST(ViewportRotation, RotationKeepsTheViewCentre)
{
    ViewFixture f(400, 300, 800, 600);
    Coord2d<float> const before = f.mViewport->GetViewCentreInCanvas();
    f.Apply([](Viewport& v) { v.SetRotation(33.0f); });
    Coord2d<float> const after = f.mViewport->GetViewCentreInCanvas();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_TRUE(f.mViewport->mTransform.kind & AffineTransformPart::ROTATION);
}

TEST(ViewportRotation, TwoFlipsRestoreTheView)
{
    ViewFixture f(400, 300, 800, 600);
    f.Apply([](Viewport& v) { v.SetRotation(25.0f); });
    f.Apply([](Viewport& v) { v.Move(30, 20, 0, 0); });
    AffineTransformMapper const before = f.mViewport->mTransform;
    f.Apply([](Viewport& v) { v.Flip(); });
    EXPECT_EQ(f.mViewport->mTransform.fx, -1.0);
    EXPECT_FLOAT_EQ(float(f.Angle()), -25.0f);
    f.Apply([](Viewport& v) { v.Flip(); });
    AffineTransformMapper const& after = f.mViewport->mTransform;
    EXPECT_EQ(after.fx, 1.0);
    EXPECT_FLOAT_EQ(float(after.angle), 25.0f);
    EXPECT_NEAR(after.dx, before.dx, 1e-3);
    EXPECT_NEAR(after.dy, before.dy, 1e-3);
    EXPECT_NEAR(after.m11, before.m11, 1e-6);
}

TEST(ViewportFit, FitToWindowScaleAndTranslationExample)
{
    ViewFixture f(1000, 500, 800, 600);
    f.Apply([](Viewport& v) { v.SetRotation(45.0f); });
    f.Apply([](Viewport& v) { v.FitToWindow(); });
    AffineTransformMapper const& t = f.mViewport->mTransform;
    EXPECT_NEAR(t.sx, 0.768, 1e-9);
    EXPECT_NEAR(t.sy, 0.768, 1e-9);
    EXPECT_NEAR(t.dx, 16.0, 1e-9);
    EXPECT_NEAR(t.dy, 108.0, 1e-9);
    EXPECT_EQ(t.angle, 0.0);
}

TEST(ViewportFit, FitWithAnEmptyViewIsSkippedAndRunsAtTheFirstResize)
{
    Canvas canvas("", 1000, 500);
    Viewport viewport(&canvas, nullptr);
    viewport.FitToWindow();
    viewport.Update();
    AffineTransformMapper const& t = viewport.mTransform;
    EXPECT_EQ(t.sx, 1.0) << "no scale 0 from a view of 0 x 0";
    EXPECT_TRUE(std::isfinite(viewport.mInverseTransform.m11));

    viewport.Resize(800, 600, 0, 0);
    EXPECT_NEAR(t.sx, 0.768, 1e-9);
    EXPECT_NEAR(t.dx, 16.0, 1e-9);
    EXPECT_NEAR(t.dy, 108.0, 1e-9);
}

TEST(ViewportFit, FitToCenterKeepsScaleAndCentres)
{
    ViewFixture f(400, 300, 800, 600);
    f.Apply([](Viewport& v) { v.SetScale(0.5f); });
    f.Apply([](Viewport& v) { v.Move(-77, 13, 0, 0); });
    f.Apply([](Viewport& v) { v.FitToCenter(); });
    AffineTransformMapper const& t = f.mViewport->mTransform;
    EXPECT_FLOAT_EQ(float(t.sx), 0.5f);
    EXPECT_NEAR(t.dx, (800 - 200) * 0.5, 1e-9);
    EXPECT_NEAR(t.dy, (600 - 150) * 0.5, 1e-9);
}

TEST(ViewportMove, TenMovesGiveOneUpdateAndTheirSum)
{
    ViewFixture f(400, 300, 800, 600);
    int const rendersBefore = f.mViewport->GetStatistics().Get("viewport_transform").mCount;
    double const dx = f.mViewport->mTransform.dx;
    double const dy = f.mViewport->mTransform.dy;
    UpdatedRecorder updated(f.mViewport.get());
    for (int i = 1; i <= 10; ++i)
        f.mViewport->Move(i, -i, 0, 0);
    EXPECT_EQ(f.mViewport->mTransform.dx, dx) << "requests are applied at the next update, not on the spot";
    f.Settle();
    EXPECT_EQ(f.mViewport->GetStatistics().Get("viewport_transform").mCount, rendersBefore + 1);
    EXPECT_EQ(updated.count(), 2) << "one render of the dirty box and one whole-view announcement";
    EXPECT_NEAR(f.mViewport->mTransform.dx, dx + 55, 1e-9);
    EXPECT_NEAR(f.mViewport->mTransform.dy, dy - 55, 1e-9);
}

TEST(ViewportMove, MovingStartAndEndSetTheFlagAtOnce)
{
    ViewFixture f(400, 300, 800, 600);
    EXPECT_TRUE(f.mViewport->IsSmoothSampling());
    f.mViewport->MovingStart();
    EXPECT_TRUE(f.mViewport->mIsMoving);
    EXPECT_FALSE(f.mViewport->IsSmoothSampling());
    f.Settle();
    f.mViewport->MovingEnd();
    EXPECT_FALSE(f.mViewport->mIsMoving);
    f.Settle();
    EXPECT_TRUE(f.mViewport->IsSmoothSampling());
}

QLineF line_at(double degrees, double length)
{
    return QLineF::fromPolar(length, degrees).translated(400, 300);
}

TEST(ViewportGesture, TotalAngleSnapsWithinThreeDegreesOfNinety)
{
    struct Case
    {
        double turn; // start.angleTo(current), counter-clockwise
        double expected;
    };
    for (Case c : {Case{360 - 88, 90}, Case{360 - 86, 86}, Case{3.5, -3.5}, Case{2.5, 0}, Case{92.5, -90}}) {
        ViewFixture f(400, 300, 800, 600);
        f.Apply([&](Viewport& v) { v.GestureTransform(line_at(0, 100), line_at(c.turn, 100), false); });
        EXPECT_TRUE(f.mViewport->mIsGestureActive);
        // The total is the view angle less a counter-clockwise turn of 0 to 360
        // degrees; angles are not normalised, so compare modulo a full turn.
        EXPECT_NEAR(std::remainder(f.Angle() - c.expected, 360.0), 0.0, 1e-9) << c.turn;
        EXPECT_EQ(f.mViewport->mViewMapper.angle, 0.0) << "the gesture stays apart until it ends";
        f.Apply([&](Viewport& v) { v.GestureTransform(line_at(0, 100), line_at(c.turn, 100), true); });
        EXPECT_FALSE(f.mViewport->mIsGestureActive);
        EXPECT_NEAR(std::remainder(f.mViewport->mViewMapper.angle - c.expected, 360.0), 0.0, 1e-9)
            << "folded into the view";
        EXPECT_EQ(f.mViewport->mGestureMapper.angle, 0.0);
    }
}

TEST(ViewportGesture, PinchScalesWithinTheLimitsAndZeroLinesChangeNothing)
{
    ViewFixture f(400, 300, 800, 600);
    f.Apply([](Viewport& v) { v.GestureTransform(line_at(0, 100), line_at(0, 250), false); });
    EXPECT_NEAR(f.Scale(), 2.5, 1e-9);
    f.Apply([](Viewport& v) { v.GestureTransform(line_at(0, 1), line_at(0, 1000), false); });
    EXPECT_NEAR(f.Scale(), 20.0, 1e-9);
    f.Apply([](Viewport& v) { v.GestureTransform(QLineF(5, 5, 5, 5), line_at(0, 10), true); });
    EXPECT_NEAR(f.Scale(), 20.0, 1e-9) << "a zero line keeps the gesture; the end still commits it";
    EXPECT_NEAR(f.mViewport->mViewMapper.sx, 20.0, 1e-9);
}

TEST(ViewportResize, RefitsACentredCanvasAndOnlyPansAZoomedOne)
{
    ViewFixture f(1000, 500, 800, 600);
    f.Apply([](Viewport& v) { v.FitToWindow(); });
    int resized = 0;
    f.mViewport->AddOnResizedCallback(QThread::currentThread(), [&] { ++resized; }, false);
    f.mViewport->Resize(900, 700, 0, 0);
    EXPECT_NEAR(f.Scale(), 0.864, 1e-9) << "min(0.96 * 700 / 500, 0.96 * 900 / 1000)";
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(f.mViewport->mWidth, 900);

    f.Apply([](Viewport& v) { v.SetScale(4.0f); });
    double const dx = f.mViewport->mTransform.dx;
    f.mViewport->Resize(1000, 700, -30, 0);
    EXPECT_FLOAT_EQ(float(f.Scale()), 4.0f);
    EXPECT_NEAR(f.mViewport->mTransform.dx, dx - 30, 1e-9);

    ViewFixture rotated(1000, 500, 800, 600);
    rotated.Apply([](Viewport& v) { v.FitToWindow(); });
    rotated.mViewport->mPanelsChanging = [] { return true; };
    rotated.mViewport->Resize(900, 700, 0, 0);
    EXPECT_NEAR(rotated.Scale(), 0.768, 1e-9) << "no re-fit while the window shows or hides its panels";
}

TEST(ViewportCallbacks, TransformListenersHearEveryChangeAndCallNow)
{
    ViewFixture f(400, 300, 800, 600);
    int calls = 0;
    f.mViewport->AddOnTransformChangedCallback(QThread::currentThread(), [&] { ++calls; }, true);
    EXPECT_EQ(calls, 1);
    f.mViewport->Move(1, 1, 0, 0);
    f.mViewport->SetRotation(5);
    f.Settle();
    EXPECT_EQ(calls, 3);
}

} // namespace

namespace {

// A zero-delay timer needs an event loop on the asking thread; without one
// the pending flag would hold back every later request for good.
TEST(ViewportSchedule, AnUpdateAskedFromAThreadWithoutEventLoopStillRuns)
{
    ViewFixture f(400, 300, 800, 600);
    double const dx = f.mViewport->mTransform.dx;
    std::thread asker([&] { f.mViewport->Move(7, 0, 0, 0); });
    asker.join();
    EXPECT_TRUE(process_events_until([&] { return f.mViewport->mTransform.dx == dx + 7; }));
    f.Settle();
    EXPECT_FALSE(f.mViewport->mUpdateScheduled);
    f.mViewport->Move(1, 0, 0, 0);
    f.Settle();
    EXPECT_EQ(f.mViewport->mTransform.dx, dx + 8) << "later requests still schedule";
}

TEST(ViewportSchedule, CanvasChangesRenderOnTheViewportThread)
{
    ViewFixture f(100, 100, 200, 200);
    QThread viewportThread;
    viewportThread.start();
    f.mViewport->moveToThread(&viewportThread);
    std::atomic<QThread*> renderedOn{nullptr};
    QObject::connect(
        f.mViewport.get(), &Viewport::Updated, f.mViewport.get(),
        [&](QRectF) { renderedOn = QThread::currentThread(); }, Qt::DirectConnection);
    f.mCanvas->GetImage()->Update(BoundingBox<int>(1, 1, 5, 5));
    EXPECT_TRUE(process_events_until([&] { return renderedOn.load() != nullptr; }));
    EXPECT_EQ(renderedOn.load(), &viewportThread);
    QMetaObject::invokeMethod(
        f.mViewport.get(), [&] { f.mViewport->moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    viewportThread.quit();
    viewportThread.wait();
}

} // namespace
