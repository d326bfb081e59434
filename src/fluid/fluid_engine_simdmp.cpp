#include "fluid/fluid_engine_simdmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "fluid/fluid_params.h"
#include "fluid/fluid_random.h"
#include "fluid/fluid_simdmp_box_cell.h"
#include "fluid/fluid_wavefront.h"
#include "fluid/image_access.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;

// Columns per wavefront tile of the region search: whole 16-cell blocks, and
// at least 6 columns so that the marks of one row never meet another row's
// running tile.
constexpr int kBoxTileWidth = 64;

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

// What the region search gathers: the box of the cells it works on, and
// the box of the cells with less than no water, which it leaves alone but
// which still count as water beside their neighbours.
struct BoxSearch
{
    BoundingBox<int> box;
    BoundingBox<int> negative;
};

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
    BoxSearch found{mProcessBBox, BoundingBox<int>()};
    if (planes.mass && !region.IsEmpty()) {
        FluidPacedPass const paced(mPaces[kSearchPass], Cells(region));
        if (mCellLoop == CellLoop::Scalar) {
            for (int y = region.y0; y <= region.y1; ++y) {
                for (int x = region.x0; x <= region.x1; ++x)
                    fluid_simdmp::box_cell<1>(planes, x, y, found.box);
                add_negative_water(planes.mass + std::int64_t(y) * mStride, y, region.x0, region.x1, found.negative);
            }
        } else {
            // The rows run as a wavefront: a cell reads the new Flow to its
            // left and above, and the marks at the water's edge reach 3 rows
            // and columns around it. Tiles start on 16-cell blocks; the box
            // of every thread joins the union at the end.
            fluid_simdmp::BoxRow const row = fluid_simdmp::box_rows(mInstructionSet).row;
            fluid_wavefront::run(
                region, kBoxTileWidth, found,
                [&](BoxSearch& own, int y, int x0, int x1) {
                    row(planes, y, x0, x1, own.box);
                    add_negative_water(planes.mass + std::int64_t(y) * mStride, y, x0, x1, own.negative);
                },
                [](BoxSearch& all, BoxSearch const& own) {
                    all.box.Add(own.box);
                    all.negative.Add(own.negative);
                });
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
