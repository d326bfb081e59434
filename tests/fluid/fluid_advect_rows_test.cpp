#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/fluid_advect_rows.h"
#include "fluid_test_support.h"

namespace {

constexpr int kStride = 45;
constexpr int kRows = 9;

// Planes of kStride x kRows cells: velocities within a cell, far beyond the
// sheet, negative zeros and not numbers; unmarked cells, one whole block of
// them. The output planes hold older values, which unmarked cells keep.
struct AdvectSheet
{
    std::vector<float> uvDiffused, out, ratio, mass;
    std::vector<std::uint8_t> marks;

    // Evenly moving water: every velocity component within lo .. lo + width,
    // a span inside one cell, so that whole rows trace back by the same
    // cells while the velocities they read still differ. A span across 0
    // makes slow water that traces back every way within a cell, and the
    // unmarked cells may keep their awkward velocities among it.
    struct Even
    {
        float uLo, vLo, width;
        bool unmarkedAwkward;
    };

    AdvectSheet(unsigned seed, Even even) : AdvectSheet(seed)
    {
        std::mt19937 rng(seed + 100);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int k = 0; k < kStride * kRows; ++k) {
            if (even.unmarkedAwkward && !marks[k])
                continue;
            uvDiffused[2 * k] = even.uLo + even.width * unit(rng);
            uvDiffused[2 * k + 1] = even.vLo + even.width * unit(rng);
        }
    }

    explicit AdvectSheet(unsigned seed)
        : uvDiffused(2 * kStride * kRows)
        , out(2 * kStride * kRows)
        , ratio(kStride * kRows)
        , mass(kStride * kRows)
        , marks(kStride * kRows)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> kind(0, 11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto velocity = [&] { return awkward_velocity(rng); };
        for (int k = 0; k < kStride * kRows; ++k) {
            marks[k] = kind(rng) < 10 ? 1 : 0;
            uvDiffused[2 * k] = velocity();
            uvDiffused[2 * k + 1] = velocity();
            out[2 * k] = 100.0f + unit(rng);
            out[2 * k + 1] = 200.0f + unit(rng);
            ratio[k] = 1.0f + unit(rng);
            mass[k] = unit(rng) * 2.0f;
        }
        for (int x = 16; x < 32; ++x)
            marks[4 * kStride + x] = 0;
    }

    // Interleaved output (outStep 2), or the two halves of out as planes.
    AdvectRowPlanes Planes(bool interleaved)
    {
        float* const u = out.data();
        float* const v = interleaved ? u + 1 : u + kStride * kRows;
        return {uvDiffused.data(), u,  v, interleaved ? 2 : 1, ratio.data(), mass.data(), marks.data(),
                fluid_cpp::TraceLimits(kStride, kRows), 0.03f, -0.02f};
    }

    bool operator==(AdvectSheet const& o) const
    {
        return same_bits_or_both_nan(out, o.out) && same_bits_or_both_nan(ratio, o.ratio);
    }
};

} // namespace

// The vector row loop of every instruction set against the cell-by-cell
// formula, bit for bit (planes and the largest component read), into pairs
// and into planes, over rows of every length and start; on awkward
// velocities, on evenly moving water, whose blocks trace back by the same
// cells and are read without gathers (up to a column that traces back past
// the sheet's edge, which blocks near it then gather), and on slow water
// going every way, whose blocks read the rows around them (but those on the
// plane's edge, which gather).
TEST(FluidAdvectRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    int const spans[][2] = {{0, 44}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {0, 31}, {2, 33}, {1, 16}, {9, 25}};
    struct Water
    {
        char const* name;
        bool even;
        AdvectSheet::Even velocity;
    } const waters[] = {{"awkward", false, {0.0f, 0.0f, 0.0f, false}},
                        {"slow, back one cell", true, {0.05f, 0.05f, 0.4f, false}},
                        {"slow, from ahead", true, {-0.95f, -0.95f, 0.9f, false}},
                        {"fast, back three cells and two rows", true, {2.1f, 1.1f, 0.8f, false}},
                        {"slow, every way", true, {-0.6f, -0.6f, 1.2f, false}},
                        {"slow, every way, unmarked awkward", true, {-0.6f, -0.6f, 1.2f, true}}};
    auto sheet = [](Water const& w, unsigned seed) { return w.even ? AdvectSheet(seed, w.velocity) : AdvectSheet(seed); };
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (InstructionSet set : sets) {
        for (bool interleaved : {true, false}) {
            for (Water const& water : waters) {
                // Fewer seeds of the even waters, which vary less.
                for (unsigned seed = 1; seed <= (water.even ? 3u : 12u); ++seed) {
                    for (auto const& span : spans) {
                        AdvectSheet vector = sheet(water, seed);
                        AdvectSheet scalar = sheet(water, seed);
                        AdvectRowPlanes const pv = vector.Planes(interleaved);
                        AdvectRowPlanes const ps = scalar.Planes(interleaved);
                        for (int y = 0; y < kRows; ++y) {
                            float const peakVector = fluid_advect_row(pv, y, span[0], span[1], set);
                            float const peakScalar = fluid_advect_row_scalar(ps, y, span[0], span[1]);
                            ASSERT_EQ(std::memcmp(&peakVector, &peakScalar, sizeof(float)), 0)
                                << instruction_set_name(set) << ", row " << y << ": " << peakVector << " against "
                                << peakScalar;
                        }
                        EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << (interleaved ? ", pairs" : ", planes")
                                                      << ", " << water.name << ", seed " << seed << ", cells "
                                                      << span[0] << ".." << span[1];
                        EXPECT_FALSE(scalar == sheet(water, seed)) << water.name << ", seed " << seed;
                    }
                }
            }
        }
    }
}
