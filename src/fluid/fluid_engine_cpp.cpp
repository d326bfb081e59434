#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fluid/fluid_float_ops.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_slope.h"
#include "fluid/image_access.h"
#include "fluid/opacity_tables.h"
#include "parameters/float_mode.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Columns per share of the edge pass: wide enough that two threads never
// write into the same cache line.
constexpr int kEdgeColumnChunk = 64;

int thread_count()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

BoundingBox<int> clamped_to(BoundingBox<int> b, BoundingBox<int> const& limit)
{
    b.x0 = std::max(b.x0, limit.x0);
    b.y0 = std::max(b.y0, limit.y0);
    b.x1 = std::min(b.x1, limit.x1);
    b.y1 = std::min(b.y1, limit.y1);
    return b;
}

BoundingBox<int> united(BoundingBox<int> const& a, BoundingBox<int> const& b)
{
    if (a.IsEmpty())
        return b;
    BoundingBox<int> r = a;
    r.Add(b);
    return r;
}

} // namespace

FluidEngineCPP::FluidEngineCPP(int width, int height, FluidParams* params) : FluidEngine(width, height, params)
{
    mArraysGeometry = SaveGeometry();
}

FluidEngineCPP::~FluidEngineCPP() = default;

void FluidEngineCPP::Arrays::Swap(Arrays& o)
{
    std::swap(splitU, o.splitU);
    std::swap(splitV, o.splitV);
    std::swap(flow, o.flow);
    std::swap(ratio, o.ratio);
    std::swap(midA, o.midA);
    std::swap(changeMap, o.changeMap);
    std::swap(temp1, o.temp1);
    std::swap(temp2, o.temp2);
    std::swap(midAWholeCanvas, o.midAWholeCanvas);
    std::swap(paper, o.paper);
    std::swap(uv, o.uv);
    std::swap(uvDiffused, o.uvDiffused);
    std::swap(midRGB, o.midRGB);
    densRGB.Swap(o.densRGB);
    densA.Swap(o.densA);
    mass.Swap(o.mass);
    std::swap(pigmentMask, o.pigmentMask);
    std::swap(farPullRows, o.farPullRows);
}

template <class T>
std::unique_ptr<T[]> FluidEngineCPP::Allocate(std::size_t count)
{
    BeforeAllocation(count * sizeof(T));
    return std::make_unique<T[]>(count);
}

bool FluidEngineCPP::Init()
{
    if (mSize < 0)
        throw std::bad_array_new_length();
    std::size_t const n = std::size_t(mSize);

    // Everything is allocated aside first: a failure leaves the old arrays
    // and puts back the geometry they were made for.
    Arrays fresh;
    try {
        fresh.splitU = Allocate<float>(n);
        fresh.splitV = Allocate<float>(n);
        fresh.uv = Allocate<float>(2 * n);
        fresh.uvDiffused = Allocate<float>(2 * n);
        fresh.flow = Allocate<std::int32_t>(n);
        fresh.ratio = Allocate<float>(n);
        fresh.midRGB = Allocate<float>(3 * n);
        fresh.midA = Allocate<float>(n);
        fresh.changeMap = Allocate<std::uint8_t>(n);
        fresh.temp1 = Allocate<float>(n);
        fresh.temp2 = Allocate<float>(n);
        fresh.paper = Allocate<float>(n);
        fresh.midAWholeCanvas = Allocate<float>(n);
        {
            auto a = Allocate<float>(3 * n);
            auto b = Allocate<float>(3 * n);
            fresh.densRGB = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        {
            auto a = Allocate<float>(n);
            auto b = Allocate<float>(n);
            fresh.densA = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        {
            auto a = Allocate<float>(n);
            auto b = Allocate<float>(n);
            fresh.mass = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        fresh.pigmentMask = Allocate<std::uint8_t>(n);
        fresh.farPullRows = Allocate<std::uint8_t>(std::size_t(std::max(mRows, 0)));
    } catch (...) {
        RestoreGeometry(mArraysGeometry);
        throw;
    }

    Geometry const previousGeometry = mArraysGeometry;
    BoundingBox<int> const previousPairsDiffer = mPairsDifferBBox;
    mArrays.Swap(fresh);
    mArraysGeometry = SaveGeometry();
    mPairsDifferBBox.Clear();
    try {
        LoadPaper();
    } catch (...) {
        mArrays.Swap(fresh);
        mArraysGeometry = previousGeometry;
        mPairsDifferBBox = previousPairsDiffer;
        RestoreGeometry(previousGeometry);
        throw;
    }
    return true;
}

void* FluidEngineCPP::Layer_GetData(FluidEngine_LayerType::Enum type, int)
{
    using L = FluidEngine_LayerType;
    switch (type) {
    case L::LayerU:
    case L::LayerV:
        return mArrays.uv.get();
    case L::LayerFlow:
        return mArrays.flow.get();
    case L::LayerMass:
        return mArrays.mass.Current();
    case L::LayerDensR:
    case L::LayerDensG:
    case L::LayerDensB:
        return mArrays.densRGB.Current();
    case L::LayerDensA:
        return mArrays.densA.Current();
    case L::LayerMidR:
    case L::LayerMidG:
    case L::LayerMidB:
        return mArrays.midRGB.get();
    case L::LayerMidA:
        return mArrays.midA.get();
    case L::LayerChangeMap:
        return mArrays.changeMap.get();
    case L::LayerTemp1:
        return mArrays.temp1.get();
    case L::LayerTemp2:
        return mArrays.temp2.get();
    case L::LayerMidAWholeCanvas:
        return mArrays.midAWholeCanvas.get();
    case L::LayerPaper:
        return mArrays.paper.get();
    default:
        return nullptr;
    }
}

FluidPlaneView FluidEngineCPP::Layer_GetView(FluidEngine_LayerType::Enum type, int access)
{
    FluidPlaneView view = FluidEngine::Layer_GetView(type, access);
    if (!view.IsValid())
        return view;
    using L = FluidEngine_LayerType;
    int place = -1;
    if (type == L::LayerU || type == L::LayerV) {
        view.step = 2;
        place = type - L::LayerU;
    } else if (type >= L::LayerDensR && type <= L::LayerDensB) {
        view.step = 3;
        place = type - L::LayerDensR;
    } else if (type >= L::LayerMidR && type <= L::LayerMidB) {
        view.step = 3;
        place = type - L::LayerMidR;
    }
    if (place > 0)
        view.data = static_cast<float*>(view.data) + place;
    return view;
}

void FluidEngineCPP::ClearAll()
{
    std::size_t const n = std::size_t(std::max(mSize, 0));
    if (!mArrays.mass.Current())
        return;
    auto zero = [](auto* p, std::size_t count) {
        if (p)
            std::memset(p, 0, count * sizeof(*p));
    };
    zero(mArrays.splitU.get(), n);
    zero(mArrays.splitV.get(), n);
    zero(mArrays.flow.get(), n);
    zero(mArrays.ratio.get(), n);
    zero(mArrays.midA.get(), n);
    zero(mArrays.changeMap.get(), n);
    zero(mArrays.temp1.get(), n);
    zero(mArrays.temp2.get(), n);
    zero(mArrays.uv.get(), 2 * n);
    zero(mArrays.uvDiffused.get(), 2 * n);
    zero(mArrays.midRGB.get(), 3 * n);
    for (int side = 0; side < 2; ++side) {
        zero(mArrays.densRGB.Side(side), 3 * n);
        zero(mArrays.densA.Side(side), n);
        zero(mArrays.mass.Side(side), n);
    }
    mPairsDifferBBox.Clear();
}

void FluidEngineCPP::EndCopyState()
{
    // The state arrived in the current side only.
    mPairsDifferBBox = mBoundsBBox;
}

bool FluidEngineCPP::Step(int stepCounter, Image* image, int mode)
{
    FluidParams& p = *mpParams;
    if (stepCounter == 0)
        RenderAll(image);

    bool simulate = false;
    bool forced = false;
    if (mode != 0 && !p.IsPausedNow()) {
        simulate = true;
        // A dry-all request dries whatever water there is, even when the
        // last recomputed region looked dry: dropping it would lose the
        // carried pigment, which the wet layer does not store.
        forced = p.dryAllRequest;
    } else {
        forced = mode == 1 || p.dryAllRequest;
        simulate = forced;
    }

    if (simulate) {
        {
            FluidPhaseTimer t;
            // Painting and requests changed the current side inside the old
            // region; drying changes it inside the new one.
            mPairsDifferBBox = united(mPairsDifferBBox, clamped_to(mProcessBBox, mBoundsBBox));
            ComputeBoundingBox(mArrays.changeMap.get(), mArrays.mass.Current());
            if (!mProcessBBox.IsEmpty())
                mPairsDifferBBox = united(mPairsDifferBBox, mProcessBBox);
            AddTiming("#1 ComputeBoundingBox", t.ElapsedMilliseconds());
        }
        bool skipToRender = false;
        if (!mWet && !forced) {
            p.dryAllRequest = false;
            if (mode == 1)
                return true;
            skipToRender = true;
        }
        if (!skipToRender) {
            mStoreNeeded = true;
            int const period = std::max(1, int(p.dryPeriod));
            if (stepCounter % period == 0 || p.dryAllRequest || mode == 1) {
                FluidPhaseTimer t;
                DryDensity(mArrays.mass.Current(), mArrays.midRGB.get(), mArrays.midA.get(),
                           mArrays.densRGB.Current(), mArrays.densA.Current());
                AddTiming("#2 DryDensity", t.ElapsedMilliseconds());
                if (mode == 1)
                    return true;
            }
            if (!forced) {
                {
                    FluidPhaseTimer t;
                    if (stepCounter % 4 != 0)
                        DiffusionLight(mArrays.uv.get(), mArrays.uvDiffused.get(), mArrays.mass.Current(),
                                       mArrays.changeMap.get());
                    else
                        Diffusion(mArrays.uv.get(), mArrays.uvDiffused.get(), mArrays.flow.get(),
                                  mArrays.paper.get(), mArrays.mass.Current(), mArrays.densA.Current(),
                                  mArrays.midA.get(), mArrays.changeMap.get());
                    AddTiming("#3 diffusion", t.ElapsedMilliseconds());
                }
                {
                    FluidPhaseTimer t;
                    if (stepCounter % 3 != 0)
                        AddVectVelocity(mArrays.uvDiffused.get(), mArrays.uv.get(), mArrays.ratio.get(),
                                        mArrays.mass.Current(), mArrays.changeMap.get());
                    else
                        AddVectVelocitySplit(mArrays.uvDiffused.get(), mArrays.splitU.get(), mArrays.splitV.get(),
                                             mArrays.ratio.get(), mArrays.mass.Current(), mArrays.changeMap.get());
                    AddTiming("#4 AddVectVelocity", t.ElapsedMilliseconds());
                }
                if (stepCounter % 3 == 0) {
                    FluidPhaseTimer t;
                    ProjectVelocity(mArrays.uv.get(), mArrays.temp1.get(), mArrays.temp2.get(), mArrays.splitU.get(),
                                    mArrays.splitV.get(), mArrays.changeMap.get());
                    AddTiming("#5 ProjectVelocity", t.ElapsedMilliseconds());
                }
                {
                    FluidPhaseTimer t;
                    AddVectDensity(mArrays.flow.get(), mArrays.ratio.get(), mArrays.mass.Other(),
                                   mArrays.densRGB.Other(), mArrays.densA.Other(), mArrays.mass.Current(),
                                   mArrays.densRGB.Current(), mArrays.densA.Current(), mArrays.uv.get(),
                                   mArrays.changeMap.get());
                    mArrays.mass.Flip();
                    mArrays.densRGB.Flip();
                    mArrays.densA.Flip();
                    AddTiming("#6 AddVectDensity", t.ElapsedMilliseconds());
                }
                {
                    FluidPhaseTimer t;
                    p.UpdateFrameSteps(mPeakVelocity);
                    AddTiming("#7 UpdateFrameSteps", t.ElapsedMilliseconds());
                }
            }
        }
    }

    FluidPhaseTimer t;
    RenderBlend(image, mode, mArrays.midRGB.get(), mArrays.midA.get(), mArrays.densRGB.Current(),
                mArrays.densA.Current(), mArrays.flow.get(), mArrays.mass.Current());
    AddTiming("#8 RenderBlend", t.ElapsedMilliseconds());
    return true;
}

void FluidEngineCPP::ComputeBoundingBox(std::uint8_t* changeMap, float const* mass)
{
    if (!mUpdateBBox.IsEmpty()) {
        mProcessBBox = clamped_to(united(mProcessBBox, mUpdateBBox), mBoundsBBox);
        return;
    }

    mWet = false;
    BoundingBox<int> const old = clamped_to(mProcessBBox, mBoundsBBox);
    BoundingBox<int> const start = InvertedBoundsBBox();
    int const stride = mStride;

    // Clear the marks around the old box.
    int const cy0 = std::max(old.y0 - 1, 0);
    int const cy1 = std::min(old.y1 + 1, mRows - 1);
    int const cx0 = std::max(old.x0 - 1, 0);
    int const cx1 = std::min(old.x1 + 1, stride - 1);
    if (cy0 <= cy1 && cx0 <= cx1) {
#pragma omp parallel
        {
            enable_flush_to_zero();
#pragma omp for schedule(static)
            for (int y = cy0; y <= cy1; ++y)
                std::memset(changeMap + std::size_t(y) * stride + cx0, 0, std::size_t(cx1 - cx0 + 1));
        }
    }

    // Mark every cell with water in it or beside it, row by row.
    int const r0 = std::max(old.y0, mInnerBBox.y0 + 1);
    int const r1 = std::min(old.y1, mInnerBBox.y1 - 1);
    if (r0 <= r1 && old.x0 <= old.x1) {
#pragma omp parallel
        {
            enable_flush_to_zero();
#pragma omp for schedule(static)
            for (int y = r0; y <= r1; ++y) {
                float const* m = mass + std::size_t(y) * stride;
                std::uint8_t* c = changeMap + std::size_t(y) * stride;
                for (int x = old.x0; x <= old.x1; ++x) {
                    if (m[x - 1] + m[x] + m[x + 1] > 0.0f) {
                        c[x - 1] = 1;
                        c[x] = 1;
                        c[x + 1] = 1;
                    }
                }
            }
        }
    }

    // Vertical edges. Each column is scanned down the rows in order, reading
    // and writing only that column, so columns are shared out between the
    // threads and every thread count gives the result of the serial scan.
    int const e0 = r0 == mInnerBBox.y0 + 1 ? mInnerBBox.y0 - 1 : r0;
    int const e1 = r1 == mInnerBBox.y1 - 1 ? mInnerBBox.y1 + 1 : r1;
    BoundingBox<int> found = start;
    if (e0 <= e1 && old.x0 <= old.x1) {
        int const columns = old.x1 - old.x0 + 1;
        int const shares = std::max(1, std::min(thread_count(), (columns + kEdgeColumnChunk - 1) / kEdgeColumnChunk));
#pragma omp parallel num_threads(shares)
        {
            enable_flush_to_zero();
            BoundingBox<int> mine = start;
#pragma omp for schedule(static)
            for (int share = 0; share < shares; ++share) {
                int const xa = old.x0 + int(std::int64_t(columns) * share / shares);
                int const xb = old.x0 + int(std::int64_t(columns) * (share + 1) / shares);
                for (int y = e0; y <= e1; ++y) {
                    std::uint8_t* up = changeMap + std::size_t(y - 1) * stride;
                    std::uint8_t* here = up + stride;
                    std::uint8_t* down = here + stride;
                    for (int x = xa; x < xb; ++x) {
                        int const sum = int(std::int8_t(up[x])) + int(std::int8_t(here[x])) + int(std::int8_t(down[x]));
                        if (sum == 1) {
                            up[x] = 2;
                            here[x] = 2;
                            if (down[x] == 0)
                                down[x] = 2;
                            mine.x0 = std::min(mine.x0, x);
                            mine.x1 = std::max(mine.x1, x);
                            mine.y0 = std::min(mine.y0, y);
                            mine.y1 = std::max(mine.y1, y);
                        }
                    }
                }
            }
#pragma omp critical(fluid_edge_box)
            {
                found.x0 = std::min(found.x0, mine.x0);
                found.x1 = std::max(found.x1, mine.x1);
                found.y0 = std::min(found.y0, mine.y0);
                found.y1 = std::max(found.y1, mine.y1);
            }
        }
    }

    if (found.x0 <= found.x1 && found.y0 <= found.y1)
        mWet = true;
    mProcessBBox = clamped_to(BoundingBox<int>(found.x0 - 5, found.y0 - 5, found.x1 + 5, found.y1 + 5), mBoundsBBox);
    if (!mProcessBBox.IsEmpty())
        mChangedBBox = united(mChangedBBox, mProcessBBox);
}

void FluidEngineCPP::RenderAll(Image* image)
{
    mProcessBBox = mBoundsBBox;
    std::memset(mArrays.changeMap.get(), 1, std::size_t(mSize));
    RenderBlend(image, 0, mArrays.midRGB.get(), mArrays.midA.get(), mArrays.densRGB.Current(),
                mArrays.densA.Current(), mArrays.flow.get(), mArrays.mass.Current());
}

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

    float const dryme = dryAll ? 1000.0f : p.dryme;
    float const drymeSub = p.drymeSub;
    float const drymeEdge = p.drymeEdge;
    float const drymeStruct = p.drymeStruct;
    float const wetme = p.wetme;
    float const wetWater = p.wetWater;
    float const plasterLimit = p.plasterLimit;
    float const* const table = fluid_opacity_table();
    int const stride = mStride;
    std::uint8_t* const mask = mArrays.pigmentMask.get();

    // The edge term counts pigmented neighbours as they were before the pass,
    // so no cell reads a value another thread is writing.
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0 - 1; y <= box.y1 + 1; ++y) {
            std::size_t const row = std::size_t(y) * stride;
            for (int x = box.x0 - 1; x <= box.x1 + 1; ++x)
                mask[row + x] = densA[row + x] > 10.0f ? 1 : 0;
        }

#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            for (int x = box.x0; x <= box.x1; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                float const m = mass[k];
                if (!(m > 0.0f))
                    continue;

                float e = 0.0f;
                if (plasterLimit > midA[k]) {
                    std::uint8_t const* a = mask + k - stride;
                    std::uint8_t const* b = mask + k;
                    std::uint8_t const* c = mask + k + stride;
                    int const n = a[-1] + a[0] + a[1] + b[-1] + b[0] + b[1] + c[-1] + c[0] + c[1];
                    if (n != 9)
                        e = (float(n) * 0.11111111f - 1.0f) * drymeEdge;
                }
                float const v = (e - drymeStruct) * dryme + drymeSub * m;
                float const m2 = v < 0.0001f ? 0.0f : v - 0.0001f;
                mass[k] = m2;

                float const r = std::min(std::max(m2 / m, 0.0f), 1.0f);
                float const d = (1.0f - r) * densA[k];
                float* const mid = midRGB + 3 * k;
                float* const dens = densRGB + 3 * k;
                float const tM = fluid_opacity(table, midA[k]);
                float const tD = fluid_opacity(table, d);
                if (tM > 0.0f) {
                    float const wM = tM * (1.0f - tD);
                    float const s = tD + wM;
                    float const fm = wM / s;
                    float const fd = tD / s;
                    for (int i = 0; i < 3; ++i)
                        mid[i] = mid[i] * fm + dens[i] * fd;
                } else {
                    for (int i = 0; i < 3; ++i)
                        mid[i] = dens[i];
                }
                midA[k] += d;
                densA[k] = std::max(densA[k] - d, 0.0f);

                // Standing water lifts some of the settled pigment back.
                if (mass[k] > 0.0f && midA[k] > 0.0f) {
                    float const tD2 = fluid_opacity(table, densA[k]);
                    float const tM2 = fluid_opacity(table, midA[k]);
                    float const w = std::min(std::max((std::max(mass[k] - tD2, 0.0f) * wetWater + 1.0f) * wetme, 0.0f), 1.0f);
                    float const lifted = midA[k] * w;
                    float s = w * tM2;
                    s = s < 0.0001f ? 0.0f : s - 0.0001f;
                    if (tD2 > 0.0f) {
                        float const q = tD2 * (1.0f - s);
                        float const fd = q / (s + q);
                        float const fm = s / (s + q);
                        for (int i = 0; i < 3; ++i)
                            dens[i] = dens[i] * fd + mid[i] * fm;
                    } else {
                        for (int i = 0; i < 3; ++i)
                            dens[i] = mid[i];
                    }
                    densA[k] += lifted;
                    midA[k] = std::max(midA[k] - lifted, 0.0f);
                }
            }
        }
    }

    if (dryAll)
        p.dryAllRequest = false;
}

namespace {

// Rows of one block of the transport's pull sums. Fixed, so that the order
// in which pulls add up in a cell never depends on the number of threads.
constexpr int kPullBlockRows = 32;

// The 2 x 2 cells a point traced back along the velocity samples, with their
// bilinear weights: b, b + 1, b + stride and b + stride + 1.
struct Trace
{
    std::ptrdiff_t b;
    int iy;
    float w00, w10, w01, w11;
};

// The traced point is kept in [0, stride - 1) x [0, rows - 1), so the four
// cells lie inside the plane whatever the velocity; a point that stays inside
// is sampled as it is.
struct TraceLimits
{
    int stride;
    float xMax;
    float yMax;

    TraceLimits(int stride_, int rows)
        : stride(stride_)
        , xMax(std::nextafter(float(stride_ - 1), 0.0f))
        , yMax(std::nextafter(float(rows - 1), 0.0f))
    {
    }
};

inline Trace trace_back(int x, int y, float u, float v, TraceLimits const& lim)
{
    float sx = float(x) - u;
    float sy = float(y) - v;
    // The maximum with 0 comes first so that NaN lands on 0 as well.
    sx = fluid_min(lim.xMax, fluid_max(0.0f, sx));
    sy = fluid_min(lim.yMax, fluid_max(0.0f, sy));
    int const ix = int(sx);
    int const iy = int(sy);
    float const fx = sx - float(ix);
    float const fy = sy - float(iy);
    Trace t;
    t.b = std::ptrdiff_t(iy) * lim.stride + ix;
    t.iy = iy;
    t.w00 = (1.0f - fx) * (1.0f - fy);
    t.w10 = fx * (1.0f - fy);
    t.w01 = (1.0f - fx) * fy;
    t.w11 = fx * fy;
    return t;
}

// The velocity advection into interleaved pairs (kOutStep 2, out v = out u + 1)
// or into two planes (kOutStep 1). Returns the largest velocity component read.
template <int kOutStep>
float advect_velocity(float const* uvDiffused, float* outU, float* outV, float* ratio, float const* mass,
                      std::uint8_t const* changeMap, BoundingBox<int> const& box, TraceLimits const& lim,
                      float tiltX, float tiltY)
{
    int const stride = lim.stride;
    float peak = 0.0f;
#pragma omp parallel reduction(max : peak)
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::ptrdiff_t const row = std::ptrdiff_t(y) * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (!changeMap[k])
                    continue;
                float const u = uvDiffused[2 * k];
                float const v = uvDiffused[2 * k + 1];
                peak = fluid_max(peak, std::fabs(u));
                peak = fluid_max(peak, std::fabs(v));
                Trace const t = trace_back(x, y, u, v, lim);
                float const* const s00 = uvDiffused + 2 * t.b;
                float const* const s01 = s00 + 2 * stride;
                float const su = t.w00 * s00[0] + t.w10 * s00[2] + t.w01 * s01[0] + t.w11 * s01[2];
                float const sv = t.w00 * s00[1] + t.w10 * s00[3] + t.w01 * s01[1] + t.w11 * s01[3];
                float const m = mass[k];
                outU[kOutStep * k] = su + m * tiltX;
                outV[kOutStep * k] = sv + m * tiltY;
                ratio[k] = 0.0f;
            }
        }
    }
    return peak;
}

} // namespace

void FluidEngineCPP::DiffusionLight(float const* uv, float* uvDiffused, float const* mass,
                                    std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (box.IsEmpty())
        return;
    float const massLimit2 = p.massLimit2;
    float const limit = p.maxLimitUV;
    std::ptrdiff_t const stride = mStride;
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (!changeMap[k])
                    continue;
                float const* const c = uv + 2 * k;
                float u = c[0];
                float v = c[1];
                if (mass[k] > massLimit2) {
                    float const* const up = c - 2 * stride;
                    float const* const down = c + 2 * stride;
                    u = 0.2f * (up[0] + down[0] + c[0] + c[-2] + c[2]);
                    v = 0.2f * (up[1] + down[1] + c[1] + c[-1] + c[3]);
                }
                uvDiffused[2 * k] = fluid_clamp(u, -limit, limit);
                uvDiffused[2 * k + 1] = fluid_clamp(v, -limit, limit);
            }
        }
    }
}

void FluidEngineCPP::Diffusion(float const* uv, float* uvDiffused, std::int32_t* flow, float const* paper,
                               float const* mass, float const* densA, float const* midA,
                               std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (box.IsEmpty())
        return;
    float const diffuseUV = p.diffuseUV;
    float const maxDiffuseUV = p.maxDiffuseUV;
    float const paperStruct = p.paperStruct;
    float const paintStruct = p.paintStruct;
    float const paintStructLimit = p.paintStructLimit;
    float const plasterFlowLimit = p.plasterFlowLimit;
    float const massLimit = p.massLimit;
    int const flowMax = p.flowMax;
    float const waterSpeed = p.waterSpeed;
    float const limit = p.maxLimitUV;
    std::ptrdiff_t const stride = mStride;
    std::ptrdiff_t const size = mSize;
    auto deepFlow = [flowMax](float paperHeight) {
        return std::min(flowMax, int((1.0f - paperHeight) * 510.0f));
    };

    // The look-ahead reads the paper wetness as it stood before the pass
    // (a cell's own new value excepted), and only once every thread is done
    // is the wetness under deep water rewritten: no cell reads a value
    // another thread is writing.
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (!changeMap[k])
                    continue;
                float const* const c = uv + 2 * k;
                float const* const up = c - 2 * stride;
                float const* const down = c + 2 * stride;
                float const m = mass[k];

                float const gx = fluid_clamp((mass[k - 1] - mass[k + 1]) * diffuseUV, -maxDiffuseUV, maxDiffuseUV);
                float const gy =
                    fluid_clamp((mass[k - stride] - mass[k + stride]) * diffuseUV, -maxDiffuseUV, maxDiffuseUV);
                float u = c[0] + gx;
                float v = c[1] + gy;

                if (plasterFlowLimit > densA[k] + midA[k]) {
                    u += fluid_slope(paper[k - 1], paper[k], paper[k + 1]) * paperStruct;
                    v += fluid_slope(paper[k - stride], paper[k], paper[k + stride]) * paperStruct;
                } else if (paintStruct > 0.0f) {
                    u += fluid_clamp(fluid_slope(midA[k - 1], midA[k], midA[k + 1]) * paintStruct, -paintStructLimit,
                                  paintStructLimit);
                    v += fluid_clamp(fluid_slope(midA[k - stride], midA[k], midA[k + stride]) * paintStruct,
                                  -paintStructLimit, paintStructLimit);
                }

                if (m > massLimit) {
                    u = (u + c[-2] + c[2] + up[0] + down[0]) * 0.2f;
                    v = (v + c[-1] + c[3] + up[1] + down[1]) * 0.2f;
                }

                float const q = u * u + v * v;
                float const s = float(4.0 / (std::sqrt(double(q)) + 0.1));
                std::ptrdiff_t const t = k + int(u * s) + std::ptrdiff_t(int(v * s)) * stride;
                if (t > 0 && t < size) {
                    int const f = t == k && m > 3.0f ? deepFlow(paper[k]) : flow[t];
                    float const damp = fluid_clamp(mass[t] - waterSpeed + float(f) * 0.011764707f, 0.05f, 1.0f);
                    u *= damp;
                    v *= damp;
                }

                uvDiffused[2 * k] = fluid_clamp(u, -limit, limit);
                uvDiffused[2 * k + 1] = fluid_clamp(v, -limit, limit);
            }
        }

#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (changeMap[k] && mass[k] > 3.0f)
                    flow[k] = deepFlow(paper[k]);
            }
        }
    }
}

void FluidEngineCPP::AddVectVelocity(float const* uvDiffused, float* uv, float* ratio, float const* mass,
                                     std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = advect_velocity<2>(uvDiffused, uv, uv + 1, ratio, mass, changeMap, box,
                                           TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY);
    SetVelocityBoundary(uv);
}

void FluidEngineCPP::AddVectVelocitySplit(float const* uvDiffused, float* splitU, float* splitV, float* ratio,
                                          float const* mass, std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = advect_velocity<1>(uvDiffused, splitU, splitV, ratio, mass, changeMap, box,
                                           TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY);
    SetBoundary(splitU, -0.1f, 0.1f, 0.0f, 0.0f);
    SetBoundary(splitV, 0.0f, 0.0f, -0.1f, 0.1f);
}

void FluidEngineCPP::ProjectVelocity(float* uv, float* temp1, float* temp2, float const* splitU,
                                     float const* splitV, std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    if (p.projectCycles < 1)
        return;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (!box.IsEmpty()) {
        float const f = p.projectForce * 0.5f;
        float const bx0 = float(mBoundsBBox.x0);
        float const bx1 = float(mBoundsBBox.x1);
        float const by0 = float(mBoundsBBox.y0);
        float const by1 = float(mBoundsBBox.y1);
        std::ptrdiff_t const stride = mStride;
#pragma omp parallel
        {
            enable_flush_to_zero();
#pragma omp for schedule(static)
            for (int y = box.y0; y <= box.y1; ++y) {
                std::ptrdiff_t const row = y * stride;
                for (int x = box.x0; x <= box.x1; ++x) {
                    std::ptrdiff_t const k = row + x;
                    if (changeMap[k])
                        temp2[k] = splitV[k - stride] - splitU[k + 1] + splitU[k - 1] - splitV[k + stride];
                }
            }

#pragma omp for schedule(static)
            for (int y = box.y0; y <= box.y1; ++y) {
                std::ptrdiff_t const row = y * stride;
                for (int x = box.x0; x <= box.x1; ++x) {
                    std::ptrdiff_t const k = row + x;
                    if (changeMap[k])
                        temp1[k] =
                            ((temp2[k + 1] + temp2[k - 1] + temp2[k - stride] + temp2[k + stride]) * 0.25f + temp2[k]) *
                            0.25f;
                }
            }

#pragma omp for schedule(static)
            for (int y = box.y0; y <= box.y1; ++y) {
                std::ptrdiff_t const row = y * stride;
                float const fy = float(y);
                for (int x = box.x0; x <= box.x1; ++x) {
                    std::ptrdiff_t const k = row + x;
                    if (!changeMap[k])
                        continue;
                    float const fx = float(x);
                    float u = uv[2 * k] + (temp1[k - 1] - temp1[k + 1]) * f;
                    if (fx - u < bx0 || fx - u > bx1)
                        u = 0.0f;
                    uv[2 * k] = u;
                    float v = uv[2 * k + 1] + (temp1[k - stride] - temp1[k + stride]) * f;
                    if (fy - v < by0 || fy - v > by1)
                        v = 0.0f;
                    uv[2 * k + 1] = v;
                }
            }
        }
    }
    SetVelocityBoundary(uv);
}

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
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = stale.y0; y <= stale.y1; ++y) {
            std::ptrdiff_t const row = y * stride;
            if (box.IsEmpty() || y < box.y0 || y > box.y1) {
                copy(row + stale.x0, stale.x1 - stale.x0 + 1);
            } else {
                copy(row + stale.x0, std::min(stale.x1, box.x0 - 1) - stale.x0 + 1);
                int const from = std::max(stale.x0, box.x1 + 1);
                copy(row + from, stale.x1 - from + 1);
            }
        }
    }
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

#pragma omp parallel
    {
        enable_flush_to_zero();
        for (int wave = 0; wave < 2; ++wave) {
#pragma omp for schedule(static)
            for (int block = wave; block < blocks; block += 2) {
                int s, e;
                blockOf(y0 + block * kPullBlockRows, s, e);
                for (int y = s; y <= e; ++y) {
                    std::ptrdiff_t const row = y * stride;
                    std::uint8_t far = 0;
                    for (int x = box.x0; x <= box.x1; ++x) {
                        std::ptrdiff_t const k = row + x;
                        if (!changeMap[k])
                            continue;
                        Trace const t = trace_back(x, y, uv[2 * k], uv[2 * k + 1], lim);
                        if (t.iy < s - 1 || t.iy > e) {
                            far = 1;
                            continue;
                        }
                        add(t);
                    }
                    farRows[y] = far;
                }
            }
        }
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

// Every marked cell keeps what nobody pulls away and takes its share of what
// it pulls, each source shared out in proportion to the pulls on it. A cell
// that is not marked is skipped: it keeps its water, pigment and colour.
void FluidEngineCPP::Distribute(float const* ratio, float* massDst, float* densRGBDst, float* densADst,
                                float const* massSrc, float const* densRGBSrc, float const* densASrc, float const* uv,
                                std::uint8_t const* changeMap, BoundingBox<int> const& box)
{
    TraceLimits const lim(mStride, mRows);
    std::ptrdiff_t const stride = mStride;
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (!changeMap[k]) {
                    massDst[k] = massSrc[k];
                    densADst[k] = densASrc[k];
                    for (int i = 0; i < 3; ++i)
                        densRGBDst[3 * k + i] = densRGBSrc[3 * k + i];
                    continue;
                }
                // What nobody pulls away stays: 1 - R, or nothing once R passes 1.
                float const keep = fluid_max(1.0f - ratio[k], 0.0f);
                Trace const t = trace_back(x, y, uv[2 * k], uv[2 * k + 1], lim);
                std::ptrdiff_t const c0 = t.b;
                std::ptrdiff_t const c1 = t.b + 1;
                std::ptrdiff_t const c2 = t.b + stride;
                std::ptrdiff_t const c3 = t.b + stride + 1;
                float const w0 = t.w00 / fluid_max(ratio[c0], 1.0f);
                float const w1 = t.w10 / fluid_max(ratio[c1], 1.0f);
                float const w2 = t.w01 / fluid_max(ratio[c2], 1.0f);
                float const w3 = t.w11 / fluid_max(ratio[c3], 1.0f);

                massDst[k] = massSrc[k] * keep + fluid_max(massSrc[c0] * w0, 0.0f) +
                             fluid_max(massSrc[c1] * w1, 0.0f) + fluid_max(massSrc[c2] * w2, 0.0f) +
                             fluid_max(massSrc[c3] * w3, 0.0f);

                float const p0 = fluid_max(densASrc[c0] * w0, 0.0f);
                float const p1 = fluid_max(densASrc[c1] * w1, 0.0f);
                float const p2 = fluid_max(densASrc[c2] * w2, 0.0f);
                float const p3 = fluid_max(densASrc[c3] * w3, 0.0f);
                float const pulled = p0 + p1 + p2 + p3;
                densADst[k] = densASrc[k] * keep + pulled;

                // The colour is that of the incoming pigment; too little of it
                // leaves the colour as it was.
                if (pulled > 0.001f) {
                    float const inv = 1.0f / pulled;
                    float const* const s0 = densRGBSrc + 3 * c0;
                    float const* const s1 = densRGBSrc + 3 * c1;
                    float const* const s2 = densRGBSrc + 3 * c2;
                    float const* const s3 = densRGBSrc + 3 * c3;
                    float* const out = densRGBDst + 3 * k;
                    for (int i = 0; i < 3; ++i)
                        out[i] = (s0[i] * p0 + s1[i] * p1 + s2[i] * p2 + s3[i] * p3) * inv;
                }
            }
        }
    }
}

template <class T>
void FluidEngineCPP::SetBoundary(T* plane, T left, T right, T top, T bottom)
{
    int const bx0 = mBoundsBBox.x0;
    int const bx1 = mBoundsBBox.x1;
    int const by0 = mBoundsBBox.y0;
    int const by1 = mBoundsBBox.y1;
    for (int y = 0; y < mRows; ++y) {
        T* row = plane + std::size_t(y) * mStride;
        row[bx0 - 1] = left;
        row[bx0] = left;
        row[bx1] = right;
        row[bx1 + 1] = right;
    }
    for (int x = 0; x < mStride; ++x) {
        plane[std::size_t(by0 - 1) * mStride + x] = top;
        plane[std::size_t(by0) * mStride + x] = top;
        plane[std::size_t(by1) * mStride + x] = bottom;
        plane[std::size_t(by1 + 1) * mStride + x] = bottom;
    }
}

template void FluidEngineCPP::SetBoundary<float>(float*, float, float, float, float);
template void FluidEngineCPP::SetBoundary<std::int32_t>(std::int32_t*, std::int32_t, std::int32_t, std::int32_t,
                                                        std::int32_t);

void FluidEngineCPP::SetVelocityBoundary(float* uv)
{
    auto set = [uv, this](int x, int y, float u, float v) {
        std::size_t const k = std::size_t(y) * mStride + x;
        uv[2 * k] = u;
        uv[2 * k + 1] = v;
    };
    int const bx0 = mBoundsBBox.x0;
    int const bx1 = mBoundsBBox.x1;
    int const by0 = mBoundsBBox.y0;
    int const by1 = mBoundsBBox.y1;
    for (int y = 0; y < mRows; ++y) {
        set(bx0 - 1, y, -0.1f, 0.0f);
        set(bx0, y, -0.1f, 0.0f);
        set(bx1, y, 0.1f, 0.0f);
        set(bx1 + 1, y, 0.1f, 0.0f);
    }
    for (int x = 0; x < mStride; ++x) {
        set(x, by0 - 1, 0.0f, -0.1f);
        set(x, by0, 0.0f, -0.1f);
        set(x, by1, 0.0f, 0.1f);
        set(x, by1 + 1, 0.0f, 0.1f);
    }
}

void FluidEngineCPP::RenderBlend(Image* image, int mode, float const* midRGB, float const* midA,
                                 float const* densRGB, float const* densA, std::int32_t const* flow,
                                 float const* mass)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> box;
    if (!mUpdateBBox.IsEmpty()) {
        box = united(mProcessBBox, mUpdateBBox);
    } else if (!p.IsPausedNow() && mode != 0) {
        box = united(mProcessBBox, mDabBBox);
    } else {
        box = mDabBBox;
    }
    box = clamped_to(box, mInnerBBox);

    if (!box.IsEmpty() && image) {
        std::uint8_t* const pixels = image_bytes(image);
        int const imageWidth = image_width(image);
        // Never write outside the image, whatever size it has.
        BoundingBox<int> const imageCells(mBorderLeft, mBorderTop, mBorderLeft + imageWidth - 1,
                                          mBorderTop + image_height(image) - 1);
        BoundingBox<int> const drawn = clamped_to(box, imageCells);
        if (!drawn.IsEmpty()) {
            if (p.showWater)
                RenderWater(pixels, imageWidth, drawn, midA, densA, flow, mass);
            else
                RenderPigment(pixels, imageWidth, drawn, midRGB, midA, densRGB, densA);
        }
    }

    mDabBBox = InvertedBoundsBBox();
    if (!box.IsEmpty() && image)
        image_report_update(image, BoundingBox<int>(box.x0 - mBorderLeft, box.y0 - mBorderTop, box.x1 - mBorderLeft,
                                       box.y1 - mBorderTop));
}

namespace {

// Settled pigment under dissolved pigment: opacity a and straight colour c.
inline void pigment_colour(float const* table, float midA, float const* midRGB, float densA, float const* densRGB,
                           float& a, float c[3])
{
    a = 0.0f;
    c[0] = c[1] = c[2] = 0.0f;
    if (midA > 0.0f) {
        a = fluid_opacity(table, midA);
        for (int i = 0; i < 3; ++i)
            c[i] = std::min(midRGB[i], 255.0f);
    }
    if (densA > 0.0f) {
        float const aD = fluid_opacity(table, densA);
        float cD[3];
        for (int i = 0; i < 3; ++i)
            cD[i] = std::min(densRGB[i], 255.0f);
        if (a > 0.0f) {
            float const f = (1.0f - aD) * a;
            a = aD + f;
            float const inv = 1.0f / a;
            for (int i = 0; i < 3; ++i)
                c[i] = (c[i] * f + cD[i] * aD) * inv;
        } else {
            a = aD;
            for (int i = 0; i < 3; ++i)
                c[i] = cD[i];
        }
    }
}

// Premultiplied byte of a channel, never above the alpha and never below 0.
inline std::uint8_t premultiplied_byte(float value, float limit)
{
    float v = value < limit ? value : limit;
    v = v > 0.0f ? v : 0.0f;
    return std::uint8_t(int(v));
}

} // namespace

void FluidEngineCPP::RenderPigment(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                   float const* midRGB, float const* midA, float const* densRGB,
                                   float const* densA) const
{
    float const* const table = fluid_opacity_table();
    int const stride = mStride;
    int const bl = mBorderLeft;
    int const bt = mBorderTop;
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::uint8_t* out = pixels + 4 * (std::size_t(y - bt) * imageWidth + (box.x0 - bl));
            for (int x = box.x0; x <= box.x1; ++x, out += 4) {
                std::size_t const k = std::size_t(y) * stride + x;
                float a;
                float c[3];
                pigment_colour(table, midA[k], midRGB + 3 * k, densA[k], densRGB + 3 * k, a, c);
                float const A = a * 255.0f + 0.5f;
                out[0] = premultiplied_byte(c[2] * a + 0.5f, A);
                out[1] = premultiplied_byte(c[1] * a + 0.5f, A);
                out[2] = premultiplied_byte(c[0] * a + 0.5f, A);
                out[3] = std::uint8_t(int(A));
            }
        }
    }
}

void FluidEngineCPP::RenderWater(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                 float const* midA, float const* densA, std::int32_t const* flow,
                                 float const* mass) const
{
    int const stride = mStride;
    int const bl = mBorderLeft;
    int const bt = mBorderTop;
    auto clamp255 = [](float v) { return std::min(std::max(v, 0.0f), 255.0f); };
#pragma omp parallel
    {
        enable_flush_to_zero();
#pragma omp for schedule(static)
        for (int y = box.y0; y <= box.y1; ++y) {
            std::uint8_t* out = pixels + 4 * (std::size_t(y - bt) * imageWidth + (box.x0 - bl));
            for (int x = box.x0; x <= box.x1; ++x, out += 4) {
                std::size_t const k = std::size_t(y) * stride + x;
                float const g = 255.0f - std::min((midA[k] + densA[k]) * 0.5f, 160.0f);
                float const f = float(flow[k]) * 0.6f;
                float const m = mass[k] * 255.0f;
                float const red = clamp255(g - f - m);
                float const green = clamp255((f - m) * 0.5f + g);
                float const blue = clamp255(m + f + g);
                float o = (f + 255.0f - g) * (1.0f / 255.0f);
                if (!(o > 0.0f)) {
                    out[0] = out[1] = out[2] = out[3] = 0;
                    continue;
                }
                o = std::min(o, 1.0f);
                int const alpha = int(o * 255.0f + 0.5f);
                float const fa = float(alpha);
                out[0] = premultiplied_byte(blue * fa / 255.0f + 0.5f, fa);
                out[1] = premultiplied_byte(green * fa / 255.0f + 0.5f, fa);
                out[2] = premultiplied_byte(red * fa / 255.0f + 0.5f, fa);
                out[3] = std::uint8_t(alpha);
            }
        }
    }
}

unsigned int FluidEngineCPP::GetPixelColor(int x, int y)
{
    std::size_t const k = std::size_t(y + mBorderTop) * mStride + (x + mBorderLeft);
    float a;
    float c[3];
    pigment_colour(fluid_opacity_table(), mArrays.midA[k], mArrays.midRGB.get() + 3 * k, mArrays.densA.Current()[k],
                   mArrays.densRGB.Current() + 3 * k, a, c);
    unsigned int const alpha = unsigned(int(a * 255.0f)) & 255u;
    auto channel = [alpha](float value) {
        int const cb = int(value) & 255;
        float v = float(cb) * float(alpha) * (1.0f / 255.0f) + 0.5f;
        v = std::min(v, float(alpha));
        return unsigned(int(v)) & 255u;
    };
    return alpha << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
}
