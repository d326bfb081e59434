#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QWheelEvent>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/headless_painter.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/navigator/navigator_widget.h"
#include "common/core/dpi_manager.h"
#include "scoped_dpi.h"
#include "test_support.h"

namespace {

using Pattern = std::function<ColorA8(int x, int y)>;

ColorA8 const kRed(0, 0, 255, 255);
ColorA8 const kBlue(255, 0, 0, 255);
ColorA8 const kGrey(128, 128, 128, 255);

Pattern solid(ColorA8 colour)
{
    return [colour](int, int) { return colour; };
}

QRgb to_qrgb(ColorA8 c) { return qRgba(c.r, c.g, c.b, c.a); }

// A navigator of the panel's size over a painter on its own thread whose
// canvas holds a pattern; the signals are counted on this (the GUI) thread.
struct NavigatorRig
{
    HeadlessPainter headless;
    NavigatorWidget widget;
    QSignalSpy resized{&widget, &NavigatorWidget::Resized};
    QSignalSpy moved{&widget, &NavigatorWidget::Moved};
    QSignalSpy finished{&widget, &NavigatorWidget::MovingFinished};

    NavigatorRig(int canvasWidth, int canvasHeight, Pattern const& pattern, QSize size = QSize(311, 265),
                 float sampleFactor = 1.0f)
    {
        headless.Run([&] {
            install_core(painter(), canvasWidth, canvasHeight);
            painter().GetCanvas()->SetSampleFactor(sampleFactor);
        });
        Paint(pattern);
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
    }

    Painter& painter() { return *headless.painter(); }

    // What the panel does once the painter core and the artwork exist.
    void Start()
    {
        Canvas* const canvas = painter().GetCanvas();
        widget.SetCanvasRect(QRect(0, 0, canvas->GetWidth(), canvas->GetHeight()));
        widget.SetPainter(&painter());
        Settle();
    }

    // Writes the canvas's working picture on the painter thread.
    void Paint(Pattern const& pattern)
    {
        headless.Run([&] {
            Image* const image = painter().GetCanvas()->GetImage();
            for (int y = 0; y < image->mHeight; ++y)
                for (int x = 0; x < image->mWidth; ++x)
                    image->mpPixels[y * image->mWidth + x] = pattern(x, y);
        });
    }

    // The work handed to the painter so far is done and its repaints ran.
    void Settle()
    {
        headless.Run([] {});
        QCoreApplication::processEvents();
    }

    QImage Grab() { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    void Mouse(QEvent::Type type, QPoint position)
    {
        Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons const held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(position), QPointF(widget.mapToGlobal(position)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    void Press(QPoint position) { Mouse(QEvent::MouseButtonPress, position); }
    void Move(QPoint position) { Mouse(QEvent::MouseMove, position); }
    void Release(QPoint position) { Mouse(QEvent::MouseButtonRelease, position); }

    std::vector<int> LastMoved() const
    {
        std::vector<int> values;
        if (!moved.isEmpty())
            for (QVariant const& value : moved.last())
                values.push_back(value.toInt());
        return values;
    }
};

} // namespace

TEST(NavigatorWidget, TheFormNamesAndSizesTheWidget)
{
    NavigatorWidget widget;
    EXPECT_EQ(widget.objectName(), "NavigatorWidget");
    EXPECT_EQ(widget.size(), QSize(311, 265));
    EXPECT_EQ(widget.windowTitle(), "Form");
    EXPECT_FALSE(widget.hasMouseTracking());
    EXPECT_TRUE(widget.GetCanvasRect().isNull());
}

TEST(NavigatorWidget, TheThumbnailKeepsTheCanvasShapeCentredInTheWidget)
{
    struct Row
    {
        int canvasWidth, canvasHeight;
        QRectF thumbnail;
    };
    Row const rows[] = {
        {2000, 1000, QRectF(0, 55, 311, 155)},
        {1000, 2000, QRectF(89.5, 0, 132, 265)},
        // The widest canvas that fits the height exactly.
        {1, 265, QRectF(155, 0, 1, 265)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.canvasWidth << " x " << row.canvasHeight);
        NavigatorRig rig(row.canvasWidth, row.canvasHeight, solid(kRed));
        rig.Start();
        EXPECT_EQ(rig.widget.GetThumbnailRect(), row.thumbnail);
        EXPECT_EQ(rig.widget.GetCanvasRect(), QRect(0, 0, row.canvasWidth, row.canvasHeight));
        ASSERT_EQ(rig.resized.size(), 1);
        EXPECT_EQ(rig.resized.first().at(0).toInt(), 311);
        EXPECT_EQ(rig.resized.first().at(1).toInt(), 265);
        QImage const thumbnail = rig.widget.GetThumbnailImage();
        EXPECT_EQ(thumbnail.size(), row.thumbnail.size().toSize());
        EXPECT_EQ(thumbnail.pixel(0, thumbnail.height() / 2), to_qrgb(kRed));
    }
}

TEST(NavigatorWidget, AOnePixelBlackFrameOutlinesTheThumbnailUnlessItIsOnePixelWide)
{
    {
        NavigatorRig rig(2000, 1000, solid(kRed));
        rig.Start();
        QImage const grab = rig.Grab();
        QRgb const background = grab.pixel(155, 10);
        EXPECT_NE(background, to_qrgb(kRed));
        // The frame (0.5, 55.5, 310, 154) covers the thumbnail's outer pixels.
        for (QPoint corner : {QPoint(0, 55), QPoint(310, 55), QPoint(0, 209), QPoint(310, 209), QPoint(155, 55),
                              QPoint(155, 209), QPoint(0, 130), QPoint(310, 130)})
            EXPECT_EQ(grab.pixel(corner), qRgb(0, 0, 0)) << corner.x() << ", " << corner.y();
        for (QPoint inside : {QPoint(1, 56), QPoint(309, 208), QPoint(155, 130)})
            EXPECT_EQ(grab.pixel(inside), to_qrgb(kRed)) << inside.x() << ", " << inside.y();
        for (QPoint outside : {QPoint(155, 54), QPoint(155, 210), QPoint(0, 0), QPoint(310, 264)})
            EXPECT_EQ(grab.pixel(outside), background) << outside.x() << ", " << outside.y();
    }
    {
        NavigatorRig rig(1, 265, solid(kRed));
        rig.Start();
        QImage const grab = rig.Grab();
        for (int y : {0, 100, 264})
            EXPECT_EQ(grab.pixel(155, y), to_qrgb(kRed)) << y;
        EXPECT_EQ(grab.pixel(154, 100), grab.pixel(10, 100));
    }
}

TEST(NavigatorWidget, WithoutAPainterThereIsNoThumbnailNorResizedAndDragsOnlyFinish)
{
    NavigatorWidget widget;
    QSignalSpy resized(&widget, &NavigatorWidget::Resized);
    QSignalSpy moved(&widget, &NavigatorWidget::Moved);
    QSignalSpy finished(&widget, &NavigatorWidget::MovingFinished);
    widget.show();
    widget.SetCanvasRect(QRect(0, 0, 2000, 1000));
    widget.SetViewportRect(QRectF(0, 0, 800, 600));
    widget.ReinitCanvasThumbnail(widget.size());
    widget.resize(300, 200);
    widget.UpdateCanvasThumbnail();
    QCoreApplication::processEvents();
    EXPECT_EQ(resized.size(), 0);
    EXPECT_TRUE(widget.GetThumbnailRect().isEmpty());
    EXPECT_TRUE(widget.GetThumbnailImage().isNull());

    QImage const grab = widget.grab().toImage();
    QImage plain(grab.size(), grab.format());
    plain.fill(grab.pixel(0, 0));
    EXPECT_EQ(grab, plain);

    // Nothing to map onto: the press and the move say nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 110), QPointF(120, 110), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(120, 110), QPointF(120, 110), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &move);
    QCoreApplication::sendEvent(&widget, &release);
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(finished.size(), 1);
}

TEST(NavigatorWidget, ANullCanvasRectangleHidesTheViewRectangleAndIgnoresDrags)
{
    NavigatorRig rig(2000, 1000, solid(kRed));
    rig.Start();
    QImage const bare = rig.Grab();
    rig.widget.SetViewportRect(QRectF(500, 250, 1000, 500));
    rig.Settle();
    // With a canvas rectangle the view rectangle is drawn.
    EXPECT_NE(rig.Grab(), bare);

    rig.widget.SetCanvasRect(QRect());
    rig.Settle();
    EXPECT_TRUE(rig.widget.GetCanvasRect().isNull());
    EXPECT_EQ(rig.resized.size(), 1);
    EXPECT_EQ(rig.Grab(), bare);

    rig.Press(QPoint(100, 100));
    rig.Move(QPoint(150, 120));
    rig.Release(QPoint(150, 120));
    EXPECT_EQ(rig.moved.size(), 0);
    EXPECT_EQ(rig.finished.size(), 1);

    // A painter given before any canvas rectangle makes no thumbnail.
    NavigatorWidget fresh;
    QSignalSpy resized(&fresh, &NavigatorWidget::Resized);
    fresh.SetPainter(&rig.painter());
    rig.Settle();
    EXPECT_EQ(resized.size(), 0);
    EXPECT_TRUE(fresh.GetThumbnailRect().isEmpty());
}

TEST(NavigatorWidget, ADragReportsCanvasPositionsTruncatedAndSkipsMovesOutsideTheWidget)
{
    NavigatorRig rig(2000, 1000, solid(kRed));
    rig.Start();
    // A view rectangle of no width still takes drags.
    rig.widget.SetViewportRect(QRectF(0, 0, 0, 500));
    // Thumbnail 311 x 155 at (0, 55): x scales by 2000/311, y by 1000/155.
    rig.Press(QPoint(100, 100)); // (643.09, 290.32)
    EXPECT_EQ(rig.moved.size(), 0);
    rig.Move(QPoint(150, 120)); // (964.63, 419.35)
    EXPECT_EQ(rig.LastMoved(), (std::vector<int>{964, 419, 643, 290}));
    rig.Move(QPoint(311, 120));
    rig.Move(QPoint(-1, 50));
    rig.Move(QPoint(100, 265));
    EXPECT_EQ(rig.moved.size(), 1);
    rig.Move(QPoint(160, 130)); // (1028.94, 483.87), from the last position inside
    EXPECT_EQ(rig.LastMoved(), (std::vector<int>{1028, 483, 964, 419}));
    rig.Move(QPoint(160, 10)); // above the thumbnail: (1028.94, -290.32)
    EXPECT_EQ(rig.LastMoved(), (std::vector<int>{1028, -290, 1028, 483}));
    EXPECT_EQ(rig.finished.size(), 0);
    rig.Release(QPoint(160, 10));
    EXPECT_EQ(rig.moved.size(), 3);
    EXPECT_EQ(rig.finished.size(), 1);
}

TEST(NavigatorWidget, PointerPositionsAreScaledByTheSampleFactorAndRoundedHalfAwayFromZero)
{
    // A 2000 x 1000 artwork worked on at 1333 x 666.
    NavigatorRig rig(2000, 1000, solid(kRed), QSize(311, 265), 1.5f);
    rig.Start();
    ASSERT_EQ(rig.widget.GetCanvasRect(), QRect(0, 0, 1333, 666));
    ASSERT_EQ(rig.widget.GetThumbnailRect(), QRectF(0, 55, 311, 155));
    rig.widget.SetViewportRect(QRectF(0, 0, 800, 600));
    // 103 x 1.5 = 154.5 becomes 155, 101 x 1.5 = 151.5 becomes 152.
    rig.Press(QPoint(103, 101)); // (664.37, 416.79)
    rig.Move(QPoint(105, 121));  // 158, 182: (677.22, 545.69)
    EXPECT_EQ(rig.LastMoved(), (std::vector<int>{677, 545, 664, 416}));
}

TEST(NavigatorWidget, WorkStillQueuedForThePainterWhenTheNavigatorGoesTouchesNothingOfIt)
{
    HeadlessPainter headless;
    headless.Run([&] { install_core(*headless.painter(), 400, 300); });
    auto widget = std::make_unique<NavigatorWidget>();
    widget->show();
    widget->SetCanvasRect(QRect(0, 0, 400, 300));
    widget->SetPainter(headless.painter());
    headless.Run([] {});
    QPointer<NavigatorWidget> const watched(widget.get());

    // The painter is held up while a resize and a refresh wait behind it.
    QSemaphore gate;
    std::atomic<bool> ranAfter{false};
    exec_in_thread(&headless.mThread, [&] { gate.acquire(); }, false, "");
    widget->ReinitCanvasThumbnail(QSize(200, 100));
    widget->UpdateCanvasThumbnail();
    widget.reset();
    gate.release();
    // The repaints they ask for find no widget (address sanitizer: no use
    // after free).
    headless.Run([&] { ranAfter = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranAfter);
    EXPECT_TRUE(watched.isNull());
}

TEST(NavigatorWidget, WheelTurnsBecomeWholeNotchesUnlessAModifierIsHeld)
{
    // The turn collected is shared by every navigator; this is the only
    // test that turns it, starting from nothing.
    struct Row
    {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int emitted; // -1: nothing
        float steps;
    };
    Row const rows[] = {
        {QPoint(0, 60), Qt::NoModifier, -1, 0},
        {QPoint(0, 60), Qt::NoModifier, 1, 1.0f},
        {QPoint(0, -240), Qt::NoModifier, 1, -2.0f},
        // A held key drops the turn: the next half notch alone is not enough.
        {QPoint(0, 120), Qt::ControlModifier, -1, 0},
        {QPoint(0, 60), Qt::NoModifier, -1, 0},
        {QPoint(0, 60), Qt::NoModifier, 1, 1.0f},
        // A fine wheel emits once a whole notch is collected.
        {QPoint(0, 40), Qt::NoModifier, -1, 0},
        {QPoint(0, 40), Qt::NoModifier, -1, 0},
        {QPoint(0, 40), Qt::NoModifier, 1, 1.0f},
        {QPoint(0, 120), Qt::KeypadModifier, 1, 1.0f},
        {QPoint(0, 120), Qt::AltModifier, -1, 0},
        {QPoint(0, 360), Qt::NoModifier, 1, 3.0f},
        {QPoint(-180, 0), Qt::NoModifier, 1, -1.5f},
    };
    NavigatorWidget widget;
    QSignalSpy scaled(&widget, &NavigatorWidget::Scaled);
    int index = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(index++);
        scaled.clear();
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), row.angle, Qt::NoButton, row.modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
        if (row.emitted < 0) {
            EXPECT_EQ(scaled.size(), 0);
        } else {
            ASSERT_EQ(scaled.size(), 1);
            EXPECT_FLOAT_EQ(scaled.first().at(0).toFloat(), row.steps);
        }
    }
}

TEST(NavigatorWidget, TheThumbnailIsMadeFromTheCanvasOnThePainterThread)
{
    auto gradient = [](int x, int y) { return ColorA8(uchar(x), uchar(y * 2), uchar(x + y), 255); };
    auto other = [](int x, int y) { return ColorA8(uchar(y), uchar(x), uchar(200), 255); };
    // Of the widget's size, the thumbnail is the canvas itself.
    NavigatorRig rig(200, 100, gradient, QSize(200, 100));
    rig.Start();
    auto shows = [&](Pattern const& pattern) {
        QImage const thumbnail = rig.widget.GetThumbnailImage();
        if (thumbnail.size() != QSize(200, 100))
            return false;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (thumbnail.pixel(x, y) != to_qrgb(pattern(x, y)))
                    return false;
        return true;
    };
    EXPECT_TRUE(shows(gradient));
    QImage const grab = rig.Grab();
    EXPECT_EQ(grab.pixel(100, 50), to_qrgb(gradient(100, 50)));

    // A canvas change shows once the refresh is asked for.
    rig.Paint(other);
    rig.Settle();
    EXPECT_TRUE(shows(gradient));
    rig.widget.UpdateCanvasThumbnail();
    rig.Settle();
    EXPECT_TRUE(shows(other));

    // Asked on the painter thread, the refresh is done on return.
    rig.Paint(gradient);
    bool done = false;
    rig.headless.Run([&] {
        rig.widget.UpdateCanvasThumbnail();
        done = shows(gradient);
    });
    EXPECT_TRUE(done);

    // Made smaller, the halves keep their colours.
    NavigatorRig halves(2000, 1000, [](int x, int) { return x < 1000 ? kRed : kBlue; });
    halves.Start();
    QImage const small = halves.widget.GetThumbnailImage();
    EXPECT_EQ(small.pixel(10, 77), to_qrgb(kRed));
    EXPECT_EQ(small.pixel(300, 77), to_qrgb(kBlue));
}

TEST(NavigatorWidget, ACachedAnimationFrameTakesThePlaceOfTheCanvas)
{
    QImage frame(50, 40, QImage::Format_ARGB32);
    frame.fill(QColor(0, 255, 0));
    ImageSequence& cache = AnimationManager::GetInstance()->mFrameCache;
    struct Restore
    {
        ~Restore() { AnimationManager::GetInstance()->mFrameCache.Clear(false); }
    } restore;

    NavigatorRig rig(2000, 1000, solid(kRed));
    // Without keyframes the current frame is the cache's frame 0.
    cache.SetFrame(0, frame, cache.StampIterations());
    rig.Start();
    EXPECT_EQ(rig.widget.GetCanvasRect(), QRect(0, 0, 50, 40));
    QImage const thumbnail = rig.widget.GetThumbnailImage();
    ASSERT_EQ(thumbnail.size(), QSize(311, 155));
    EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(thumbnail.pixel(310, 154), qRgb(0, 255, 0));

    // Once no frame is cached, the next refresh reads the canvas again.
    cache.Clear(false);
    rig.widget.UpdateCanvasThumbnail();
    rig.Settle();
    EXPECT_EQ(rig.widget.GetCanvasRect(), QRect(0, 0, 2000, 1000));
    EXPECT_EQ(rig.widget.GetThumbnailImage().pixel(155, 77), to_qrgb(kRed));
}

TEST(NavigatorWidget, TheViewRectangleIsAWhiteLineInsideABlackOneScaledByTheDpiAndTheZoom)
{
    // Grey at y = 50 across the view rectangle's left edge (x = 50), for a
    // 200 x 100 canvas shown 1:1. Pens: black d/72 wide, white d/36, with
    // the inset d/96 x zoom.
    struct Row
    {
        float multiplier;
        float zoom;
        std::vector<std::pair<int, int>> greys; // x, grey
    };
    Row const rows[] = {
        // Black over [48.75, 49.75], white over [49.75, 51.75].
        {1.0f, 1.0f, {{47, 128}, {48, 96}, {49, 40}, {50, 255}, {51, 223}, {52, 128}}},
        // Black over [47.5, 49.5], white over [49.5, 53.5].
        {2.0f, 1.0f, {{46, 128}, {47, 64}, {48, 0}, {49, 96}, {50, 255}, {51, 255}, {52, 255}, {53, 191}, {54, 128}}},
        // Black over [48, 49], white over [50.5, 52.5].
        {1.0f, 2.0f, {{47, 128}, {48, 0}, {49, 128}, {50, 191}, {51, 255}, {52, 191}, {53, 128}}},
    };
    ScopedDpi restore;
    DpiManager& dpi = DpiManager::GetInstance();
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "multiplier " << row.multiplier << ", zoom " << row.zoom);
        dpi.SetDpi(72.0f);
        dpi.SetDpiMultiplier(row.multiplier);
        NavigatorRig rig(200, 100, solid(kGrey), QSize(200, 100));
        auto viewport = std::make_unique<Viewport>(rig.painter().GetCanvas(), nullptr);
        viewport->Resize(200, 100, 0, 0);
        viewport->SetScale(row.zoom);
        ASSERT_TRUE(process_events_until([&] { return viewport->GetTransforms().forward.sx == row.zoom; }));
        rig.headless.Run([&] { rig.painter().mArtwork.mpViewport = std::move(viewport); });
        rig.Start();
        rig.widget.SetTransform(QTransform());
        rig.widget.SetViewportRect(QRectF(50, 25, 100, 50));
        rig.Settle();
        QImage const grab = rig.Grab();
        std::string profile;
        for (int x = 44; x < 56; ++x)
            profile += std::to_string(qGreen(grab.pixel(x, 50))) + " ";
        for (auto const& expected : row.greys) {
            QRgb const pixel = grab.pixel(expected.first, 50);
            EXPECT_NEAR(qGreen(pixel), expected.second, 4) << "x " << expected.first << ": " << profile;
            EXPECT_EQ(qRed(pixel), qGreen(pixel));
        }
        rig.headless.Run([&] { viewport = std::move(rig.painter().mArtwork.mpViewport); });
    }
}
