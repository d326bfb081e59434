#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/wacom_controller.h"
#include "raster_rig.h"

namespace {

using Ids = BrushEraserParameterIds::Enum;

struct EraserRig : RasterRig<BrushEraser>
{
    EraserRig(int width, int height, ColorA8 fill = ColorA8(200, 100, 50, 255))
        : RasterRig<BrushEraser>(width, height)
    {
        image.Fill(fill);
    }

    void Set(Ids id, float value)
    {
        brush.mParameters.GetFloat(id)->SetOutputValue(value);
        brush.UpdateParams();
    }
};

} // namespace

TEST(BrushEraser, ParametersAndDefaults)
{
    BrushEraser brush(nullptr, 10, 10);
    EXPECT_EQ(brush.mToolId, ToolId::ERASER);
    struct Row
    {
        Ids id;
        char const* name;
        float min, max, value;
    };
    for (Row const& r : {Row{Ids::SIZE, "BrushEraserParameterIds::SIZE", 2, 100, 30.5f},
                         Row{Ids::OPACITY, "BrushEraserParameterIds::OPACITY", 0, 1, 0.5f},
                         Row{Ids::HARDNESS, "BrushEraserParameterIds::HARDNESS", 0, 5, 0},
                         Row{Ids::STEP, "BrushEraserParameterIds::STEP", 1, 100, 20}}) {
        ParameterFloat* p = brush.mParameters.GetFloat(r.id);
        EXPECT_EQ(p->mName, r.name);
        EXPECT_EQ(p->mValue, r.value);
        EXPECT_EQ(p->mpRangeMap->mOutFrom, r.min);
        EXPECT_EQ(p->mpRangeMap->mOutTo, r.max);
    }
    EXPECT_EQ(brush.mParameters.Count(), 4u);
    EXPECT_EQ(brush.mParameters.GetFloat(Ids(4))->mName, "UNKNOWN_SAFETY_FLOAT::4");
    // Strength 0.3 * 0.5 in the centre, keep 1 outside.
    EXPECT_FLOAT_EQ(brush.mDab.At(0, 0), 1.0f - float(0.5 * 0.3));
    EXPECT_EQ(brush.mDab.At(31, 0), 1.0f);
    EXPECT_TRUE(brush.Finished());
}

TEST(BrushEraser, StrengthIsThreeTenthsOfOpacity)
{
    struct Row
    {
        float opacity;
        float keep;
    };
    for (Row const& r : {Row{0, 1}, Row{0.5f, 1.0f - float(0.5 * 0.3)}, Row{1, 0.7f}}) {
        EraserRig rig(8, 8);
        rig.Set(Ids::OPACITY, r.opacity);
        EXPECT_FLOAT_EQ(rig.brush.mDab.At(0, 0), r.keep);
    }
}

TEST(BrushEraser, FlatCoreKeepsAboutSeventyPercentPerDab)
{
    EraserRig rig(96, 96, ColorA8(255, 128, 64, 255));
    rig.Set(Ids::OPACITY, 1);
    rig.Set(Ids::HARDNESS, 5);
    rig.Press(48, 48);
    rig.Hold();
    ASSERT_EQ(rig.boxes.size(), 1u);
    int flat = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            float const g = rig.brush.mDab.At(x - 48, y - 48);
            ColorA8 const c = rig.Pixel(x, y);
            if (x - 48 < -30 || x - 48 > 30 || y - 48 < -30 || y - 48 > 30 || g == 1.0f) {
                EXPECT_EQ(c, ColorA8(255, 128, 64, 255)) << x << "," << y; // outside the disc: untouched
                continue;
            }
            EXPECT_LE(c.b, c.a);
            EXPECT_LE(c.g, c.a);
            EXPECT_LE(c.r, c.a);
            if (g != 0.7f)
                continue;
            ++flat;
            // v in 0.698..0.702, truncated.
            EXPECT_GE(c.a, 177);
            EXPECT_LE(c.a, 179);
            EXPECT_GE(c.g, 89);
            EXPECT_LE(c.g, 89);
        }
    }
    EXPECT_GT(flat, 2000);

    // A second dab on the same spot multiplies.
    rig.Release();
    rig.Press(48, 48);
    rig.Hold();
    EXPECT_GE(rig.Pixel(48, 48).a, 123); // 255 * 0.698 * 0.698
    EXPECT_LE(rig.Pixel(48, 48).a, 126);
}

TEST(BrushEraser, AlmostTransparentPixelsAreCleared)
{
    EraserRig rig(64, 64, ColorA8(1, 1, 1, 1));
    rig.Set(Ids::OPACITY, 0.1f);
    rig.Press(32, 32);
    rig.Hold();
    // Any keep below 1 truncates alpha 1 to 0, and the colour with it.
    EXPECT_EQ(rig.Pixel(32, 32), ColorA8(0, 0, 0, 0));
    EXPECT_EQ(rig.Pixel(32 + 25, 32), ColorA8(0, 0, 0, 0));
    EXPECT_EQ(rig.Pixel(0, 0), ColorA8(1, 1, 1, 1));
}

TEST(BrushEraser, OpacityZeroChangesNothingButReportsTheBoxes)
{
    EraserRig rig(64, 64);
    std::vector<ColorA8> const before = rig.Pixels();
    rig.Set(Ids::OPACITY, 0);
    rig.Press(10, 10);
    rig.Hold();
    rig.MoveTo(30, 30);
    rig.MoveTo(50, 30);
    EXPECT_EQ(rig.Pixels(), before);
    // The press dab and the dabs of the segment toward (30, 30); the step
    // after the first move only runs the spline on the spot and reports
    // nothing.
    EXPECT_EQ(rig.boxes.size(), 2u);
}

TEST(BrushEraser, DabsAreSpacedByStraightDistanceFromTheLastDab)
{
    // Size 2, keep 0.7 in the middle: each dab dims a small cross of pixels.
    // On a straight stroke STEP 100 spaces dabs 4 pixels apart, like the
    // simple brush; on a circle the chord rule spaces them further apart
    // along the path.
    auto centres = [](std::vector<Coord2d<float>> const& path) {
        EraserRig rig(120, 120);
        rig.Set(Ids::SIZE, 2);
        rig.Set(Ids::OPACITY, 1);
        rig.Set(Ids::STEP, 100);
        rig.Press(path[0].x, path[0].y);
        rig.Hold();
        for (std::size_t i = 1; i < path.size(); ++i)
            rig.MoveTo(path[i].x, path[i].y);
        int dimmed = 0;
        for (ColorA8 const& c : rig.Pixels())
            dimmed += c.a != 255;
        return dimmed;
    };
    std::vector<Coord2d<float>> line;
    for (int i = 0; i <= 12; ++i)
        line.emplace_back(10.5f + 8.0f * float(i), 60.5f);
    // The same path length (96) bent round a circle of radius 6.
    std::vector<Coord2d<float>> circle;
    for (int i = 0; i <= 12; ++i) {
        float const a = float(i) * 8.0f / 6.0f;
        circle.emplace_back(60.5f + 6.0f * std::cos(a), 60.5f + 6.0f * std::sin(a));
    }
    int const onLine = centres(line);
    EXPECT_GT(onLine, 0);
    // Fewer dabs on the circle: fewer pixels dimmed (dabs there also
    // overlap, which only lowers the count further).
    EXPECT_LT(centres(circle), onLine);
}

TEST(BrushEraser, SizeKeysNeverGoBelowTwo)
{
    BrushEraser brush(nullptr, 8, 8);
    ParameterFloat* size = brush.mParameters.GetFloat(Ids::SIZE);
    size->SetOutputValue(25);
    brush.IncreaseBrushSize();
    EXPECT_FLOAT_EQ(size->mValue, 28.5f);
    for (int i = 0; i < 80; ++i)
        brush.DecreaseBrushSize();
    EXPECT_EQ(size->mValue, 2.0f);
}

TEST(BrushEraser, PressureReachesTheEraser)
{
    EraserRig rig(64, 64);
    WacomController wacom;
    wacom.SetPressureFactor("BrushEraserParameterIds::OPACITY", 1.0f);
    rig.Set(Ids::OPACITY, 0);
    rig.Press(32, 32);
    wacom.ApplyPressure_Brush(0.8f, &rig.brush, std::vector<Ids>{Ids::OPACITY, Ids::SIZE, Ids::HARDNESS, Ids::STEP});
    rig.Hold();
    EXPECT_FLOAT_EQ(rig.brush.mOpacity, 0.8f);
    EXPECT_LT(rig.Pixel(32, 32).a, 255);
}

TEST(BrushEraser, DabImageIsWhiteOutsideTheDisc)
{
    BrushEraser brush(nullptr, 8, 8);
    std::unique_ptr<Image> image = brush.CreateDabImage();
    ASSERT_EQ(image->mWidth, 61);
    EXPECT_EQ(image->mpPixels[0], ColorA8(255, 255, 255, 255));
    unsigned char const centre = (unsigned char)int(255.0f * brush.mDab.At(0, 0));
    EXPECT_EQ(image->mpPixels[30 * 61 + 30], ColorA8(centre, centre, centre, 255));
}
