#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fluid/fluid_project_rows.h"
#include "fluid_test_support.h"

namespace {

constexpr int kStride = 45;
constexpr int kRows = 9;

// Planes of kStride x kRows cells with the velocities the projection meets
// (within a cell or two, far beyond the sheet, negative zeros, infinities,
// not-a-numbers, onto the bounds) and unmarked cells, a whole vector of them among them. Only
// rows 1 .. kRows - 2 and columns 1 .. kStride - 2 are projected, as the
// engine's border allows.
struct ProjectSheet
{
    std::vector<float> uv, temp1, temp2, splitU, splitV;
    std::vector<std::uint8_t> marks;

    explicit ProjectSheet(unsigned seed)
        : uv(2 * kStride * kRows)
        , temp1(kStride * kRows)
        , temp2(kStride * kRows)
        , splitU(kStride * kRows)
        , splitV(kStride * kRows)
        , marks(kStride * kRows)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> kind(0, 11);
        auto velocity = [&] { return awkward_velocity(rng); };
        for (int k = 0; k < kStride * kRows; ++k) {
            marks[k] = kind(rng) < 10 ? 1 : 0;
            uv[2 * k] = velocity();
            uv[2 * k + 1] = velocity();
            temp1[k] = velocity();
            temp2[k] = velocity();
            splitU[k] = velocity();
            splitV[k] = velocity();
            // Velocities that trace back exactly onto a bound, which a push
            // of zero (force -0) leaves there.
            if (kind(rng) < 2) {
                float const x = float(k % kStride), y = float(k / kStride);
                uv[2 * k] = x - (kind(rng) < 6 ? 1.0f : float(kStride - 2));
                uv[2 * k + 1] = y - (kind(rng) < 6 ? 1.0f : float(kRows - 2));
            }
        }
        for (int x = 16; x < 32; ++x)
            marks[4 * kStride + x] = 0;
    }

    ProjectRowPlanes Planes(float force)
    {
        return {uv.data(),     temp1.data(), temp2.data(), splitU.data(),      splitV.data(), marks.data(),
                kStride,       force,        1.0f,         float(kStride - 2), 1.0f,          float(kRows - 2)};
    }

    bool operator==(ProjectSheet const& o) const
    {
        return same_bits_or_both_nan(uv, o.uv) && same_bits_or_both_nan(temp1, o.temp1) &&
               same_bits_or_both_nan(temp2, o.temp2);
    }
};

} // namespace

// The vector row loops of every instruction set against the cell-by-cell
// formulas, bit for bit (two not-a-numbers count as the same), pass after
// pass as the engine runs them, over rows of every length and start and
// with forces that keep or drop the velocity at the bounds.
TEST(FluidProjectRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    int const spans[][2] = {{1, 43}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {1, 32}, {2, 33}, {1, 16}, {9, 25}};
    ProjectPass const passes[] = {ProjectPass::Divergence, ProjectPass::Smoothing, ProjectPass::Velocity};
    for (InstructionSet set : supported_instruction_sets()) {
        for (float force : {0.5f, 7.0f, -0.0f}) {
            for (unsigned seed = 1; seed <= 12; ++seed) {
                for (auto const& span : spans) {
                    ProjectSheet vector(seed);
                    ProjectSheet scalar(seed);
                    ProjectRowPlanes const pv = vector.Planes(force);
                    ProjectRowPlanes const ps = scalar.Planes(force);
                    for (ProjectPass pass : passes) {
                        for (int y = 1; y < kRows - 1; ++y) {
                            fluid_project_row(pass, pv, y, span[0], span[1], set);
                            fluid_project_row_scalar(pass, ps, y, span[0], span[1]);
                        }
                        EXPECT_TRUE(vector == scalar)
                            << instruction_set_name(set) << ", force " << force << ", pass " << int(pass)
                            << ", seed " << seed << ", cells " << span[0] << ".." << span[1];
                    }
                    EXPECT_FALSE(scalar == ProjectSheet(seed)) << "seed " << seed;
                }
            }
        }
    }
}

// One marked cell's divergence, its smoothing and the push on its
// neighbours' velocity, by hand; a velocity that would trace back outside
// the bounds is dropped, and an unmarked cell keeps every value.
TEST(FluidProjectRows, VelocityIsPushedDownTheSmoothedDivergence)
{
    constexpr int w = 5, h = 5;
    std::vector<float> uv(2 * w * h, 0.0f), temp1(w * h, 0.0f), temp2(w * h, 0.0f), splitU(w * h, 0.0f),
        splitV(w * h, 0.0f);
    std::vector<std::uint8_t> marks(w * h, 1);
    auto at = [](int x, int y) { return y * w + x; };
    marks[at(1, 1)] = 0;
    splitU[at(3, 2)] = 1.0f;
    splitV[at(1, 0)] = 5.0f; // read by the unmarked cell alone
    uv[2 * at(1, 1)] = 0.25f;
    uv[2 * at(3, 3)] = 3.5f; // traces back from x = 3 to -0.5, outside [0, 4]
    ProjectRowPlanes const p{uv.data(), temp1.data(), temp2.data(), splitU.data(), splitV.data(), marks.data(),
                             w,         0.5f,         0.0f,         4.0f,          0.0f,          4.0f};
    for (ProjectPass pass : {ProjectPass::Divergence, ProjectPass::Smoothing, ProjectPass::Velocity})
        for (int y = 1; y <= 3; ++y)
            fluid_project_row_scalar(pass, p, y, 1, 3);
    EXPECT_EQ(temp2[at(2, 2)], -1.0f);
    EXPECT_EQ(temp2[at(1, 1)], 0.0f) << "an unmarked cell keeps its divergence";
    // A cell's own divergence and a quarter of its neighbours', quartered.
    EXPECT_EQ(temp1[at(2, 2)], -0.25f);
    EXPECT_EQ(temp1[at(3, 2)], -0.0625f);
    EXPECT_EQ(temp1[at(2, 1)], -0.0625f);
    // u += (temp1[x - 1] - temp1[x + 1]) * force, v likewise down the column.
    EXPECT_EQ(uv[2 * at(1, 2)], 0.125f);
    EXPECT_EQ(uv[2 * at(3, 2)], -0.125f);
    EXPECT_EQ(uv[2 * at(2, 1) + 1], 0.125f);
    EXPECT_EQ(uv[2 * at(2, 3) + 1], -0.125f);
    EXPECT_EQ(uv[2 * at(1, 1)], 0.25f) << "an unmarked cell keeps its velocity";
    EXPECT_EQ(uv[2 * at(3, 3)], 0.0f) << "a velocity that leaves the bounds is dropped";
}
