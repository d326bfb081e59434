#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/fluid_render_rows.h"
#include "fluid/opacity_tables.h"
#include "fluid_test_support.h"

namespace {

constexpr int kStride = 45;
constexpr int kRows = 5;

// Planes of kStride x kRows cells with the amounts the picture meets: none,
// tiny, ordinary, past the opacity table, negative, not a number; colours
// beyond 255 and below 0.
struct PigmentSheet
{
    std::vector<float> midRGB, midA, densRGB, densA;

    // clear: most cells hold no pigment (none, -0, negative or not a
    // number), in runs long enough to fill whole vectors, a few some.
    explicit PigmentSheet(unsigned seed, bool clear = false)
        : midRGB(3 * kStride * kRows)
        , midA(kStride * kRows)
        , densRGB(3 * kStride * kRows)
        , densA(kStride * kRows)
    {
        std::mt19937 rng(seed);
        auto amount = [&](float scale) { return awkward_amount(rng, scale); };
        for (int k = 0; k < kStride * kRows; ++k) {
            midA[k] = amount(2500.0f);
            densA[k] = amount(2500.0f);
            for (int c = 0; c < 3; ++c) {
                midRGB[3 * k + c] = amount(300.0f);
                densRGB[3 * k + c] = amount(300.0f);
            }
        }
        if (!clear)
            return;
        float const none[] = {0.0f, -0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
        std::uniform_int_distribution<int> pick(0, 59);
        for (int k = 0; k < kStride * kRows; ++k) {
            int const p = pick(rng);
            if (p > 1)
                midA[k] = none[p % 4];
            if (p != 1)
                densA[k] = none[(p / 4) % 4];
        }
    }

    RenderRowPlanes Planes() const
    {
        return {midRGB.data(), midA.data(), densRGB.data(), densA.data(), kStride, fluid_opacity_table()};
    }
};

} // namespace

// The vector row loop of every instruction set against the cell-by-cell
// formula, bit for bit, over rows of every length and start, on sheets of
// every kind of amount and on sheets mostly without pigment; pixels outside
// the span stay as they were.
TEST(FluidRenderRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    int const spans[][2] = {{0, 44}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {0, 31}, {2, 33}, {1, 16}, {9, 25}};
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (InstructionSet set : sets) {
        for (unsigned seed = 1; seed <= 32; ++seed) {
            bool const clear = seed > 16;
            PigmentSheet const sheet(seed, clear);
            RenderRowPlanes const planes = sheet.Planes();
            for (auto const& span : spans) {
                std::vector<std::uint8_t> vector(4 * kStride * kRows, 0xA5), scalar(vector);
                for (int y = 0; y < kRows; ++y) {
                    std::size_t const at = 4 * (std::size_t(y) * kStride + std::size_t(span[0]));
                    fluid_render_row(planes, y, span[0], span[1], vector.data() + at, set);
                    fluid_render_row_scalar(planes, y, span[0], span[1], scalar.data() + at);
                }
                EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << ", seed " << seed
                                              << (clear ? ", clear" : "") << ", cells " << span[0] << ".." << span[1];
            }
        }
    }
}

// A few cells by hand: no pigment is transparent, a full amount of either
// kind shows its colour, dissolved pigment over settled mixes the two.
TEST(FluidRenderRows, PigmentShowsAsPremultipliedPixels)
{
    float const* const table = fluid_opacity_table();
    float const red[3] = {255.0f, 0.0f, 0.0f};
    float const blue[3] = {0.0f, 0.0f, 255.0f};
    struct Case
    {
        char const* what;
        float midA, densA;
        bool opaque;
    } const cases[] = {
        {"nothing", 0.0f, 0.0f, false},
        {"settled only", 5000.0f, 0.0f, true},
        {"dissolved only", 0.0f, 5000.0f, true},
        {"dissolved over settled", 5000.0f, 5000.0f, true},
    };
    for (Case const& c : cases) {
        std::vector<float> midRGB(red, red + 3), densRGB(blue, blue + 3), midA{c.midA}, densA{c.densA};
        RenderRowPlanes const planes{midRGB.data(), midA.data(), densRGB.data(), densA.data(), 1, table};
        std::uint8_t px[4] = {1, 2, 3, 4};
        fluid_render_row_scalar(planes, 0, 0, 0, px);
        if (!c.opaque) {
            EXPECT_EQ(px[3], 0) << c.what;
            EXPECT_EQ(px[0] | px[1] | px[2], 0) << c.what;
            continue;
        }
        EXPECT_EQ(px[3], 255) << c.what;
        // Blue is byte 0, red byte 2; the dissolved pigment lies on top.
        bool const blueOnTop = c.densA > 0.0f;
        EXPECT_EQ(px[0], blueOnTop ? 255 : 0) << c.what;
        EXPECT_EQ(px[2], blueOnTop ? 0 : 255) << c.what;
    }
}
