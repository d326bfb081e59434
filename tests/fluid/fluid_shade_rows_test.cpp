#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/fluid_shade_rows.h"
#include "fluid_test_support.h"

namespace {

// A sheet of width x height cells inside a frame of two cells, its planes
// with one step (2: every other float, as in an interleaved group), and the
// composited pixels over it, as random bytes.
struct ShadeSheet
{
    static constexpr int kFrame = 2;
    int width, height, step;
    std::ptrdiff_t stride;
    std::vector<float> densA, midA, others, paper;
    std::vector<ColorA8> pixels;

    // scale: the amounts of paint, around the plaster limit of the factors
    // below; awkward: the amounts of awkward_amount, not a number and
    // negative ones among them.
    ShadeSheet(int w, int h, int planeStep, unsigned seed, float scale, bool awkward)
        : width(w)
        , height(h)
        , step(planeStep)
        , stride(w + 2 * kFrame)
        , densA(Floats())
        , midA(Floats())
        , others(Floats())
        , paper(Floats())
        , pixels(std::size_t(w) * h)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto amount = [&] { return awkward ? awkward_amount(rng, scale) : unit(rng) * scale; };
        for (std::size_t k = 0; k < densA.size(); ++k) {
            densA[k] = amount();
            midA[k] = amount();
            others[k] = 0.3f * amount();
            paper[k] = awkward ? awkward_amount(rng, 1.5f) : 3.0f * unit(rng) - 1.5f;
        }
        std::uniform_int_distribution<int> byte(0, 255);
        for (ColorA8& p : pixels)
            p = ColorA8(std::uint8_t(byte(rng)), std::uint8_t(byte(rng)), std::uint8_t(byte(rng)),
                        std::uint8_t(byte(rng)));
    }

    std::size_t Floats() const { return std::size_t(step) * stride * (height + 2 * kFrame); }

    ShadeRowInputs Inputs(float limit, float shine, float contrast, bool withOthers, bool withPaper) const
    {
        auto plane = [&](std::vector<float> const& v) { return ShadePlane{v.data(), step}; };
        return {plane(densA),
                plane(midA),
                withOthers ? plane(others) : ShadePlane(),
                withPaper ? plane(paper) : ShadePlane(),
                0.8f,
                30.0f,
                30.0f,
                limit,
                0.0005f,
                shine,
                contrast,
                stride,
                kFrame,
                kFrame,
                width,
                height};
    }

    void Shade(ShadeRowInputs const& in, BoundingBox<int> const& box, InstructionSet const* set)
    {
        for (int y = box.y0; y <= box.y1; ++y) {
            ColorA8* const row = pixels.data() + std::ptrdiff_t(y) * width;
            if (set)
                fluid_shade_row(row, in, y, box.x0, box.x1, *set);
            else
                fluid_shade_row_scalar(row, in, y, box.x0, box.x1);
        }
    }
};

bool same_pixels(std::vector<ColorA8> const& a, std::vector<ColorA8> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ColorA8)) == 0;
}

} // namespace

// The vector row loop of every instruction set against the pixel loop, byte
// for byte: relief nowhere, in places and everywhere, amounts far past any
// sheet's, a contrast limit below zero (the clamp's bounds crossed), with
// and without the other layers' sum and the paper, on boxes touching every
// edge of an odd-width sheet, a single column, and planes whose cells are
// not side by side.
TEST(FluidShadeRows, VectorLoopGivesTheBytesOfThePixelLoop)
{
    constexpr float kHuge = 1e30f;
    struct Factors
    {
        char const* name;
        float limit, shine, contrast, scale;
        bool awkward;
    };
    Factors const table[] = {
        {"no relief", kHuge, 0.02f, 40.0f, 1300.0f, false},
        {"relief in places", 1000.0f, 0.02f, 40.0f, 1300.0f, false},
        {"relief everywhere, strong", -kHuge, 0.5f, 40.0f, 1300.0f, false},
        {"awkward amounts", 1000.0f, 0.02f, 40.0f, 2500.0f, true},
        {"amounts far past any sheet's", 1000.0f, 0.02f, 40.0f, 1e30f, true},
        {"contrast limit below zero", 100.0f, 0.02f, -5.0f, 1300.0f, false},
    };
    constexpr int kWidth = 37;
    constexpr int kHeight = 11;
    BoundingBox<int> const boxes[] = {
        {0, 0, kWidth - 1, kHeight - 1}, // every edge
        {3, 2, 30, 8},                   // inside, not whole vectors
        {0, 0, 0, kHeight - 1},          // the left column
        {kWidth - 1, 0, kWidth - 1, kHeight - 1},
        {17, 1, 17, kHeight - 2},        // one column inside
        {5, 4, kWidth - 1, kHeight - 1}, // the right and bottom edges
        {1, 0, kWidth - 2, 0},           // the top row
    };
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (Factors const& f : table)
    for (int step : {1, 2})
    for (bool others : {false, true})
    for (bool paper : {false, true})
    for (BoundingBox<int> const& box : boxes)
    for (unsigned seed = 1; seed <= 3; ++seed) {
        ShadeSheet const start(kWidth, kHeight, step, seed, f.scale, f.awkward);
        ShadeRowInputs const in = start.Inputs(f.limit, f.shine, f.contrast, others, paper);
        ShadeSheet scalar = start;
        scalar.Shade(in, box, nullptr);
        std::string const where = std::string(f.name) + ", step " + std::to_string(step) +
                                  (others ? ", others" : "") + (paper ? ", paper" : "") + ", box " +
                                  std::to_string(box.x0) + "," + std::to_string(box.y0) + ".." +
                                  std::to_string(box.x1) + "," + std::to_string(box.y1) + ", seed " +
                                  std::to_string(seed);
        // Shading that shades nothing would prove nothing.
        if (paper || f.limit < kHuge)
            EXPECT_FALSE(same_pixels(scalar.pixels, start.pixels)) << where;
        for (InstructionSet set : sets) {
            ShadeSheet vector = start;
            vector.Shade(in, box, &set);
            EXPECT_TRUE(same_pixels(vector.pixels, scalar.pixels)) << instruction_set_name(set) << ", " << where;
        }
    }
}

// A shade past the bytes either way, infinite or not a number, used to go
// through a conversion to an integer that has no defined result (and gave
// black for a shade far above white): every channel is kept within the
// bytes, alpha is untouched, on every instruction set and in the pixel loop.
TEST(FluidShadeRows, ShadeBeyondTheBytesOrNotANumberGivesDefinedBytes)
{
    float const inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float shade;
        std::uint8_t channel, expected;
    };
    Case const table[] = {
        {1e12f, 10, 255},  {-1e12f, 200, 0}, {std::numeric_limits<float>::quiet_NaN(), 200, 0},
        {inf, 0, 255},     {-inf, 255, 0},   {3e9f, 0, 255},
        {0.5f, 254, 254},  {0.99f, 0, 0},    {1.0f, 0, 1},
        {-0.5f, 1, 0},     {1.0f, 254, 255}, {-2.5f, 3, 0},
    };
    constexpr int kCases = int(sizeof table / sizeof table[0]);
    // Enough pixels for two of the widest vectors.
    constexpr int kCount = 32;
    // One row inside a sheet of three, the shades on its paper, no relief.
    ShadeSheet start(kCount + 2, 3, 1, 7, 0.0f, false);
    for (int x = 0; x < kCount; ++x) {
        std::ptrdiff_t const c = (1 + ShadeSheet::kFrame) * start.stride + x + 1 + ShadeSheet::kFrame;
        start.paper[c] = table[x % kCases].shade;
        std::uint8_t const v = table[x % kCases].channel;
        start.pixels[start.width + x + 1] = ColorA8(v, v, v, std::uint8_t(x));
    }
    ShadeRowInputs in = start.Inputs(std::numeric_limits<float>::infinity(), 0.02f, 40.0f, false, true);
    in.paperGain = 1.0f;
    in.paperOffset = 0.0f;
    BoundingBox<int> const row(1, 1, kCount, 1);
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (std::size_t s = 0; s <= sets.size(); ++s) {
        ShadeSheet sheet = start;
        sheet.Shade(in, row, s < sets.size() ? &sets[s] : nullptr);
        std::string const loop = s < sets.size() ? instruction_set_name(sets[s]) : "pixel loop";
        for (int x = 0; x < kCount; ++x) {
            ColorA8 const p = sheet.pixels[sheet.width + x + 1];
            Case const& t = table[x % kCases];
            EXPECT_EQ(p, ColorA8(t.expected, t.expected, t.expected, std::uint8_t(x)))
                << loop << ", shade " << t.shade << " on " << int(t.channel);
        }
    }
}
