#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "common/painter/images/pixel_diff_codec.h"

namespace {

using Box = BoundingBox<int>;

unsigned char const kZero[4] = {0, 0, 0, 0};

ByteVector bytes(std::initializer_list<int> list)
{
    ByteVector v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

ByteVector with_zero_tail(ByteVector v)
{
    v.insert(v.end(), 8, 0);
    return v;
}

std::size_t pixels_in(Box const& box)
{
    return box.IsEmpty() ? 0 : std::size_t(box.x1 - box.x0 + 1) * std::size_t(box.y1 - box.y0 + 1);
}

// The magnitudes of the box's pixels in visiting order, the plain way.
ByteVector magnitudes_of(ByteVector const& before, ByteVector const& after, int row_length, Box const& box)
{
    ByteVector m;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x)
            for (int c = 0; c < 4; ++c) {
                int const i = (y * row_length + x) * 4 + c;
                m.push_back(static_cast<unsigned char>(std::abs(int(before[i]) - int(after[i]))));
            }
    return m;
}

TEST(PixelDiffCodec, ByteVectorsOfTheExamples)
{
    struct Row
    {
        char const* name;
        int width;
        int height;
        std::vector<std::pair<int, ByteVector>> before; // pixel index, value
        std::vector<std::pair<int, ByteVector>> after;
        Box box;
        ByteVector stream;
        ByteVector signs;
    };
    Row const rows[] = {
        {"one unchanged pixel", 1, 1, {}, {}, Box(0, 0, 0, 0), bytes({0, 0, 0, 0, 0, 0, 0, 0, 1}),
         with_zero_tail(bytes({0xF0}))},
        {"second of four changed", 4, 1, {}, {{1, bytes({1, 2, 3, 4})}}, Box(0, 0, 3, 0),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 2, 3, 4, 0, 0, 0, 0, 2}),
         with_zero_tail(bytes({0xF0, 0xFF}))},
        {"third of three lost its blue", 3, 1, {{2, bytes({9, 0, 0, 0})}}, {}, Box(0, 0, 2, 0),
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 1, 9, 0, 0, 0}), with_zero_tail(bytes({0xFF, 0xF0}))},
        {"box without pixels", 2, 2, {}, {}, Box(1, 1, 0, 0), bytes({0, 0, 0, 0}), with_zero_tail({})},
        {"unchanged 300 x 200", 300, 200, {}, {}, Box(0, 0, 299, 199), bytes({0, 0, 0, 0, 0, 0, 0, 0xEA, 0x60}),
         with_zero_tail(ByteVector(30000, 0xFF))},
        {"a box inside a larger image", 4, 3, {{5, bytes({5, 5, 5, 5})}},
         {{6, bytes({0, 7, 0, 0})}}, Box(1, 1, 3, 1),
         bytes({0, 0, 0, 0, 1, 0, 0, 0, 2, 5, 5, 5, 5, 0, 7, 0, 0, 0, 0, 0, 0, 1}),
         with_zero_tail(bytes({0xFB, 0xF0}))},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ByteVector before(std::size_t(row.width) * row.height * 4, 0);
        ByteVector after = before;
        for (auto const& p : row.before)
            std::copy(p.second.begin(), p.second.end(), before.begin() + 4 * p.first);
        for (auto const& p : row.after)
            std::copy(p.second.begin(), p.second.end(), after.begin() + 4 * p.first);
        std::size_t const n = pixels_in(row.box);

        ByteVector signs;
        encode_pixels_diff_signs(before.data(), after.data(), row.width, row.box, signs);
        EXPECT_EQ(signs, row.signs);
        EXPECT_EQ(signs.capacity(), signs.size());

        ByteVector stream;
        encode_pixels_runs(kZero, int(4 * n), stream, before.data(), after.data(), row.width, &row.box);
        EXPECT_EQ(stream, row.stream);
        EXPECT_EQ(stream.capacity(), stream.size());

        ByteVector magnitudes;
        ByteVector signs2;
        encode_pixels_diff(before.data(), after.data(), row.width, row.box, magnitudes, signs2);
        EXPECT_EQ(magnitudes, magnitudes_of(before, after, row.width, row.box));
        EXPECT_EQ(signs2, row.signs);
    }
}

TEST(PixelDiffCodec, ApplyingTheThreePixelExampleRestoresEachSide)
{
    ByteVector const before = bytes({0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
    ByteVector const after(12, 0);
    Box const box(0, 0, 2, 0);
    ByteVector signs;
    ByteVector stream;
    encode_pixels_diff_signs(before.data(), after.data(), 3, box, signs);
    encode_pixels_runs(kZero, 12, stream, before.data(), after.data(), 3, &box);

    ByteVector pixels = after;
    apply_pixels_diff(pixels.data(), 3, box, signs, stream, true, PixelsDiffDirection::TowardsBefore);
    EXPECT_EQ(pixels[8], 9);
    EXPECT_EQ(pixels, before);
    apply_pixels_diff(pixels.data(), 3, box, signs, stream, true, PixelsDiffDirection::TowardsAfter);
    EXPECT_EQ(pixels, after);
}

// Random boxes in random images at several densities of change: applying the
// run stream or the magnitude plane turns either side exactly into the other,
// and pixels outside the box stay as they were. Dense changes make runs
// larger than 4 x N bytes, the case where the undo action keeps magnitudes.
TEST(PixelDiffCodec, RandomRoundTripRestoresEitherSideExactly)
{
    std::mt19937 rng(20240611);
    double const densities[] = {0.0, 0.01, 0.3, 0.9, 1.0};
    int odd_boxes = 0;
    int plain_kept = 0;
    for (int trial = 0; trial < 200; ++trial) {
        int const width = 1 + int(rng() % 37);
        int const height = 1 + int(rng() % 23);
        double const density = densities[trial % 5];
        ByteVector before(std::size_t(width) * height * 4);
        for (auto& b : before)
            b = static_cast<unsigned char>(rng());
        // An all-equal image now and then, where every change is between
        // equal bytes on one side.
        if (trial % 7 == 0)
            std::fill(before.begin(), before.end(), static_cast<unsigned char>(trial));
        ByteVector after = before;
        std::bernoulli_distribution changed(density);
        for (std::size_t p = 0; p < after.size() / 4; ++p)
            if (changed(rng))
                for (int c = 0; c < 4; ++c)
                    after[4 * p + c] = static_cast<unsigned char>(rng());

        int const x0 = int(rng() % width);
        int const y0 = int(rng() % height);
        Box const box(x0, y0, x0 + int(rng() % (width - x0)), y0 + int(rng() % (height - y0)));
        std::size_t const n = pixels_in(box);
        odd_boxes += n % 2;
        SCOPED_TRACE("trial " + std::to_string(trial));

        ByteVector signs;
        ByteVector stream;
        ByteVector magnitudes;
        ByteVector signs2;
        encode_pixels_diff_signs(before.data(), after.data(), width, box, signs);
        encode_pixels_runs(kZero, int(4 * n), stream, before.data(), after.data(), width, &box);
        encode_pixels_diff(before.data(), after.data(), width, box, magnitudes, signs2);
        ASSERT_EQ(signs2, signs);
        plain_kept += stream.size() > 4 * n;

        for (bool runs : {true, false}) {
            SCOPED_TRACE(runs ? "runs" : "magnitudes");
            ByteVector const& values = runs ? stream : magnitudes;
            ByteVector pixels = after;
            apply_pixels_diff(pixels.data(), width, box, signs, values, runs, PixelsDiffDirection::TowardsBefore);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c) {
                        std::size_t const i = (std::size_t(y) * width + x) * 4 + c;
                        ASSERT_EQ(pixels[i], box.Contains(x, y) ? before[i] : after[i]) << x << "," << y;
                    }
            pixels = before;
            apply_pixels_diff(pixels.data(), width, box, signs, values, runs, PixelsDiffDirection::TowardsAfter);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c) {
                        std::size_t const i = (std::size_t(y) * width + x) * 4 + c;
                        ASSERT_EQ(pixels[i], box.Contains(x, y) ? after[i] : before[i]) << x << "," << y;
                    }
        }
    }
    EXPECT_GT(odd_boxes, 20);
    EXPECT_GT(plain_kept, 20);
}

TEST(PixelDiffCodec, FamilyMembersAgreeOnTheFormats)
{
    std::mt19937 rng(7);
    int const width = 29;
    int const height = 11;
    ByteVector before(width * height * 4);
    for (auto& b : before)
        b = static_cast<unsigned char>(rng());
    ByteVector after = before;
    for (std::size_t p = 0; p < after.size() / 4; ++p)
        if (rng() % 3 == 0)
            after[4 * p + rng() % 4] ^= static_cast<unsigned char>(1 + rng() % 255);
    Box const box(3, 2, 27, 10); // 25 x 9: odd
    std::size_t const n = pixels_in(box);

    ByteVector magnitudes;
    ByteVector signs;
    encode_pixels_diff(before.data(), after.data(), width, box, magnitudes, signs);
    ByteVector exact_magnitudes;
    ByteVector exact_signs;
    encode_pixels_diff_exact(before.data(), after.data(), width, box, exact_magnitudes, exact_signs);
    EXPECT_EQ(exact_magnitudes, magnitudes);
    EXPECT_EQ(exact_signs, ByteVector(signs.begin(), signs.end() - 8));
    EXPECT_EQ(exact_signs.size(), (n + 1) / 2);

    ByteVector stream;
    encode_pixels_runs(kZero, int(4 * n), stream, before.data(), after.data(), width, &box);
    ByteVector flat_stream;
    encode_runs(magnitudes.data(), magnitudes.data() + magnitudes.size(), kZero, flat_stream);
    EXPECT_EQ(flat_stream, stream);
    ByteVector indexed_stream;
    encode_runs_indexed(magnitudes, kZero, indexed_stream);
    EXPECT_EQ(indexed_stream, stream);

    // Segments alternate, each at least one value long, and the length is
    // 4 + 5 x segments + 4 x literal values.
    std::size_t position = 4;
    int last_kind = -1;
    std::size_t segments = 0;
    std::size_t literals = 0;
    std::size_t covered = 0;
    while (position < stream.size()) {
        int const kind = stream[position];
        std::uint32_t const count = (std::uint32_t(stream[position + 1]) << 24) |
                                    (std::uint32_t(stream[position + 2]) << 16) |
                                    (std::uint32_t(stream[position + 3]) << 8) | stream[position + 4];
        EXPECT_NE(kind, last_kind);
        EXPECT_GE(count, 1u);
        last_kind = kind;
        ++segments;
        covered += count;
        position += 5;
        if (kind != 0) {
            literals += count;
            position += 4 * count;
        }
    }
    EXPECT_EQ(covered, n);
    EXPECT_EQ(stream.size(), 4 + 5 * segments + 4 * literals);
    EXPECT_GT(segments, 10u);

    unsigned char reference[4] = {9, 9, 9, 9};
    ByteVector decoded;
    EXPECT_TRUE(decode_runs(stream.data(), stream.data() + stream.size(), decoded, reference, n));
    EXPECT_EQ(decoded, magnitudes);
    EXPECT_EQ(ByteVector(reference, reference + 4), ByteVector(4, 0));
    ByteVector decoded_indexed = bytes({1, 2, 3});
    EXPECT_TRUE(decode_runs_indexed(stream, decoded_indexed, reference, n));
    EXPECT_EQ(decoded_indexed, magnitudes);

    PixelRunReader reader;
    for (std::size_t k = 0; k < n; ++k) {
        reader.Next(stream);
        ASSERT_EQ(ByteVector(reader.mValue, reader.mValue + 4), ByteVector(&magnitudes[4 * k], &magnitudes[4 * k] + 4))
            << k;
    }
    EXPECT_EQ(reader.mPosition, int(stream.size()));
    EXPECT_EQ(reader.mKind, -1);
}

TEST(PixelDiffCodec, FlatRunsAgainstAnotherReference)
{
    unsigned char const reference[4] = {1, 2, 3, 4};
    struct Row
    {
        char const* name;
        ByteVector values;
        ByteVector stream;
        ByteVector decoded; // what the stream decodes to
    };
    ByteVector const two_refs_and_one = bytes({1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 5});
    Row const rows[] = {
        {"empty", {}, bytes({1, 2, 3, 4}), {}},
        {"shorter than a value", bytes({1, 2, 3}), bytes({1, 2, 3, 4}), {}},
        {"runs and a literal", two_refs_and_one, bytes({1, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 0, 0, 1, 1, 2, 3, 5}),
         two_refs_and_one},
        {"trailing bytes ignored", bytes({7, 7, 7, 7, 1, 2}), bytes({1, 2, 3, 4, 1, 0, 0, 0, 1, 7, 7, 7, 7}),
         bytes({7, 7, 7, 7})},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ByteVector stream;
        encode_runs(row.values.data(), row.values.data() + row.values.size(), reference, stream);
        EXPECT_EQ(stream, row.stream);
        ByteVector indexed;
        encode_runs_indexed(row.values, reference, indexed);
        EXPECT_EQ(indexed, row.stream);
        unsigned char got[4] = {};
        ByteVector decoded;
        EXPECT_TRUE(decode_runs(stream.data(), stream.data() + stream.size(), decoded, got, row.decoded.size() / 4));
        EXPECT_EQ(decoded, row.decoded);
        EXPECT_EQ(ByteVector(got, got + 4), ByteVector(reference, reference + 4));
    }
}

// The decoders take their input as a range: a stream cut anywhere yields the
// whole values it still holds and is never read past its end.
TEST(PixelDiffCodec, CutOffStreamIsNeverReadPastItsEnd)
{
    ByteVector const full = bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 3, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    for (std::size_t size = 0; size <= full.size(); ++size) {
        SCOPED_TRACE(size);
        // A heap copy of exactly `size` bytes lets the address checker see any
        // read past its end.
        std::unique_ptr<unsigned char[]> cut(new unsigned char[std::max<std::size_t>(size, 1)]);
        std::copy(full.begin(), full.begin() + size, cut.get());
        ByteVector values;
        unsigned char reference[4];
        EXPECT_TRUE(decode_runs(cut.get(), cut.get() + size, values, reference, 5));
        std::size_t const whole_literals = size < 14 ? 0 : (size - 14) / 4;
        std::size_t const expected = size < 9 ? 0 : 8 + 4 * whole_literals;
        EXPECT_EQ(values.size(), expected);
        ByteVector indexed;
        EXPECT_TRUE(decode_runs_indexed(ByteVector(full.begin(), full.begin() + size), indexed, reference, 5));
        EXPECT_EQ(indexed, values);
    }
}

// A stream holds 32-bit counts: twelve bytes could ask for 16 GiB. The
// decoders take the count of values the caller expects and refuse a stream
// that claims more, before allocating for it.
TEST(PixelDiffCodec, RunCountBeyondTheExpectedPixelsIsRefusedBeforeAllocating)
{
    struct Row
    {
        char const* name;
        ByteVector stream;
        std::size_t max_values;
        bool accepted;
    };
    Row const rows[] = {
        {"twelve bytes asking for 16 GiB", bytes({0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}), 64 * 64, false},
        {"run of exactly the expected count", bytes({0, 0, 0, 0, 0, 0, 0, 0x10, 0}), 4096, true},
        {"run of one more", bytes({0, 0, 0, 0, 0, 0, 0, 0x10, 1}), 4096, false},
        {"segments adding up past it", bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 1, 9, 9, 9, 9, 0, 0, 0, 0, 1}), 4,
         false},
        {"segments adding up to it", bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 1, 9, 9, 9, 9}), 4, true},
        // A literal counts only the values the stream still holds.
        {"cut literal within the bound", bytes({0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9}), 1, true},
        {"empty stream", {}, 0, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ByteVector values = bytes({1, 2, 3, 4});
        unsigned char reference[4] = {};
        auto const start = std::chrono::steady_clock::now();
        EXPECT_EQ(decode_runs(row.stream.data(), row.stream.data() + row.stream.size(), values, reference,
                              row.max_values),
                  row.accepted);
        ByteVector indexed = bytes({1, 2, 3, 4});
        EXPECT_EQ(decode_runs_indexed(row.stream, indexed, reference, row.max_values), row.accepted);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (row.accepted) {
            EXPECT_LE(values.size(), 4 * row.max_values);
            EXPECT_EQ(indexed, values);
        } else {
            EXPECT_TRUE(values.empty());
            EXPECT_TRUE(indexed.empty());
        }
    }
}

TEST(PixelDiffCodec, ReaderTakesACountOfZeroAsOneValue)
{
    ByteVector const stream = bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0, 2});
    PixelRunReader reader;
    ByteVector got;
    for (int k = 0; k < 3; ++k) {
        reader.Next(stream);
        got.insert(got.end(), reader.mValue, reader.mValue + 4);
    }
    EXPECT_EQ(got, bytes({5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reader.mPosition, int(stream.size()));
}

// No 24-bit limit on a count: an unchanged box of more than 16 million pixels
// is one run segment, and it decodes to as many values again.
TEST(PixelDiffCodec, RunLongerThanSixteenMillionPixelsIsOneSegment)
{
    int const side = 4097; // 16785409 pixels, 0x01002001
    ByteVector const image(std::size_t(side) * side * 4, 0x5A);
    Box const box(0, 0, side - 1, side - 1);
    ByteVector stream;
    encode_pixels_runs(kZero, side * side * 4, stream, image.data(), image.data(), side, &box);
    EXPECT_EQ(stream, bytes({0, 0, 0, 0, 0, 0x01, 0x00, 0x20, 0x01}));

    ByteVector values;
    unsigned char reference[4];
    ASSERT_TRUE(decode_runs(stream.data(), stream.data() + stream.size(), values, reference, std::size_t(side) * side));
    ASSERT_EQ(values.size(), std::size_t(side) * side * 4);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), std::ptrdiff_t(values.size()));

    ByteVector pixels = image;
    ByteVector signs;
    encode_pixels_diff_signs(image.data(), image.data(), side, box, signs);
    apply_pixels_diff(pixels.data(), side, box, signs, stream, true, PixelsDiffDirection::TowardsBefore);
    EXPECT_EQ(pixels, image);
}

} // namespace
