#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <string>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/tools/mouse.h"
#include "fake_painter.h"
#include "parameters/parameter_number.h"
#include "test_support.h"

namespace {

TEST(Brush, ConstructionStateAndTargets)
{
    Mouse const mouse;
    FakeBrush brush(ToolId::SIMPLE, &mouse, 30, 20);
    EXPECT_EQ(brush.mToolId, ToolId::SIMPLE);
    EXPECT_EQ(brush.mpMouse, &mouse);
    EXPECT_EQ(brush.mWidth, 30);
    EXPECT_EQ(brush.mHeight, 20);
    EXPECT_TRUE(brush.mChangedBox.IsEmpty());
    EXPECT_TRUE(brush.mCursor.mBox.IsEmpty());
    EXPECT_FALSE(brush.IsDrawing());
    EXPECT_TRUE(brush.mNoPenInput);
    EXPECT_FALSE(brush.mHook);
    EXPECT_TRUE(brush.mStatistics.IsEmpty());
    EXPECT_EQ(brush.mFps, 0.f);
    ParameterFloat const& pressure = *brush.mpWacomPressureParameter;
    EXPECT_EQ(pressure.mName, "Brush::mWacomPressure");
    EXPECT_EQ(pressure.mId, 0);
    EXPECT_EQ(pressure.mValue, 0.f);
    EXPECT_EQ(pressure.mpTargetVar, &brush.mWacomPressure);
    // The brush answers with the tool's meta-object.
    EXPECT_STREQ(brush.metaObject()->className(), "Tool");

    Image image(7, 5);
    brush.SetImage(&image);
    EXPECT_EQ(brush.mpImage, &image);
    EXPECT_EQ(brush.mWidth, 7);
    EXPECT_EQ(brush.mHeight, 5);
}

TEST(Brush, StrokeLifeCycle)
{
    Image image(16, 16);
    FakeBrush brush(ToolId::SIMPLE);
    brush.SetImage(&image);
    AffineTransformMapper const view;

    std::vector<std::string> events;
    brush.AddDrawingStartedCallback(CALLBACKS_ANY_THREAD, [&] { events.push_back("started"); }, false);
    brush.AddIdleStepCallback(CALLBACKS_ANY_THREAD, [&] { events.push_back("idle"); }, false);

    brush.mChangedBox = BoundingBox<int>(1, 1, 2, 2);
    brush.mNoPenInput = false;
    brush.mPressureReceived = true;
    brush.mStepCount = 9;
    brush.StartDrawing();
    EXPECT_TRUE(brush.IsDrawing());
    EXPECT_TRUE(brush.mChangedBox.IsEmpty());
    EXPECT_EQ(brush.mStepCount, 0);
    EXPECT_FALSE(brush.mPressureReceived);
    EXPECT_TRUE(brush.mNoPenInput);
    EXPECT_EQ(events, std::vector<std::string>{"started"});

    brush.Update(view);
    brush.Update(view);
    brush.StopDrawing();
    brush.Update(view);
    brush.Update(view);
    // The counter runs on through the idle steps, and every idle step
    // reaches the brush and its idle listeners.
    EXPECT_EQ(brush.mStepsSeen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(events, (std::vector<std::string>{"started", "idle", "idle"}));

    brush.StartDrawing();
    brush.Update(view);
    EXPECT_EQ(brush.mStepsSeen.back(), 1);

    // The size follows the image at every step.
    image.Resize(9, 3);
    brush.Update(view);
    EXPECT_EQ(brush.mWidth, 9);
    EXPECT_EQ(brush.mHeight, 3);
}

TEST(Brush, AStepBeforeAnyTargetIsSetKeepsItsSize)
{
    FakeBrush brush(ToolId::SIMPLE, nullptr, 30, 20);
    brush.Update(AffineTransformMapper());
    EXPECT_EQ(brush.mInternalSteps, 1);
    EXPECT_EQ(brush.mWidth, 30);
    EXPECT_EQ(brush.mHeight, 20);
}

TEST(Brush, PressureIsClampedAndFollowsAtTheNextStep)
{
    Image image(4, 4);
    FakeBrush brush(ToolId::SIMPLE);
    brush.SetImage(&image);
    AffineTransformMapper const view;
    std::vector<float> heard;
    brush.mpWacomPressureParameter->mOnChangeCallbacksTyped.Add(CALLBACKS_ANY_THREAD,
                                                               [&](ParameterFloat* p) { heard.push_back(p->mValue); });

    brush.StartDrawing();
    brush.SetPressure(1.5f);
    EXPECT_TRUE(brush.mPressureReceived);
    EXPECT_EQ(brush.GetPressure(), 1.f);
    EXPECT_EQ(brush.mWacomPressure, 0.f);
    brush.Update(view);
    EXPECT_EQ(brush.mWacomPressure, 1.f);
    EXPECT_EQ(brush.mWacomPressurePrevious, 0.f);
    brush.SetPressure(-2.f);
    brush.SetPressure(0.25f);
    brush.Update(view);
    EXPECT_EQ(brush.mWacomPressure, 0.25f);
    EXPECT_EQ(brush.mWacomPressurePrevious, 1.f);

    brush.StopDrawingInternal();
    EXPECT_FALSE(brush.IsDrawing());
    EXPECT_EQ(brush.GetPressure(), 0.f);
    EXPECT_EQ(brush.mWacomPressure, 0.f);
    EXPECT_EQ(brush.mWacomPressurePrevious, 0.f);
    EXPECT_EQ(heard, (std::vector<float>{1.f, 0.f, 0.25f, 0.f}));
}

TEST(Brush, CallNowRunsOnlyInTheMatchingState)
{
    struct Row
    {
        bool drawing;
        bool callNow;
        int startedNow;
        int idleNow;
    };
    Row const rows[] = {
        {false, false, 0, 0},
        {false, true, 0, 1},
        {true, true, 1, 0},
        {true, false, 0, 0},
    };
    for (Row const& r : rows) {
        FakeBrush brush(ToolId::SIMPLE);
        if (r.drawing)
            brush.StartDrawing();
        int started = 0;
        int idle = 0;
        brush.AddDrawingStartedCallback(QThread::currentThread(), [&] { ++started; }, r.callNow);
        brush.AddIdleStepCallback(CALLBACKS_ANY_THREAD, [&] { ++idle; }, r.callNow);
        EXPECT_EQ(started, r.startedNow) << r.drawing << r.callNow;
        EXPECT_EQ(idle, r.idleNow) << r.drawing << r.callNow;
    }

    // A listener of another thread gets the immediate call posted there.
    FakeBrush brush(ToolId::SIMPLE);
    QThread other;
    other.start();
    std::atomic<QThread*> ranOn{nullptr};
    brush.AddIdleStepCallback(&other, [&] { ranOn = QThread::currentThread(); }, true);
    EXPECT_TRUE(process_events_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), &other);
    other.quit();
    other.wait();
}

TEST(Brush, NoCursorGivesAnEmptyBoxAndDrawsNothing)
{
    FakeBrush brush(ToolId::SIMPLE);
    QImage target(8, 8, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    AffineTransformMapper view;
    EXPECT_TRUE(brush.GetCursorBoundingBox(Coord2d<float>(3, 3), view).IsEmpty());
    EXPECT_TRUE(brush.DrawCursor(&painter, Coord2d<float>(3, 3), view, nullptr, 0).IsEmpty());
    painter.end();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(target.pixel(x, y), 0u);
}

TEST(Brush, CursorBoxIsWidenedToWholePixelsWithTheViewScaleAsZoom)
{
    FakeBrush brush(ToolId::SIMPLE);
    brush.SetCursorPoints({1.25f, -2.5f, 10.75f, 4.f});
    AffineTransformMapper view;
    view.sx = 2.5;
    EXPECT_EQ(brush.GetCursorBoundingBox(Coord2d<float>(0, 0), view), BoundingBox<int>(1, -3, 11, 4));
    EXPECT_EQ(brush.mLastZoom, 2.5f);
}

TEST(Brush, CursorPointsAreBlackOverLightPixelsAndWhiteElsewhere)
{
    // Background 6 x 4; pixel (1, 1) sums to 500, (2, 1) to 501.
    Image background(6, 4);
    for (int i = 0; i < 6 * 4; ++i)
        background.mpPixels[i] = ColorA8(255, 255, 255, 255);
    background.mpPixels[1 * 6 + 1] = ColorA8(200, 200, 100, 255);
    background.mpPixels[1 * 6 + 2] = ColorA8(200, 200, 101, 255);

    struct Row
    {
        float x, y;
        QRgb colour;
    };
    QRgb const black = qRgba(0, 0, 0, 255);
    QRgb const white = qRgba(255, 255, 255, 255);
    Row const rows[] = {
        {1.5f, 1.5f, white}, // sum 500
        {2.2f, 1.9f, black}, // sum 501
        {3.f, 2.f, black},   // light and inside
        {0.f, 2.f, white},   // x = 0 counts as outside
        {4.f, 0.f, white},   // y = 0
        {6.f, 2.f, white},   // x = width
        {5.f, 4.f, white},   // y = height
    };
    FakeBrush brush(ToolId::SIMPLE);
    std::vector<float> points;
    for (Row const& r : rows) {
        points.push_back(r.x);
        points.push_back(r.y);
    }
    brush.SetCursorPoints(points);

    QImage target(8, 8, QImage::Format_ARGB32);
    target.fill(qRgba(10, 20, 30, 40));
    QPainter painter(&target);
    AffineTransformMapper const view;
    BoundingBox<int> const box = brush.DrawCursor(&painter, Coord2d<float>(0, 0), view, &background, 0x12345678);
    painter.end();
    EXPECT_EQ(box, BoundingBox<int>(0, 0, 6, 4));
    for (Row const& r : rows)
        EXPECT_EQ(target.pixel(int(r.x), int(r.y)), r.colour) << r.x << ", " << r.y;
    EXPECT_EQ(target.pixel(7, 7), qRgba(10, 20, 30, 40));

    // Without a background every point is white.
    QImage plain(8, 8, QImage::Format_ARGB32);
    plain.fill(0);
    QPainter painter2(&plain);
    brush.DrawCursor(&painter2, Coord2d<float>(0, 0), view, nullptr, 0);
    painter2.end();
    EXPECT_EQ(plain.pixel(3, 2), white);
}

TEST(Brush, DestructionPrintsTheStatisticsTable)
{
    testing::internal::CaptureStderr();
    {
        FakeBrush brush(ToolId::SIMPLE);
        brush.mStatistics.Add("step", 0.5f);
        brush.mStatistics.Add("step", 1.5f);
        brush.mStatistics.Add("dab", 2.f);
    }
    std::string const out = testing::internal::GetCapturedStderr();
    auto left = [](std::string text, std::size_t width) {
        return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
    };
    auto row = [&](char const* name, char const* avg, char const* min, char const* max, char const* sum,
                   char const* count) {
        return left(name, 30) + ": avg: " + left(avg, 12) + " min: " + left(min, 12) + " max: " + left(max, 12)
               + " sum: " + left(sum, 12) + " count: " + left(count, 12) + "\n";
    };
    std::string const expected = row("dab", "2", "2", "2", "2", "1") + row("step", "1", "0.5", "1.5", "2", "2")
                                 + left("SUM", 30) + ": avg: " + left("3", 12) + " min: " + left("2.5", 12)
                                 + " max: " + left("3.5", 12) + "\n\n";
    EXPECT_EQ(out, expected);

    testing::internal::CaptureStderr();
    {
        FakeBrush quiet(ToolId::SIMPLE);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
