#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include <unistd.h>

#include "debug/dbg.h"
#include "debug/debug_channel_image.h"
#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_params.h"
#include "fluid/zero_pages.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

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
    std::swap(shownTotals, o.shownTotals);
}

template <class T>
AlignedPlane<T> FluidEngineCPP::Allocate(std::size_t count, bool lazy)
{
    BeforeAllocation(count * sizeof(T));
    AlignedPlane<T> array(new (std::align_val_t(kPlaneAlignment)) T[count]);
    prefer_large_pages(array.get(), count * sizeof(T));
    if (!lazy)
        std::fill_n(array.get(), count, T());
    else
        // Zero as well, but the pages no step has written yet stay unbacked.
        zero_written_pages(array.get(), count * sizeof(T));
    return array;
}

bool FluidEngineCPP::Init()
{
    if (mSize < 0)
        throw std::bad_array_new_length();
    std::size_t const n = std::size_t(mSize);

    // Everything is allocated aside first: a failure leaves the old arrays
    // and puts back the geometry they were made for.
    // The water, the carried pigment and the step's scratch planes are all
    // zero on a dry sheet, such as one just opened: their pages are backed
    // only as water reaches them.
    bool const lazy = true;
    Arrays fresh;
    try {
        fresh.splitU = Allocate<float>(n, lazy);
        fresh.splitV = Allocate<float>(n, lazy);
        fresh.uv = Allocate<float>(2 * n, lazy);
        fresh.uvDiffused = Allocate<float>(2 * n, lazy);
        fresh.flow = Allocate<std::int32_t>(n);
        fresh.ratio = Allocate<float>(n, lazy);
        fresh.midRGB = Allocate<float>(3 * n);
        fresh.midA = Allocate<float>(n);
        fresh.changeMap = Allocate<std::uint8_t>(n);
        fresh.temp1 = Allocate<float>(n, lazy);
        fresh.temp2 = Allocate<float>(n, lazy);
        fresh.paper = Allocate<float>(n);
        fresh.midAWholeCanvas = Allocate<float>(n);
        {
            auto a = Allocate<float>(3 * n, lazy);
            auto b = Allocate<float>(3 * n, lazy);
            fresh.densRGB = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        {
            auto a = Allocate<float>(n, lazy);
            auto b = Allocate<float>(n, lazy);
            fresh.densA = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        {
            auto a = Allocate<float>(n, lazy);
            auto b = Allocate<float>(n, lazy);
            fresh.mass = PingPongBuffer<float>(std::move(a), std::move(b));
        }
        fresh.pigmentMask = Allocate<std::uint8_t>(n);
        fresh.farPullRows = Allocate<std::uint8_t>(std::size_t(std::max(mRows, 0)));
        fresh.shownTotals = Allocate<float>(n);
    } catch (...) {
        RestoreGeometry(mArraysGeometry);
        throw;
    }

    Geometry const previousGeometry = mArraysGeometry;
    BoundingBox<int> const previousPairsDiffer = mPairsDifferBBox;
    mArrays.Swap(fresh);
    mArraysGeometry = SaveGeometry();
    std::size_t const bringInArray = mBringInArray, bringInDone = mBringInDone;
    mBringInArray = 0;
    mBringInDone = 0;
    mPairsDifferBBox.Clear();
    mRendered.valid = false;
    mShownTotalsValid = false;
    try {
        LoadPaper();
    } catch (...) {
        mArrays.Swap(fresh);
        mArraysGeometry = previousGeometry;
        mBringInArray = bringInArray;
        mBringInDone = bringInDone;
        mPairsDifferBBox = previousPairsDiffer;
        RestoreGeometry(previousGeometry);
        throw;
    }
    return true;
}

std::vector<FluidEngineCPP::LazyArray> FluidEngineCPP::LazyArrays() const
{
    std::size_t const n = std::size_t(std::max(mSize, 0));
    if (!mArrays.mass.Current())
        return {};
    // The step's order of first writes, roughly: the transport's targets
    // and the velocity first.
    std::vector<LazyArray> arrays = {
        {mArrays.mass.Side(0), n * 4},   {mArrays.mass.Side(1), n * 4},   {mArrays.densA.Side(0), n * 4},
        {mArrays.densA.Side(1), n * 4},  {mArrays.densRGB.Side(0), 3 * n * 4}, {mArrays.densRGB.Side(1), 3 * n * 4},
        {mArrays.uv.get(), 2 * n * 4},   {mArrays.uvDiffused.get(), 2 * n * 4}, {mArrays.ratio.get(), n * 4},
        {mArrays.splitU.get(), n * 4},   {mArrays.splitV.get(), n * 4},   {mArrays.temp1.get(), n * 4},
        {mArrays.temp2.get(), n * 4},
    };
    return arrays;
}

bool FluidEngineCPP::BringPlanesIn(std::function<bool()> const& more)
{
    std::vector<LazyArray> const arrays = LazyArrays();
    if (mBringInArray == 0 && mBringInDone == 0) {
        std::size_t total = 0;
        for (LazyArray const& a : arrays)
            total += a.bytes;
        long const pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0 && total > std::size_t(pages) / 8 * std::size_t(page))
            mBringInArray = arrays.size();
    }
    // A large page's worth: one fault of a step's, a fraction of a
    // millisecond, so that more() is asked often.
    constexpr std::size_t kPiece = std::size_t(2) << 20;
    while (mBringInArray < arrays.size()) {
        LazyArray const& a = arrays[mBringInArray];
        if (mBringInDone >= a.bytes) {
            ++mBringInArray;
            mBringInDone = 0;
            continue;
        }
        if (!more())
            return false;
        auto* const at = static_cast<unsigned char*>(a.data) + mBringInDone;
        // Pieces end on 2 MB boundaries of the address, where large pages do.
        std::size_t const piece = std::min(kPiece - reinterpret_cast<std::uintptr_t>(at) % kPiece,
                                           a.bytes - mBringInDone);
        if (!bring_in_pages(at, piece)) {
            mBringInArray = arrays.size();
            break;
        }
        mBringInDone += piece;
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
    mRendered.valid = false;
    mShownTotalsValid = false;
    std::size_t const n = std::size_t(std::max(mSize, 0));
    if (!mArrays.mass.Current())
        return;
    auto zero = [](auto* p, std::size_t count) {
        // Pages that never held anything stay unbacked.
        if (p)
            zero_written_pages(p, count * sizeof(*p));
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
    mRendered.valid = false;
    mShownTotalsValid = false;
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

    mTrials.NewStep();
    if (simulate) {
        mRendered.valid = false;
        if (!mUnsimulatedBBox.IsEmpty()) {
            mUpdateBBox = united(mUpdateBBox, mUnsimulatedBBox);
            mUnsimulatedBBox.Clear();
        }
        {
            FluidPhaseTimer t;
            // After painting the search only merges the boxes: a time that
            // says nothing of a pass over the cells.
            std::optional<FluidPacedPass> paced;
            if (mUpdateBBox.IsEmpty())
                paced.emplace(mPaces[kSearchPass], ProcessCells(), &mTrials);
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
                FluidPacedPass const paced(mPaces[kDryingPass], ProcessCells(), &mTrials);
                DryDensity(mArrays.mass.Current(), mArrays.midRGB.get(), mArrays.midA.get(),
                           mArrays.densRGB.Current(), mArrays.densA.Current());
                AddTiming("#2 DryDensity", t.ElapsedMilliseconds());
                if (mode == 1)
                    return true;
            }
            if (!forced) {
                {
                    FluidPhaseTimer t;
                    // The full diffusion costs some four times the light one a
                    // cell, so each has its own pace.
                    bool const light = stepCounter % 4 != 0;
                    FluidPacedPass const paced(mPaces[light ? kDiffusionPass : kFullDiffusionPass], ProcessCells(),
                                               &mTrials);
                    if (light)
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
                    bool const whole = stepCounter % 3 != 0;
                    FluidPacedPass const paced(mPaces[whole ? kVelocityPass : kSplitVelocityPass], ProcessCells(),
                                               &mTrials);
                    if (whole)
                        AddVectVelocity(mArrays.uvDiffused.get(), mArrays.uv.get(), mArrays.ratio.get(),
                                        mArrays.mass.Current(), mArrays.changeMap.get());
                    else
                        AddVectVelocitySplit(mArrays.uvDiffused.get(), mArrays.splitU.get(), mArrays.splitV.get(),
                                             mArrays.ratio.get(), mArrays.mass.Current(), mArrays.changeMap.get());
                    AddTiming("#4 AddVectVelocity", t.ElapsedMilliseconds());
                }
                if (stepCounter % 3 == 0) {
                    FluidPhaseTimer t;
                    FluidPacedPass const paced(mPaces[kProjectionPass], ProcessCells(), &mTrials);
                    ProjectVelocity(mArrays.uv.get(), mArrays.temp1.get(), mArrays.temp2.get(), mArrays.splitU.get(),
                                    mArrays.splitV.get(), mArrays.changeMap.get());
                    AddTiming("#5 ProjectVelocity", t.ElapsedMilliseconds());
                }
                {
                    FluidPhaseTimer t;
                    FluidPacedPass const paced(mPaces[kTransportPass], ProcessCells(), &mTrials);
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

    if (!simulate && !mUpdateBBox.IsEmpty()) {
        // Only rendered: the cells painted now wait for the next full step,
        // which looks for water only in its processing box (empty on a dry
        // sheet) and would never find theirs.
        mUnsimulatedBBox = clamped_to(united(mUnsimulatedBBox, mUpdateBBox), mBoundsBBox);
    }

    if (simulate && image && mRenderRegion == RenderRegion::Changed && mPictureHold && mPictureHold()) {
        HoldPicture(image);
        return true;
    }
    if (simulate && !mHeldPictureBBox.IsEmpty()) {
        // Drawn with this step's own cells: some may have dried out of the
        // processing box since they were held.
        mDabBBox = united(mDabBBox, mHeldPictureBBox);
        mHeldPictureBBox.Clear();
    }

    FluidPhaseTimer t;
    {
        // Paced after a step only: a pass that only renders draws the
        // painted boxes, far fewer cells than the processing box counts.
        std::optional<FluidPacedPass> paced;
        if (simulate)
            paced.emplace(mPaces[kRenderingPass], ProcessCells(), &mTrials);
        RenderBlend(image, mode, mArrays.midRGB.get(), mArrays.midA.get(), mArrays.densRGB.Current(),
                    mArrays.densA.Current(), mArrays.flow.get(), mArrays.mass.Current());
    }
    AddTiming("#8 RenderBlend", t.ElapsedMilliseconds());
    return true;
}

double FluidEngineCPP::ProcessCells() const
{
    BoundingBox<int> const box = mProcessBBox.Intersected(mBoundsBBox);
    return double(box.Width()) * double(box.Height());
}

void FluidEngineCPP::RenderAll(Image* image)
{
    mHeldPictureBBox.Clear();
    mProcessBBox = mBoundsBBox;
    mRendered.valid = false;
    std::memset(mArrays.changeMap.get(), 1, std::size_t(mSize));
    RenderBlend(image, 0, mArrays.midRGB.get(), mArrays.midA.get(), mArrays.densRGB.Current(),
                mArrays.densA.Current(), mArrays.flow.get(), mArrays.mass.Current());
}

bool FluidEngineCPP::DumpLayers(QString folder, QString prefix)
{
    if (!FluidEngine::DumpLayers(folder, prefix))
        return false;
    QString const time = Dbg::GetElapsedTimeString();
    if (float const* rgb = mArrays.densRGB.Other()) {
        // One picture per channel: the mark before the suffix numbers them.
        QString path = DumpFilePath(folder, time, prefix, "DensRGB_prev");
        path.insert(path.size() - 4, "___CHANNEL__");
        save_debug_channel_image(rgb, 3, mStride, mRows, path);
    }
    if (float const* a = mArrays.densA.Other())
        save_debug_channel_image(a, mStride, mRows, DumpFilePath(folder, time, prefix, "DensA_prev"));
    if (float const* m = mArrays.mass.Other())
        save_debug_channel_image(m, mStride, mRows, DumpFilePath(folder, time, prefix, "Mass_prev"));
    return true;
}
