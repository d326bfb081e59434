#include "fluid/fluid_engine_simdmp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_random.h"
#include "fluid/fluid_simdmp_box_cell.h"
#include "fluid/fluid_wavefront.h"
#include "fluid/image_access.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;

// Columns of the region search's deferred means a row does before the row
// below may follow: whole 64-cell words.
constexpr int kDeferredChunkWidth = 256;

// Cells past the last row of each plane: a row kernel's vector of right-hand
// neighbours below the last canvas row reaches one cell past the bottom
// border row.
constexpr std::size_t kPlaneSlack = 16;

} // namespace

FluidEngineSimdMP::FluidEngineSimdMP(int width, int height, FluidParams* params) : FluidEngine(width, height, params)
{
    mArraysGeometry = SaveGeometry();
    SetCellLoop(CellLoop::Blocked);
}

FluidEngineSimdMP::~FluidEngineSimdMP() = default;

int FluidEngineSimdMP::BorderRightFor(int width)
{
    return 16 - width % 16;
}

int FluidEngineSimdMP::StrideFor(int width)
{
    return 16 * (width / 16) + 32;
}

void FluidEngineSimdMP::Arrays::Swap(Arrays& other)
{
    for (int i = 0; i <= L::LayerPaper; ++i)
        planes[i].swap(other.planes[i]);
    changeMap.swap(other.changeMap);
    for (int i = 0; i < kWorkPlanes; ++i)
        work[i].swap(other.work[i]);
    table.swap(other.table);
}

bool FluidEngineSimdMP::Init()
{
    if (mWidth < 0 || mHeight < 0)
        throw std::bad_array_new_length();
    std::int64_t const stride = StrideFor(mWidth);
    std::int64_t const rows = std::int64_t(mHeight) + 2;
    std::int64_t const size = stride * rows;
    if (size > INT32_MAX) {
        RestoreGeometry(mArraysGeometry);
        throw std::bad_alloc();
    }
    std::size_t const n = std::size_t(size);

    // Everything is allocated aside first: a failure leaves the old arrays
    // and puts back the geometry they were made for.
    Arrays fresh;
    try {
        BeforeAllocation(kFluidOpacityTableSize * sizeof(float));
        fresh.table = AlignedArray<float>(kFluidOpacityTableSize);
        for (int i = 0; i <= L::LayerPaper; ++i) {
            if (i == L::LayerMidAWholeCanvas || i == L::LayerChangeMap)
                continue;
            BeforeAllocation((n + kPlaneSlack) * sizeof(float));
            fresh.planes[i] = AlignedArray<float>(n + kPlaneSlack);
        }
        BeforeAllocation(n * sizeof(std::int32_t));
        fresh.changeMap = AlignedArray<std::int32_t>(n);
        for (auto& work : fresh.work) {
            BeforeAllocation(n * sizeof(float));
            work = AlignedArray<float>(n);
        }
    } catch (...) {
        RestoreGeometry(mArraysGeometry);
        throw;
    }
    std::memcpy(fresh.table.get(), fluid_opacity_table(), kFluidOpacityTableSize * sizeof(float));
    mArrays.Swap(fresh);

    mBorderLeft = kBorderLeft;
    mBorderRight = BorderRightFor(mWidth);
    mBorderTop = 1;
    mBorderBottom = 1;
    mStride = int(stride);
    mRows = int(rows);
    mSize = int(size);
    mCanvasBBox = BoundingBox<int>(16, 1, mWidth + 15, mHeight);
    // The boxes the undo, the dab engines and the update box rely on, in
    // this engine's cells.
    mInnerBBox = mCanvasBBox;
    mBoundsBBox = mCanvasBBox;
    mDabBBox = InvertedBoundsBBox();
    mProcessBBox = BoundingBox<int>(16, 1, mWidth + 16, mHeight + 1);
    mArraysGeometry = SaveGeometry();
    ForgetStirredBox();
    return true;
}

void* FluidEngineSimdMP::Layer_GetData(FluidEngine_LayerType::Enum type, int)
{
    ForgetStirredBox();
    if (type == L::LayerChangeMap)
        return mArrays.changeMap.get();
    return Plane(type);
}

FluidPlaneView FluidEngineSimdMP::Layer_GetView(FluidEngine_LayerType::Enum type, int access)
{
    FluidPlaneView view = FluidEngine::Layer_GetView(type, access);
    if (!view.IsValid())
        return view;
    // Flow is a float wetness here and the marks are 32-bit.
    view.element = type == L::LayerChangeMap ? FluidPlaneElement::Int : FluidPlaneElement::Float;
    view.wetness = type == L::LayerFlow;
    return view;
}

float* FluidEngineSimdMP::Plane(FluidEngine_LayerType::Enum type) const
{
    if (type < 0 || type > L::LayerPaper || type == L::LayerMidAWholeCanvas || type == L::LayerChangeMap)
        return nullptr;
    ForgetStirredBox();
    return mArrays.planes[type].get();
}

float* FluidEngineSimdMP::Work(int index) const
{
    if (index < 1 || index > kWorkPlanes)
        return nullptr;
    ForgetStirredBox();
    return mArrays.work[index - 1].get();
}

void FluidEngineSimdMP::SetCellLoop(CellLoop loop, InstructionSet set)
{
    mCellLoop = loop;
    mInstructionSet = cpu_supports(set) ? set : InstructionSet::BASELINE;
}

FluidRandom& FluidEngineSimdMP::Random() const
{
    return mpRandom ? *mpRandom : FluidRandom::Shared();
}

void FluidEngineSimdMP::WetAllCanvas()
{
    float* const flow = Plane(L::LayerFlow);
    float const* const paper = Plane(L::LayerPaper);
    std::int32_t* const marks = GetChangeMap();
    if (!flow)
        return;
    BoundingBox<int> const& b = mCanvasBBox;
    for (int y = b.y0; y <= b.y1; ++y) {
        for (int x = b.x0; x <= b.x1; ++x) {
            std::int64_t const c = std::int64_t(y) * mStride + x;
            float const wet = 2.0f * (1.0f - (paper[c] + 128.0f) / 255.0f);
            flow[c] = std::clamp(std::max(flow[c], wet), 0.0f, 1.0f);
            marks[c] = 1;
        }
    }
}

void FluidEngineSimdMP::DryAllCanvas()
{
    mpParams->dryAllRequest = true;
    std::int32_t* const marks = GetChangeMap();
    if (!marks)
        return;
    BoundingBox<int> const& b = mCanvasBBox;
    for (int y = b.y0; y <= b.y1; ++y)
        std::fill(marks + std::int64_t(y) * mStride + b.x0, marks + std::int64_t(y) * mStride + b.x1 + 1, 1);
}

void FluidEngineSimdMP::DryFastAllCanvas()
{
    mpParams->dryAllRequest = true;
}

namespace {

using fluid_simdmp::BoxFound;

void add_negative_water(float const* mass, int y, int x0, int x1, BoundingBox<int>& negative)
{
    bool any = false;
    for (int x = x0; x <= x1; ++x)
        any |= mass[x] < 0.0f;
    if (!any)
        return;
    for (int x = x0; x <= x1; ++x)
        if (mass[x] < 0.0f)
            negative.Add(x, y);
}

} // namespace

void FluidEngineSimdMP::SearchOnTeam(fluid_simdmp::BoxPlanes const& planes, BoundingBox<int> const& region,
                                     BoxFound& found)
{
    fluid_simdmp::BoxRows const& rows = fluid_simdmp::box_rows(mInstructionSet);
    int const words = mStride / 64 + 1;
    if (mDeferredRows != mRows || mDeferredWords != words) {
        mDeferredRows = 0;
        mDeferred = AlignedArray<std::uint64_t>(std::size_t(mRows) * std::size_t(words));
        mDeferredCounts = AlignedArray<std::int32_t>(std::size_t(mRows));
        mDeferredRows = mRows;
        mDeferredWords = words;
    }
    std::uint64_t* const deferred = mDeferred.get();
    std::int32_t* const counts = mDeferredCounts.get();
    auto const deferredRow = [&](int y) { return deferred + std::int64_t(y) * words; };
    fluid_wavefront::RowProgress& progress = fluid_wavefront::thread_progress();
    progress.Reserve(region.y1 - region.y0 + 1);
    std::atomic<int> next{0};

    // Only the means of Flow depend on the order of the cells. The marks
    // reach 3 rows around a cell but are only ever set, and which cells take
    // a mean is known from the old Flow and the water, which the search does
    // not change. So the rows go in bands on the whole team, each doing its
    // marks, its part of the box and the means that depend on nothing the
    // band above changes...
    struct BandsFound
    {
        BoxFound found;
        // The cells whose mean the row this member did last deferred.
        int lastDeferred = 0;
    } bands{found};
    auto const band = [&](BandsFound& own, int y, int lo, int hi, bool seam) {
        // A band's rows run in order on one member, so the row this member
        // did last is the row above, unless y starts a band.
        bool const above = y > region.y0 && !seam && own.lastDeferred > 0;
        fluid_simdmp::BoxDeferral const d{above ? deferredRow(y - 1) : nullptr, deferredRow(y), seam};
        own.lastDeferred = rows.band(planes, y, region.x0, region.x1, lo, hi, d, own.found);
        counts[y] = own.lastDeferred;
        progress.Publish(y - region.y0, 0);
    };
    // ...then the means deferred, in the written order. Mostly the first row
    // of each band and a few cells below it, the bands apart; where the cells
    // that average reach through whole bands, each row follows the one above,
    // where both have some.
    BoundingBox<int> const words64(region.x0 / 64 * 64, region.y0, region.x1, region.y1);
    auto const touches = [&](int y, int x0, int x1) {
        std::uint64_t const* const row = deferredRow(y);
        std::uint64_t any = 0;
        for (int w = x0 / 64; w <= x1 / 64; ++w)
            any |= row[w];
        return any != 0;
    };
    auto const means = [&](int y, int x0, int x1) { rows.deferred(planes, y, x0, x1, deferredRow(y)); };
    auto const deferredMeans = [&](BandsFound&) {
        // The rows with deferred cells, in order; each member's claims only grow.
        int y = region.y0 - 1;
        int index = -1;
        auto const rowAt = [&](int i) {
            while (index < i) {
                if (++y > region.y1)
                    return -1;
                index += counts[y] > 0;
            }
            return y;
        };
        fluid_wavefront::follow_rows(progress, next, region.y0, words64.x0, words64.x1, kDeferredChunkWidth, rowAt,
                                     touches, means);
    };
    fluid_parallel_row_bands(
        region.y0, region.y1, 3, bands, band,
        [&](int y, int lo, int hi) { rows.edgeMarks(planes, y, region.x0, region.x1, lo, hi); }, deferredMeans,
        [](BandsFound& all, BandsFound const& own) {
            all.found.box.Add(own.found.box);
            all.found.negative.Add(own.found.negative);
        });
    found = bands.found;
}

BoundingBox<int> FluidEngineSimdMP::SearchRegion() const
{
    BoundingBox<int> const& canvas = mCanvasBBox;
    if (!mStirredKnown)
        return canvas;
    BoundingBox<int> const& s = mStirredBox;
    if (s.IsEmpty())
        return BoundingBox<int>(canvas.x1, canvas.y1, canvas.x0, canvas.y0);
    // One cell around, on whole 16-cell blocks as the row loops want them.
    int const x0 = std::max(((s.x0 - 1) / 16) * 16, canvas.x0);
    int const x1 = std::min(((s.x1 + 1) / 16) * 16 + 15, canvas.x1);
    return BoundingBox<int>(x0, std::max(s.y0 - 1, canvas.y0), x1, std::min(s.y1 + 1, canvas.y1));
}

void FluidEngineSimdMP::ComputeBoundingBox()
{
    // Decided before the planes are taken: outside a step, taking them
    // forgets what is known.
    BoundingBox<int> const region = SearchRegion();
    fluid_simdmp::BoxPlanes const planes{Plane(L::LayerMass), Plane(L::LayerFlow), GetChangeMap(), mStride, mWidth,
                                         mHeight};
    BoxFound found{mProcessBBox, BoundingBox<int>()};
    if (planes.mass && !region.IsEmpty()) {
        FluidPacedPass const paced(mPaces[kSearchPass], Cells(region), &mTrials);
        if (mCellLoop == CellLoop::Scalar) {
            for (int y = region.y0; y <= region.y1; ++y) {
                for (int x = region.x0; x <= region.x1; ++x)
                    fluid_simdmp::box_cell<1>(planes, x, y, found.box);
                add_negative_water(planes.mass + std::int64_t(y) * mStride, y, region.x0, region.x1, found.negative);
            }
        } else if (fluid_wavefront::team_size() <= 1) {
            // One thread: the rows in order, nothing deferred.
            fluid_simdmp::BoxRow const row = fluid_simdmp::box_rows(mInstructionSet).row;
            for (int y = region.y0; y <= region.y1; ++y)
                row(planes, y, region.x0, region.x1, found);
        } else {
            SearchOnTeam(planes, region, found);
        }
    }
    BoundingBox<int> const& box = found.box;
    // The box never leaves the canvas, so every neighbour a pass reads lies
    // inside the plane.
    mProcessBBox = BoundingBox<int>(std::max(box.x0 - 5, 16), std::max(box.y0 - 5, 1), std::min(box.x1 + 5, mWidth + 15),
                                    std::min(box.y1 + 5, mHeight));
    // What the step may change, for the undo snapshot: water keeps moving
    // after a stroke is committed.
    mChangedBBox.Add(mProcessBBox);
    // Water and marks now lie in the box found, inside the processing box,
    // or where the amount is below 0; the passes keep to the processing box.
    mStirredBox = found.negative;
    mStirredBox.Add(mProcessBBox);
    mStirredKnown = true;
}

bool FluidEngineSimdMP::Step(int stepCounter, Image* image, int)
{
    FluidParams& p = *mpParams;
    // A period below 1 would divide by zero; it counts as every step.
    int const dryPeriod = std::max(int(p.dryPeriod), 1);
    int const forcePeriod = std::max(int(p.forcePeriod), 1);
    struct Stepping
    {
        bool& flag;
        explicit Stepping(bool& f) : flag(f) { flag = true; }
        ~Stepping() { flag = false; }
    } const stepping(mStepping);
    mTrials.NewStep();

    if (stepCounter == 0) {
        DrawPaper(image);
        ComputeBoundingBox();
        DryDensity();
    } else {
        ComputeBoundingBox();
        if (stepCounter % dryPeriod == 0 || p.dryAllRequest)
            DryDensity();
    }
    if (stepCounter % forcePeriod == 0)
        AddVectVelocity();
    CopyVelocity();
    AdvectVelocity();
    ProjectVelocity();
    AddVectDensity();
    RenderBlend(image);

    if (image) {
        BoundingBox<int> const& b = mProcessBBox;
        image_report_update(image, BoundingBox<int>(std::max(b.x0 - 16, 0), std::max(b.y0 - 1, 0),
                                                    std::min(b.x1 - 16, image_width(image) - 1),
                                                    std::min(b.y1 - 1, image_height(image) - 1)));
    }
    mProcessBBox = BoundingBox<int>(mWidth, mHeight, 1, 1);
    return true;
}

void FluidEngineSimdMP::AddStageTiming(int stage, long long nanoseconds)
{
    static char const* const keys[] = {"timer_fluid_AddVectDensity_1", "timer_fluid_AddVectDensity_2",
                                       "timer_fluid_AddVectDensity_3", "timer_fluid_AddVectDensity_4"};
    if (stage < 1 || stage > 4)
        return;
    (*mStatistics)[keys[stage - 1]].Add(float(double(nanoseconds) * 1e-9));
}
