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
    fluid_parallel_rows(box.y0 - 1, box.y1 + 1, [&](int y) {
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
    });

    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        if (scalar)
            fluid_dry_row_scalar(planes, factors, y, box.x0, box.x1);
        else
            fluid_dry_row(planes, factors, y, box.x0, box.x1, set);
    });

    if (dryAll)
        p.dryAllRequest = false;
}
