#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fluid/fluid_distribute_rows.h"
#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"

using fluid_cpp::clamped_to;
using fluid_cpp::Trace;
using fluid_cpp::TraceLimits;
using fluid_cpp::trace_back;

namespace {

// Rows of one block of the transport's pull sums. Fixed, so that the order
// in which pulls add up in a cell never depends on the number of threads.
constexpr int kPullBlockRows = 32;

} // namespace

void FluidEngineCPP::AddVectDensity(std::int32_t* flow, float* ratio, float* massDst, float* densRGBDst,
                                    float* densADst, float const* massSrc, float const* densRGBSrc,
                                    float const* densASrc, float const* uv, std::uint8_t const* changeMap)
{
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    {
        FluidPhaseTimer t;
        if (!box.IsEmpty())
            SumPulls(ratio, uv, changeMap, box);
        AddTiming("#6 AddVectDensity#1 ratio-sum", t.ElapsedMilliseconds());
    }
    {
        FluidPhaseTimer t;
        SyncPairsOutside(box);
        if (!box.IsEmpty())
            Distribute(ratio, massDst, densRGBDst, densADst, massSrc, densRGBSrc, densASrc, uv, changeMap, box);
        mPairsDifferBBox = box;
        AddTiming("#6 AddVectDensity#2 ratio-distrib", t.ElapsedMilliseconds());
    }
    {
        FluidPhaseTimer t;
        SetBoundary(densADst, 0.0f, 0.0f, 0.0f, 0.0f);
        SetBoundary(massDst, 0.0f, 0.0f, 0.0f, 0.0f);
        SetBoundary<std::int32_t>(flow, 1, 1, 1, 1);
        AddTiming("#6 AddVectDensity#3 boundaries", t.ElapsedMilliseconds());
    }
}

// Outside the box the transport writes, the other side takes the current
// side's values wherever the two may differ, so that after the flip every
// cell the transport did not reach holds what it held before.
void FluidEngineCPP::SyncPairsOutside(BoundingBox<int> const& box)
{
    BoundingBox<int> const stale = clamped_to(mPairsDifferBBox, mBoundsBBox);
    if (stale.IsEmpty())
        return;
    float const* const massSrc = mArrays.mass.Current();
    float const* const densASrc = mArrays.densA.Current();
    float const* const rgbSrc = mArrays.densRGB.Current();
    float* const massDst = mArrays.mass.Other();
    float* const densADst = mArrays.densA.Other();
    float* const rgbDst = mArrays.densRGB.Other();
    std::ptrdiff_t const stride = mStride;
    auto copy = [&](std::ptrdiff_t k, int count) {
        if (count <= 0)
            return;
        std::memcpy(massDst + k, massSrc + k, std::size_t(count) * sizeof(float));
        std::memcpy(densADst + k, densASrc + k, std::size_t(count) * sizeof(float));
        std::memcpy(rgbDst + 3 * k, rgbSrc + 3 * k, 3 * std::size_t(count) * sizeof(float));
    };
    fluid_parallel_rows(stale.y0, stale.y1, [&](int y) {
        std::ptrdiff_t const row = y * stride;
        if (box.IsEmpty() || y < box.y0 || y > box.y1) {
            copy(row + stale.x0, stale.x1 - stale.x0 + 1);
        } else {
            copy(row + stale.x0, std::min(stale.x1, box.x0 - 1) - stale.x0 + 1);
            int const from = std::max(stale.x0, box.x1 + 1);
            copy(row + from, stale.x1 - from + 1);
        }
    });
}

// Every marked cell adds its four bilinear weights to the pull of the cells
// it draws from. Blocks of kPullBlockRows rows run in two waves, even blocks
// then odd ones; a cell whose pull stays within its block and the row on
// either side of it adds at once, and no two blocks of one wave touch the same
// row. Pulls that reach further are added afterwards on one thread, row by
// row. Each cell thus sums its pulls in an order fixed by the geometry alone.
void FluidEngineCPP::SumPulls(float* ratio, float const* uv, std::uint8_t const* changeMap,
                              BoundingBox<int> const& box)
{
    TraceLimits const lim(mStride, mRows);
    std::ptrdiff_t const stride = mStride;
    std::uint8_t* const farRows = mArrays.farPullRows.get();
    int const y0 = box.y0;
    int const blocks = (box.y1 - y0 + kPullBlockRows) / kPullBlockRows;
    auto blockOf = [&](int y, int& s, int& e) {
        s = y0 + (y - y0) / kPullBlockRows * kPullBlockRows;
        e = std::min(s + kPullBlockRows - 1, box.y1);
    };
    auto add = [ratio, stride](Trace const& t) {
        float* const r = ratio + t.b;
        r[0] += t.w00;
        r[1] += t.w10;
        r[stride] += t.w01;
        r[stride + 1] += t.w11;
    };

    PullPlanes const planes{ratio, uv, changeMap, lim};
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;

    // The rows of block i of a wave (blocks wave, wave + 2, ..).
    auto sumBlock = [&](int wave, int i) {
        int s, e;
        blockOf(y0 + (wave + 2 * i) * kPullBlockRows, s, e);
        for (int y = s; y <= e; ++y) {
            bool const far = scalar ? fluid_sum_pulls_row_scalar(planes, y, box.x0, box.x1, s - 1, e)
                                    : fluid_sum_pulls_row(planes, y, box.x0, box.x1, s - 1, e, set);
            farRows[y] = far ? 1 : 0;
        }
    };
    for (int wave = 0; wave < 2; ++wave) {
        // Each block a chunk of its own: a wave has only a few dozen blocks
        // to hand out.
        fluid_parallel_members((blocks - wave + 1) / 2, [&](ParallelPieces& take) {
            for (int i = take.Take(); i >= 0; i = take.Take())
                sumBlock(wave, i);
        });
    }

    for (int y = box.y0; y <= box.y1; ++y) {
        if (!farRows[y])
            continue;
        int s, e;
        blockOf(y, s, e);
        std::ptrdiff_t const row = y * stride;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::ptrdiff_t const k = row + x;
            if (!changeMap[k])
                continue;
            Trace const t = trace_back(x, y, uv[2 * k], uv[2 * k + 1], lim);
            if (t.iy < s - 1 || t.iy > e)
                add(t);
        }
    }
}

// Rows of cells, vector blocks or cell by cell: see fluid_distribute_rows.h.
void FluidEngineCPP::Distribute(float const* ratio, float* massDst, float* densRGBDst, float* densADst,
                                float const* massSrc, float const* densRGBSrc, float const* densASrc, float const* uv,
                                std::uint8_t const* changeMap, BoundingBox<int> const& box)
{
    DistributePlanes const planes{ratio,      uv,      changeMap,  massSrc,    densASrc,
                                  densRGBSrc, massDst, densADst,   densRGBDst, TraceLimits(mStride, mRows)};
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        if (scalar)
            fluid_distribute_row_scalar(planes, y, box.x0, box.x1);
        else
            fluid_distribute_row(planes, y, box.x0, box.x1, set);
    });
}
