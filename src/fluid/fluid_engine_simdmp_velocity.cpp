// Drying, forces, velocity advection and projection of the second engine.
#include <algorithm>
#include <cstdint>

#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_random.h"
#include "fluid/fluid_simdmp_dry_cell.h"
#include "fluid/fluid_simdmp_dry_rows.h"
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

// Columns per wavefront tile of the drying pass: whole 16-cell blocks, and
// wide enough that handing a tile to the next row costs little beside the
// work in it.
constexpr int kDryTileWidth = 128;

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
    FluidPacedPass const paced(mPaces[kDryingPass], Cells(box), &mTrials);

    fluid_simdmp::DryPlanes const p{Plane(L::LayerMass),
                                    Plane(L::LayerFlow),
                                    {Plane(L::LayerDensR), Plane(L::LayerDensG), Plane(L::LayerDensB)},
                                    {Plane(L::LayerMidR), Plane(L::LayerMidG), Plane(L::LayerMidB)},
                                    Plane(L::LayerDensA),
                                    Plane(L::LayerMidA),
                                    Plane(L::LayerPaper),
                                    GetOpacityTable(),
                                    mStride};
    fluid_simdmp::DryFactors const f{dryAll ? 1000.0 : double(prm.dryme),
                                     prm.flowDry,
                                     prm.evaporate || dryAll,
                                     prm.drymeEdge,
                                     prm.drymeStruct,
                                     prm.drymeSub,
                                     prm.paperDryFactor,
                                     prm.paperDryOffset,
                                     prm.wetme,
                                     prm.wetWater};

    // In place: the edge count reads the carried pigment the cells to the
    // left and above already have after this pass, and the old pigment of
    // the cells to the right and below. The wavefront keeps that order on
    // any number of threads. Its tiles start on 16-cell blocks, so that no
    // block of the row kernel spans two tiles.
    BoundingBox<int> const tiled(16 + (box.x0 - 16) / 16 * 16, box.y0, box.x1, box.y1);
    if (mCellLoop == CellLoop::Scalar) {
        fluid_wavefront::run(tiled, kDryTileWidth, [&](int y, int x0, int x1) {
            std::int64_t const row = std::int64_t(y) * mStride;
            for (int x = std::max(x0, box.x0); x <= x1; ++x)
                fluid_simdmp::dry_cell<1>(p, f, row + x);
        });
    } else {
        fluid_simdmp::DryRow const row = fluid_simdmp::dry_rows(mInstructionSet).dry;
        fluid_wavefront::run(tiled, kDryTileWidth,
                             [&](int y, int x0, int x1) { row(p, f, y, std::max(x0, box.x0), x1); });
    }

    if (dryAll)
        prm.dryAllRequest = false;
}

void FluidEngineSimdMP::AddVectVelocity()
{
    BoundingBox<int> const box = VelocityBox();
    if (box.IsEmpty() || !Plane(L::LayerU))
        return;
    FluidPacedPass const paced(mPaces[kForcesPass], Cells(box), &mTrials);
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
    FluidPacedPass const paced(mPaces[kVelocityCopyPass], Cells(box), &mTrials);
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
    FluidPacedPass const paced(mPaces[kAdvectionPass], Cells(box), &mTrials);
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
    FluidPacedPass const paced(mPaces[kProjectionPass], Cells(box), &mTrials);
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
