#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/fluid_diffuse_rows.h"
#include "fluid/fluid_params.h"
#include "fluid_test_support.h"

namespace {

constexpr int kStride = 45;
constexpr int kRows = 9;

// Planes of kStride x kRows cells with what the diffusion meets: shallow and
// deep water, paper and paint relief, velocities that point at the cell
// itself, beyond the planes or are not numbers, unmarked cells. Only rows
// 1 .. kRows - 2 and columns 1 .. kStride - 2 are diffused, as the engine's
// border allows.
struct DiffuseSheet
{
    std::vector<float> uv, uvDiffused, paper, mass, densA, midA;
    std::vector<std::int32_t> flow;
    std::vector<std::uint8_t> marks;

    explicit DiffuseSheet(unsigned seed)
        : uv(2 * kStride * kRows)
        , uvDiffused(2 * kStride * kRows)
        , paper(kStride * kRows)
        , mass(kStride * kRows)
        , densA(kStride * kRows)
        , midA(kStride * kRows)
        , flow(kStride * kRows)
        , marks(kStride * kRows)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> kind(0, 11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto velocity = [&] { return awkward_velocity(rng); };
        for (int k = 0; k < kStride * kRows; ++k) {
            marks[k] = kind(rng) < 10 ? 1 : 0;
            uv[2 * k] = velocity();
            uv[2 * k + 1] = velocity();
            uvDiffused[2 * k] = 100.0f + unit(rng);
            uvDiffused[2 * k + 1] = 200.0f + unit(rng);
            paper[k] = kind(rng) == 0 ? -0.3f : unit(rng);
            mass[k] = kind(rng) < 3 ? 3.0f + 2.0f * unit(rng) : unit(rng) * 0.5f;
            densA[k] = kind(rng) < 4 ? 2500.0f * unit(rng) : 50.0f * unit(rng);
            midA[k] = kind(rng) < 4 ? 2500.0f * unit(rng) : 50.0f * unit(rng);
            flow[k] = std::int32_t(rng() % 300u);
        }
        // A whole unmarked block.
        for (int x = 16; x < 32; ++x)
            marks[4 * kStride + x] = 0;
    }

    // Water that looks ahead the same way all over: still (shallow or deep)
    // or moving evenly to the right, over nearly flat water and paper, so
    // that whole blocks find their damping cells side by side while the
    // wetness they read there still differs.
    enum class Even
    {
        Still,
        DeepStill,
        Moving,
    };

    DiffuseSheet(unsigned seed, Even even) : DiffuseSheet(seed)
    {
        std::mt19937 rng(seed + 100);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int k = 0; k < kStride * kRows; ++k) {
            bool const moving = even == Even::Moving;
            uv[2 * k] = moving ? 0.45f + 0.1f * unit(rng) : 0.0f;
            uv[2 * k + 1] = moving ? 0.04f * (unit(rng) - 0.5f) : 0.0f;
            float const base = even == Even::Still ? 0.1f : even == Even::DeepStill ? 3.5f : 1.0f;
            mass[k] = base + 0.01f * unit(rng);
            paper[k] = 0.5f + 0.01f * unit(rng);
        }
    }

    DiffuseRowPlanes Planes()
    {
        return {uv.data(),   uvDiffused.data(), flow.data(), paper.data(), mass.data(),
                densA.data(), midA.data(),      marks.data(), kStride,     kStride * kRows};
    }

    bool operator==(DiffuseSheet const& o) const
    {
        return same_bits(uvDiffused, o.uvDiffused);
    }
};

DiffuseRowFactors factors_of(FluidParams const& p)
{
    return {p.diffuseUV, p.maxDiffuseUV, p.paperStruct, p.paintStruct, p.paintStructLimit, p.plasterFlowLimit,
            p.massLimit, p.massLimit2,   p.flowMax,     p.waterSpeed,  p.maxLimitUV};
}

} // namespace

// The vector row loop of every instruction set against the cell-by-cell
// formula, bit for bit, over rows of every length and start, with the
// default factors, paint relief on, and no paper relief under a low limit;
// on awkward velocities and on water that looks ahead the same way all over
// (its damping cells read without gathers).
TEST(FluidDiffuseRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    FluidParams const defaults;
    DiffuseRowFactors paint = factors_of(defaults);
    paint.paintStruct = 0.3f;
    paint.paintStructLimit = 0.1f;
    paint.plasterFlowLimit = 1500.0f;
    DiffuseRowFactors lowLimit = factors_of(defaults);
    lowLimit.plasterFlowLimit = 10.0f;
    lowLimit.flowMax = 100;
    struct Named
    {
        char const* name;
        DiffuseRowFactors factors;
    } const table[] = {{"defaults", factors_of(defaults)}, {"paint relief", paint}, {"low limits", lowLimit}};
    int const spans[][2] = {{1, 43}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {1, 32}, {2, 33}, {1, 16}, {9, 25}};
    struct Water
    {
        char const* name;
        bool even;
        DiffuseSheet::Even kind;
    } const waters[] = {{"awkward", false, {}},
                        {"still", true, DiffuseSheet::Even::Still},
                        {"deep and still", true, DiffuseSheet::Even::DeepStill},
                        {"moving evenly", true, DiffuseSheet::Even::Moving}};
    auto sheet = [](Water const& w, unsigned seed) { return w.even ? DiffuseSheet(seed, w.kind) : DiffuseSheet(seed); };
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (InstructionSet set : sets) {
        for (Named const& t : table) {
            for (Water const& water : waters) {
                // Fewer seeds of the even waters, which vary less.
                for (unsigned seed = 1; seed <= (water.even ? 3u : 12u); ++seed) {
                    for (auto const& span : spans) {
                        DiffuseSheet vector = sheet(water, seed);
                        DiffuseSheet scalar = sheet(water, seed);
                        DiffuseRowPlanes const pv = vector.Planes();
                        DiffuseRowPlanes const ps = scalar.Planes();
                        for (int y = 1; y < kRows - 1; ++y) {
                            fluid_diffuse_row(pv, t.factors, y, span[0], span[1], set);
                            fluid_diffuse_row_scalar(ps, t.factors, y, span[0], span[1]);
                        }
                        EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << ", " << t.name << ", "
                                                      << water.name << ", seed " << seed << ", cells " << span[0]
                                                      << ".." << span[1];
                        EXPECT_FALSE(scalar == sheet(water, seed)) << t.name << ", " << water.name << ", seed " << seed;
                    }
                }
            }
        }
    }
}

// The light diffusion the same way, with water above and below its limit.
TEST(FluidDiffuseRows, LightVectorLoopGivesTheBitsOfTheCellLoop)
{
    FluidParams const defaults;
    DiffuseRowFactors deeper = factors_of(defaults);
    deeper.massLimit2 = 0.3f;
    deeper.limit = 0.1f;
    int const spans[][2] = {{1, 43}, {2, 2}, {3, 6}, {5, 39}, {1, 32}, {2, 33}, {9, 25}};
    for (InstructionSet set : supported_instruction_sets()) {
        for (DiffuseRowFactors const& f : {factors_of(defaults), deeper}) {
            for (unsigned seed = 1; seed <= 12; ++seed) {
                for (auto const& span : spans) {
                    DiffuseSheet vector(seed);
                    DiffuseSheet scalar(seed);
                    DiffuseRowPlanes const pv = vector.Planes();
                    DiffuseRowPlanes const ps = scalar.Planes();
                    for (int y = 1; y < kRows - 1; ++y) {
                        fluid_diffuse_light_row(pv, f, y, span[0], span[1], set);
                        fluid_diffuse_light_row_scalar(ps, f, y, span[0], span[1]);
                    }
                    EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << ", limit " << f.massLimit2
                                                  << ", seed " << seed << ", cells " << span[0] << ".." << span[1];
                    EXPECT_FALSE(scalar == DiffuseSheet(seed)) << "seed " << seed;
                }
            }
        }
    }
}

// The flow under deep water is rewritten in the marked cells of the span
// whose water is above 3 alone, wherever they lie along a long row (its
// first and last cells, either side of every 64 cells, a lone one in a
// stretch of shallow water); every other cell, row and column keeps its flow.
TEST(FluidDiffuseRows, DeepFlowRowRewritesOnlyMarkedDeepCellsOfTheSpan)
{
    constexpr int w = 150, h = 3, flowMax = 200, untouched = 7;
    struct Cell
    {
        int x;
        float mass, paper;
        bool marked;
        int flow; // after the rewrite of columns 1 .. 148 of row 1
    } const cells[] = {
        {0, 4.0f, 0.75f, true, untouched},    // before the span
        {1, 4.0f, 0.75f, true, 127},          // (1 - 0.75) * 510, truncated
        {63, 3.5f, 0.75f, true, 127},
        {64, 3.5f, 0.5f, true, flowMax},      // 255 is above the most
        {65, 3.5f, 1.0f, true, 0},
        {70, 4.0f, 0.75f, false, untouched},  // unmarked
        {80, 3.0f, 0.75f, true, untouched},   // at 3, not above
        {100, 9.0f, 0.0f, true, flowMax},     // alone among shallow cells
        {127, 4.0f, 0.75f, true, 127},
        {128, 4.0f, 0.75f, true, 127},
        {148, 4.0f, 0.75f, true, 127},        // the span's last cell
        {149, 4.0f, 0.75f, true, untouched},  // after it
    };
    std::vector<float> mass(w * h, 0.5f), paper(w * h, 0.3f);
    std::vector<std::int32_t> flow(w * h, untouched);
    std::vector<std::uint8_t> marks(w * h, 1);
    for (int row : {0, 1, 2}) {
        for (Cell const& c : cells) {
            mass[row * w + c.x] = c.mass;
            paper[row * w + c.x] = c.paper;
            marks[row * w + c.x] = c.marked ? 1 : 0;
        }
    }
    DiffuseRowPlanes const p{nullptr, nullptr, flow.data(), paper.data(), mass.data(),
                             nullptr, nullptr, marks.data(), w,           w * h};
    fluid_deep_flow_row(p, flow.data(), flowMax, 1, 1, w - 2);
    for (Cell const& c : cells) {
        EXPECT_EQ(flow[w + c.x], c.flow) << "column " << c.x;
        EXPECT_EQ(flow[c.x], untouched) << "row 0, column " << c.x;
        EXPECT_EQ(flow[2 * w + c.x], untouched) << "row 2, column " << c.x;
    }
    int changed = 0;
    for (int k = 0; k < w * h; ++k)
        changed += flow[k] != untouched;
    EXPECT_EQ(changed, 8) << "only the marked deep cells of the span";
}
