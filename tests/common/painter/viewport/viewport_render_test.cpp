#include "viewport_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <random>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

ColorA8 render_pixel(Viewport const& v, int x, int y)
{
    return v.mpRenderImage->mpPixels[std::ptrdiff_t(y) * v.mpRenderImage->mWidth + x];
}

ColorA8 const kGrey(110, 110, 110, 255);

TEST(ViewportAllocation, RoundsUpInStepsOf256PlusOneAndOnlyGrows)
{
    Canvas canvas("", 100, 100);
    Viewport viewport(&canvas, nullptr);
    ASSERT_TRUE(viewport.mpRenderImage);
    EXPECT_EQ(viewport.mpRenderImage->mWidth, 1024) << "at least 1024 x 1024 from construction on";
    EXPECT_EQ(viewport.mpRenderImage->mHeight, 1024);

    // The example starts with no render image.
    viewport.mpRenderImage.reset();
    struct Case
    {
        int w, h, imageW, imageH;
    };
    for (Case c : {Case{1000, 700, 1280, 1024}, Case{1100, 800, 1280, 1024}, Case{1300, 800, 1792, 1024},
                   Case{500, 300, 1792, 1024}, Case{1300, 1100, 1792, 1536}}) {
        viewport.Resize(c.w, c.h, 0, 0);
        EXPECT_EQ(viewport.mpRenderImage->mWidth, c.imageW) << c.w << " x " << c.h;
        EXPECT_EQ(viewport.mpRenderImage->mHeight, c.imageH) << c.w << " x " << c.h;
    }

    Viewport fresh(&canvas, nullptr);
    fresh.mpRenderImage.reset();
    fresh.Resize(500, 300, 0, 0);
    EXPECT_EQ(fresh.mpRenderImage->mWidth, 1024);
    EXPECT_EQ(fresh.mpRenderImage->mHeight, 1024);
    EXPECT_EQ(render_pixel(fresh, 1023, 1023), kGrey) << "a new image is filled with the background";
}

TEST(ViewportAllocation, AFailedAllocationKeepsTheOldImageAndRendersWithinIt)
{
    int frees = 0;
    ViewFixture f(200, 100, 800, 600, [&] { return ++frees < 3; });
    Image* const before = f.mViewport->mpRenderImage.get();
    // 50176 x 50176 pixels are more than an image holds: every try fails.
    f.mViewport->Resize(50000, 50000, 0, 0);
    EXPECT_EQ(frees, 3) << "memory is freed while anything can be, then the allocation gives up";
    EXPECT_EQ(f.mViewport->mpRenderImage.get(), before);
    f.Settle();

    QImage widget(300, 200, QImage::Format_ARGB32_Premultiplied);
    widget.fill(Qt::black);
    QPainter painter(&widget);
    f.mViewport->DrawOnWidget(&painter, QRectF(0, 0, 50000, 50000), false);
    painter.end();
    EXPECT_EQ(widget.pixel(5, 5), qRgb(0, 0, 0)) << "the canvas's transparent black shows opaque";
}

TEST(ViewportRender, ADirtyBoxAtScale2MapsToTwiceItsSize)
{
    ViewFixture f(200, 200, 400, 400);
    f.Apply([](Viewport& v) { v.SetScale(2.0f); });
    AffineTransformMapper const t = f.mViewport->mTransform;
    ASSERT_EQ(t.sx, 2.0);
    UpdatedRecorder updated(f.mViewport.get());

    // Canvas (150, 150) stays at the view centre (200, 200).
    BoundingBox<int> const box(110, 120, 119, 129);
    f.mCanvas->FillBBox(box, ColorA8(0, 0, 255, 255));
    f.mCanvas->GetImage()->Update(box);

    ASSERT_EQ(updated.count(), 1) << "the canvas listener renders at once on the viewport's thread";
    QRectF const r = updated.mRects[0];
    EXPECT_DOUBLE_EQ(r.width(), 20.0);
    EXPECT_DOUBLE_EQ(r.height(), 20.0);
    EXPECT_DOUBLE_EQ(r.x(), 2 * 110 + t.dx);
    EXPECT_DOUBLE_EQ(r.y(), 2 * 120 + t.dy);
    EXPECT_EQ(r, QRectF(20, 40, 20, 20));
    int const cx = int(r.x() + 10);
    int const cy = int(r.y() + 10);
    EXPECT_EQ(render_pixel(*f.mViewport, cx, cy), ColorA8(0, 0, 255, 255));
    EXPECT_EQ(render_pixel(*f.mViewport, int(r.x()) - 2, cy), ColorA8(0, 0, 0, 255));
}

TEST(ViewportRender, SmoothSamplingBelowTwoViewPixelsPerCanvasPixel)
{
    ViewFixture f(200, 200, 400, 400);
    struct Case
    {
        float scale;
        bool moving;
        bool smooth;
    };
    for (Case c : {Case{1.0f, false, true}, Case{1.99f, false, true}, Case{2.0f, false, false},
                   Case{3.0f, false, false}, Case{0.5f, true, false}, Case{1.0f, true, false}}) {
        f.Apply([&](Viewport& v) { v.SetScale(c.scale); });
        if (c.moving)
            f.mViewport->MovingStart();
        EXPECT_EQ(f.mViewport->IsSmoothSampling(), c.smooth) << c.scale << " " << c.moving;
        if (c.moving)
            f.Apply([](Viewport& v) { v.MovingEnd(); });
    }
    f.mCanvas->SetSampleFactor(2.0f);
    f.Apply([](Viewport& v) { v.SetScale(1.0f); });
    EXPECT_FALSE(f.mViewport->IsSmoothSampling()) << "2 / sample factor 2 is not above scale 1";
}

TEST(ViewportRender, PanningClearsTheRenderImageOnlyWhenRotated)
{
    for (bool rotated : {false, true}) {
        ViewFixture f(100, 100, 400, 400);
        if (rotated)
            f.Apply([](Viewport& v) { v.SetRotation(30.0f); });
        // A mark where the canvas never lands.
        f.mViewport->mpRenderImage->mpPixels[std::ptrdiff_t(390) * f.mViewport->mpRenderImage->mWidth + 390] =
            ColorA8(1, 2, 3, 255);
        f.Apply([](Viewport& v) { v.Move(5, 0, 0, 0); });
        EXPECT_EQ(render_pixel(*f.mViewport, 390, 390), rotated ? kGrey : ColorA8(1, 2, 3, 255)) << rotated;
        EXPECT_EQ(f.mViewport->mFullRepaint, !rotated) << "only a clearing render clears the flag";
    }
}

TEST(ViewportRender, TransparentFillWithCheckerShowsTheSamePixelsAsOpaque)
{
    ViewFixture f(120, 90, 300, 200);
    f.Apply([](Viewport& v) { v.SetRotation(20.0f); });
    ASSERT_NE(f.mViewport->mCanvasFillColor.a, 255) << "the canvas starts transparent";
    auto draw = [&](bool checker) {
        QImage widget(300, 200, QImage::Format_ARGB32_Premultiplied);
        widget.fill(Qt::red);
        QPainter painter(&widget);
        f.mViewport->DrawOnWidget(&painter, QRectF(0, 0, 300, 200), checker);
        return widget;
    };
    QImage const withChecker = draw(true);
    EXPECT_EQ(withChecker, draw(false));
    EXPECT_EQ(withChecker.pixel(0, 0), qRgb(110, 110, 110)) << "the background around the canvas";
    EXPECT_EQ(f.mViewport->GetStatistics().Get("timer_copy_vp_to_widget").mCount, 2);
}

TEST(ViewportRender, AnEmptyViewAnnouncesAnEmptyRectangle)
{
    Canvas canvas("", 100, 100);
    Viewport viewport(&canvas, nullptr);
    UpdatedRecorder updated(&viewport);
    viewport.Allocate();
    viewport.Update();
    ASSERT_GE(updated.count(), 1);
    for (QRectF const& r : updated.mRects)
        EXPECT_TRUE(r.isEmpty());
    EXPECT_TRUE(viewport.mDirtyBox.IsEmpty());
}

TEST(ViewportRender, AHiddenSafeBoundaryBandIsNotRendered)
{
    ViewFixture f(100, 100, 200, 200);
    f.mCanvas->mBorder = 10;
    f.mViewport->SetSafeBoundaryVisible(false);
    UpdatedRecorder updated(f.mViewport.get());
    f.mCanvas->FillBBox(BoundingBox<int>(0, 0, 99, 5), ColorA8(0, 255, 0, 255));
    f.mCanvas->GetImage()->Update(BoundingBox<int>(0, 0, 99, 5));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_TRUE(updated.mRects[0].isEmpty());
    EXPECT_NE(render_pixel(*f.mViewport, 50, 2), ColorA8(0, 255, 0, 255));

    f.mViewport->SetSafeBoundaryVisible(true);
    f.mCanvas->GetImage()->Update(BoundingBox<int>(0, 0, 99, 5));
    EXPECT_EQ(render_pixel(*f.mViewport, 50, 2), ColorA8(0, 255, 0, 255));
}

#ifdef _OPENMP
TEST(ViewportRender, OneAndManyThreadsRenderTheSameBits)
{
    std::mt19937 rng(7);
    ViewFixture f(640, 480, 900, 700);
    Image* const canvas = f.mCanvas->GetImage();
    for (int i = 0; i < canvas->mCount; ++i)
        canvas->mpPixels[i] = ColorA8(rng() & 255u, rng() & 255u, rng() & 255u, 255);
    int const threadsBefore = omp_get_max_threads();
    struct Case
    {
        float scale;
        float angle;
    };
    for (Case c : {Case{0.7f, 0}, Case{1.0f, 0}, Case{1.7f, 30}, Case{3.0f, 0}, Case{0.25f, 12}, Case{0.33f, 0},
                   Case{1.25f, 0}}) {
        f.Apply([&](Viewport& v) {
            v.SetScale(c.scale);
            v.SetRotation(c.angle);
            v.Move(3, 1, 0, 0);
        });
        std::vector<QImage> results;
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
            f.Apply([](Viewport& v) { v.Move(0, 0, 0, 0); });
            Image const* const r = f.mViewport->mpRenderImage.get();
            results.push_back(
                QImage(reinterpret_cast<uchar const*>(r->mpPixels), r->mWidth, r->mHeight, QImage::Format_ARGB32)
                    .copy(0, 0, 900, 700));
        }
        EXPECT_EQ(results[0], results[1]) << c.scale << " " << c.angle;
        EXPECT_EQ(results[0], results[2]) << c.scale << " " << c.angle;
        EXPECT_EQ(results[0], results[3]) << c.scale << " " << c.angle;
    }
    omp_set_num_threads(threadsBefore);
}

// A view whose rows are not a whole number of bands, rendered whole and then
// for a changed box whose rows start and end inside a band: teams of 1, 2,
// 3 and 8 paint the same bits, turned or not.
TEST(ViewportRender, EveryTeamPaintsTheSameBandsOfAViewAndOfAChangedBox)
{
    ViewFixture f(700, 900, 600, 803);
    Image* const canvas = f.mCanvas->GetImage();
    BoundingBox<int> const changed(40, 101, 650, 517);
    int const threadsBefore = omp_get_max_threads();
    struct Case
    {
        float scale;
        float angle;
    };
    for (Case c : {Case{1.0f, 0}, Case{0.6f, 0}, Case{1.3f, 20}}) {
        f.Apply([&](Viewport& v) {
            v.SetScale(c.scale);
            v.SetRotation(c.angle);
        });
        std::vector<QImage> whole, boxes;
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
            std::mt19937 rng(3);
            for (int i = 0; i < canvas->mCount; ++i)
                canvas->mpPixels[i] = ColorA8(rng() & 255u, rng() & 255u, rng() & 255u, 255);
            f.Apply([](Viewport& v) { v.Move(0, 0, 0, 0); });
            Image const* const r = f.mViewport->mpRenderImage.get();
            auto shot = [&] {
                return QImage(reinterpret_cast<uchar const*>(r->mpPixels), r->mWidth, r->mHeight,
                              QImage::Format_ARGB32)
                    .copy(0, 0, 600, 803);
            };
            whole.push_back(shot());
            for (int y = changed.y0; y <= changed.y1; ++y)
                for (int x = changed.x0; x <= changed.x1; ++x)
                    canvas->mpPixels[y * canvas->mWidth + x] = ColorA8(rng() & 255u, 40, rng() & 255u, 255);
            canvas->Update(changed);
            f.Settle();
            boxes.push_back(shot());
        }
        ASSERT_NE(whole[0], boxes[0]) << "the changed box shows";
        for (std::size_t i = 1; i < whole.size(); ++i) {
            EXPECT_EQ(whole[0], whole[i]) << c.scale << " " << c.angle << " team " << i;
            EXPECT_EQ(boxes[0], boxes[i]) << c.scale << " " << c.angle << " team " << i;
        }
    }
    omp_set_num_threads(threadsBefore);
}
#endif

} // namespace
