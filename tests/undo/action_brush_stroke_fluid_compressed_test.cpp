#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "fluid/fluid_step_gate.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_compressed.h"

namespace {

constexpr int kPlanes = ActionBrushStrokeFluid_Layers::kPlanes;

std::size_t element_bytes(int plane)
{
    return plane == kPlanes - 1 ? 1 : 4;
}

// Random words in every plane, NaNs, negative zeros and denormals among
// them, so that anything short of a copy of the bits shows.
void fill(ActionBrushStrokeFluid_Layers& r, std::mt19937& rng)
{
    std::size_t const cells = std::size_t(r.GetWidth()) * std::size_t(r.GetHeight());
    for (int p = 0; p < kPlanes; ++p) {
        auto* bytes = static_cast<std::uint8_t*>(r.Plane(p));
        for (std::size_t k = 0; k < cells; ++k) {
            std::uint32_t w = std::uint32_t(rng());
            switch (w % 7) {
            case 0: w = 0x7fc00001u; break; // a NaN with a payload
            case 1: w = 0x80000000u; break; // negative zero
            case 2: w = 0x00000003u; break; // a denormal
            default: break;
            }
            std::memcpy(bytes + k * element_bytes(p), &w, element_bytes(p));
        }
    }
}

// Cell (x + i, y + j) of every plane of source against cell (i, j) of packed.
::testing::AssertionResult same_cells(ActionBrushStrokeFluid_Layers const& source, int x, int y,
                                      ActionBrushStrokeFluid_Layers const& packed)
{
    for (int p = 0; p < kPlanes; ++p) {
        std::size_t const size = element_bytes(p);
        auto const* s = static_cast<std::uint8_t const*>(source.Plane(p));
        auto const* d = static_cast<std::uint8_t const*>(packed.Plane(p));
        for (int j = 0; j < packed.GetHeight(); ++j)
            if (std::memcmp(d + std::size_t(j) * packed.GetWidth() * size,
                            s + (std::size_t(y + j) * source.GetWidth() + std::size_t(x)) * size,
                            std::size_t(packed.GetWidth()) * size) != 0)
                return ::testing::AssertionFailure() << "plane " << p << " row " << j;
    }
    return ::testing::AssertionSuccess();
}

struct CodecRow
{
    char const* what;
    int sourceWidth, sourceHeight;
    int x, y, width, height;
};

int const kBand = ActionBrushStrokeFluid_Compressed::kBandRows;

CodecRow const kCodecRows[] = {
    {"one cell", 1, 1, 0, 0, 1, 1},
    {"a whole record of one band", 9, kBand, 0, 0, 9, kBand},
    {"a band and one row", 5, kBand + 1, 0, 0, 5, kBand + 1},
    {"a box inside a larger record, across bands", 40, 3 * kBand, 3, 7, 31, 2 * kBand + 5},
    {"a box at the far corner", 33, kBand + 9, 30, kBand + 2, 3, 7},
};

} // namespace

TEST(ActionBrushStrokeFluidCompressed, ABoxOfARecordComesBackBitForBitOnAnyThreadCount)
{
    for (CodecRow const& row : kCodecRows) {
        SCOPED_TRACE(row.what);
        std::mt19937 rng(21);
        ActionBrushStrokeFluid_Layers source;
        source.Allocate(row.sourceWidth, row.sourceHeight);
        fill(source, rng);
        for (int threads : {1, 3}) {
            ActionBrushStrokeFluid_Compressed c;
            c.Encode(source, row.x, row.y, row.width, row.height, threads);
            EXPECT_EQ(c.GetWidth(), row.width);
            EXPECT_EQ(c.GetHeight(), row.height);
            ActionBrushStrokeFluid_Layers back;
            c.Decode(back, 4 - threads);
            ASSERT_EQ(back.GetWidth(), row.width);
            ASSERT_EQ(back.GetHeight(), row.height);
            EXPECT_TRUE(same_cells(source, row.x, row.y, back)) << threads << " threads";
        }
    }
}

TEST(ActionBrushStrokeFluidCompressed, AnEmptyBoxGivesAnEmptyRecordAndPlanesOfZerosCostLittle)
{
    ActionBrushStrokeFluid_Layers source;
    source.Resize(300, 200);
    ActionBrushStrokeFluid_Compressed empty;
    empty.Encode(source, 0, 0, 0, 0, 2);
    ActionBrushStrokeFluid_Layers back;
    empty.Decode(back, 2);
    EXPECT_EQ(back.GetWidth(), 0);
    EXPECT_EQ(back.GetHeight(), 0);
    EXPECT_EQ(empty.GetBytes(), 0u);

    // A dry sheet: every plane zero.
    ActionBrushStrokeFluid_Compressed dry;
    dry.Encode(source, 0, 0, 300, 200, 2);
    EXPECT_LT(dry.GetBytes(), std::size_t(300) * 200 * 49 / 100);
    dry.Decode(back, 1);
    EXPECT_TRUE(same_cells(source, 0, 0, back));
}

// Bands wide enough that the codec judges each byte lane: planes of noise
// (random words, whose lanes it stores as they are) beside planes of a
// smooth field (whose mantissa's low lanes look like noise while the
// exponent lanes compress), and a box that starts off the record's corner.
TEST(ActionBrushStrokeFluidCompressed, NoiseLanesAndSmoothLanesInOneRecordComeBackBitForBit)
{
    int const width = 150, height = 2 * kBand + 9;
    std::mt19937 rng(5);
    ActionBrushStrokeFluid_Layers source;
    source.Allocate(width, height);
    fill(source, rng);
    for (int p = 1; p < kPlanes - 1; p += 2) {
        auto* words = static_cast<float*>(source.Plane(p));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                words[std::size_t(y) * width + x] = 1.5f + 0.01f * float(p) * std::sin(0.05f * float(x + 3 * y));
    }
    std::size_t bytes[2] = {};
    for (int threads : {1, 3}) {
        ActionBrushStrokeFluid_Compressed c;
        c.Encode(source, 2, 3, width - 2, height - 3, threads);
        bytes[threads == 1 ? 0 : 1] = c.GetBytes();
        ActionBrushStrokeFluid_Layers back;
        c.Decode(back, 2);
        ASSERT_EQ(back.GetWidth(), width - 2);
        ASSERT_EQ(back.GetHeight(), height - 3);
        EXPECT_TRUE(same_cells(source, 2, 3, back)) << threads << " threads";
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    // Stored noise costs its own bytes and little more; the smooth planes
    // still compress, so the whole stays below the raw record.
    EXPECT_LT(bytes[0], std::size_t(width - 2) * std::size_t(height - 3) * 49);
}

// Lanes of each coding in one band's stream, next to each other: a lane of
// many different bytes (coded by their frequencies alone), noise (stored), a
// lane of a few values (matched) and zeros, in every order over the planes,
// so that every switch of coding inside a stream is met. Each comes back bit
// for bit, and the lanes of many values come to about their entropy.
TEST(ActionBrushStrokeFluidCompressed, LanesOfEveryCodingInOneStreamComeBackBitForBit)
{
    int const width = 256, height = kBand + 3;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> hundred(0, 99), few(0, 3);
    ActionBrushStrokeFluid_Layers source;
    source.Allocate(width, height);
    std::size_t const cells = std::size_t(width) * std::size_t(height);
    for (int p = 0; p < kPlanes - 1; ++p) {
        auto* words = static_cast<std::uint32_t*>(source.Plane(p));
        for (std::size_t k = 0; k < cells; ++k) {
            std::uint32_t lane[4] = {std::uint32_t(hundred(rng)) * 2u, std::uint32_t(rng()) & 0xFFu,
                                     std::uint32_t(few(rng)) * 60u, 0u};
            // The lanes' roles move round with the plane.
            std::uint32_t w = 0;
            for (int b = 0; b < 4; ++b)
                w |= lane[(b + p) % 4] << (8 * b);
            words[k] = w;
        }
    }
    std::memset(source.Plane(kPlanes - 1), 7, cells);
    std::size_t bytes[2] = {};
    for (int threads : {1, 3}) {
        ActionBrushStrokeFluid_Compressed c;
        c.Encode(source, 0, 0, width, height, threads);
        bytes[threads == 1 ? 0 : 1] = c.GetBytes();
        ActionBrushStrokeFluid_Layers back;
        c.Decode(back, 2);
        EXPECT_TRUE(same_cells(source, 0, 0, back)) << threads << " threads";
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    // A plane: the hundred values at about 6.6 bits, the noise stored, two
    // bits for the few values (less when matched), the zeros next to nothing.
    double const entropyBytes = double(cells) * (std::log2(100.0) + 8.0 + 2.0) / 8.0;
    EXPECT_LT(double(bytes[0]), 1.1 * entropyBytes * double(kPlanes - 1) + double(cells));
}

// One plane of noise among planes of zeros, over several bands: its bytes
// are the noise's, stored, and every other plane costs next to nothing, so
// a figure given to the wrong plane or band shows.
TEST(ActionBrushStrokeFluidCompressed, EachPlanesBytesAreItsOwnBandsAndAddUpToTheRecord)
{
    struct Row
    {
        char const* what;
        int plane;
    };
    Row const rows[] = {
        {"the first plane", 0},
        {"a plane in the middle", 3},
        {"the last plane of words", kPlanes - 2},
        {"the change marks", kPlanes - 1},
    };
    int const width = 80, height = 2 * kBand + 2;
    std::size_t const cells = std::size_t(width) * std::size_t(height);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::mt19937 rng(std::uint32_t(row.plane) + 1);
        ActionBrushStrokeFluid_Layers source;
        source.Resize(width, height);
        auto* bytes = static_cast<std::uint8_t*>(source.Plane(row.plane));
        for (std::size_t k = 0; k < cells * element_bytes(row.plane); ++k)
            bytes[k] = std::uint8_t(rng());
        ActionBrushStrokeFluid_Compressed c;
        c.Encode(source, 0, 0, width, height, 2);
        std::size_t sum = 0;
        for (int p = 0; p < kPlanes; ++p) {
            std::size_t const raw = cells * element_bytes(p);
            std::size_t const kept = c.GetPlaneBytes(p);
            sum += kept;
            if (p == row.plane)
                EXPECT_GE(kept, raw) << "plane " << p;
            else
                EXPECT_LT(kept, raw / 20) << "plane " << p;
        }
        EXPECT_EQ(sum, c.GetBytes());
        EXPECT_EQ(c.GetPlaneBytes(-1), 0u);
        EXPECT_EQ(c.GetPlaneBytes(kPlanes), 0u);
    }
    ActionBrushStrokeFluid_Compressed none;
    EXPECT_EQ(none.GetPlaneBytes(0), 0u);
}

TEST(ActionBrushStrokeFluidCompressed, HoldingOffARecordWaitsForAYoungWaterStepAndKeepsItsBytes)
{
    std::mt19937 rng(5);
    ActionBrushStrokeFluid_Layers source;
    source.Allocate(90, 140);
    fill(source, rng);
    ActionBrushStrokeFluid_Compressed plain;
    plain.Encode(source, 0, 0, 90, 140, 2);

    // A step that never ends while the record is made: the record waits
    // for it as long as the step is young, then moves on beside it.
    auto const stepStart = std::chrono::steady_clock::now();
    ActionBrushStrokeFluid_Compressed heldOff;
    {
        FluidStepGate::Step const step;
        heldOff.Encode(source, 0, 0, 90, 140, 2, true);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - stepStart, std::chrono::milliseconds(60))
        << "the record did not wait for the step";
    ASSERT_EQ(heldOff.GetBytes(), plain.GetBytes());
    ActionBrushStrokeFluid_Layers back;
    heldOff.Decode(back, 2);
    EXPECT_TRUE(same_cells(source, 0, 0, back));
}
