#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fluid/fluid_dry_rows.h"
#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"

using fluid_cpp::clamped_to;

namespace {

// Rows of one band of the drying pass.
constexpr int kDryBandRows = 16;

} // namespace

void FluidEngineCPP::DryDensity(float* mass, float* midRGB, float* midA, float* densRGB, float* densA)
{
    FluidParams& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    bool const dryAll = p.dryAllRequest;
    if (box.IsEmpty()) {
        if (dryAll)
            p.dryAllRequest = false;
        return;
    }

    DryRowFactors const factors{dryAll ? 1000.0f : p.dryme,
                                p.drymeSub,
                                p.drymeEdge,
                                p.drymeStruct,
                                p.wetme,
                                p.wetWater,
                                p.plasterLimit,
                                fluid_opacity_table()};
    DryRowPlanes const planes{mass, midRGB, midA, densRGB, densA, mArrays.pigmentMask.get(), mStride};
    std::uint8_t* const mask = mArrays.pigmentMask.get();
    std::ptrdiff_t const stride = mStride;

    // The edge term counts pigmented neighbours as they were before the pass,
    // so no cell reads a value another thread is writing.
    // Runs of the mask that hold their value already are not written again,
    // so the lines of a sheet whose pigment stays put stay clean.
    auto maskRow = [&](int y) {
        std::ptrdiff_t const row = y * stride;
        constexpr int kRun = 64;
        for (int x = box.x0 - 1; x <= box.x1 + 1; x += kRun) {
            int const n = std::min(kRun, box.x1 + 2 - x);
            std::uint8_t marks[kRun];
            for (int i = 0; i < n; ++i)
                marks[i] = densA[row + x + i] > 10.0f ? 1 : 0;
            if (std::memcmp(mask + row + x, marks, std::size_t(n)) != 0)
                std::memcpy(mask + row + x, marks, std::size_t(n));
        }
    };

    // Bands of rows dried in one sweep: a band makes the mask of its inner
    // rows one row ahead of the one it dries, while the pigment there is
    // still as it was. The rows at the bands' edges, which the band beside
    // reads too, are made before any band dries.
    int const bands = (box.y1 - box.y0 + kDryBandRows) / kDryBandRows;
    auto bandStart = [&](int band) { return box.y0 + band * kDryBandRows; };
    int const lastStart = bandStart(bands - 1);
    // Edge i < bands: rows start - 1 and start of band i; edge bands: the
    // last row and the one below, the last row only if it starts no band.
    fluid_parallel_rows(0, bands, [&](int edge) {
        if (edge < bands) {
            maskRow(bandStart(edge) - 1);
            maskRow(bandStart(edge));
            return;
        }
        if (box.y1 != lastStart)
            maskRow(box.y1);
        maskRow(box.y1 + 1);
    });

    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_members(bands, [&](ParallelPieces& take) {
        for (int band = take.Take(); band >= 0; band = take.Take()) {
            int const s = bandStart(band);
            int const e = std::min(s + kDryBandRows - 1, box.y1);
            for (int y = s; y <= e; ++y) {
                if (y + 1 > s && y + 1 < e)
                    maskRow(y + 1);
                if (scalar)
                    fluid_dry_row_scalar(planes, factors, y, box.x0, box.x1);
                else
                    fluid_dry_row(planes, factors, y, box.x0, box.x1, set);
            }
        }
    });

    if (dryAll)
        p.dryAllRequest = false;
}
