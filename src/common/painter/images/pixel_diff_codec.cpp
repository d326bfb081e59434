#include "common/painter/images/pixel_diff_codec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Pixels of a box, 0 for a box without pixels.
std::size_t box_pixels(BoundingBox<int> const& box)
{
    if (box.x1 < box.x0 || box.y1 < box.y0)
        return 0;
    return std::size_t(std::int64_t(box.x1) - box.x0 + 1) * std::size_t(std::int64_t(box.y1) - box.y0 + 1);
}

std::size_t box_width(BoundingBox<int> const& box)
{
    return std::size_t(std::int64_t(box.x1) - box.x0 + 1);
}

std::size_t pixel_offset(int row_length, int x, int y)
{
    return (std::size_t(std::ptrdiff_t(y)) * std::size_t(row_length) + std::size_t(std::ptrdiff_t(x))) * 4;
}

// The undo stack holds many of these vectors and trims itself against the
// free memory, so they keep no spare capacity; when there is no memory even to
// trim, a vector simply stays larger.
void trim_storage(ByteVector& v)
{
    try {
        v.shrink_to_fit();
    } catch (std::bad_alloc const&) {
    }
}

std::uint32_t load_value(unsigned char const* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store_count(unsigned char* p, std::uint32_t count)
{
    p[0] = static_cast<unsigned char>(count >> 24);
    p[1] = static_cast<unsigned char>(count >> 16);
    p[2] = static_cast<unsigned char>(count >> 8);
    p[3] = static_cast<unsigned char>(count);
}

std::uint32_t load_count(unsigned char const* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Sign bits of one pixel, byte 0 in bit 3.
unsigned sign_nibble(unsigned char const* before, unsigned char const* after)
{
    return (unsigned(before[0] >= after[0]) << 3) | (unsigned(before[1] >= after[1]) << 2) |
           (unsigned(before[2] >= after[2]) << 1) | unsigned(before[3] >= after[3]);
}

void magnitudes_of(unsigned char const* before, unsigned char const* after, std::size_t bytes, unsigned char* out)
{
#pragma omp simd
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned char const b = before[i];
        unsigned char const a = after[i];
        out[i] = static_cast<unsigned char>(b >= a ? b - a : a - b);
    }
}

// Eight bytes of 0 or 1 packed into one byte, the first in bit 7: each byte
// lands on its own bit of the product's top byte, with no carries between.
unsigned char pack_flags(unsigned char const* flags)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first flag must be the lowest byte");
    std::uint64_t v;
    std::memcpy(&v, flags, 8);
    return static_cast<unsigned char>((v * 0x8040201008040201ull) >> 56);
}

// Fills the bits of a sign plane whose bytes are all 0. `flags` is scratch
// room for one row of the box, 4 bytes a pixel.
void write_signs(unsigned char const* before, unsigned char const* after, int row_length,
                 BoundingBox<int> const& box, unsigned char* signs, unsigned char* flags)
{
    std::size_t const width = box_width(box);
    std::size_t k = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        unsigned char const* b = before + pixel_offset(row_length, box.x0, y);
        unsigned char const* a = after + pixel_offset(row_length, box.x0, y);
#pragma omp simd
        for (std::size_t i = 0; i < 4 * width; ++i)
            flags[i] = b[i] >= a[i];
        std::size_t x = 0;
        // A pixel left over from the previous row completes its byte first.
        if (k & 1) {
            signs[k >> 1] |= static_cast<unsigned char>(sign_nibble(b, a));
            ++x;
            ++k;
        }
        for (; x + 1 < width; x += 2, k += 2)
            signs[k >> 1] = pack_flags(flags + 4 * x);
        if (x < width) {
            signs[k >> 1] = static_cast<unsigned char>(sign_nibble(b + 4 * x, a + 4 * x) << 4);
            ++k;
        }
    }
}

// Builds a run stream from values handed over in order, in as many pieces as
// the caller likes; segments run on across the pieces.
class RunStreamWriter
{
public:
    RunStreamWriter(ByteVector& stream, unsigned char const* reference)
        : mStream(stream)
        , mReference(load_value(reference))
    {
        mStream.clear();
        mStream.insert(mStream.end(), reference, reference + 4);
    }

    void Add(unsigned char const* values, std::size_t count)
    {
        std::size_t j = 0;
        while (j < count) {
            std::size_t const start = j;
            if (load_value(values + 4 * j) == mReference) {
                Open(0);
                while (j < count && load_value(values + 4 * j) == mReference)
                    ++j;
            } else {
                Open(1);
                while (j < count && load_value(values + 4 * j) != mReference)
                    ++j;
                mStream.insert(mStream.end(), values + 4 * start, values + 4 * j);
            }
            mCount += std::uint32_t(j - start);
        }
    }

    void Finish()
    {
        Close();
        trim_storage(mStream);
    }

private:
    void Open(int kind)
    {
        if (mKind == kind)
            return;
        Close();
        unsigned char const header[5] = {static_cast<unsigned char>(kind), 0, 0, 0, 0};
        mCountPosition = mStream.size() + 1;
        mStream.insert(mStream.end(), header, header + 5);
        mKind = kind;
        mCount = 0;
    }

    void Close()
    {
        if (mKind >= 0)
            store_count(mStream.data() + mCountPosition, mCount);
        mKind = -1;
    }

    ByteVector& mStream;
    std::uint32_t mReference;
    int mKind = -1;
    std::size_t mCountPosition = 0;
    std::uint32_t mCount = 0;
};

// Byte-wise addition modulo 256 of two four-byte words, without carries
// from one byte into the next.
std::uint32_t add_bytes(std::uint32_t x, std::uint32_t y)
{
    return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}

// For each sign nibble, 0xFF in the bytes whose magnitude is subtracted: a set
// bit means before = after + magnitude.
struct SubtractMasks
{
    std::uint32_t mask[16];

    constexpr explicit SubtractMasks(bool towards_before)
        : mask()
    {
        for (unsigned nibble = 0; nibble < 16; ++nibble)
            for (unsigned c = 0; c < 4; ++c) {
                bool const set = (nibble >> (3 - c)) & 1;
                if (set != towards_before)
                    mask[nibble] |= 0xFFu << (8 * c);
            }
    }
};

constexpr SubtractMasks kTowardsBefore(true);
constexpr SubtractMasks kTowardsAfter(false);

// Adds the magnitudes to the pixel's bytes, or subtracts them where the sign
// nibble says so, modulo 256.
template <PixelsDiffDirection Direction>
void apply_to_pixel(unsigned char* p, unsigned char const* value, unsigned nibble)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte c of a pixel is bits 8c to 8c + 7");
    std::uint32_t const subtract =
        (Direction == PixelsDiffDirection::TowardsBefore ? kTowardsBefore : kTowardsAfter).mask[nibble];
    // -m is (m xor 0xFF) + 1 in each subtracted byte.
    std::uint32_t const delta = add_bytes(load_value(value) ^ subtract, subtract & 0x01010101u);
    std::uint32_t const result = add_bytes(load_value(p), delta);
    std::memcpy(p, &result, 4);
}

unsigned nibble_of(unsigned char const* signs, std::size_t k)
{
    return (k & 1) ? (signs[k >> 1] & 0x0F) : (signs[k >> 1] >> 4);
}

template <PixelsDiffDirection Direction>
void apply_magnitudes(unsigned char* pixels, int row_length, BoundingBox<int> const& box,
                      unsigned char const* signs, unsigned char const* magnitudes)
{
    std::size_t const width = box_width(box);
    std::size_t k = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        unsigned char* p = pixels + pixel_offset(row_length, box.x0, y);
        for (std::size_t x = 0; x < width; ++x, ++k)
            apply_to_pixel<Direction>(p + 4 * x, magnitudes + 4 * k, nibble_of(signs, k));
    }
}

// Walks the stream segment by segment: a run of a zero reference leaves its
// pixels as they are and is skipped whole, which is where the run stream pays
// off for a stroke that touched few pixels of its box.
template <PixelsDiffDirection Direction>
void apply_runs(unsigned char* pixels, int row_length, BoundingBox<int> const& box, unsigned char const* signs,
                ByteVector const& stream)
{
    std::size_t const width = box_width(box);
    std::size_t const total = box_pixels(box);
    if (total == 0 || stream.size() < 4)
        return;
    unsigned char const* const reference = stream.data();
    bool const reference_is_zero = load_value(reference) == 0;
    std::size_t position = 4;
    std::size_t k = 0;
    while (k < total && position + 5 <= stream.size()) {
        bool const literal = stream[position] != 0;
        std::size_t count = std::max<std::uint32_t>(load_count(stream.data() + position + 1), 1);
        position += 5;
        count = std::min(count, total - k);
        if (literal)
            count = std::min(count, (stream.size() - position) / 4);
        if (count == 0)
            break;
        if (!literal && reference_is_zero) {
            k += count;
            continue;
        }
        std::size_t const end = k + count;
        while (k < end) {
            std::size_t const row = k / width;
            std::size_t x = k % width;
            unsigned char* p = pixels + pixel_offset(row_length, box.x0, box.y0 + int(row));
            for (; x < width && k < end; ++x, ++k) {
                apply_to_pixel<Direction>(p + 4 * x, literal ? stream.data() + position : reference,
                                          nibble_of(signs, k));
                if (literal)
                    position += 4;
            }
        }
    }
}

} // namespace

void encode_pixels_diff_signs(unsigned char const* before, unsigned char const* after, int row_length,
                              BoundingBox<int> const& box, ByteVector& signs)
{
    std::size_t const n = box_pixels(box);
    signs.assign((n + 1) / 2 + 8, 0);
    if (n > 0) {
        ByteVector flags(4 * box_width(box));
        write_signs(before, after, row_length, box, signs.data(), flags.data());
    }
    trim_storage(signs);
}

void encode_pixels_diff(unsigned char const* before, unsigned char const* after, int row_length,
                        BoundingBox<int> const& box, ByteVector& magnitudes, ByteVector& signs)
{
    std::size_t const n = box_pixels(box);
    magnitudes.clear();
    magnitudes.resize(4 * n);
    signs.assign((n + 1) / 2 + 8, 0);
    if (n > 0) {
        std::size_t const width = box_width(box);
        for (int y = box.y0; y <= box.y1; ++y) {
            std::size_t const offset = pixel_offset(row_length, box.x0, y);
            magnitudes_of(before + offset, after + offset, 4 * width,
                          magnitudes.data() + 4 * width * std::size_t(y - box.y0));
        }
        ByteVector flags(4 * width);
        write_signs(before, after, row_length, box, signs.data(), flags.data());
    }
    trim_storage(magnitudes);
    trim_storage(signs);
}

void encode_pixels_runs(unsigned char const* reference, int value_bytes, ByteVector& stream,
                        unsigned char const* before, unsigned char const* after, int row_length,
                        BoundingBox<int> const* box)
{
    RunStreamWriter writer(stream, reference);
    std::size_t left = value_bytes > 3 ? std::min(std::size_t(value_bytes) / 4, box_pixels(*box)) : 0;
    // Room for the largest stream the undo action keeps, one literal segment
    // of every value: growing to it step by step would copy it over and over.
    // Only the part written is ever touched, and the trim gives the rest back.
    // Very large boxes grow as usual, so that a small stream of a huge box
    // never fails for want of room it would not use.
    std::size_t const kLargestReservation = std::size_t(64) << 20;
    stream.reserve(std::min(4 + 5 + 4 * left, kLargestReservation));
    if (left > 0) {
        std::size_t const width = box_width(*box);
        ByteVector row(4 * width);
        for (int y = box->y0; y <= box->y1 && left > 0; ++y) {
            std::size_t const count = std::min(width, left);
            std::size_t const offset = pixel_offset(row_length, box->x0, y);
            magnitudes_of(before + offset, after + offset, 4 * count, row.data());
            writer.Add(row.data(), count);
            left -= count;
        }
    }
    writer.Finish();
}

void apply_pixels_diff(unsigned char* pixels, int row_length, BoundingBox<int> const& box, ByteVector const& signs,
                       ByteVector const& values, bool values_are_runs, PixelsDiffDirection direction)
{
    if (box_pixels(box) == 0)
        return;
    bool const towards_before = direction == PixelsDiffDirection::TowardsBefore;
    if (values_are_runs) {
        if (towards_before)
            apply_runs<PixelsDiffDirection::TowardsBefore>(pixels, row_length, box, signs.data(), values);
        else
            apply_runs<PixelsDiffDirection::TowardsAfter>(pixels, row_length, box, signs.data(), values);
    } else {
        if (towards_before)
            apply_magnitudes<PixelsDiffDirection::TowardsBefore>(pixels, row_length, box, signs.data(), values.data());
        else
            apply_magnitudes<PixelsDiffDirection::TowardsAfter>(pixels, row_length, box, signs.data(), values.data());
    }
}

void encode_pixels_diff_exact(unsigned char const* before, unsigned char const* after, int row_length,
                              BoundingBox<int> const& box, ByteVector& magnitudes, ByteVector& signs)
{
    std::size_t const n = box_pixels(box);
    magnitudes.clear();
    signs.clear();
    magnitudes.reserve(4 * n);
    signs.reserve(n / 2 + 1);
    std::size_t const width = n > 0 ? box_width(box) : 0;
    std::size_t k = 0;
    for (int y = box.y0; n > 0 && y <= box.y1; ++y) {
        unsigned char const* b = before + pixel_offset(row_length, box.x0, y);
        unsigned char const* a = after + pixel_offset(row_length, box.x0, y);
        for (std::size_t x = 0; x < width; ++x, ++k) {
            unsigned char m[4];
            magnitudes_of(b + 4 * x, a + 4 * x, 4, m);
            magnitudes.insert(magnitudes.end(), m, m + 4);
            unsigned const nibble = sign_nibble(b + 4 * x, a + 4 * x);
            if (k & 1)
                signs.back() = static_cast<unsigned char>(signs.back() | nibble);
            else
                signs.push_back(static_cast<unsigned char>(nibble << 4));
        }
    }
    trim_storage(magnitudes);
    trim_storage(signs);
}

void encode_runs(unsigned char const* begin, unsigned char const* end, unsigned char const* reference,
                 ByteVector& stream)
{
    RunStreamWriter writer(stream, reference);
    std::size_t const count = end > begin ? std::size_t(end - begin) / 4 : 0;
    writer.Add(begin, count);
    writer.Finish();
}

void encode_runs_indexed(ByteVector const& values, unsigned char const* reference, ByteVector& stream)
{
    RunStreamWriter writer(stream, reference);
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
        writer.Add(&values[i], 1);
    writer.Finish();
}

namespace {

// The number of values the run stream [begin, end) decodes to, from its
// counts alone; the walk stops once the total passes limit.
std::size_t count_run_values(unsigned char const* begin, unsigned char const* end, std::size_t limit)
{
    std::size_t total = 0;
    unsigned char const* p = begin + 4;
    while (end - p >= 5 && total <= limit) {
        bool const literal = p[0] != 0;
        std::size_t count = load_count(p + 1);
        p += 5;
        if (literal) {
            count = std::min(count, std::size_t(end - p) / 4);
            p += 4 * count;
        }
        total += count;
    }
    return total;
}

} // namespace

bool decode_runs(unsigned char const* begin, unsigned char const* end, ByteVector& values, unsigned char* reference,
                 std::size_t max_values)
{
    values.clear();
    std::size_t const size = end > begin ? std::size_t(end - begin) : 0;
    if (size < 4)
        return true;
    if (count_run_values(begin, end, max_values) > max_values)
        return false;
    std::memcpy(reference, begin, 4);
    unsigned char const* p = begin + 4;
    while (end - p >= 5) {
        bool const literal = p[0] != 0;
        std::size_t count = load_count(p + 1);
        p += 5;
        if (literal) {
            count = std::min(count, std::size_t(end - p) / 4);
            values.insert(values.end(), p, p + 4 * count);
            p += 4 * count;
        } else {
            std::size_t const old_size = values.size();
            values.resize(old_size + 4 * count);
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(values.data() + old_size + 4 * i, begin, 4);
        }
    }
    return true;
}

bool decode_runs_indexed(ByteVector const& stream, ByteVector& values, unsigned char* reference,
                         std::size_t max_values)
{
    values.clear();
    if (stream.size() < 4)
        return true;
    if (count_run_values(stream.data(), stream.data() + stream.size(), max_values) > max_values)
        return false;
    for (std::size_t c = 0; c < 4; ++c)
        reference[c] = stream[c];
    std::size_t i = 4;
    while (i + 5 <= stream.size()) {
        bool const literal = stream[i] != 0;
        std::uint32_t const count = load_count(&stream[i + 1]);
        i += 5;
        for (std::uint32_t n = 0; n < count; ++n) {
            if (literal) {
                if (i + 4 > stream.size())
                    return true;
                values.insert(values.end(), &stream[i], &stream[i] + 4);
                i += 4;
            } else {
                values.insert(values.end(), &stream[0], &stream[0] + 4);
            }
        }
    }
    return true;
}
