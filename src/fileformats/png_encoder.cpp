#include "fileformats/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "fileformats/parallel_deflate.h"

namespace {

// Data chunks are closed once they hold this much.
constexpr std::size_t kChunkData = std::size_t(1) << 20;

void put_be32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Appends chunks to the file: length, type, data, CRC of type and data.
class ChunkWriter
{
public:
    explicit ChunkWriter(std::vector<unsigned char>& out) : mOut(out) {}

    void Begin(char const* type)
    {
        mStart = mOut.size();
        mOut.resize(mStart + 8);
        std::memcpy(mOut.data() + mStart + 4, type, 4);
    }
    void Append(unsigned char const* data, std::size_t size) { mOut.insert(mOut.end(), data, data + size); }
    std::size_t Size() const { return mOut.size() - mStart - 8; }
    void End()
    {
        std::size_t const size = Size();
        put_be32(mOut.data() + mStart, std::uint32_t(size));
        unsigned char crc[4];
        put_be32(crc, std::uint32_t(crc32_z(0, mOut.data() + mStart + 4, size + 4)));
        Append(crc, 4);
    }
    void Whole(char const* type, unsigned char const* data, std::size_t size)
    {
        Begin(type);
        Append(data, size);
        End();
    }

private:
    std::vector<unsigned char>& mOut;
    std::size_t mStart = 0;
};

// Row y as the file stores it before filtering: R, G, B, A per pixel.
void straight_row(QImage const& picture, int y, unsigned char* out)
{
    auto const* src = reinterpret_cast<QRgb const*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x, out += 4) {
        QRgb const c = src[x];
        out[0] = static_cast<unsigned char>(qRed(c));
        out[1] = static_cast<unsigned char>(qGreen(c));
        out[2] = static_cast<unsigned char>(qBlue(c));
        out[3] = static_cast<unsigned char>(qAlpha(c));
    }
}

int paeth(int a, int b, int c)
{
    int const p = a + b - c;
    int const pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The five predictions of a byte from its left (a), upper (b) and upper-left
// (c) neighbours, in filter type order.
template <int Type>
inline int predict(int a, int b, int c)
{
    switch (Type) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return (a + b) >> 1;
    case 4:
        return paeth(a, b, c);
    default:
        return 0;
    }
}

template <int Type>
void write_filtered(unsigned char const* raw, unsigned char const* previous, std::size_t bytes, unsigned char* out)
{
    constexpr std::size_t bpp = 4;
    for (std::size_t i = 0; i < std::min(bpp, bytes); ++i)
        out[i] = static_cast<unsigned char>(raw[i] - predict<Type>(0, previous[i], 0));
    for (std::size_t i = bpp; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(raw[i] - predict<Type>(raw[i - bpp], previous[i], previous[i - bpp]));
}

inline unsigned magnitude(int raw, int predicted)
{
    auto const v = static_cast<unsigned char>(raw - predicted);
    return v < 128 ? v : 256u - v;
}

// The filtered row (type byte first) for raw over previous (zeros above the
// first row): of the five filters, the one whose bytes, taken as signed,
// sum to the least magnitude, the lower type on a tie. The sums of all five
// are taken in one pass; only the chosen filter is written.
void filter_row(unsigned char const* raw, unsigned char const* previous, std::size_t bytes, unsigned char* out)
{
    constexpr std::size_t bpp = 4;
    std::uint64_t sums[5] = {};
    for (std::size_t i = 0; i < std::min(bpp, bytes); ++i) {
        int const x = raw[i], b = previous[i];
        sums[0] += magnitude(x, 0);
        sums[1] += magnitude(x, 0);
        sums[2] += magnitude(x, b);
        sums[3] += magnitude(x, b >> 1);
        sums[4] += magnitude(x, paeth(0, b, 0));
    }
    for (std::size_t i = bpp; i < bytes; ++i) {
        int const x = raw[i], a = raw[i - bpp], b = previous[i], c = previous[i - bpp];
        sums[0] += magnitude(x, 0);
        sums[1] += magnitude(x, a);
        sums[2] += magnitude(x, b);
        sums[3] += magnitude(x, (a + b) >> 1);
        sums[4] += magnitude(x, paeth(a, b, c));
    }
    int type = 0;
    for (int t = 1; t < 5; ++t) {
        if (sums[t] < sums[type])
            type = t;
    }
    out[0] = static_cast<unsigned char>(type);
    using Writer = void (*)(unsigned char const*, unsigned char const*, std::size_t, unsigned char*);
    static Writer const writers[5] = {write_filtered<0>, write_filtered<1>, write_filtered<2>, write_filtered<3>,
                                      write_filtered<4>};
    writers[type](raw, previous, bytes, out + 1);
}

} // namespace

bool encode_png(QImage const& picture, std::vector<unsigned char>* png, int level)
{
    try {
        if (picture.format() != QImage::Format_ARGB32)
            return false;
        int const width = picture.width();
        int const height = picture.height();
        int const dotsPerMeter = picture.dotsPerMeterX();
        std::size_t const rowBytes = std::size_t(width) * 4;
        std::size_t const filtered = rowBytes + 1;
        png->clear();
        static unsigned char const signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        png->insert(png->end(), signature, signature + 8);
        ChunkWriter chunks(*png);
        unsigned char header[13] = {};
        put_be32(header, std::uint32_t(width));
        put_be32(header + 4, std::uint32_t(height));
        header[8] = 8;  // bits per channel
        header[9] = 6;  // RGBA
        chunks.Whole("IHDR", header, 13);
        if (dotsPerMeter > 0) {
            unsigned char phys[9] = {};
            put_be32(phys, std::uint32_t(dotsPerMeter));
            put_be32(phys + 4, std::uint32_t(dotsPerMeter));
            phys[8] = 1; // per metre
            chunks.Whole("pHYs", phys, 9);
        }

        // Any range of the filtered rows, made from the rows it touches.
        parallel_deflate::Source const rows = [&](std::size_t begin, std::size_t end, unsigned char* out) {
            std::vector<unsigned char> work(rowBytes * 2 + filtered);
            unsigned char* const previous = work.data();
            unsigned char* const raw = previous + rowBytes;
            unsigned char* const row = raw + rowBytes;
            unsigned char* above = previous;
            unsigned char* current = raw;
            std::size_t const first = begin / filtered;
            if (first == 0)
                std::fill(above, above + rowBytes, 0);
            else
                straight_row(picture, int(first - 1), above);
            for (std::size_t y = first; y * filtered < end; ++y) {
                straight_row(picture, int(y), current);
                filter_row(current, above, rowBytes, row);
                std::size_t const from = std::max(begin, y * filtered);
                std::size_t const to = std::min(end, (y + 1) * filtered);
                std::memcpy(out + (from - begin), row + (from - y * filtered), to - from);
                std::swap(above, current);
            }
        };
        bool open = false;
        parallel_deflate::Sink const data = [&](unsigned char const* bytes, std::size_t size) {
            if (!open) {
                chunks.Begin("IDAT");
                open = true;
            }
            chunks.Append(bytes, size);
            if (chunks.Size() >= kChunkData) {
                chunks.End();
                open = false;
            }
            return true;
        };
        if (!parallel_deflate::Compress(filtered * std::size_t(height), rows, data, parallel_deflate::Wrapping::Zlib,
                                       level))
            return false;
        if (open)
            chunks.End();
        chunks.Whole("IEND", nullptr, 0);
        return true;
    } catch (std::exception const&) {
        png->clear();
        return false;
    }
}
