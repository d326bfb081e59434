#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "aquarelle_rig.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "test_support.h"

namespace {

std::unique_ptr<BrushAquarellePrerendEngine> make_prerend(Family f)
{
    std::unique_ptr<BrushAquarellePrerendEngine> e;
    if (f == Family::Plain)
        e = std::make_unique<BrushAquarellePrerendEngineCPP>();
    else
        e = std::make_unique<BrushAquarellePrerendEngineSimdMP>();
    e->Reset();
    return e;
}

float at(float const* map, int dx, int dy)
{
    return map[footprint_index(dx, dy)];
}

std::uint32_t bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The mask value at (dx, dy), one cell on its own.
float mask_cell(float c, float hardness, int dx, int dy)
{
    float const h = std::min(0.5f * c, std::max(hardness, 1.0f));
    float const e = h * h / c;
    float const q = float(dx * dx + dy * dy);
    if (q > std::trunc(c * c))
        return 0.0f;
    float const t = (c - std::sqrt(q)) * e;
    return t < 1.0f ? (3.0f - 2.0f * t) * t * t : std::min(c, 1.0f);
}

// Values that take each branch of the look: below 0, inside, above 1 and
// not a number.
float grain(int i)
{
    static float const values[] = {0.25f, -0.5f, 0.9f, 3.0f, 0.0f, 1.0f, std::nanf(""), 0.61f, 1.0e-3f, 7.5f, -0.0f};
    return values[unsigned(i * 7 + i / 512) % (sizeof values / sizeof values[0])];
}

} // namespace

TEST(FootprintIndex, CentreAndStrideOfTheMaps)
{
    EXPECT_EQ(kFootprintSize, 266256);
    EXPECT_EQ(footprint_index(0, 0), 131328);
    EXPECT_EQ(footprint_index(1, 0), 131329);
    EXPECT_EQ(footprint_index(0, 1), 131328 + 512);
    EXPECT_EQ(footprint_index(-256, -256), 0);
    EXPECT_LT(footprint_index(256, 256), kFootprintSize);
}

TEST(ComputeMask, SampleRadiiAndHardnessToFourDecimals)
{
    struct Row
    {
        float radius, hardness;
        int dx;
        float value;
    };
    Row const rows[] = {
        {30.5f, 0.5f, 0, 1.0f},     {30.5f, 0.5f, 15, 0.5123f}, {30.5f, 0.5f, 30, 0.0008f},
        {30.5f, 0.5f, 31, 0.0f},    {30.5f, 3.0f, 27, 1.0f},    {30.5f, 3.0f, 28, 0.8297f},
        {30.5f, 3.0f, 30, 0.0589f}, {30.5f, 15.25f, 30, 1.0f},  {30.5f, 40.0f, 30, 1.0f},
    };
    for (Family f : {Family::Plain, Family::Second}) {
        auto e = make_prerend(f);
        for (Row const& r : rows) {
            e->ComputeMask(r.radius, r.hardness);
            float const* mask = e->MapBrushMask();
            SCOPED_TRACE(std::string(family_name(f)) + " radius " + std::to_string(r.radius) + " hardness "
                         + std::to_string(r.hardness) + " dx " + std::to_string(r.dx));
            EXPECT_NEAR(at(mask, r.dx, 0), r.value, 0.00005f);
            // Radially symmetric.
            EXPECT_EQ(at(mask, 0, r.dx), at(mask, r.dx, 0));
            EXPECT_EQ(at(mask, -r.dx, 0), at(mask, r.dx, 0));
            e->UnmapBrushMask(const_cast<float*>(mask));
        }
    }
}

TEST(ComputeMask, EveryCellHasTheBitsOfTheCellComputedAlone)
{
    // Reaches of every remainder by four, so each way of ending a row is met.
    struct Row
    {
        float radius, hardness;
    };
    Row const rows[] = {{0.0f, 1.0f},  {0.5f, 0.5f},   {1.0f, 3.0f},   {2.3f, 1.0f},  {3.6f, 0.5f},
                        {20.0f, 3.0f}, {23.5f, 0.5f},  {25.0f, 40.0f}, {30.5f, 3.0f}, {75.5f, 15.0f},
                        {100.0f, 0.5f}, {101.7f, 9.0f}, {254.9f, 2.0f}};
    for (Family f : {Family::Plain, Family::Second}) {
        auto e = make_prerend(f);
        for (Row const& r : rows) {
            e->ComputeMask(r.radius, r.hardness);
            float const* mask = e->MapBrushMask();
            int const n = footprint_reach(r.radius);
            int wrong = 0;
            for (int dy = -n; dy <= n; ++dy)
                for (int dx = -n; dx <= n; ++dx)
                    wrong += bits(at(mask, dx, dy)) != bits(mask_cell(r.radius, r.hardness, dx, dy));
            EXPECT_EQ(wrong, 0) << family_name(f) << " radius " << r.radius << " hardness " << r.hardness;
            e->UnmapBrushMask(const_cast<float*>(mask));
        }
    }
}

TEST(ComputeLook, EveryCellHasTheBitsOfTheCellComputedAlone)
{
    for (Family f : {Family::Plain, Family::Second}) {
        auto e = make_prerend(f);
        float* mask = e->MapBrushMask();
        float* texture = e->MapBrushTexture();
        for (int i = 0; i < kFootprintSize; ++i) {
            mask[i] = grain(i);
            texture[i] = grain(i / 3 + 5);
        }
        e->mTextureOffsetX = -7;
        e->mTextureOffsetY = 3;
        for (float radius : {0.0f, 2.3f, 3.6f, 25.0f, 30.5f, 100.0f}) {
            for (float opacity : {0.6f, 1.0f, 2.5f}) {
                e->ComputeLook(ToolId::AQUARELLE_PAINT_PASTEL, radius, opacity);
                float const* look = f == Family::Plain ? e->MapBrushOne() : e->MapPrerend();
                int const n = footprint_reach(radius);
                int const shift = f == Family::Plain ? 3 * 512 - 7 : 0;
                int wrong = 0;
                for (int dy = -n; dy <= n; ++dy) {
                    for (int dx = -n; dx <= n; ++dx) {
                        int const k = footprint_index(dx, dy);
                        float const v = mask[k] * texture[k + shift] * opacity;
                        float const want = f == Family::Second ? v : v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
                        wrong += bits(look[k]) != bits(want);
                    }
                }
                EXPECT_EQ(wrong, 0) << family_name(f) << " radius " << radius << " opacity " << opacity;
            }
        }
    }
}

TEST(ComputeMask, WritesTheWholeSquareAndNothingBeyond)
{
    auto e = make_prerend(Family::Plain);
    float* mask = e->MapBrushMask();
    std::fill(mask, mask + kFootprintSize, 7.0f);
    e->ComputeMask(30.5f, 0.5f);
    for (int dy = -33; dy <= 33; ++dy) {
        for (int dx = -33; dx <= 33; ++dx) {
            bool const inside = std::abs(dx) <= 31 && std::abs(dy) <= 31;
            float const v = at(mask, dx, dy);
            if (inside)
                ASSERT_LE(v, 1.0f) << dx << "," << dy;
            else
                ASSERT_EQ(v, 7.0f) << dx << "," << dy;
        }
    }
    EXPECT_EQ(at(mask, 31, 31), 0.0f);
}

TEST(ComputeMask, RadiiBeyondTheMapsStayInsideThem)
{
    // The sanitizers check every write; the reach is limited to the map.
    auto e = make_prerend(Family::Second);
    for (float r : {255.5f, 300.0f, 1.0e9f, -0.5f, -3.0f, std::nanf("")})
        e->ComputeMask(r, 1.0f);
    for (float r : {300.0f, 1.0e9f})
        e->ComputeLook(ToolId::AQUARELLE_ERASER, r, 1.0f);
    auto p = make_prerend(Family::Plain);
    p->mTextureOffsetX = 400;
    p->mTextureOffsetY = -400;
    for (float r : {210.0f, 1.0e9f})
        p->ComputeLook(ToolId::AQUARELLE_ERASER, r, 1.0f);
    SUCCEED();
}

TEST(ComputeLook, PlainClampsToOneAndSecondKeepsTheProduct)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        auto e = make_prerend(f);
        float* mask = e->MapBrushMask();
        float* texture = e->MapBrushTexture();
        std::fill(mask, mask + kFootprintSize, 1.0f);
        std::fill(texture, texture + kFootprintSize, 1.0f);
        e->ComputeLook(ToolId::AQUARELLE_ERASER, 10.0f, 3.0f);
        float const* look = f == Family::Plain ? e->MapBrushOne() : e->MapPrerend();
        EXPECT_EQ(at(look, 0, 0), f == Family::Plain ? 1.0f : 3.0f);
        EXPECT_EQ(at(look, 11, -11), f == Family::Plain ? 1.0f : 3.0f);
        EXPECT_EQ(at(look, 12, 0), 0.0f);
    }
}

TEST(ComputeLook, PlainShiftsTheGrainByTheTextureOffsets)
{
    auto e = make_prerend(Family::Plain);
    float* mask = e->MapBrushMask();
    float* texture = e->MapBrushTexture();
    std::fill(mask, mask + kFootprintSize, 1.0f);
    for (int i = 0; i < kFootprintSize; ++i)
        texture[i] = float(i % 1000) / 1000.0f;
    e->mTextureOffsetX = 3;
    e->mTextureOffsetY = -2;
    e->ComputeLook(ToolId::AQUARELLE_PAINT_PASTEL, 5.0f, 1.0f);
    float const* one = e->MapBrushOne();
    for (int d : {-4, 0, 5})
        EXPECT_EQ(at(one, d, d), texture[footprint_index(d, d) + 512 * -2 + 3]);
}

TEST(ComputeLook, PlainAirbrushDrawsItsOwnOffsetsEveryCallAndKeepsTheStoredOnes)
{
    auto e = make_prerend(Family::Plain);
    float* mask = e->MapBrushMask();
    float* texture = e->MapBrushTexture();
    std::fill(mask, mask + kFootprintSize, 1.0f);
    for (int i = 0; i < kFootprintSize; ++i)
        texture[i] = float((i * 2654435761u) % 4096) / 4096.0f;
    e->mTextureOffsetX = 7;
    e->mTextureOffsetY = 9;
    std::srand(1);
    e->ComputeLook(ToolId::AQUARELLE_PAINT_AIRBRUSH, 4.0f, 1.0f);
    std::vector<float> first(e->MapBrushOne() + footprint_index(-4, 0), e->MapBrushOne() + footprint_index(5, 0));
    e->ComputeLook(ToolId::AQUARELLE_PAINT_AIRBRUSH, 4.0f, 1.0f);
    std::vector<float> second(e->MapBrushOne() + footprint_index(-4, 0), e->MapBrushOne() + footprint_index(5, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(e->mTextureOffsetX, 7);
    EXPECT_EQ(e->mTextureOffsetY, 9);
    EXPECT_EQ(e->GetOffsetX(), 0);
    EXPECT_EQ(e->GetOffsetY(), 0);
}

TEST(ComputeLookSimple, NegativeRadiusStillWritesTheThreeByThreeSquare)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        auto e = make_prerend(f);
        float* mask = e->MapBrushMask();
        std::fill(mask, mask + kFootprintSize, 0.5f);
        e->ComputeLookSimple(-4.0f, 4.0f);
        float const* look = f == Family::Plain ? e->MapBrushOne() : e->MapPrerend();
        EXPECT_EQ(at(look, 1, 1), 1.0f);
        EXPECT_EQ(at(look, -1, 0), 1.0f);
        EXPECT_EQ(at(look, 2, 0), 0.0f);
    }
}

TEST(PrerendEngine, SecondFamilyHasNoBrushOneNorPrerend2AndReadsItsPictures)
{
    auto e = make_prerend(Family::Second);
    EXPECT_EQ(e->MapBrushOne(), nullptr);
    EXPECT_EQ(e->MapPrerend2(), nullptr);
    ASSERT_NE(e->MapBrushMask(), nullptr);
    // The built-in mask is full at the centre and empty in the corners.
    EXPECT_EQ(at(e->MapBrushMask(), 0, 0), 1.0f);
    EXPECT_EQ(e->MapBrushMask()[0], 0.0f);
    QImage const texture(":/images/vellora/brush_texture_05.png");
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(e->MapBrushTexture()[3 + 512 * 200],
              float(qRed(texture.pixel(3 % texture.width(), 200 % texture.height()))) * 0.003921569f);

    auto p = make_prerend(Family::Plain);
    for (float* m : {p->MapPrerend(), p->MapPrerend2(), p->MapBrushTexture(), p->MapBrushMask(), p->MapBrushLook(),
                     p->MapBrushOne()})
        EXPECT_NE(m, nullptr);
}

TEST(LoadBrushTexture, GreyTimesAlphaStretchedToTheMap)
{
    QTemporaryDir dir;
    QImage picture(100, 300, QImage::Format_ARGB32);
    QString const path = dir.filePath("grain.png");
    auto e = make_prerend(Family::Plain);
    float const* texture = e->MapBrushTexture();
    struct Row
    {
        QRgb colour;
        float value;
    };
    Row const rows[] = {
        {qRgba(200, 100, 50, 255), float((11 * 200 + 16 * 100 + 5 * 50) >> 5) * (255.0f * (1.0f / 65025.0f))},
        {qRgba(255, 255, 255, 51), 255.0f * (51.0f * (1.0f / 65025.0f))},
    };
    for (Row const& r : rows) {
        picture.fill(r.colour);
        ASSERT_TRUE(picture.save(path));
        e->LoadBrushTexture(path);
        for (int i : {0, 511, 512 * 300 + 77, 512 * 511 + 511})
            EXPECT_FLOAT_EQ(texture[i], r.value) << i;
    }

    picture.fill(qRgba(255, 255, 255, 0));
    ASSERT_TRUE(picture.save(path));
    e->LoadBrushTexture(path);
    for (int i : {0, 512 * 300 + 77})
        EXPECT_EQ(texture[i], 0.0f);
}

TEST(LoadBrushTexture, MissingFileRaisesTheLoaderErrorAndKeepsTheTexture)
{
    for (Family f : {Family::Plain, Family::Second}) {
        auto e = make_prerend(f);
        float* texture = e->MapBrushTexture();
        texture[5] = 0.25f;
        std::string text;
        try {
            e->LoadBrushTexture("/nonexistent/grain.png");
        } catch (std::runtime_error const& error) {
            text = error.what();
        }
        EXPECT_EQ(text.rfind("Unable to load the image '/nonexistent/grain.png'.\n\nError: ", 0), 0u) << text;
        EXPECT_EQ(texture[5], 0.25f);
    }
}

TEST(PrerendEngine, StateCopyTakesPrerendTextureMaskAndLookBetweenFamilies)
{
    auto plain = make_prerend(Family::Plain);
    auto second = make_prerend(Family::Second);
    for (float* m : {plain->MapPrerend(), plain->MapBrushTexture(), plain->MapBrushMask(), plain->MapBrushLook(),
                     plain->MapPrerend2(), plain->MapBrushOne()})
        for (int i = 0; i < kFootprintSize; i += 97)
            m[i] = float(i % 13) + 0.5f;
    EXPECT_TRUE(second->CopyStateFrom(*plain));
    for (auto map : {&BrushAquarellePrerendEngine::MapPrerend, &BrushAquarellePrerendEngine::MapBrushTexture,
                     &BrushAquarellePrerendEngine::MapBrushMask, &BrushAquarellePrerendEngine::MapBrushLook})
        EXPECT_EQ(std::memcmp(((*second).*map)(), ((*plain).*map)(), sizeof(float) * kFootprintSize), 0);

    // Back again: the plain engine's own maps stay as they were.
    float const one = plain->MapBrushOne()[97];
    auto fresh = make_prerend(Family::Plain);
    EXPECT_TRUE(fresh->CopyStateFrom(*second));
    EXPECT_EQ(std::memcmp(fresh->MapPrerend(), plain->MapPrerend(), sizeof(float) * kFootprintSize), 0);
    EXPECT_EQ(fresh->MapBrushOne()[97], 0.0f);
    EXPECT_EQ(plain->MapBrushOne()[97], one);
}

TEST(PrerendEngine, MapCopyBetweenFamiliesWarnsAboutAMissingMap)
{
    auto a = make_footprint_map();
    auto b = make_footprint_map();
    a[12] = 3.0f;
    testing::internal::CaptureStderr();
    copy_footprint_map(b.get(), a.get(), 1);
    copy_footprint_map(b.get(), nullptr, 11);
    copy_footprint_map(nullptr, a.get(), 12);
    std::string const text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b[12], 3.0f);
    EXPECT_EQ(text, "WARNING: Layer #11 is NULL\nWARNING: Layer #12 is NULL\n");
}
