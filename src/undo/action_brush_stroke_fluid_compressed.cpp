#include "undo/action_brush_stroke_fluid_compressed.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parameters/parallel_chunks.h"
#include "undo/action_brush_stroke_fluid.h"

namespace {

constexpr int kPlanes = ActionBrushStrokeFluid_Layers::kPlanes;
constexpr int kChangeMap = kPlanes - 1;
// The fastest level: the record is made while the painter goes on painting.
constexpr int kLevel = 1;

std::size_t element_bytes(int plane)
{
    return plane == kChangeMap ? 1 : 4;
}

} // namespace

void ActionBrushStrokeFluid_Compressed::Encode(ActionBrushStrokeFluid_Layers const& source, int x, int y, int width,
                                               int height, int threads)
{
    int const bandsPerPlane = (height + kBandRows - 1) / kBandRows;
    std::vector<std::vector<std::uint8_t>> bands(std::size_t(kPlanes) * std::size_t(std::max(0, bandsPerPlane)));
    int const sourceWidth = source.GetWidth();
    // One band a piece, handed out as threads come free.
    parallel_chunks_on(threads, int(bands.size()), 1, [&](int i, int) {
        int const plane = i / bandsPerPlane;
        int const band = i % bandsPerPlane;
        int const row0 = band * kBandRows;
        int const rows = std::min(kBandRows, height - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(width) * std::size_t(rows);
        auto const* from = static_cast<std::uint8_t const*>(source.Plane(plane));
        std::vector<std::uint8_t> lanes(cells * size);
        // Byte b of every word of the band, lane after lane.
        for (int r = 0; r < rows; ++r) {
            std::uint8_t const* row = from + (std::size_t(y + row0 + r) * sourceWidth + std::size_t(x)) * size;
            std::size_t const at = std::size_t(r) * width;
            if (size == 1) {
                std::memcpy(lanes.data() + at, row, std::size_t(width));
                continue;
            }
            for (int c = 0; c < width; ++c)
                for (std::size_t b = 0; b < 4; ++b)
                    lanes[b * cells + at + std::size_t(c)] = row[std::size_t(c) * 4 + b];
        }
        uLongf n = compressBound(uLong(lanes.size()));
        std::vector<std::uint8_t> packed(n);
        if (compress2(packed.data(), &n, lanes.data(), uLong(lanes.size()), kLevel) != Z_OK)
            throw std::bad_alloc();
        packed.resize(n);
        packed.shrink_to_fit();
        bands[std::size_t(i)] = std::move(packed);
    });
    std::size_t bytes = 0;
    for (auto const& b : bands)
        bytes += b.size();
    mBands = std::move(bands);
    mWidth = width;
    mHeight = height;
    mBytes = bytes;
}

void ActionBrushStrokeFluid_Compressed::Decode(ActionBrushStrokeFluid_Layers& into, int threads) const
{
    into.Allocate(mWidth, mHeight);
    int const bandsPerPlane = BandCount();
    parallel_chunks_on(threads, int(mBands.size()), 1, [&](int i, int) {
        int const plane = i / bandsPerPlane;
        int const row0 = (i % bandsPerPlane) * kBandRows;
        int const rows = std::min(kBandRows, mHeight - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(mWidth) * std::size_t(rows);
        auto* to = static_cast<std::uint8_t*>(into.Plane(plane)) + std::size_t(row0) * mWidth * size;
        std::vector<std::uint8_t> const& packed = mBands[std::size_t(i)];
        if (size == 1) {
            uLongf n = uLongf(cells);
            if (uncompress(to, &n, packed.data(), uLong(packed.size())) != Z_OK || n != cells)
                throw std::runtime_error("A wet paint undo step is damaged.");
            return;
        }
        std::vector<std::uint8_t> lanes(cells * 4);
        uLongf n = uLongf(lanes.size());
        if (uncompress(lanes.data(), &n, packed.data(), uLong(packed.size())) != Z_OK || n != lanes.size())
            throw std::runtime_error("A wet paint undo step is damaged.");
        for (std::size_t k = 0; k < cells; ++k)
            for (std::size_t b = 0; b < 4; ++b)
                to[k * 4 + b] = lanes[b * cells + k];
    });
}
