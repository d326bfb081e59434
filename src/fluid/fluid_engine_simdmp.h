#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "fluid/aligned_array.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_pace.h"

class FluidRandom;
namespace fluid_simdmp {
struct BoxPlanes;
struct BoxFound;
} // namespace fluid_simdmp

// The second engine: one array per plane, rows padded to a multiple of 16
// cells with the canvas starting at column 16 and one border row above and
// below, so that a row's canvas cells start on a 16-cell boundary. Flow is a
// float wetness in [0, 1] and the change map one 32-bit mark per cell. Its
// step is its own: a box of the cells that hold or may receive water, found
// anew in every step over the part of the canvas that may hold water or
// marks (the whole canvas after anyone else took a plane), then drying, forces, velocity
// advection and projection, a four-stage density transport and a rendering
// over the paper's grey. The passes run on the painter thread's OpenMP team:
// rows split in fixed blocks where rows do not depend on each other, a row
// wavefront where a cell reads the new values to its left and above, and
// bands for the region search and the transport's scatter; the result never
// depends on the number of threads.
//
// Every cell's result is defined cell by cell in row order. The passes walk
// the cells either one at a time (the reference) or in blocks with vector
// code, compiled for the instruction set the processor offers (the drying
// too, though each of its cells reads the one to its left); both give the
// same bits.
class FluidEngineSimdMP : public FluidEngine
{
public:
    enum class CellLoop
    {
        Scalar,
        Blocked,
    };

    static constexpr int kBorderLeft = 16;
    static constexpr int kWorkPlanes = 5;
    static constexpr int kDefaultGatherWindow = 3;
    static constexpr int kMaxGatherWindow = 17;

    FluidEngineSimdMP(int width, int height, FluidParams* params);
    ~FluidEngineSimdMP() override;

    // The whole-sheet operations set marks and the dry-all request only:
    // the next step does the work; no step runs and nothing is signalled.
    void WetAllCanvas() override;
    void DryAllCanvas() override;
    void DryFastAllCanvas() override;
    bool Init() override;
    // The step never pauses and does not use mode; returns true.
    bool Step(int stepCounter, Image* image, int mode) override;
    // Planes 0 to 14 and 16; null for 15 and outside 0..16.
    void* Layer_GetData(FluidEngine_LayerType::Enum type, int access) override;
    FluidPlaneView Layer_GetView(FluidEngine_LayerType::Enum type, int access) override;

    // Step passes, in step order.
    void ComputeBoundingBox();
    void DryDensity();
    void AddVectVelocity();
    void CopyVelocity();
    void AdvectVelocity();
    void ProjectVelocity();
    void AddVectDensity();
    // Stage N of the density transport: 1 ratio sums, 2 ratios and source
    // copies, 3 distribution, 4 boundary frames. Each is timed.
    template <int N>
    void AddVectDensity_Impl();
    // The two-cell frame around the canvas and the first and last canvas rows.
    void SetBoundaryFrame(float* plane, float value);
    void RenderBlend(Image* image);
    // The bare paper over the whole image, opaque.
    void DrawPaper(Image* image);

    // The cells the next region search looks at: the whole canvas, or those
    // within a cell of the water and marks it knows of, on whole 16-cell
    // blocks.
    BoundingBox<int> SearchRegion() const;
    // Columns 16 .. w + 15, rows 1 .. h: the canvas in cells.
    BoundingBox<int> GetCanvasBBox() const { return mCanvasBBox; }
    // A float plane (every plane but the change map, 15 and outside 0..16).
    // Outside a step, handing out a plane (or the marks, or the planes'
    // data) makes the next region search look at the whole canvas, since
    // the caller may write anywhere.
    float* Plane(FluidEngine_LayerType::Enum type) const;
    std::int32_t* GetChangeMap() const
    {
        ForgetStirredBox();
        return mArrays.changeMap.get();
    }
    // Work plane 1 to 5.
    float* Work(int index) const;
    // The engine's own copy of the opacity table.
    float const* GetOpacityTable() const { return mArrays.table.get(); }

    // How the passes walk the cells, and the instruction set of the blocked
    // loop (lowered to what the processor offers). Default: blocked, widest.
    void SetCellLoop(CellLoop loop, InstructionSet set = best_instruction_set());
    CellLoop GetCellLoop() const { return mCellLoop; }
    // The widest window, in cells across, from which the blocked loop
    // gathers the ratio sums per corner cell; for larger displacements it
    // scatters them. 0: always scatter; at most kMaxGatherWindow counts. By
    // default the window of displacements below a cell: beyond it the
    // scatter, its points found with vectors, costs less on one thread and
    // on many.
    void SetGatherWindow(int cells) { mGatherWindow = cells; }
    int GetGatherWindow() const { return mGatherWindow; }
    InstructionSet GetInstructionSet() const { return mInstructionSet; }

    // The generator of the velocity kicks; null: the shared one. Not owned.
    void SetRandom(FluidRandom* random) { mpRandom = random; }
    FluidRandom& Random() const;

    // The right border and the stride of a canvas w cells wide.
    static int BorderRightFor(int width);
    static int StrideFor(int width);

protected:
    // Called before each array of Init is allocated; lets a test fail one.
    virtual void BeforeAllocation(std::size_t bytes) { (void)bytes; }

private:
    struct Arrays
    {
        AlignedArray<float> planes[FluidEngine_LayerType::LayerPaper + 1];
        AlignedArray<std::int32_t> changeMap;
        AlignedArray<float> work[kWorkPlanes];
        AlignedArray<float> table;

        void Swap(Arrays& other);
    };

    // One timed sample, in seconds, under "timer_fluid_AddVectDensity_" + stage.
    void AddStageTiming(int stage, long long nanoseconds);

    // -- what the region search knows between steps
    // Every cell that holds water (any amount but 0 and not a number), and
    // every other marked cell, lies in the stirred box while it is known;
    // the region search then looks only within one cell of it, since every
    // other cell is left alone by it. The passes of a step write the water
    // and the marks only inside their processing box.
    void ForgetStirredBox() const
    {
        if (!mStepping)
            mStirredKnown = false;
    }
    mutable bool mStirredKnown = false;
    BoundingBox<int> mStirredBox;
    // Within Step: the passes' own use of the planes keeps the stirred box.
    bool mStepping = false;
    // Each pass's choice among the team, half of it, a quarter and one thread.
    enum Pass
    {
        kSearchPass,
        kDryingPass,
        kForcesPass,
        kVelocityCopyPass,
        kAdvectionPass,
        kProjectionPass,
        kTransport1Pass,
        kTransport2Pass,
        kTransport3Pass,
        kTransport4Pass,
        kRenderingPass,
        kPassCount
    };
    FluidPace mPaces[kPassCount];
    FluidPaceTrials mTrials;
    double Cells(BoundingBox<int> const& box) const { return double(box.Width()) * double(box.Height()); }
    // About the cells of one plane's frame, for the pace.
    double FrameCells() const;

    // -- the region search (private helpers)
    // The search on a team of more than one: bands of rows in parallel,
    // then the means of Flow they deferred, each row following the one
    // above where both have some.
    void SearchOnTeam(fluid_simdmp::BoxPlanes const& planes, BoundingBox<int> const& region,
                      fluid_simdmp::BoxFound& found);
    // The cells whose mean of Flow the bands deferred: a bit per cell, a
    // word per 64 cells, and how many each row has; sized on first use for
    // the rows and words given.
    AlignedArray<std::uint64_t> mDeferred;
    AlignedArray<std::int32_t> mDeferredCounts;
    int mDeferredRows = 0;
    int mDeferredWords = 0;

    // -- drying and velocity (private helpers)
    // The processing box within the canvas box (the box Init leaves reaches
    // one cell past it), or an empty box.
    BoundingBox<int> VelocityBox() const;
    // The kick draws of the box, two planes of one draw per cell, made in row
    // order before the rows' vector code reads them; sized on first use.
    AlignedArray<std::int32_t> mKickDraws;
    std::size_t mKickDrawsSize = 0;

    // -- transport and rendering (private helpers)
    // Where each departure point of the ratio sums draws, for gathering
    // them; sized on first use.
    AlignedArray<std::int32_t> mCorners;
    std::size_t mCornersSize = 0;

    Arrays mArrays;
    // The geometry the arrays were allocated for, put back when Init fails.
    Geometry mArraysGeometry;
    BoundingBox<int> mCanvasBBox;
    CellLoop mCellLoop = CellLoop::Blocked;
    int mGatherWindow = kDefaultGatherWindow;
    InstructionSet mInstructionSet = InstructionSet::BASELINE;
    FluidRandom* mpRandom = nullptr;
};

// The four transport stages, defined with the transport passes.
template <>
void FluidEngineSimdMP::AddVectDensity_Impl<1>();
template <>
void FluidEngineSimdMP::AddVectDensity_Impl<2>();
template <>
void FluidEngineSimdMP::AddVectDensity_Impl<3>();
template <>
void FluidEngineSimdMP::AddVectDensity_Impl<4>();
