#include "common/painter/tools/brush_corona.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/tools/mouse.h"

namespace {

namespace CoronaIds = CoronaFieldsParameterIds;

struct CoronaTeam
{
    explicit CoronaTeam(int n) : before(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~CoronaTeam() { omp_set_num_threads(before); }
    int before;
};

// A brush on a float frame over a canvas of the given size, with a field set
// laid out from a fixed seed.
struct CoronaRig
{
    CoronaRig(int width, int height, std::uint32_t seed = 3)
        : frame(width, height, nullptr)
        , brush(&mouse, width, height)
    {
        fields.Randomize(width, height, seed);
        frame.SetBBox({0, 0, width - 1, height - 1});
        brush.SetImageOneFrame(&frame);
        brush.mpCoronaFields = &fields;
    }

    void Begin()
    {
        brush.StartDrawing();
        brush.StartDrawingInternal(view);
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            brush.Update(view);
    }

    std::vector<float> Positions()
    {
        return std::vector<float>(brush.mParticles.mpData, brush.mParticles.mpData + brush.mParticles.mBlocks * 8);
    }

    std::vector<float> Cells() { return std::vector<float>(frame.GetCells(), frame.GetCells() + frame.GetCellCount()); }

    float HitSum()
    {
        double sum = 0;
        for (float const v : Cells())
            sum += v;
        return float(sum);
    }

    Mouse mouse;
    AffineTransformMapper view;
    CoronaFields fields;
    ImageOneFrameFloat frame;
    BrushCorona brush;
};

bool same_bits(std::vector<float> const& a, std::vector<float> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(CoronaParticles, CountIsAQuarterOfThePixelsInBlocksOfFourUpToHalfAMillion)
{
    struct Case
    {
        int width, height, count, blocks;
    } const cases[] = {
        {100, 100, 2500, 625}, {3000, 2000, 500000, 125000}, {0, 50, 0, 0}, {7, 7, 12, 3}, {-4, 10, 0, 0},
    };
    CoronaParticles particles;
    EXPECT_EQ(particles.mCount, 500000);
    EXPECT_EQ(particles.mBlocks, 125000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(particles.mpData) % 16, 0u);
    for (Case const& c : cases) {
        particles.SetSize(c.width, c.height);
        EXPECT_EQ(particles.mCount, c.count) << c.width << "x" << c.height;
        EXPECT_EQ(particles.mBlocks, c.blocks);
    }
    particles.SetCount(10);
    EXPECT_EQ(particles.mCount, 8);
    particles.SetCount(600001);
    EXPECT_EQ(particles.mCount, 500000);
    EXPECT_EQ(particles.mBlocks, 125000);
}

TEST(CoronaParticles, XorshiftStartsFromItsSeedsAndMapsDrawsIntoTheUnitInterval)
{
    RandomGenerator random;
    EXPECT_EQ(random.x, 123456789u);
    EXPECT_EQ(random.y, 362436069u);
    EXPECT_EQ(random.z, 521288629u);
    // Worked out separately from the published steps.
    EXPECT_EQ(random.Next(), 1588437975u);
    EXPECT_EQ(random.Next(), 2268752316u);
    EXPECT_EQ(random.Next(), 3071397075u);
    random.Reset();
    float const u = random.randomuf();
    EXPECT_FLOAT_EQ(u, float(1588437975u & 0x7FFFFFu) / 8388608.0f);
    for (int i = 0; i < 1000; ++i) {
        float const v = random.randomuf();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

TEST(CoronaParticles, ScatterFillsTheDiscAroundTheCentre)
{
    CoronaParticles particles;
    particles.SetSize(40, 20);
    particles.Scatter(20, 10);
    for (int i = 0; i < particles.mCount; ++i) {
        float const dx = particles.X(i) - 20, dy = particles.Y(i) - 10;
        ASSERT_LE(dx * dx + dy * dy, 40.0f * 40.0f + 1e-3f);
    }
}

TEST(BrushCorona, ResetAndTheSameStepsGiveTheSameBitsOnAnyTeam)
{
    auto run = [](int threads, bool bilinear, std::vector<float>* cells) {
        CoronaTeam team(threads);
        CoronaRig rig(120, 90);
        rig.brush.mAntiAliasing = bilinear;
        rig.Begin();
        rig.Steps(35); // through a re-scatter and its speed change
        *cells = rig.Cells();
        return rig.Positions();
    };
    for (bool const bilinear : {false, true}) {
        std::vector<float> cellsA, cellsB;
        std::vector<float> const a = run(1, bilinear, &cellsA);
        std::vector<float> const b = run(1, bilinear, &cellsB);
        EXPECT_TRUE(same_bits(a, b)) << "bilinear " << bilinear;
        // 675 particle blocks: pieces that do not divide them evenly.
        for (int threads : {2, 3, 4, 8}) {
            std::vector<float> cellsC;
            std::vector<float> const c = run(threads, bilinear, &cellsC);
            EXPECT_TRUE(same_bits(a, c)) << "bilinear " << bilinear << " on " << threads;
            EXPECT_TRUE(same_bits(cellsA, cellsC)) << "the hits add up the same on " << threads << " threads";
        }
        double sum = 0;
        for (float v : cellsA)
            sum += v;
        EXPECT_GT(sum, 0.0);
    }
}

TEST(BrushCorona, StandingParticlesAddOneHitEachPerStep)
{
    CoronaRig rig(64, 48);
    rig.fields.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(0);
    rig.brush.mAntiAliasing = false;
    rig.Begin();
    std::vector<float> const start = rig.Positions();
    rig.Steps(3);
    EXPECT_TRUE(same_bits(start, rig.Positions())) << "no field, no move";
    int visible = 0;
    for (int i = 0; i < rig.brush.mParticles.mCount; ++i) {
        float const x = rig.brush.mParticles.X(i), y = rig.brush.mParticles.Y(i);
        visible += x >= 0 && y >= 0 && x < 64 && y < 48;
    }
    EXPECT_EQ(rig.HitSum(), float(3 * visible));
    EXPECT_EQ(rig.brush.mParticles.mCount, 4 * (64 * 48 / 16));
}

TEST(BrushCorona, AFieldPullsOnlyBeyondItsDistLength)
{
    CoronaRig rig(64, 64);
    rig.fields.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(1);
    CoronaField& f = rig.fields.FieldAt(0);
    f.mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue = {10, 10};
    f.mpParameters->GetFloat(CoronaIds::FIELD_MASS)->SetOutputValue(10);
    f.mpParameters->GetFloat(CoronaIds::FIELD_DIST_Z)->SetOutputValue(0);
    f.mpParameters->GetFloat(CoronaIds::FIELD_DIST_LENGTH)->SetOutputValue(25);
    rig.Begin();
    rig.brush.mParticles.SetCount(8);
    float const xs[8] = {13, 16, 10, 10, 6, 20, 10, 10};
    float const ys[8] = {14, 10, 13, 16, 10, 10, 10, 0};
    for (int i = 0; i < 8; ++i) {
        rig.brush.mParticles.X(i) = xs[i];
        rig.brush.mParticles.Y(i) = ys[i];
    }
    rig.Steps(1);
    EXPECT_EQ(rig.brush.mParticles.X(0), 13.0f) << "at D = dist_length exactly: no force";
    EXPECT_LT(rig.brush.mParticles.X(1), 16.0f) << "beyond it the field pulls";
    EXPECT_EQ(rig.brush.mParticles.Y(2), 13.0f);
    EXPECT_LT(rig.brush.mParticles.Y(3), 16.0f);
    // A repelling field pushes away.
    f.mpParameters->GetFloat(CoronaIds::FIELD_MASS)->SetOutputValue(-10);
    float const before = rig.brush.mParticles.X(5);
    rig.Steps(1);
    EXPECT_GT(rig.brush.mParticles.X(5), before);
}

TEST(BrushCorona, FarAndBrokenParticlesNeverHangTheWrap)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    for (bool const emptyBox : {false, true}) {
        CoronaRig rig(40, 30);
        rig.fields.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(0);
        rig.frame.mTiling = true;
        rig.brush.mAntiAliasing = false;
        if (emptyBox)
            rig.frame.SetBBox(BoundingBox<int>());
        rig.Begin();
        rig.brush.mParticles.SetCount(8);
        float const xs[8] = {1e20f, inf, nan, -1e30f, 39.5f, -inf, 5, 5};
        float const ys[8] = {3, 3, 3, 3, 2, 3, nan, 1e20f};
        for (int i = 0; i < 8; ++i) {
            rig.brush.mParticles.X(i) = xs[i];
            rig.brush.mParticles.Y(i) = ys[i];
        }
        rig.Steps(1);
        float const* cells = rig.frame.GetCells();
        int const s = rig.frame.mStride;
        if (emptyBox) {
            EXPECT_EQ(rig.HitSum(), 1.0f) << "no wrap: only the particle inside is counted";
            EXPECT_EQ(cells[2 * s + 39], 1.0f);
        } else {
            EXPECT_EQ(rig.HitSum(), 4.0f) << "the finite ones wrap into the box, the others wait";
            EXPECT_EQ(cells[2 * s + 39], 1.0f) << "x1 + 0.5 stays and lands in column x1";
        }
    }
}

TEST(BrushCorona, BilinearSplatOnACellCorner)
{
    CoronaRig rig(16, 16);
    rig.fields.mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(0);
    rig.Begin();
    rig.brush.mParticles.SetCount(4);
    float const xs[4] = {3, 5.5f, -1, 17.5f};
    float const ys[4] = {4, 6, 0, 2};
    for (int i = 0; i < 4; ++i) {
        rig.brush.mParticles.X(i) = xs[i];
        rig.brush.mParticles.Y(i) = ys[i];
    }
    rig.Steps(1);
    float const* cells = rig.frame.GetCells();
    int const s = rig.frame.mStride;
    EXPECT_EQ(cells[4 * s + 3], 1.0f);
    EXPECT_EQ(cells[4 * s + 4], 0.0f);
    EXPECT_EQ(cells[6 * s + 5], 0.5f);
    EXPECT_EQ(cells[6 * s + 6], 0.5f);
    EXPECT_EQ(rig.HitSum(), 2.0f) << "outside the cells nothing is counted";
}

TEST(BrushCorona, EveryThirtiethStepTakesItsSpeedFromTheVariationRow)
{
    struct Case
    {
        int type, number;
        float scale, speed;
    } const cases[] = {
        {CoronaBrushVariationsType::UNIFORM, 50, 1, 1.04f},
        {CoronaBrushVariationsType::RANDOM, 50, 1, 1.915f},
        {CoronaBrushVariationsType::RANDOM, 50, 2, 2.83f},
        {CoronaBrushVariationsType::RANDOM, 1, 10, 1.0f},
    };
    for (Case const& c : cases) {
        CoronaRig rig(32, 32);
        CoronaFields::BrushParameters& p = *rig.fields.mpBrushParameters;
        ParameterEnum* const type = p.GetEnum(CoronaBrushParameterIds::VARIATIONS_TYPE);
        type->mValue = c.type;
        p.GetInt(CoronaBrushParameterIds::VARIATIONS_NUMBER)->SetOutputValue(c.number);
        p.GetFloat(CoronaBrushParameterIds::VARIATIONS_SCALE)->SetOutputValue(c.scale);
        rig.Begin();
        rig.Steps(29);
        EXPECT_EQ(rig.brush.mSpeed, 1.0f);
        rig.Steps(1);
        EXPECT_FLOAT_EQ(rig.brush.mSpeed, c.speed) << c.type << " " << c.number << " " << c.scale;
    }
    EXPECT_FLOAT_EQ(BrushCorona::VARIATIONS[1][37], 1.78f);
    EXPECT_FLOAT_EQ(BrushCorona::VARIATIONS[1][49], 0.001f);
}

TEST(BrushCorona, IdleOrWithoutFieldsAStepDoesNothing)
{
    CoronaRig rig(32, 32);
    rig.Steps(5);
    EXPECT_EQ(rig.HitSum(), 0.0f);
    EXPECT_TRUE(rig.brush.Finished());
    rig.brush.Start();
    EXPECT_FALSE(rig.brush.Finished());
    rig.brush.mpCoronaFields = nullptr;
    rig.Steps(2);
    EXPECT_EQ(rig.HitSum(), 0.0f);
    EXPECT_EQ(rig.brush.GenerateCursor({1, 1}, 1), nullptr);
}

} // namespace
