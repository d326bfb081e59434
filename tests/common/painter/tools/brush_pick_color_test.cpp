#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "artwork_painter.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/mouse.h"
#include "common/core/dpi_manager.h"
#include "test_support.h"

namespace {

ColorA8P const kNone(0, 0, 0, 0);

struct PickRig
{
    PickRig(int width = 40, int height = 30)
        : painter(width, height)
        , brush(&mouse, width, height, &painter)
    {
        layer = painter.mLayers.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        brush.SetImage(layer->mpImage);
        painter.mPalette.mColor = ColorA8(30, 20, 10, 255);
    }

    void SetPixel(int x, int y, ColorA8P c) { layer->mpImage->mpPixels[y * layer->mpImage->mWidth + x] = ColorA8(c.b, c.g, c.r, c.a); }

    void Press(float x, float y)
    {
        mouse.Move(x, y);
        brush.StartDrawing();
        brush.StartDrawingInternal(view);
        brush.Update(view);
    }
    void MoveTo(float x, float y)
    {
        mouse.Move(x, y);
        brush.Update(view);
    }

    Mouse mouse;
    AffineTransformMapper view;
    ArtworkPainter painter;
    BrushPickColorTriple brush;
    LayerBitmap* layer = nullptr;
};

ColorA8P red(unsigned char a = 255) { return ColorA8P(0, 0, a, a); }

} // namespace

TEST(BrushPickColor, ConstructionState)
{
    PickRig rig;
    EXPECT_EQ(rig.brush.mToolId, ToolId::PICK_COLOR);
    EXPECT_EQ(rig.brush.mPickSource, BrushPickColor::CANVAS);
    EXPECT_EQ(rig.brush.mSampleSize, 0);
    EXPECT_EQ(rig.brush.GetPreviousColor(), QColor(0, 0, 0, 0));
    EXPECT_EQ(rig.brush.mMixModeParameter.mName, "MixModeActive");
    EXPECT_EQ(rig.brush.mMixModeParameter.mId, 0);
    EXPECT_FALSE(rig.brush.mMixModeParameter.mValue);
}

TEST(BrushPickColor, SingleSampleAndSources)
{
    PickRig rig;
    rig.painter.mLayers.SetBackgroundColor(ColorA8(255, 255, 255, 255));
    rig.SetPixel(5, 6, red(128)); // half-transparent red on the layer
    rig.painter.mEngine.Set(5, 6, ColorA8P(0, 90, 0, 90));

    ColorA8P out = ColorA8P(1, 2, 3, 4);
    rig.brush.mPickSource = BrushPickColor::LAYER; // the wet colour
    ASSERT_TRUE(rig.brush.GetColorAt(5, 6, out));
    EXPECT_EQ(out, ColorA8P(0, 90, 0, 90));
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    ASSERT_TRUE(rig.brush.GetColorAt(5, 6, out));
    EXPECT_EQ(out, red(128));
    rig.brush.mPickSource = BrushPickColor::CANVAS; // over white
    ASSERT_TRUE(rig.brush.GetColorAt(5, 6, out));
    EXPECT_EQ(out.a, 255);
    EXPECT_EQ(out.r, 255);
    EXPECT_NEAR(out.g, 127, 1);

    // Inside pixels answer even when transparent; outside, or an unknown
    // source, nothing and out untouched.
    out = ColorA8P(1, 2, 3, 4);
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    EXPECT_TRUE(rig.brush.GetColorAt(0, 0, out));
    EXPECT_EQ(out, kNone);
    out = ColorA8P(1, 2, 3, 4);
    for (auto [x, y] : {std::pair<int, int>{-1, 0}, {0, -1}, {40, 0}, {0, 30}})
        EXPECT_FALSE(rig.brush.GetColorAt(x, y, out));
    rig.brush.mPickSource = 3;
    EXPECT_FALSE(rig.brush.GetColorAt(5, 6, out));
    EXPECT_EQ(out, ColorA8P(1, 2, 3, 4));

    // The sample of size 0 is transparent black outside.
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    EXPECT_EQ(rig.brush.SampleColor(-3, 2), kNone);
    EXPECT_EQ(rig.brush.SampleColor(5, 6), red(128));

    // Without an engine (the other family) the wet colour is transparent.
    rig.painter.mWetFluid.mpEngine = nullptr;
    rig.brush.mPickSource = BrushPickColor::LAYER;
    EXPECT_EQ(rig.brush.SampleColor(5, 6), kNone);
}

TEST(BrushPickColor, WetColourStandsInOnlyForTheWetLayer)
{
    // All layers: the current layer's pixel is replaced by the engine's wet
    // colour when it is the wet layer, never when it is a bitmap layer.
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    rig.SetPixel(5, 6, red());
    rig.painter.mEngine.Set(5, 6, ColorA8P(200, 0, 0, 200));
    EXPECT_EQ(rig.brush.SampleColor(5, 6), red());

    LayerBitmap* const wet = rig.painter.mLayers.AddNewLayerFluid();
    ASSERT_NE(wet, nullptr);
    rig.painter.mLayers.SelectLayer(wet->GetId(), true);
    ColorA8P const mixed = rig.brush.SampleColor(5, 6);
    EXPECT_EQ(mixed.b, 200); // the wet blue over the red below
    EXPECT_EQ(mixed.a, 255);
    EXPECT_LT(mixed.r, 60);
}

TEST(BrushPickColor, KernelsWeighOnlyPixelsAboveAlphaFive)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;

    // 3 x 3: an opaque red centre among transparent pixels is opaque red.
    rig.brush.mSampleSize = 1;
    rig.SetPixel(10, 10, red());
    EXPECT_EQ(rig.brush.SampleColor(10, 10), red());
    // Alpha 5 everywhere weighs nothing: transparent black.
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 11; ++x)
            rig.SetPixel(x, y, ColorA8P(0, 0, 5, 5));
    EXPECT_EQ(rig.brush.SampleColor(10, 10), kNone);
    // Alpha 6 does.
    rig.SetPixel(11, 9, ColorA8P(0, 0, 6, 6));
    EXPECT_EQ(rig.brush.SampleColor(10, 10), ColorA8P(0, 0, 6, 6));

    // 5 x 5 at the corner: the nine inside pixels weigh 100 100 50 / 100 75
    // 50 / 50 50 25 (total 600). One red pixel among opaque black ones
    // brings 255 x its weight / 600.
    rig.brush.mSampleSize = 2;
    struct Row
    {
        int x, y, weight;
    };
    for (Row const& r : {Row{0, 0, 100}, Row{1, 0, 100}, Row{2, 0, 50}, Row{0, 1, 100}, Row{1, 1, 75},
                         Row{2, 1, 50}, Row{0, 2, 50}, Row{1, 2, 50}, Row{2, 2, 25}}) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                rig.SetPixel(x, y, ColorA8P(0, 0, 0, 255));
        rig.SetPixel(r.x, r.y, red());
        ColorA8P const c = rig.brush.SampleColor(0, 0);
        EXPECT_EQ(c.a, 255);
        EXPECT_EQ(int(c.r), int(255.0f * float(r.weight) / 600.0f)) << r.x << "," << r.y;
        EXPECT_EQ(c.g, 0);
    }

    // Means are taken of straight colours: half-transparent red and opaque
    // red average to red, the alpha to the mean alpha.
    rig.brush.mSampleSize = 1;
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 11; ++x)
            rig.SetPixel(x, y, (x + y) % 2 ? red(128) : red());
    ColorA8P const c = rig.brush.SampleColor(10, 10);
    EXPECT_EQ(c.r, c.a);
    EXPECT_GT(c.a, 128);
    EXPECT_LT(c.a, 255);

    rig.brush.mSampleSize = 7;
    EXPECT_EQ(rig.brush.SampleColor(10, 10), kNone);
}

TEST(BrushPickColor, HalfTransparentRedIsPickedAsOpaqueRed)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    rig.SetPixel(12, 8, red(128));
    rig.Press(12.7f, 8.2f);
    ASSERT_EQ(rig.painter.mBasicColors.size(), 1u);
    EXPECT_EQ(rig.painter.mBasicColors[0], QColor(255, 0, 0, 255));
    EXPECT_EQ(rig.brush.mLastPickPos, Coord2d<float>(12.7f, 8.2f));

    // Without mix mode every drawing step picks; transparent pixels are
    // ignored.
    rig.SetPixel(14, 8, ColorA8P(100, 0, 0, 255));
    rig.MoveTo(14, 8);
    rig.MoveTo(20, 8);
    ASSERT_EQ(rig.painter.mBasicColors.size(), 2u);
    EXPECT_EQ(rig.painter.mBasicColors[1], QColor(0, 0, 100, 255));
    EXPECT_TRUE(rig.painter.mClicks.empty());
}

TEST(BrushPickColor, MixModeClicksOnceAndThenOnlyAfterMovingFurtherThanThreeScaledPixels)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    for (int x = 0; x < 40; ++x)
        rig.SetPixel(x, 10, red());
    rig.brush.mMixModeParameter.mValue = true; // set from the panel
    rig.view.sx = 2.0;                         // threshold 3 x 2 at 72 DPI
    rig.Press(5, 10);
    EXPECT_TRUE(rig.brush.mMixMode);
    EXPECT_EQ(rig.painter.mClicks.size(), 1u);
    EXPECT_TRUE(rig.painter.mBasicColors.empty());
    rig.MoveTo(8, 10);
    rig.MoveTo(11, 10); // exactly 6 away: not beyond
    EXPECT_EQ(rig.painter.mClicks.size(), 1u);
    rig.MoveTo(11.5f, 10);
    EXPECT_EQ(rig.painter.mClicks.size(), 2u);
    EXPECT_EQ(rig.brush.mLastPickPos, Coord2d<float>(11.5f, 10));
    rig.MoveTo(14, 10);
    EXPECT_EQ(rig.painter.mClicks.size(), 2u);
    EXPECT_EQ(rig.painter.mClicks[1], QColor(255, 0, 0));
}

TEST(BrushPickColor, EnginesAreFlaggedOnceAtTheFirstStepOfEveryStroke)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    rig.Press(3, 3); // a transparent pixel: nothing picked, still flagged
    EXPECT_TRUE(rig.painter.mBasicColors.empty());
    EXPECT_EQ(rig.painter.mManager.mFlags, 1);
    rig.MoveTo(4, 4);
    rig.MoveTo(5, 4);
    EXPECT_EQ(rig.painter.mManager.mFlags, 1);
    rig.brush.StopDrawing();
    rig.Press(6, 6);
    EXPECT_EQ(rig.painter.mManager.mFlags, 2);
}

TEST(BrushPickColor, NothingWithoutAnArtworkOrOffTheCanvas)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    rig.SetPixel(2, 2, red());
    rig.painter.mInitialized = false;
    rig.Press(2, 2);
    EXPECT_TRUE(rig.painter.mBasicColors.empty());
    EXPECT_EQ(rig.painter.mManager.mFlags, 0);
    rig.brush.StopDrawing();
    rig.painter.mInitialized = true;
    rig.Press(-1, 2);
    rig.MoveTo(1e30f, 2);
    EXPECT_TRUE(rig.painter.mBasicColors.empty());
}

TEST(BrushPickColor, EscRestoresTheColourFromBeforeThePick)
{
    PickRig rig;
    rig.brush.mPickSource = BrushPickColor::ALL_LAYERS;
    // Before any pick there is nothing to restore: never transparent black.
    rig.brush.ResetBasicColor();
    EXPECT_TRUE(rig.painter.mBasicColors.empty());

    rig.painter.mPalette.mColor = ColorA8(30, 20, 10, 255);
    rig.SetPixel(5, 5, red());
    rig.Press(5, 5);
    rig.MoveTo(6, 5);
    rig.brush.StopDrawing();
    ASSERT_FALSE(rig.painter.mBasicColors.empty());
    EXPECT_EQ(rig.painter.mPalette.mColor, ColorA8(0, 0, 255, 255));
    EXPECT_EQ(rig.brush.GetPreviousColor(), QColor(10, 20, 30, 255));

    rig.brush.ResetBasicColor();
    EXPECT_EQ(rig.painter.mBasicColors.back(), QColor(10, 20, 30, 255));
    EXPECT_EQ(rig.painter.mPalette.mColor, ColorA8(30, 20, 10, 255));

    // From another thread the colour change is posted to the painter's.
    std::thread other([&] { rig.brush.ResetBasicColor(); });
    other.join();
    std::size_t const before = rig.painter.mBasicColors.size();
    EXPECT_TRUE(process_events_until([&] { return rig.painter.mBasicColors.size() == before + 1; }));
}

TEST(BrushPickColor, OrientedBoxTestIsStrictAndFollowsTheView)
{
    BoundingBox<float> const box(0, 0, 10, 20);
    AffineTransformMapper identity;
    EXPECT_TRUE(IsInsideOrientedBBox<float>(Coord2d<float>(5, 5), box, identity));
    EXPECT_FALSE(IsInsideOrientedBBox<float>(Coord2d<float>(0, 5), box, identity)); // on an edge
    EXPECT_FALSE(IsInsideOrientedBBox<float>(Coord2d<float>(10, 5), box, identity));
    EXPECT_FALSE(IsInsideOrientedBBox<float>(Coord2d<float>(5, 20), box, identity));
    EXPECT_FALSE(IsInsideOrientedBBox<float>(Coord2d<float>(11, 5), box, identity));

    // A quarter turn and a shift: (x, y) -> (-y + 100, x).
    AffineTransformMapper turn;
    turn.m11 = 0;
    turn.m12 = 1;
    turn.m21 = -1;
    turn.m22 = 0;
    turn.dx = 100;
    EXPECT_TRUE(IsInsideOrientedBBox<float>(Coord2d<float>(90, 5), box, turn));
    EXPECT_FALSE(IsInsideOrientedBBox<float>(Coord2d<float>(5, 5), box, turn));

    AffineTransformMapper const back = inverse_mapper(turn);
    double const x = 90, y = 5;
    double const bx = back.m11 * x + back.m21 * y + back.dx;
    double const by = back.m12 * x + back.m22 * y + back.dy;
    EXPECT_DOUBLE_EQ(bx, 5);
    EXPECT_DOUBLE_EQ(by, 10);
    AffineTransformMapper scaled;
    scaled.sx = 4;
    scaled.angle = 30;
    EXPECT_EQ(inverse_mapper(scaled).sx, 0.25);
    EXPECT_EQ(inverse_mapper(scaled).angle, -30);
}

TEST(BrushPickColor, CursorShowsOnTheCanvasGrownByTheSampleRadius)
{
    PickRig rig(40, 30);
    BrushPickColor small(&rig.mouse, 40, 30, &rig.painter);
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter p(&target);
    AffineTransformMapper view;
    EXPECT_EQ(small.GetPickBounds(), BoundingBox<float>(0, 0, 39, 29));
    EXPECT_EQ(small.DrawCursor(&p, Coord2d<float>(10, 10), view, nullptr, 0), BoundingBox<int>(-6, -56, 37, -13));
    EXPECT_TRUE(small.DrawCursor(&p, Coord2d<float>(-0.5f, 10), view, nullptr, 0).IsEmpty());
    small.mSampleSize = 2;
    EXPECT_EQ(small.GetPickBounds(), BoundingBox<float>(-2, -2, 41, 31));
    EXPECT_FALSE(small.DrawCursor(&p, Coord2d<float>(-0.5f, 10), view, nullptr, 0).IsEmpty());
    EXPECT_FALSE(small.DrawCursor(&p, Coord2d<float>(40.5f, 30.5f), view, nullptr, 0).IsEmpty());
    EXPECT_TRUE(small.DrawCursor(&p, Coord2d<float>(41, 10), view, nullptr, 0).IsEmpty());
}

TEST(BrushPickColor, LoupeFollowsTheInterfaceScale)
{
    PickRig rig;
    BrushPickColorTriple::Loupe l = rig.brush.GetLoupe();
    EXPECT_EQ(l.side, 153);
    EXPECT_EQ(l.outer, 150);
    EXPECT_EQ(l.middle, 125);
    EXPECT_EQ(l.inner, 100);
    EXPECT_EQ(l.crossOuter, 15);
    EXPECT_EQ(l.crossInner, 5);
    EXPECT_EQ(rig.brush.GetCursorBoundingBox(Coord2d<float>(100, 100), rig.view),
              BoundingBox<int>(23, 23, 176, 176));

    DpiManager& dpi = DpiManager::GetInstance();
    dpi.SetDpiMultiplier(2.0f);
    l = rig.brush.GetLoupe();
    EXPECT_EQ(l.side, 303);
    EXPECT_EQ(l.inner, 200);
    {
        // A picker that is gone hears no more DPI changes.
        PickRig gone;
    }
    dpi.SetDpiMultiplier(1.0f);
    EXPECT_EQ(rig.brush.GetLoupe().side, 153);
}

TEST(BrushPickColor, LoupeShowsTheColourThePainterThreadSampled)
{
    PickRig rig(40, 30);
    rig.brush.mPickSource = BrushPickColor::LAYER;
    rig.painter.mEngine.Set(20, 15, ColorA8P(0, 0, 128, 128)); // wet, half-transparent red

    QImage target(300, 300, QImage::Format_ARGB32_Premultiplied);
    auto draw = [&] {
        target.fill(Qt::black);
        QPainter p(&target);
        // The view maps the widget to the canvas with a shift of 100.
        AffineTransformMapper view;
        view.dx = -100;
        view.dy = -100;
        return rig.brush.DrawCursor(&p, Coord2d<float>(120, 115), view, nullptr, 0);
    };

    // The GUI thread draws the cursor; the engine is never read there.
    BoundingBox<int> box;
    std::thread gui([&] { box = draw(); });
    gui.join();
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_TRUE(rig.painter.mEngine.Readers().empty());
    // Nothing sampled yet: the ring is white.
    int const ringX = 120 + 56, ringY = 115;
    EXPECT_EQ(target.pixelColor(ringX, ringY), QColor(255, 255, 255));
    // The see-through centre shows what is below.
    EXPECT_EQ(target.pixelColor(120 + 20, 115 + 20), QColor(0, 0, 0));

    // The painter's next step samples where the cursor asked, on its thread.
    rig.brush.Update(rig.view);
    std::vector<QThread*> const readers = rig.painter.mEngine.Readers();
    ASSERT_FALSE(readers.empty());
    for (QThread* t : readers)
        EXPECT_EQ(t, QThread::currentThread());

    std::thread again([&] { draw(); });
    again.join();
    EXPECT_EQ(target.pixelColor(ringX, ringY), QColor(255, 0, 0));
    EXPECT_EQ(rig.painter.mEngine.Readers().size(), readers.size());
    // The outer ring: the stroke colour above, the stored colour below.
    EXPECT_EQ(target.pixelColor(120, 115 - 70), QColor(10, 20, 30));
}
