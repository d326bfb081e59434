#include "viewport_test_support.h"

#include "common/painter/viewport/viewport_grid.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <vector>

namespace {

// The example: canvas 1000 x 800 at scale 0.5, its top-left at view (100, 50), view 800 x 600.
struct GuidesFixture : ViewFixture
{
    explicit GuidesFixture(float scale = 0.5f)
        : ViewFixture(1000, 800, 800, 600)
    {
        Apply([&](Viewport& v) { v.SetScale(scale); });
        AffineTransformMapper const& t = mViewport->mTransform;
        int const dx = int(std::lround(100 - t.dx));
        int const dy = int(std::lround(50 - t.dy));
        Apply([&](Viewport& v) { v.Move(dx, dy, 0, 0); });
        mViewport->mShowGuides = true;
        Apply([](Viewport& v) { v.Move(0, 0, 0, 0); });
    }

    Viewport::Grid& Grid() { return *mViewport->mpGrid; }
};

TEST(ViewportGuides, GeometryOfTheExample)
{
    GuidesFixture f;
    ASSERT_EQ(f.mViewport->mTransform.dx, 100.0);
    ASSERT_EQ(f.mViewport->mTransform.dy, 50.0);
    Viewport::Grid const& g = f.Grid();
    EXPECT_FLOAT_EQ(g.mStepX, 125.0f);
    EXPECT_FLOAT_EQ(g.mStepY, 100.0f);
    EXPECT_FLOAT_EQ(g.mFirstX, -25.0f);
    EXPECT_FLOAT_EQ(g.mLastX, 850.0f);
    EXPECT_FLOAT_EQ(g.mFirstY, -50.0f);
    EXPECT_FLOAT_EQ(g.mLastY, 650.0f);
}

TEST(ViewportGuides, SpacingNeverFallsBelowTheMinimum)
{
    struct Case
    {
        float scale;
        float step;
    };
    for (Case c : {Case{0.05f, 12.5f}, Case{0.03f, 10.0f}}) {
        GuidesFixture f(c.scale);
        EXPECT_FLOAT_EQ(f.Grid().mStepX, c.step) << c.scale;
    }
}

TEST(ViewportGuides, AMirroredViewKeepsThePreviousGeometry)
{
    GuidesFixture f;
    f.Apply([](Viewport& v) { v.Flip(); });
    EXPECT_FLOAT_EQ(f.Grid().mStepX, 125.0f);
    EXPECT_FLOAT_EQ(f.Grid().mFirstX, -25.0f);
}

TEST(ViewportGuides, TicksAlongTheEdges)
{
    GuidesFixture f;
    QImage widget(800, 600, QImage::Format_ARGB32_Premultiplied);
    widget.fill(Qt::black);
    QPainter painter(&widget);
    f.Grid().Draw(&painter);
    painter.end();

    // How far a tick hangs from the top edge in column x (either of the two
    // columns a pen centred on x covers), and how wide it is. An aliased line
    // from 0 to n covers n + 1 rows.
    auto lengthAt = [&](int x) {
        int length = 0;
        while (length < 600 && (widget.pixel(x, length) != qRgb(0, 0, 0) || widget.pixel(x - 1, length) != qRgb(0, 0, 0)))
            ++length;
        return length;
    };
    auto widthAt = [&](int x, int y) {
        int w = 0;
        for (int i = x - 3; i <= x + 3; ++i)
            w += widget.pixel(i, y) != qRgb(0, 0, 0);
        return w;
    };
    EXPECT_EQ(lengthAt(100), 16 + 1) << "the canvas's left edge";
    EXPECT_EQ(widthAt(100, 4), 2);
    EXPECT_EQ(lengthAt(600), 16 + 1) << "the canvas's right edge";
    EXPECT_EQ(lengthAt(350), 16 + 1) << "the centre";
    EXPECT_EQ(widthAt(350, 4), 1);
    EXPECT_EQ(lengthAt(225), 8 + 1);
    EXPECT_EQ(lengthAt(475), 8 + 1);
    EXPECT_EQ(lengthAt(725), 8 + 1) << "outside the canvas";
    QRgb const inside = widget.pixel(225, 2) != qRgb(0, 0, 0) ? widget.pixel(225, 2) : widget.pixel(224, 2);
    QRgb const outside = widget.pixel(725, 2) != qRgb(0, 0, 0) ? widget.pixel(725, 2) : widget.pixel(724, 2);
    EXPECT_EQ(qRed(inside), 0xcc);
    EXPECT_LT(qRed(outside), 0x90) << "#909090 at alpha 200 over black";
    EXPECT_NE(widget.pixel(225, 599), qRgb(0, 0, 0)) << "ticks rise from the bottom edge too";
    EXPECT_NE(widget.pixel(2, 150), qRgb(0, 0, 0)) << "horizontal guide at y = 150 on the left edge";
}

TEST(ViewportGuides, SnappingTakesTheNearestWithinTheLimit)
{
    GuidesFixture f;
    struct Case
    {
        std::vector<float> coords;
        int index;
        float offset;
        float snapped;
    };
    for (Case const& c : {Case{{112, 130}, -1, 0, 0}, Case{{104, 97}, 1, 3, 100}, Case{{}, -1, 0, 0},
                          Case{{-40}, -1, 0, 0}, Case{{847}, 0, 3, 850}, Case{{355, 345}, 0, -5, 350}}) {
        int index = -1;
        float snapped = 0;
        std::pair<bool, float> const r = f.Grid().SnapCoordsToGridX(c.coords, &index, &snapped);
        EXPECT_EQ(r.first, c.index >= 0);
        EXPECT_EQ(index, c.index);
        if (c.index >= 0) {
            EXPECT_FLOAT_EQ(r.second, c.offset);
            EXPECT_FLOAT_EQ(snapped, c.snapped);
        }
    }
}

TEST(ViewportGuides, CanvasSnappingWorksInCanvasPixels)
{
    GuidesFixture f;
    // Canvas x 250 is view 225, a guide; 262 is view 231 (6 view pixels off,
    // within 10), 272 is view 236 (11 off).
    int index = -1;
    float snapped = 0;
    std::pair<bool, float> r = f.Grid().SnapCanvasCoordsToGridX({272, 262}, &index, &snapped);
    EXPECT_TRUE(r.first);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(snapped, 250.0f);
    EXPECT_FLOAT_EQ(r.second, -12.0f);
    index = -1;
    r = f.Grid().SnapCanvasCoordsToGridY({197}, &index, &snapped);
    EXPECT_TRUE(r.first) << "view 148.5, guide at 150";
    EXPECT_FLOAT_EQ(snapped, 200.0f);
}

TEST(ViewportSafeBoundary, OpacityBecomesTheOverlayAlpha)
{
    struct Case
    {
        char const* opacity;
        double alpha;
    };
    ViewFixture f(100, 100, 200, 200);
    for (Case c : {Case{"20", 0.8}, Case{"100", 0.0}, Case{"150", 0.0}, Case{"-5", 1.0}, Case{"0", 1.0}}) {
        Settings().setValue("safe_boundary/opacity", c.opacity);
        f.mViewport->PreferencesChanged();
        EXPECT_NEAR(f.mViewport->mSafeBoundaryColor.alphaF(), c.alpha, 1.0 / 255) << c.opacity;
        EXPECT_EQ(f.mViewport->mSafeBoundaryColor.rgb() & 0xffffffu, 0x666666u);
    }
    Settings().remove("safe_boundary/opacity");
}

TEST(ViewportSafeBoundary, VisibilityListenersHearChangesOnly)
{
    ViewFixture f(100, 100, 200, 200);
    EXPECT_TRUE(f.mViewport->mSafeBoundaryVisible) << "shown by default";
    std::vector<bool> heard;
    f.mViewport->AddOnSafeBoundaryVisibleCallback(QThread::currentThread(), [&](bool v) { heard.push_back(v); }, true);
    f.mViewport->SetSafeBoundaryVisible(true);
    f.mViewport->SetSafeBoundaryVisible(false);
    f.mViewport->SetSafeBoundaryVisible(false);
    f.mViewport->SetSafeBoundaryVisible(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

TEST(ViewportSafeBoundary, DrawsTheBandsOverTheDirtyBox)
{
    ViewFixture f(100, 100, 200, 200);
    f.mCanvas->mBorder = 10;
    Image target(200, 200);
    target.Fill(ColorA8(0, 0, 0, 255));
    f.mViewport->mDirtyBox = BoundingBox<int>(0, 0, 99, 99);
    f.mViewport->DrawSafeBoundary(&target);
    ColorA8 const band = target.mpPixels[5 * 200 + 50];
    ColorA8 const inside = target.mpPixels[50 * 200 + 50];
    EXPECT_GT(band.r, 0) << "the grey band";
    EXPECT_EQ(inside, ColorA8(0, 0, 0, 255));
    EXPECT_GT(target.mpPixels[10 * 200 + 50].r, band.r) << "the inner edge line";
}

// Division counts come from the settings, which an artwork file can write.
TEST(ViewportGuides, ANegativeDivisionCountFromTheSettingsIsClamped)
{
    Settings().setValue("guidelines/horizontal", "-1");
    GuidesFixture f;
    f.mViewport->PreferencesChanged();
    EXPECT_EQ(f.Grid().mDivisionsX, 0);
    f.Apply([](Viewport& v) { v.Move(0, 0, 0, 0); });
    EXPECT_FLOAT_EQ(f.Grid().mStepX, 500.0f);
    EXPECT_TRUE(std::isfinite(f.Grid().mFirstX));
    Settings().remove("guidelines/horizontal");
}

} // namespace
