#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "common/painter/images/simplex_noise.h"

namespace {

using simplex_noise_tables::kPermutation;
using simplex_noise_tables::kSimplex4;

TEST(SimplexNoise, PermutationTableIsOnePermutationStoredTwice)
{
    unsigned char const start[] = {151, 160, 137, 91, 90, 15};
    EXPECT_TRUE(std::equal(start, start + 6, kPermutation));
    EXPECT_TRUE(std::equal(kPermutation, kPermutation + 256, kPermutation + 256));
    std::array<int, 256> seen{};
    for (int i = 0; i < 256; ++i)
        ++seen[kPermutation[i]];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
}

// Row c of the 4D table holds each axis's rank among the four, where c packs
// the six pairwise comparisons; orderings that cannot happen give zeros.
TEST(SimplexNoise, TraversalTableHoldsTheRanksOfEachOrdering)
{
    int valid = 0;
    for (int c = 0; c < 64; ++c) {
        SCOPED_TRACE(c);
        bool const xy = c & 32, xz = c & 16, yz = c & 8, xw = c & 4, yw = c & 2, zw = c & 1;
        // greater[a][b]: axis a is greater than axis b.
        bool const greater[4][4] = {{false, xy, xz, xw}, {!xy, false, yz, yw}, {!xz, !yz, false, zw}, {!xw, !yw, !zw, false}};
        int rank[4] = {};
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                rank[a] += greater[a][b];
        bool consistent = true;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                if (a != b && greater[a][b] != (rank[a] > rank[b]))
                    consistent = false;
        std::array<int, 4> const expected =
            consistent ? std::array<int, 4>{rank[0], rank[1], rank[2], rank[3]} : std::array<int, 4>{0, 0, 0, 0};
        std::array<int, 4> const row = {kSimplex4[c][0], kSimplex4[c][1], kSimplex4[c][2], kSimplex4[c][3]};
        EXPECT_EQ(row, expected);
        valid += consistent;
    }
    EXPECT_EQ(valid, 24);
}

TEST(SimplexNoise, ZeroAtTheOriginAndOneDimensionalZeroAtIntegers)
{
    EXPECT_EQ(simplex_noise_1d(0.0f), 0.0f);
    EXPECT_EQ(simplex_noise_2d(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(simplex_noise_3d(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(simplex_noise_4d(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    for (int i = -600; i <= 600; ++i)
        ASSERT_EQ(simplex_noise_1d(float(i)), 0.0f) << i;
}

TEST(SimplexNoise, ValuesAtKnownPoints)
{
    // 0.25 x 0.75^4 x (8 x 0.5 + 1 x (-0.5)), from the hashes 151 and 160.
    EXPECT_FLOAT_EQ(simplex_noise_1d(0.5f), 0.27685547f);

    // Worked out apart from this code, in double precision.
    struct Row
    {
        float x, y, z, w;
        int dimensions;
        double value;
    };
    Row const rows[] = {
        {0.3f, 0.7f, 0, 0, 2, -0.14148825468989434},
        {1.25f, -3.5f, 0, 0, 2, -0.08276453362073109},
        {12.9f, 100.1f, 0, 0, 2, 0.14250617493163698},
        {3.14159f, 2.71828f, 0, 0, 2, 0.8372284957315074},
        {0.3f, 0.7f, 0.2f, 0, 3, 0.060082794666666696},
        {1.25f, -3.5f, 9.75f, 0, 3, 0.4345906249999994},
        {-20.5f, 7.3f, 0.01f, 0, 3, -0.3908271351435062},
        {100.6f, 3.3f, -8.8f, 0, 3, -0.5932476479999799},
        {0.3f, 0.7f, 0.2f, 0.9f, 4, -0.09744414143907255},
        {1.25f, -3.5f, 9.75f, -2.2f, 4, -0.2736190725061033},
        {-20.5f, 7.3f, 0.01f, 4.4f, 4, 0.05696125754895047},
        {100.6f, 3.3f, -8.8f, 0.45f, 4, -0.12075779957171658},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.dimensions << "d " << r.x << " " << r.y << " " << r.z << " " << r.w);
        float const v = r.dimensions == 2   ? simplex_noise_2d(r.x, r.y)
                        : r.dimensions == 3 ? simplex_noise_3d(r.x, r.y, r.z)
                                            : simplex_noise_4d(r.x, r.y, r.z, r.w);
        EXPECT_NEAR(v, r.value, 2e-5);
    }
}

// The lattice indices wrap at 256, so the noise repeats after 256 lattice
// steps. In one dimension that is 256 units; above it the lattice is skewed,
// and one lattice step along an axis lies at (1 - G, -G, ...) in space, so
// the period vectors are 256 times those, not 256 units along an axis.
// Negative coordinates land on the same values as positive ones.
TEST(SimplexNoise, RepeatsEvery256LatticeStepsAlsoForNegativeCoordinates)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-40.0f, 40.0f);
    double const g2 = (3.0 - std::sqrt(3.0)) / 6.0;
    double const g3 = 1.0 / 6.0;
    double const g4 = (5.0 - std::sqrt(5.0)) / 20.0;
    float const along2 = float(256 * (1 - g2)), across2 = float(-256 * g2);
    float const along3 = float(256 * (1 - g3)), across3 = float(-256 * g3);
    float const along4 = float(256 * (1 - g4)), across4 = float(-256 * g4);
    // Inputs near 300 carry about 3e-5 of rounding, which the noise's slope
    // turns into a few 1e-4 at most.
    float const tolerance = 1e-3f;
    for (int trial = 0; trial < 300; ++trial) {
        float const x = coord(rng), y = coord(rng), z = coord(rng), w = coord(rng);
        SCOPED_TRACE(::testing::Message() << x << " " << y << " " << z << " " << w);
        ASSERT_NEAR(simplex_noise_1d(x), simplex_noise_1d(x + 256.0f), tolerance);
        ASSERT_NEAR(simplex_noise_1d(x), simplex_noise_1d(x - 256.0f), tolerance);
        ASSERT_NEAR(simplex_noise_2d(x, y), simplex_noise_2d(x + along2, y + across2), tolerance);
        ASSERT_NEAR(simplex_noise_2d(x, y), simplex_noise_2d(x + across2, y + along2), tolerance);
        ASSERT_NEAR(simplex_noise_3d(x, y, z), simplex_noise_3d(x + across3, y + across3, z + along3), tolerance);
        ASSERT_NEAR(simplex_noise_3d(x, y, z), simplex_noise_3d(x + along3, y + across3, z + across3), tolerance);
        ASSERT_NEAR(simplex_noise_4d(x, y, z, w),
                    simplex_noise_4d(x + across4, y + along4, z + across4, w + across4), tolerance);
        ASSERT_NEAR(simplex_noise_4d(x, y, z, w),
                    simplex_noise_4d(x + across4, y + across4, z + across4, w + along4), tolerance);
    }
    // The test pattern's corner: a negative point and its image one period
    // along both lattice axes, in the positive quadrant.
    EXPECT_NEAR(simplex_noise_2d(-0.3f, -7.8f), 0.09578571783927323, 2e-5);
    EXPECT_NEAR(simplex_noise_2d(-0.3f + along2 + across2, -7.8f + along2 + across2), 0.09578571783927323, tolerance);
}

} // namespace
