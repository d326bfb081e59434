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

// The band's words taken apart into byte lanes, in a buffer each thread
// keeps for the next band.
std::vector<std::uint8_t>& lanes_buffer(std::size_t bytes)
{
    thread_local std::vector<std::uint8_t> lanes;
    if (lanes.size() < bytes)
        lanes.resize(bytes);
    return lanes;
}

} // namespace

void ActionBrushStrokeFluid_Compressed::Encode(ActionBrushStrokeFluid_Layers const& source, int x, int y, int width,
                                               int height, int threads)
{
    int const bandsPerPlane = (height + kBandRows - 1) / kBandRows;
    std::size_t const bandCount = std::size_t(kPlanes) * std::size_t(std::max(0, bandsPerPlane));
    // Each band is compressed into a slot as large as it could come out,
    // in one block whose pages are only faulted in as far as the band
    // reaches; the bands are then moved together and the rest given back.
    std::vector<std::size_t> room(bandCount + 1, 0);
    for (std::size_t i = 0; i < bandCount; ++i) {
        int const plane = int(i) / bandsPerPlane;
        int const rows = std::min(kBandRows, height - int(i % std::size_t(bandsPerPlane)) * kBandRows);
        room[i + 1] = room[i] + compressBound(uLong(std::size_t(width) * std::size_t(rows) * element_bytes(plane)));
    }
    RecordArray<std::uint8_t> storage(room.back(), false);
    std::vector<std::size_t> sizes(bandCount, 0);
    int const sourceWidth = source.GetWidth();
    // One band a piece, handed out as threads come free.
    parallel_chunks_on(threads, int(bandCount), 1, [&](int i, int) {
        int const plane = i / bandsPerPlane;
        int const band = i % bandsPerPlane;
        int const row0 = band * kBandRows;
        int const rows = std::min(kBandRows, height - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(width) * std::size_t(rows);
        auto const* from = static_cast<std::uint8_t const*>(source.Plane(plane));
        std::vector<std::uint8_t>& lanes = lanes_buffer(cells * size);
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
        uLongf n = uLongf(room[std::size_t(i) + 1] - room[std::size_t(i)]);
        if (compress2(storage.get() + room[std::size_t(i)], &n, lanes.data(), uLong(cells * size), kLevel) != Z_OK)
            throw std::bad_alloc();
        sizes[std::size_t(i)] = std::size_t(n);
    });
    std::vector<std::size_t> offsets(bandCount + 1, 0);
    for (std::size_t i = 0; i < bandCount; ++i) {
        offsets[i + 1] = offsets[i] + sizes[i];
        // Never past its own slot: the bands move down in order.
        std::memmove(storage.get() + offsets[i], storage.get() + room[i], sizes[i]);
    }
    storage.Shrink(offsets.back());
    mStorage = std::move(storage);
    mOffsets = std::move(offsets);
    mWidth = width;
    mHeight = height;
    mBytes = mOffsets.back();
}

void ActionBrushStrokeFluid_Compressed::Decode(ActionBrushStrokeFluid_Layers& into, int threads) const
{
    into.Allocate(mWidth, mHeight);
    int const bandsPerPlane = BandCount();
    parallel_chunks_on(threads, int(mOffsets.size()) - 1, 1, [&](int i, int) {
        int const plane = i / bandsPerPlane;
        int const row0 = (i % bandsPerPlane) * kBandRows;
        int const rows = std::min(kBandRows, mHeight - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(mWidth) * std::size_t(rows);
        auto* to = static_cast<std::uint8_t*>(into.Plane(plane)) + std::size_t(row0) * mWidth * size;
        std::uint8_t const* packed = mStorage.get() + mOffsets[std::size_t(i)];
        uLong const packedBytes = uLong(mOffsets[std::size_t(i) + 1] - mOffsets[std::size_t(i)]);
        if (size == 1) {
            uLongf n = uLongf(cells);
            if (uncompress(to, &n, packed, packedBytes) != Z_OK || n != cells)
                throw std::runtime_error("A wet paint undo step is damaged.");
            return;
        }
        std::vector<std::uint8_t>& lanes = lanes_buffer(cells * 4);
        uLongf n = uLongf(cells * 4);
        if (uncompress(lanes.data(), &n, packed, packedBytes) != Z_OK || n != cells * 4)
            throw std::runtime_error("A wet paint undo step is damaged.");
        for (std::size_t k = 0; k < cells; ++k)
            for (std::size_t b = 0; b < 4; ++b)
                to[k * 4 + b] = lanes[b * cells + k];
    });
}
