#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "common/painter/images/color_blending.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/wacom_controller.h"
#include "raster_rig.h"

namespace {

using Ids = BrushSimpleParameterIds::Enum;

struct SimpleRig : RasterRig<BrushSimple>
{
    SimpleRig(int width, int height, ColorA8 colour = ColorA8(0, 0, 255, 255))
        : RasterRig<BrushSimple>(width, height, &palette)
    {
        palette.mColor = colour;
    }

    void Set(Ids id, float value) { brush.mParameters.GetFloat(id)->SetOutputValue(value); }
    void SetMode(int mode) { brush.mParameters.GetEnum(Ids::BLENDING_MODE)->mValue = mode; }

    // Takes the parameters now, as the next step would.
    void Take() { brush.UpdateParams(); }

    // A polyline, one pointer sample per point, then the release.
    void Stroke(std::vector<Coord2d<float>> const& points)
    {
        Press(points[0].x, points[0].y);
        Hold();
        for (std::size_t i = 1; i < points.size(); ++i)
            MoveTo(points[i].x, points[i].y);
        Release();
    }

    // The x of every painted pixel of row y, left to right.
    std::vector<int> PaintedInRow(int y) const
    {
        std::vector<int> xs;
        for (int x = 0; x < image.mWidth; ++x) {
            if (Pixel(x, y).a != 0)
                xs.push_back(x);
        }
        return xs;
    }

    int PaintedCount() const
    {
        int n = 0;
        for (ColorA8 const& c : Pixels())
            n += c.a != 0;
        return n;
    }

    Palette palette; // constructed before the brush reads it, assigned after
};

std::vector<Coord2d<float>> const kPath = {{20.5f, 30.5f}, {40.f, 32.f},   {60.f, 40.f},
                                           {75.f, 60.f},   {90.f, 62.5f}, {110.f, 50.f}};

} // namespace

TEST(BrushSimple, ParametersAndDefaults)
{
    Palette palette;
    BrushSimple brush(nullptr, 10, 10, &palette);
    EXPECT_EQ(brush.mToolId, ToolId::SIMPLE);
    struct Row
    {
        Ids id;
        char const* name;
        float min, max, value;
        float const* target;
    };
    Row const rows[] = {
        {Ids::SIZE, "BrushSimpleParameterIds::SIZE", 1, 100, 25, &brush.mSize},
        {Ids::OPACITY, "BrushSimpleParameterIds::OPACITY", 0, 1, 0.5f, &brush.mOpacity},
        {Ids::HARDNESS, "BrushSimpleParameterIds::HARDNESS", 0, 5, 0, &brush.mHardness},
        {Ids::STEP, "BrushSimpleParameterIds::STEP", 1, 100, 20, &brush.mStep},
    };
    for (Row const& r : rows) {
        ParameterFloat* p = brush.mParameters.GetFloat(r.id);
        EXPECT_EQ(p->mName, r.name);
        EXPECT_EQ(p->mId, int(r.id));
        EXPECT_EQ(p->mValue, r.value) << r.name;
        EXPECT_EQ(*r.target, r.value) << r.name;
        EXPECT_EQ(p->mpTargetVar, r.target);
        p->SetOutputValue(r.max + 10);
        EXPECT_EQ(p->mValue, r.max);
        p->SetOutputValue(r.min - 10);
        EXPECT_EQ(p->mValue, r.min);
    }
    ParameterEnum* mode = brush.mParameters.GetEnum(Ids::BLENDING_MODE);
    EXPECT_EQ(mode->mName, "BrushSimpleParameterIds::BLENDING_MODE");
    EXPECT_EQ(mode->mValue, 0);
    EXPECT_TRUE(mode->IsEnum(typeid(ColorMixMode::Enum)));
    EXPECT_EQ(brush.mParameters.Count(), 5u);
    EXPECT_EQ(brush.mParameters.GetFloat(Ids(7))->mName, "UNKNOWN_SAFETY_FLOAT::7");

    EXPECT_TRUE(brush.Finished());
    EXPECT_TRUE(brush.mFirstDab);
    EXPECT_EQ(brush.mpPositions->Size(), 4u);
    EXPECT_EQ((*brush.mpPositions)[0], Coord2d<float>(0, 0));
    EXPECT_EQ(brush.mDab.At(0, 0), 0.5f); // the mask of the defaults
}

TEST(BrushSimple, MaskFollowsSizeOpacityAndHardnessNotStep)
{
    SimpleRig rig(8, 8);
    float const before = rig.brush.mDab.At(20, 0);
    rig.Set(Ids::STEP, 70);
    rig.Take();
    EXPECT_EQ(rig.brush.mStep, 70.0f);
    EXPECT_EQ(rig.brush.mDab.At(20, 0), before);

    rig.Set(Ids::HARDNESS, 5);
    rig.Take();
    EXPECT_EQ(rig.brush.mDab.At(20, 0), 0.5f);
    rig.Set(Ids::OPACITY, 0.25f);
    rig.Take();
    EXPECT_EQ(rig.brush.mDab.At(20, 0), 0.25f);
    rig.Set(Ids::SIZE, 10);
    rig.Take();
    EXPECT_EQ(rig.brush.mDab.At(9, 0), 0.25f);
    EXPECT_EQ(rig.brush.mDab.At(10, 0), 0.0f);
}

TEST(BrushSimple, PressWithoutMovementStampsOneDabOnThePressPosition)
{
    SimpleRig rig(64, 48);
    rig.Set(Ids::OPACITY, 1.0f);
    rig.Take();
    rig.Press(30.5f, 20.5f);
    EXPECT_FALSE(rig.brush.Finished());
    rig.Hold();
    std::vector<ColorA8> const once = rig.Pixels();
    ASSERT_EQ(rig.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes[0], BoundingBox<int>(4, 0, 56, 46));

    // Painted pixels make a disc about pixel (30, 20): offset (j, k) paints
    // pixel (30 + j, 20 + k). At the rim the coverage rounds to nothing.
    int painted = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            float const a = rig.brush.mDab.At(x - 30, y - 20);
            bool const p = once[y * 64 + x].a != 0;
            if (p) {
                EXPECT_GT(a, 0.0f) << x << "," << y;
            }
            if (a > 0.01f) {
                EXPECT_TRUE(p) << x << "," << y;
            }
            painted += p;
        }
    }
    EXPECT_GT(painted, 1600);

    // Further steps without movement draw and report nothing.
    rig.Hold();
    rig.Hold();
    EXPECT_EQ(rig.Pixels(), once);
    EXPECT_EQ(rig.boxes.size(), 1u);
    rig.Release();
    EXPECT_TRUE(rig.brush.Finished());
    rig.MoveTo(40, 20);
    EXPECT_EQ(rig.Pixels(), once);
}

TEST(BrushSimple, DabsFallEverySpacingOfPath)
{
    // Size 1 dabs touch one pixel each; STEP 100 spaces them 2 pixels apart
    // (spacing = SIZE * STEP * 0.02), STEP 50 one pixel apart.
    struct Row
    {
        float step;
        int gap;
    };
    for (Row const& r : {Row{100, 2}, Row{50, 1}}) {
        SimpleRig rig(80, 20);
        rig.Set(Ids::SIZE, 1);
        rig.Set(Ids::OPACITY, 1);
        rig.Set(Ids::STEP, r.step);
        rig.Take();
        rig.Stroke({{20.5f, 10.5f}, {30.5f, 10.5f}, {40.5f, 10.5f}, {50.5f, 10.5f}, {60.5f, 10.5f}});
        std::vector<int> const xs = rig.PaintedInRow(10);
        EXPECT_EQ(rig.PaintedCount(), int(xs.size()));
        ASSERT_GE(xs.size(), 10u);
        // The press dab; the path then dips back behind it and returns
        // (the spline's first segments start from a repeated point), so the
        // second dab comes early. From there on the path runs straight.
        EXPECT_EQ(xs.front(), 20);
        for (std::size_t i = 2; i < xs.size(); ++i)
            EXPECT_EQ(xs[i] - xs[i - 1], r.gap) << i << " " << ::testing::PrintToString(xs);
        // The segment toward the newest position stays unpainted on release.
        EXPECT_LE(xs.back(), 50);
        EXPECT_GE(xs.back(), 48);
    }

    // SIZE 25 and STEP 100: dabs a diameter apart leave the space between
    // them bare away from the line; the default STEP 20 (10 pixels) covers it.
    for (float step : {100.0f, 20.0f}) {
        SimpleRig rig(200, 80);
        rig.Set(Ids::HARDNESS, 5);
        rig.Set(Ids::OPACITY, 1);
        rig.Set(Ids::STEP, step);
        rig.Take();
        rig.Stroke({{30.5f, 40.5f}, {70.5f, 40.5f}, {110.5f, 40.5f}, {150.5f, 40.5f}});
        bool const bare = rig.Pixel(55, 60).a == 0; // 25 across, 20 down from the first two dabs' middle
        EXPECT_EQ(bare, step == 100.0f);
        EXPECT_NE(rig.Pixel(30, 60).a, 0); // under the first dab
    }
}

TEST(BrushSimple, ShortSegmentsCarryTheirLengthIntoTheNextStep)
{
    SimpleRig rig(60, 20);
    rig.Set(Ids::SIZE, 1);
    rig.Set(Ids::OPACITY, 1);
    rig.Set(Ids::STEP, 100); // spacing 2
    rig.Take();
    rig.Press(10.5f, 10.5f);
    rig.Hold();
    float x = 10.5f;
    for (int i = 0; i < 20; ++i) {
        x += 0.5f;
        rig.MoveTo(x, 10.5f);
    }
    // Segments of half a pixel: each stamps at most one dab, every fourth
    // step, so the dabs still lie two pixels apart.
    std::vector<int> const xs = rig.PaintedInRow(10);
    ASSERT_GE(xs.size(), 4u);
    for (std::size_t i = 2; i < xs.size(); ++i)
        EXPECT_EQ(xs[i] - xs[i - 1], 2) << ::testing::PrintToString(xs);
}

TEST(BrushSimple, SeededDitherGivesTheExactCentrePixel)
{
    // One dab of SIZE 2 at a press: the centre cell holds the opacity, and
    // its dither value is the first draw the brush makes after the rows
    // above it. Draws run in row order over the cells with coverage.
    for (std::uint64_t seed : {1ull, 77ull, 123456789ull}) {
        SimpleRig rig(16, 16, ColorA8(0, 0, 255, 255));
        rig.brush.SetDitherSeed(seed);
        rig.Set(Ids::SIZE, 2);
        rig.Set(Ids::OPACITY, 0.6f);
        rig.Take();
        rig.Press(8.5f, 8.5f);
        rig.Hold();

        raster_dab::DitherNoise noise;
        noise.Seed(seed);
        float v = 0;
        for (int k = -2; k <= 2; ++k) {
            for (int j = -2; j <= 2; ++j) {
                float const a = rig.brush.mDab.At(j, k);
                if (!(a > 0))
                    continue;
                float const d = noise.Dither(a);
                if (j == 0 && k == 0)
                    v = d;
            }
        }
        ASSERT_GE(v, 0.598f);
        ASSERT_LE(v, 0.602f);
        // Red 255 at coverage v onto a transparent pixel: trunc(255 v + 0.5).
        int const expected = int(255.0f * v + 0.5f);
        EXPECT_EQ(rig.Pixel(8, 8), ColorA8(0, 0, (unsigned char)expected, (unsigned char)expected)) << seed;
    }
}

TEST(BrushSimple, FullCoverageComesOutAt254Or255)
{
    // A flat dab: thousands of pixels of coverage 1, each dithered by
    // -0.002..0.002, come out at 255, or 254 where the draw fell below
    // 0.99804.
    SimpleRig rig(80, 80);
    rig.Set(Ids::OPACITY, 1);
    rig.Set(Ids::SIZE, 30);
    rig.Set(Ids::HARDNESS, 5);
    rig.Take();
    rig.Press(40, 40);
    rig.Hold();
    std::map<int, int> reds;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (rig.brush.mDab.At(x - 40, y - 40) != 1.0f)
                continue;
            ColorA8 const c = rig.Pixel(x, y);
            EXPECT_EQ(c.r, c.a);
            EXPECT_EQ(c.g, 0);
            ++reds[c.r];
        }
    }
    ASSERT_EQ(reds.size(), 2u);
    EXPECT_GT(reds[254], 0);
    EXPECT_GT(reds[255], 20 * reds[254]);
}

TEST(BrushSimple, StrokeGivesTheSameImageEveryRun)
{
    auto render = [](bool reuse) {
        SimpleRig rig(128, 96, ColorA8(40, 160, 220, 200));
        rig.Set(Ids::SIZE, 12);
        rig.Set(Ids::OPACITY, 0.7f);
        rig.Set(Ids::HARDNESS, 2);
        rig.Take();
        if (reuse) {
            // An earlier stroke on the same brush does not change the next one.
            rig.Stroke({{5, 5}, {20, 10}, {30, 5}});
            rig.image.Fill(ColorA8(0, 0, 0, 0));
        }
        rig.Stroke(kPath);
        return rig.Checksum();
    };
    std::uint64_t const golden = render(false);
    EXPECT_EQ(render(false), golden);
    EXPECT_EQ(render(true), golden);
}

TEST(BrushSimple, PixelsOutsideTheStrokesBoxStayUntouched)
{
    SimpleRig rig(128, 96);
    // A background of distinct pixels.
    for (int i = 0; i < rig.image.mCount; ++i)
        rig.image.mpPixels[i] = ColorA8((unsigned char)i, (unsigned char)(i / 7), 30, 255);
    std::vector<ColorA8> const before = rig.Pixels();
    rig.Set(Ids::SIZE, 10);
    rig.Take();
    rig.Stroke(kPath);
    ASSERT_FALSE(rig.boxes.empty());

    BoundingBox<int> reported;
    for (BoundingBox<int> const& b : rig.boxes)
        reported.Add(b);
    // The path's own box, grown by the dab's reach.
    BoundingBox<int> path;
    for (Coord2d<float> const& p : kPath)
        path.Add(int(p.x), int(p.y));
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            bool const changed = rig.Pixel(x, y) != before[y * 128 + x];
            if (!reported.Contains(x, y) || x < path.x0 - 12 || x > path.x1 + 12 || y < path.y0 - 12
                || y > path.y1 + 12)
                changedOutside += changed;
            else
                changedInside += changed;
        }
    }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 500);
}

TEST(BrushSimple, CoverageGrowsWithPressure)
{
    WacomController wacom;
    std::vector<Ids> const ids = {Ids::OPACITY, Ids::SIZE, Ids::HARDNESS, Ids::STEP};
    auto paint = [&](float pressure) {
        SimpleRig rig(128, 96);
        rig.Set(Ids::SIZE, 4);
        rig.Set(Ids::OPACITY, 0.2f);
        rig.Take();
        rig.Press(kPath[0].x, kPath[0].y);
        for (std::size_t i = 0; i < kPath.size(); ++i) {
            wacom.ApplyPressure_Brush(pressure, &rig.brush, ids);
            rig.MoveTo(kPath[i].x, kPath[i].y);
        }
        rig.Release();
        long alpha = 0;
        int pixels = 0;
        for (ColorA8 const& c : rig.Pixels()) {
            alpha += c.a;
            pixels += c.a != 0;
        }
        EXPECT_EQ(rig.brush.mPressureParameters.GetFloat(Ids::SIZE)->mValue, 4.0f);
        return std::make_pair(pixels, alpha);
    };
    wacom.SetPressureFactor("BrushSimpleParameterIds::SIZE", 10);
    wacom.SetPressureFactor("BrushSimpleParameterIds::OPACITY", 0.7f);
    auto const none = paint(0.0f);
    auto const light = paint(0.3f);
    auto const firm = paint(0.9f);
    EXPECT_LT(none.first, light.first);
    EXPECT_LT(light.first, firm.first);
    EXPECT_LT(none.second, light.second);
    EXPECT_LT(light.second, firm.second);
}

TEST(BrushSimple, PressureSetsParametersFromTheStrokeStartValues)
{
    Palette palette;
    Mouse mouse;
    BrushSimple brush(&mouse, 8, 8, &palette);
    WacomController wacom;
    wacom.SetPressureFactor("BrushSimpleParameterIds::OPACITY", 0.5f);
    wacom.SetPressureFactor("BrushSimpleParameterIds::SIZE", 200);
    ASSERT_EQ(brush.mPressureParameters.Count(), 0u);
    // An empty pressure set is filled first.
    wacom.ApplyPressure_Brush(0.4f, &brush, std::vector<Ids>{Ids::OPACITY, Ids::SIZE, Ids::HARDNESS});
    EXPECT_EQ(brush.mPressureParameters.Count(), 5u);
    EXPECT_FLOAT_EQ(brush.GetPressure(), 0.4f);
    EXPECT_FLOAT_EQ(brush.mParameters.GetFloat(Ids::OPACITY)->mValue, 0.5f + 0.2f);
    EXPECT_EQ(brush.mParameters.GetFloat(Ids::SIZE)->mValue, 100.0f); // 25 + 80, limited
    EXPECT_EQ(brush.mParameters.GetFloat(Ids::HARDNESS)->mValue, 0.0f); // no factor
    // Again from the start values, not from the last result.
    wacom.ApplyPressure_Brush(0.1f, &brush, std::vector<Ids>{Ids::OPACITY});
    EXPECT_FLOAT_EQ(brush.mParameters.GetFloat(Ids::OPACITY)->mValue, 0.55f);
    // The working variables follow at the next step only.
    EXPECT_EQ(brush.mOpacity, 0.5f);
    brush.UpdateParams();
    EXPECT_FLOAT_EQ(brush.mOpacity, 0.55f);
}

TEST(BrushSimple, SizeKeysStepAndClamp)
{
    Palette palette;
    BrushSimple brush(nullptr, 8, 8, &palette);
    ParameterFloat* size = brush.mParameters.GetFloat(Ids::SIZE);
    brush.IncreaseBrushSize();
    EXPECT_FLOAT_EQ(size->mValue, 28.5f);
    EXPECT_EQ(brush.mSize, 25.0f); // taken at the next step
    size->SetOutputValue(25);
    brush.DecreaseBrushSize();
    EXPECT_FLOAT_EQ(size->mValue, 21.727272f);
    for (int i = 0; i < 40; ++i)
        brush.IncreaseBrushSize();
    EXPECT_EQ(size->mValue, 100.0f);
    for (int i = 0; i < 80; ++i)
        brush.DecreaseBrushSize();
    EXPECT_EQ(size->mValue, 1.0f);
    brush.UpdateParams();
    EXPECT_EQ(brush.mSize, 1.0f);
}

TEST(BrushSimple, CursorIsACircleOfTheSize)
{
    Palette palette;
    BrushSimple brush(nullptr, 8, 8, &palette);
    BrushCursorShape const* c = brush.GenerateCursor(Coord2d<float>(10.7f, 20.2f), 2.0f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mCount, 51); // 2 * 25 + 1, the last closing the circle
    EXPECT_EQ(c->mPoints.size(), 102u);
    EXPECT_EQ(c->mColors.size(), 204u);
    EXPECT_FLOAT_EQ(c->mPoints[0], 60.0f); // centre (10, 20), radius 50
    EXPECT_FLOAT_EQ(c->mPoints[1], 20.0f);
    EXPECT_NEAR(c->mBox.x0, -40.0f, 0.1f);
    EXPECT_NEAR(c->mBox.y1, 70.0f, 0.1f);
    for (std::size_t i = 0; i < c->mColors.size(); i += 4)
        EXPECT_EQ(c->mColors[i + 3], 255);
    // The cursor follows a size change once the brush has taken it.
    brush.mParameters.GetFloat(Ids::SIZE)->SetOutputValue(10);
    brush.UpdateParams();
    EXPECT_EQ(brush.GenerateCursor(Coord2d<float>(0, 0), 1.0f)->mCount, 21);
}

TEST(BrushSimple, BlendModesApplyTheirFormula)
{
    struct Row
    {
        ColorMixMode::Enum mode;
        ColorA8 background; // opaque
        ColorA8 centre;     // at full coverage of opaque red, +-2
    };
    ColorA8 const white(255, 255, 255, 255), black(0, 0, 0, 255), grey(128, 128, 128, 255);
    Row const rows[] = {
        {ColorMixMode::NORMAL, white, ColorA8(0, 0, 255, 255)},
        {ColorMixMode::MULTIPLY, white, ColorA8(0, 0, 255, 255)},
        {ColorMixMode::MULTIPLY, black, black},
        {ColorMixMode::SCREEN, black, ColorA8(0, 0, 255, 255)},
        {ColorMixMode::LIGHTEN, white, white},
        {ColorMixMode::DARKEN, white, ColorA8(0, 0, 255, 255)},
        {ColorMixMode::DIFFERENCE, white, ColorA8(255, 255, 0, 255)},
        {ColorMixMode::HUE, grey, grey},
    };
    for (Row const& r : rows) {
        SimpleRig rig(16, 16);
        rig.image.Fill(r.background);
        rig.Set(Ids::OPACITY, 1);
        rig.SetMode(r.mode);
        rig.Take();
        rig.Press(8, 8);
        rig.Hold();
        ColorA8 const c = rig.Pixel(8, 8);
        EXPECT_NEAR(c.r, r.centre.r, 2) << ColorMixMode::ToString(r.mode);
        EXPECT_NEAR(c.g, r.centre.g, 2) << ColorMixMode::ToString(r.mode);
        EXPECT_NEAR(c.b, r.centre.b, 2) << ColorMixMode::ToString(r.mode);
        EXPECT_EQ(c.a, 255);
    }
}

TEST(BrushSimple, OutOfRangeBlendModePaintsAsNormal)
{
    std::uint64_t background = 0;
    auto paint = [&background](int mode) {
        SimpleRig rig(48, 48);
        rig.image.Fill(ColorA8(90, 200, 30, 255));
        background = rig.Checksum();
        rig.SetMode(mode);
        rig.Take();
        rig.Stroke({{10, 10}, {20, 30}, {35, 25}, {40, 40}});
        return rig.Checksum();
    };
    std::uint64_t const normal = paint(ColorMixMode::NORMAL);
    EXPECT_EQ(paint(23), normal);
    EXPECT_EQ(paint(-1), normal);
    EXPECT_EQ(paint(1 << 30), normal);
    EXPECT_NE(paint(ColorMixMode::MULTIPLY), normal);
    // Every mode's instance paints red into the green background.
    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode)
        EXPECT_NE(paint(mode), background) << mode;
}

TEST(BrushSimple, NothingVisibleStillReportsTheBoxes)
{
    struct Row
    {
        char const* name;
        float opacity;
        ColorA8 colour;
    };
    for (Row const& r : {Row{"opacity 0", 0.0f, ColorA8(0, 0, 255, 255)},
                         Row{"transparent colour", 1.0f, ColorA8(0, 0, 255, 0)}}) {
        SimpleRig rig(64, 64, r.colour);
        rig.Set(Ids::OPACITY, r.opacity);
        rig.Take();
        rig.Stroke({{10, 10}, {30, 30}, {50, 30}, {60, 50}});
        EXPECT_EQ(rig.PaintedCount(), 0) << r.name;
        EXPECT_FALSE(rig.boxes.empty()) << r.name;
    }
}

TEST(BrushSimple, ForcedStopLeavesTheStrokeUnfinished)
{
    SimpleRig rig(32, 32);
    rig.Press(10, 10);
    rig.brush.StopDrawingInternal();
    EXPECT_FALSE(rig.brush.IsDrawing());
    EXPECT_FALSE(rig.brush.Finished());
    rig.Hold();
    EXPECT_EQ(rig.PaintedCount(), 0);
    rig.Release();
    EXPECT_TRUE(rig.brush.Finished());
}

TEST(BrushSimple, FarPointerPositionsDrawNothing)
{
    SimpleRig rig(32, 32);
    rig.Press(1e30f, -1e30f);
    rig.Hold();
    rig.MoveTo(std::nanf(""), 3);
    rig.MoveTo(16, 16);
    rig.MoveTo(20, 16);
    EXPECT_EQ(rig.PaintedCount(), 0);
}

TEST(BrushSimple, DabImageShowsTheMask)
{
    Palette palette;
    BrushSimple brush(nullptr, 8, 8, &palette);
    brush.mParameters.GetFloat(Ids::SIZE)->SetOutputValue(10.5f);
    brush.mParameters.GetFloat(Ids::OPACITY)->SetOutputValue(1.0f);
    brush.UpdateParams();
    std::unique_ptr<Image> image = brush.CreateDabImage();
    ASSERT_EQ(image->mWidth, 21);
    ASSERT_EQ(image->mHeight, 21);
    EXPECT_EQ(image->mpPixels[10 * 21 + 10], ColorA8(255, 255, 255, 255));
    EXPECT_EQ(image->mpPixels[0], ColorA8(0, 0, 0, 255));
    unsigned char const mid = (unsigned char)int(255.0f * brush.mDab.At(-5, 0));
    EXPECT_EQ(image->mpPixels[10 * 21 + 5], ColorA8(mid, mid, mid, 255));
}
