#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fluid/fluid_params.h"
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
    } catch (...) {
        RestoreGeometry(mArraysGeometry);
        throw;
    }

    Geometry const previousGeometry = mArraysGeometry;
    mArrays.Swap(fresh);
    mArraysGeometry = SaveGeometry();
    try {
        LoadPaper();
    } catch (...) {
        mArrays.Swap(fresh);
        mArraysGeometry = previousGeometry;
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
    } else {
        forced = mode == 1 || p.dryAllRequest;
        simulate = forced;
    }

    if (simulate) {
        {
            FluidPhaseTimer t;
            ComputeBoundingBox(mArrays.changeMap.get(), mArrays.mass.Current());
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

// The velocity update and the transport are filled in with the rest of the
// water movement; until then the step calls them and they change nothing.
void FluidEngineCPP::DiffusionLight(float const*, float*, float const*, std::uint8_t const*) {}

void FluidEngineCPP::Diffusion(float const*, float*, std::int32_t*, float const*, float const*, float const*,
                               float const*, std::uint8_t const*)
{
}

void FluidEngineCPP::AddVectVelocity(float const*, float*, float*, float const*, std::uint8_t const*) {}

void FluidEngineCPP::AddVectVelocitySplit(float const*, float*, float*, float*, float const*, std::uint8_t const*) {}

void FluidEngineCPP::ProjectVelocity(float*, float*, float*, float const*, float const*, std::uint8_t const*) {}

void FluidEngineCPP::AddVectDensity(std::int32_t*, float*, float*, float*, float*, float const*, float const*,
                                    float const*, float const*, std::uint8_t const*)
{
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
