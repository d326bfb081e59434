#include "viewport_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "parameters/owning_thread.h"

namespace {

std::atomic<int> gViolations{0};
std::set<std::string> gWhere;

void count_violation(char const* where)
{
    gWhere.insert(where);
    ++gViolations;
}

TEST(ViewportThreads, RendersAndSizeChangesFromAnotherThreadAreCaughtInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are left out of release builds";
#endif
    ViewFixture f(200, 100, 400, 300);
    owning_thread::Handler const previous = owning_thread::SetViolationHandler(&count_violation);
    gViolations = 0;
    gWhere.clear();
    // Navigation requests may come from anywhere; they only queue.
    std::thread requests([&] { f.mViewport->SetScale(2.0f); });
    requests.join();
    EXPECT_EQ(gViolations.load(), 0);

    std::thread other([&] {
        f.mViewport->Update();
        f.mViewport->Resize(420, 300, 0, 0);
        f.mViewport->Allocate();
    });
    other.join();
    owning_thread::SetViolationHandler(previous);
    EXPECT_EQ(gWhere, (std::set<std::string>{"Viewport::Update", "Viewport::Resize", "Viewport::Allocate"}));
}

TEST(ViewportThreads, AScheduledUpdateRunsOnTheViewportsThreadWhoeverAsks)
{
    ViewFixture f(200, 100, 400, 300);
    owning_thread::Handler const previous = owning_thread::SetViolationHandler(&count_violation);
    gViolations = 0;
    UpdatedRecorder updates(f.mViewport.get());
    f.mViewport->SetScale(2.0f);
    f.mViewport->mUpdateScheduled = false;
    std::thread other([&] { f.mViewport->ScheduleUpdate(); });
    other.join();
    f.Settle();
    owning_thread::SetViolationHandler(previous);
    EXPECT_EQ(gViolations.load(), 0);
    EXPECT_GE(updates.count(), 1) << "the update ran here, on the thread the viewport lives on";
    EXPECT_DOUBLE_EQ(f.Scale(), 2.0);
}

// What the widget draws is the frame last published; a render in progress
// on the back image does not show until its update publishes it.
TEST(ViewportThreads, TheWidgetDrawsThePublishedFrameNotTheImageBeingRendered)
{
    ViewFixture f(200, 100, 400, 300);
    auto draw = [&] {
        QImage widget(400, 300, QImage::Format_ARGB32_Premultiplied);
        widget.fill(Qt::black);
        QPainter painter(&widget);
        f.mViewport->DrawOnWidget(&painter, QRectF(0, 0, 400, 300), false);
        painter.end();
        return widget;
    };
    QImage const shown = draw();
    // Scribble over the back image as a render would, without publishing.
    Image* const back = f.mViewport->mpRenderImage.get();
    for (int i = 0; i < back->mWidth * 50; ++i)
        back->mpPixels[i] = ColorA8(0, 0, 255, 255);
    EXPECT_EQ(draw(), shown);

    // The next update renders and publishes the view again.
    f.mViewport->mDirtyBox = BoundingBox<int>(0, 0, 199, 99);
    f.mViewport->mWholeViewChanged = true;
    f.mViewport->Update();
    f.mViewport->WithShownFrame([&](Image const* image, AffineTransformMapper const& view) {
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image, back) << "the published frame is an image of its own";
        EXPECT_EQ(view.sx, f.mViewport->mTransform.sx);
    });
}

// A new or opened artwork sets the canvas up on the painter thread while the
// view may be resizing on its own: the view reads the canvas's size under
// the canvas's lock, so it sees the old size or the new one, never half of
// each (and the thread checks see no race).
TEST(ViewportThreads, TheViewReadsTheCanvasSizeWholeWhileThePainterSetsTheCanvasUp)
{
    ViewFixture f(200, 100, 400, 300);
    std::atomic<bool> done{false};
    std::thread painter([&] {
        for (int k = 0; k < 400; ++k)
            f.mCanvas->Setup(Units::PIXELS, k % 2 ? 300.0f : 200.0f, k % 2 ? 150.0f : 100.0f);
        done = true;
    });
    int torn = 0;
    int reads = 0;
    for (int width = 400; !done.load(); width = width == 400 ? 401 : 400) {
        f.mViewport->Resize(width, 300, 0, 0);
        for (QSize const size : {f.mViewport->CanvasSize(), f.mViewport->CanvasFullSize()}) {
            ++reads;
            if (size != QSize(200, 100) && size != QSize(300, 150))
                ++torn;
        }
    }
    painter.join();
    f.Settle();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(f.mViewport->CanvasFullSize(), QSize(300, 150));
}

} // namespace
