// Drying, forces, velocity advection and projection of the second engine.
#include <algorithm>
#include <cstdint>

#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_random.h"
#include "fluid/fluid_simdmp_velocity_cell.h"
#include "fluid/fluid_simdmp_velocity_rows.h"
#include "fluid/fluid_wavefront.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;
using fluid_simdmp::VelocityPlanes;

VelocityPlanes velocity_planes(FluidEngineSimdMP const& e)
{
    return VelocityPlanes{e.Plane(L::LayerU),     e.Plane(L::LayerV),     e.Plane(L::LayerFlow),
                          e.Plane(L::LayerMass),  e.Plane(L::LayerDensA), e.Plane(L::LayerMidA),
                          e.Plane(L::LayerPaper), e.Plane(L::LayerTemp1), e.Plane(L::LayerTemp2),
                          e.GetChangeMap(),       e.GetStride(),          e.GetWidth(),
                          e.GetHeight()};
}

// Every cell of the box in row order; f(x, y, cell index).
template <class Fn>
void for_each_cell(BoundingBox<int> const& b, int stride, Fn&& f)
{
    for (int y = b.y0; y <= b.y1; ++y) {
        std::int64_t const row = std::int64_t(y) * stride;
        for (int x = b.x0; x <= b.x1; ++x)
            f(x, y, row + x);
    }
}

} // namespace

BoundingBox<int> FluidEngineSimdMP::VelocityBox() const
{
    BoundingBox<int> const& b = mProcessBBox;
    BoundingBox<int> const& c = mCanvasBBox;
    return BoundingBox<int>(std::max(b.x0, c.x0), std::max(b.y0, c.y0), std::min(b.x1, c.x1), std::min(b.y1, c.y1));
}

namespace {

// Columns per wavefront tile of the drying pass: wide enough that handing a
// tile to the next row costs little beside the work in it.
constexpr int kDryTileWidth = 32;

} // namespace

void FluidEngineSimdMP::DryDensity()
{
    FluidParams& prm = *mpParams;
    bool const dryAll = prm.dryAllRequest;
    BoundingBox<int> const box = VelocityBox();
    if (box.y1 < box.y0 || !Plane(L::LayerMass)) {
        prm.dryAllRequest = false;
        return;
    }
    FluidPacedPass const paced(mPaces[kDryingPass], Cells(box));

    float const* const table = GetOpacityTable();
    float* const mass = Plane(L::LayerMass);
    float* const flow = Plane(L::LayerFlow);
    float* const densR = Plane(L::LayerDensR);
    float* const densG = Plane(L::LayerDensG);
    float* const densB = Plane(L::LayerDensB);
    float* const densA = Plane(L::LayerDensA);
    float* const midR = Plane(L::LayerMidR);
    float* const midG = Plane(L::LayerMidG);
    float* const midB = Plane(L::LayerMidB);
    float* const midA = Plane(L::LayerMidA);
    float const* const paper = Plane(L::LayerPaper);
    std::int64_t const s = mStride;
    double const dryme = dryAll ? 1000.0 : double(prm.dryme);
    float const flowDry = prm.flowDry;
    bool const evaporate = prm.evaporate || dryAll;
    double const drymeEdge = prm.drymeEdge;
    double const drymeStruct = prm.drymeStruct;
    double const drymeSub = prm.drymeSub;
    double const paperDryFactor = prm.paperDryFactor;
    double const paperDryOffset = prm.paperDryOffset;
    double const wetme = prm.wetme;
    double const wetWater = prm.wetWater;

    // In place: the edge count reads the carried pigment the cells to the
    // left and above already have after this pass, and the old pigment of
    // the cells to the right and below. The wavefront keeps that order on
    // any number of threads.
    auto const cell = [=](std::int64_t c) __attribute__((always_inline)) {
        float m = mass[c];
        if (double(m) < 1e-8) {
            midA[c] += densA[c];
            m = 0.0f;
            mass[c] = 0.0f;
            densA[c] = 0.0f;
        }
        float f = flow[c] * flowDry;
        if (double(f) < 0.001)
            f = 0.0f;
        flow[c] = f;
        if (m > 0.0f)
            flow[c] = std::min(std::max(f, 0.2f * m), 1.0f);

        if (m > 0.0f && evaporate) {
            int k = int(densA[c - s - 1] > 10.0f) + int(densA[c - s] > 10.0f) + int(densA[c - s + 1] > 10.0f)
                    + int(densA[c] > 10.0f) + int(densA[c + 1] > 10.0f) + int(densA[c + s - 1] > 10.0f)
                    + int(densA[c + s] > 10.0f) + int(densA[c + s + 1] > 10.0f);
            // The cell to the left got its pigment a moment ago: taken as a
            // branch, the processor guesses it and starts on this cell
            // instead of waiting for the whole of the one before.
            if (densA[c - 1] > 10.0f) {
                asm volatile("");
                ++k;
            }
            float const e = k < 9 ? float(k) * 0.11111111f - 1.0f : 0.0f;
            double const paperTerm = paperDryFactor * (double(paper[c]) + 128.0) / 255.0 + paperDryOffset - 2.0;
            double const left = (drymeEdge * double(e) + paperTerm * drymeStruct) * dryme + drymeSub * double(m);
            float const m0 = m;
            m = float(std::max(0.0, left));
            mass[c] = m;
            float const q = (1.0f - std::min(std::max(m / m0, 0.0f), 1.0f)) * densA[c];

            // The pigment that settles mixes its colour into the settled one.
            bool const midFull = !(midA[c] < 3000.0f);
            float const a = fluid_opacity(table, midA[c]);
            float const b = fluid_opacity(table, q);
            if ((midFull && q >= 3000.0f) || a <= 0.0f) {
                midR[c] = densR[c];
                midG[c] = densG[c];
                midB[c] = densB[c];
            } else {
                float const v = (1.0f - b) * a;
                float const sc = 1.0f / (b + v);
                midR[c] = (midR[c] * v + densR[c] * b) * sc;
                midG[c] = (midG[c] * v + densG[c] * b) * sc;
                midB[c] = (midB[c] * v + densB[c] * b) * sc;
            }
            midA[c] += q;
            densA[c] = std::max(densA[c] - q, 0.0f);
        }

        // Standing water lifts some of the settled pigment back.
        if (m > 0.0f && midA[c] > 0.0f) {
            float const j = fluid_opacity(table, densA[c]);
            float const kk = fluid_opacity(table, midA[c]);
            float const lift =
                float(std::clamp((std::max(double(m) - double(j), 0.0) * wetWater + 1.0) * wetme, 0.0, 1.0));
            float M = lift * kk;
            if (M < 1e-4f)
                M = 0.0f;
            float const g = midA[c] * lift;
            if (j > 0.0f) {
                float const jj = j * (1.0f - M);
                float const sc = 1.0f / (M + jj);
                densR[c] = (densR[c] * jj + midR[c] * M) * sc;
                densG[c] = (densG[c] * jj + midG[c] * M) * sc;
                densB[c] = (densB[c] * jj + midB[c] * M) * sc;
            } else {
                densR[c] = midR[c];
                densG[c] = midG[c];
                densB[c] = midB[c];
            }
            densA[c] += g;
            midA[c] = std::max(midA[c] - g, 0.0f);
        }
    };
    fluid_wavefront::run(box, kDryTileWidth, [&](int y, int x0, int x1) {
        std::int64_t const row = std::int64_t(y) * s;
        for (int x = x0; x <= x1; ++x)
            cell(row + x);
    });

    if (dryAll)
        prm.dryAllRequest = false;
}

void FluidEngineSimdMP::AddVectVelocity()
{
    BoundingBox<int> const box = VelocityBox();
    if (box.IsEmpty() || !Plane(L::LayerU))
        return;
    FluidPacedPass const paced(mPaces[kForcesPass], Cells(box));
    FluidParams const& prm = *mpParams;
    VelocityPlanes const p = velocity_planes(*this);
    fluid_simdmp::ForceParams const f{prm.massLimit,    prm.diffuseUV,   prm.neighbourRadius,  prm.neighbourFactor,
                                      prm.kickAmplitude, prm.kickOffset, prm.plasterLimit,     prm.paintStruct,
                                      prm.paintStructClamp, prm.paperStruct, prm.tiltSpeedX,   prm.tiltSpeedY};
    bool const kicks = f.kickAmplitude > 0.0f;
    FluidRandom& random = Random();
    std::int32_t const* const marks = p.changeMap;

    if (mCellLoop == CellLoop::Scalar) {
        for_each_cell(box, mStride,
                      [&](int, int, std::int64_t c) { fluid_simdmp::smooth_cell<1>(p, f.massLimit, c); });
        for_each_cell(box, mStride, [&](int x, int y, std::int64_t c) {
            if (marks[c] == 0)
                return;
            std::int32_t first = 0;
            std::int32_t second = 0;
            if (kicks) {
                first = random.Next();
                second = random.Next();
            }
            fluid_simdmp::force_cell<1>(p, f, first, second, x, y, c);
        });
        return;
    }

    fluid_simdmp::VelocityRows const& rows = fluid_simdmp::velocity_rows(mInstructionSet);
    fluid_parallel_rows(box.y0, box.y1, [&](int y) { rows.smooth(p, f.massLimit, y, box.x0, box.x1); });
    // The kicks are drawn first, in row order, two per marked cell, into
    // planes of draws the rows then read in parallel.
    std::int32_t* first = nullptr;
    std::int32_t* second = nullptr;
    if (kicks) {
        std::size_t const n = std::size_t(mSize);
        if (mKickDrawsSize != n) {
            mKickDraws = AlignedArray<std::int32_t>(2 * n);
            mKickDrawsSize = n;
        }
        first = mKickDraws.get();
        second = first + n;
        for (int y = box.y0; y <= box.y1; ++y) {
            std::int64_t const row = std::int64_t(y) * mStride;
            for (int x = box.x0; x <= box.x1; ++x) {
                if (marks[row + x] == 0)
                    continue;
                first[row + x] = random.Next();
                second[row + x] = random.Next();
            }
        }
    }
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        std::int64_t const row = std::int64_t(y) * mStride;
        fluid_simdmp::RowKicks const k{kicks ? first + row : nullptr, kicks ? second + row : nullptr};
        rows.force(p, f, k, y, box.x0, box.x1);
    });
}

void FluidEngineSimdMP::CopyVelocity()
{
    BoundingBox<int> const box = VelocityBox();
    if (box.IsEmpty() || !Plane(L::LayerU))
        return;
    FluidPacedPass const paced(mPaces[kVelocityCopyPass], Cells(box));
    VelocityPlanes const p = velocity_planes(*this);
    if (mCellLoop == CellLoop::Scalar) {
        for_each_cell(box, mStride, [&](int, int, std::int64_t c) { fluid_simdmp::copy_cell<1>(p, c); });
        return;
    }
    fluid_simdmp::VelocityRow const row = fluid_simdmp::velocity_rows(mInstructionSet).copy;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, y, box.x0, box.x1); });
}

void FluidEngineSimdMP::AdvectVelocity()
{
    BoundingBox<int> const box = VelocityBox();
    if (box.IsEmpty() || !Plane(L::LayerU))
        return;
    FluidPacedPass const paced(mPaces[kAdvectionPass], Cells(box));
    VelocityPlanes const p = velocity_planes(*this);
    if (mCellLoop == CellLoop::Scalar) {
        for_each_cell(box, mStride, [&](int x, int y, std::int64_t c) { fluid_simdmp::advect_cell<1>(p, x, y, c); });
        return;
    }
    fluid_simdmp::VelocityRow const row = fluid_simdmp::velocity_rows(mInstructionSet).advect;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, y, box.x0, box.x1); });
}

void FluidEngineSimdMP::ProjectVelocity()
{
    int const cycles = mpParams->projectCycles;
    if (cycles < 1)
        return;
    BoundingBox<int> const box = VelocityBox();
    if (box.IsEmpty() || !Plane(L::LayerU))
        return;
    FluidPacedPass const paced(mPaces[kProjectionPass], Cells(box));
    VelocityPlanes const p = velocity_planes(*this);
    float const force = mpParams->projectForce;
    bool const sweeps = cycles > 1;

    if (mCellLoop == CellLoop::Scalar) {
        if (sweeps)
            for_each_cell(box, mStride, [&](int, int, std::int64_t c) { fluid_simdmp::divergence_cell<1, true>(p, c); });
        else
            for_each_cell(box, mStride,
                          [&](int, int, std::int64_t c) { fluid_simdmp::divergence_cell<1, false>(p, c); });
    } else {
        fluid_simdmp::VelocityRow const row = fluid_simdmp::velocity_rows(mInstructionSet).divergence[sweeps ? 1 : 0];
        fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, y, box.x0, box.x1); });
    }

    if (!sweeps) {
        if (mCellLoop == CellLoop::Scalar) {
            for_each_cell(box, mStride, [&](int, int, std::int64_t c) { fluid_simdmp::pressure_cell<1>(p, c); });
        } else {
            fluid_simdmp::VelocityRow const row = fluid_simdmp::velocity_rows(mInstructionSet).pressure;
            fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, y, box.x0, box.x1); });
        }
    } else {
        // In place: each cell reads the new pressure to its left and above,
        // so both loops go cell by cell.
        long long const count = 2LL * cycles;
        for (long long i = 0; i < count; ++i)
            for_each_cell(box, mStride, [&](int, int, std::int64_t c) { fluid_simdmp::sweep_cell<1>(p, c); });
    }

    if (mCellLoop == CellLoop::Scalar) {
        for_each_cell(box, mStride, [&](int, int, std::int64_t c) { fluid_simdmp::correct_cell<1>(p, force, c); });
    } else {
        fluid_simdmp::CorrectRow const row = fluid_simdmp::velocity_rows(mInstructionSet).correct;
        fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, force, y, box.x0, box.x1); });
    }
}
