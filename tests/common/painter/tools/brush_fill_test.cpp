#include <gtest/gtest.h>

#include <vector>

#include "artwork_painter.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/brush_fill.h"
#include "common/painter/tools/mouse.h"

namespace {

struct FillRig
{
    FillRig(int width, int height)
        : painter(width, height)
        , brush(&mouse, width, height, &painter)
    {
        painter.mPalette.mColor = ColorA8(0, 0, 255, 128);
        layer = painter.mLayers.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        layer->mpImage->AddUpdatedCallback(CALLBACKS_ANY_THREAD,
                                           [this](BoundingBox<int> const box) { boxes.push_back(box); }, false);
        brush.SetImage(layer->mpImage);
    }

    // A press and its first step.
    void Press()
    {
        brush.StartDrawing();
        brush.StartDrawingInternal(view);
        brush.Update(view);
    }

    void UseGradient(bool on) { painter.mPalette.mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue = on; }

    ColorA8 Pixel(int x, int y) const { return layer->mpImage->mpPixels[y * layer->mpImage->mWidth + x]; }

    Mouse mouse;
    AffineTransformMapper view;
    ArtworkPainter painter;
    BrushFill brush;
    LayerBitmap* layer = nullptr;
    std::vector<BoundingBox<int>> boxes;
};

} // namespace

TEST(BrushFill, SolidFillIsTheStrokeColourPremultiplied)
{
    FillRig rig(100, 50);
    EXPECT_EQ(rig.brush.mToolId, ToolId::FILL);
    EXPECT_FALSE(rig.brush.mHorizontal);
    rig.Press();
    EXPECT_FALSE(rig.brush.IsDrawing());
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9)
            ASSERT_EQ(rig.Pixel(x, y), ColorA8(0, 0, 128, 128)) << x << "," << y;
    EXPECT_EQ(rig.Pixel(99, 49), ColorA8(0, 0, 128, 128));
    ASSERT_EQ(rig.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes[0], BoundingBox<int>(0, 0, 99, 49));

    // Further steps of the stroke fill nothing; the next press fills again.
    rig.painter.mPalette.mColor = ColorA8(10, 20, 30, 255);
    rig.brush.Update(rig.view);
    EXPECT_EQ(rig.Pixel(5, 5), ColorA8(0, 0, 128, 128));
    EXPECT_EQ(rig.boxes.size(), 1u);
    rig.Press();
    EXPECT_EQ(rig.Pixel(5, 5), ColorA8(10, 20, 30, 255));
}

TEST(BrushFill, NoLayerFillsNothingAndEndsTheStroke)
{
    FillRig rig(20, 10);
    rig.painter.mHasLayers = false;
    rig.Press();
    EXPECT_FALSE(rig.brush.IsDrawing());
    EXPECT_TRUE(rig.boxes.empty());
    EXPECT_EQ(rig.Pixel(3, 3), ColorA8(0, 0, 0, 0));
}

TEST(BrushFill, GradientFillsAStripAlongTheChosenAxis)
{
    for (bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal);
        FillRig rig(100, 50);
        rig.UseGradient(true);
        Gradient& g = rig.painter.mGradient;
        for (int i = 0; i < 9; ++i)
            g.SetColorActive(i, i == 0 || i == 8);
        g.SetColor(0, QColor(255, 0, 0, 100)); // the stops' alpha is dropped
        g.SetColor(8, QColor(0, 0, 255));
        rig.brush.mHorizontal = horizontal;
        rig.Press();
        int const length = horizontal ? 100 : 50;
        for (int i = 0; i < length; ++i) {
            ColorA8 const first = horizontal ? rig.Pixel(i, 0) : rig.Pixel(0, i);
            EXPECT_EQ(first.a, 255);
            // Every pixel across the strip has the same colour.
            for (int k = 0; k < (horizontal ? 50 : 100); k += 13)
                ASSERT_EQ(horizontal ? rig.Pixel(i, k) : rig.Pixel(k, i), first) << i << "," << k;
        }
        ColorA8 const start = horizontal ? rig.Pixel(0, 0) : rig.Pixel(0, 0);
        ColorA8 const end = horizontal ? rig.Pixel(99, 0) : rig.Pixel(0, 49);
        EXPECT_GE(start.r, 245);
        EXPECT_LE(start.b, 10);
        EXPECT_GE(end.b, 245);
        EXPECT_LE(end.r, 10);
        ASSERT_EQ(rig.boxes.size(), 1u);
        EXPECT_EQ(rig.boxes[0], BoundingBox<int>(0, 0, 99, 49));
    }
}

TEST(BrushFill, ActiveStopsKeepTheirPlaces)
{
    // Nine stops, only 0, 4 and 8 active: their colours at 0, 0.5 and 1.
    FillRig rig(101, 1);
    rig.UseGradient(true);
    rig.brush.mHorizontal = true;
    Gradient& g = rig.painter.mGradient;
    for (int i = 0; i < 9; ++i) {
        g.SetColorActive(i, i % 4 == 0);
        g.SetColor(i, QColor(200, 200, 200));
    }
    g.SetColor(0, QColor(255, 0, 0));
    g.SetColor(4, QColor(0, 255, 0));
    g.SetColor(8, QColor(0, 0, 255));
    rig.Press();
    ColorA8 const middle = rig.Pixel(50, 0);
    EXPECT_GE(middle.g, 250);
    EXPECT_LE(middle.r, 5);
    EXPECT_LE(middle.b, 5);
    ColorA8 const quarter = rig.Pixel(25, 0);
    EXPECT_NEAR(quarter.r, 128, 4);
    EXPECT_NEAR(quarter.g, 128, 4);
}

TEST(BrushFill, OneStopGradientIsPlacedAtTheStart)
{
    FillRig rig(16, 8);
    rig.UseGradient(true);
    rig.brush.mHorizontal = true;
    Gradient& g = rig.painter.mGradient;
    g.mColors.assign(1, QColor(10, 200, 30));
    g.mColorsActive.assign(1, true);
    rig.Press();
    EXPECT_EQ(rig.Pixel(0, 0), ColorA8(30, 200, 10, 255));
    EXPECT_EQ(rig.Pixel(15, 7), ColorA8(30, 200, 10, 255));
}

TEST(BrushFill, MissingGradientFillsNothingAndEndsTheStroke)
{
    FillRig rig(16, 8);
    rig.UseGradient(true);
    rig.painter.mHasGradient = false;
    rig.Press();
    EXPECT_FALSE(rig.brush.IsDrawing());
    EXPECT_TRUE(rig.boxes.empty());
    EXPECT_EQ(rig.Pixel(3, 3), ColorA8(0, 0, 0, 0));
}
