#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/painter/images/instruction_set.h"
#include "fluid/fluid_engine.h"
#include "fluid/aligned_array.h"
#include "fluid/fluid_pace.h"
#include "fluid/ping_pong_buffer.h"

struct AdvectRowPlanes;
struct DiffuseRowFactors;

// The plain engine: every plane a flat array, each phase of the step spread
// over OpenMP threads by rows. U and V, DensRGB and MidRGB are interleaved
// cell by cell; Mass, DensA and DensRGB are double-buffered and flipped
// together after the transport. Every pass gives the same bits for any
// number of threads.
class FluidEngineCPP : public FluidEngine
{
public:
    FluidEngineCPP(int width, int height, FluidParams* params);
    ~FluidEngineCPP() override;

    // Whole-sheet operations on the user's command; each ends with the
    // owner's ActionFluidEnd so that it becomes an undo step.
    void WetAllCanvas() override;
    void DryAllCanvas() override;
    void DryFastAllCanvas() override;
    unsigned int GetPixelColor(int x, int y) override;
    bool Init() override;
    bool Step(int stepCounter, Image* image, int mode) override;
    void* Layer_GetData(FluidEngine_LayerType::Enum type, int access) override;
    FluidPlaneView Layer_GetView(FluidEngine_LayerType::Enum type, int access) override;
    void ClearAll() override;
    void EndCopyState() override;
    // Adds the second buffers: DensRGB_prev (one picture per channel),
    // DensA_prev and Mass_prev.
    bool DumpLayers(QString folder, QString prefix) override;

    // Step phases. Each visits the processing box and, except the drying,
    // only cells whose change mark is not 0.
    void ComputeBoundingBox(std::uint8_t* changeMap, float const* mass);
    void RenderAll(Image* image);
    void DryDensity(float* mass, float* midRGB, float* midA, float* densRGB, float* densA);
    void DiffusionLight(float const* uv, float* uvDiffused, float const* mass, std::uint8_t const* changeMap);
    void Diffusion(float const* uv, float* uvDiffused, std::int32_t* flow, float const* paper, float const* mass,
                   float const* densA, float const* midA, std::uint8_t const* changeMap);
    void AddVectVelocity(float const* uvDiffused, float* uv, float* ratio, float const* mass,
                         std::uint8_t const* changeMap);
    void AddVectVelocitySplit(float const* uvDiffused, float* splitU, float* splitV, float* ratio, float const* mass,
                              std::uint8_t const* changeMap);
    void ProjectVelocity(float* uv, float* temp1, float* temp2, float const* splitU, float const* splitV,
                         std::uint8_t const* changeMap);
    void AddVectDensity(std::int32_t* flow, float* ratio, float* massDst, float* densRGBDst, float* densADst,
                        float const* massSrc, float const* densRGBSrc, float const* densASrc, float const* uv,
                        std::uint8_t const* changeMap);
    void RenderBlend(Image* image, int mode, float const* midRGB, float const* midA, float const* densRGB,
                     float const* densA, std::int32_t const* flow, float const* mass);
    void CatchUpPicture(Image* image) override;
    // The lazy planes (Init), in 2 MB pieces. A sheet whose lazy planes
    // would take more than an eighth of the machine's memory keeps them
    // unbacked (an 8000 x 6000 sheet's take 3.6 GB), as strokes rarely
    // cover all of one that large.
    bool BringPlanesIn(std::function<bool()> const& more) override;

    // The row loops of the drying, the diffusion, the advection, the
    // projection, the transport and the picture: vector blocks (the
    // default) of an instruction set (the widest the processor offers by
    // default), or cell by cell. All give the same bits; the choice is for
    // the tests and the benchmark that compare them.
    enum class RowLoop
    {
        Vector,
        Scalar,
    };
    void SetRowLoop(RowLoop loop) { mRowLoop = loop; }
    void SetRowInstructionSet(InstructionSet set) { mRowInstructionSet = set; }

    // What a step that did not simulate renders when something was painted:
    // only the cells changed since the wet region was last rendered (the
    // default), or the whole wet region again; and what a step that did
    // simulate reports for compositing: only the pixels whose picture or
    // shading changed (the default), or its whole processing box. Both leave
    // the same pixels; the choice is for the tests and the benchmarks that
    // compare them.
    enum class RenderRegion
    {
        Changed,
        WholeWetRegion,
    };
    void SetRenderRegion(RenderRegion region) { mRenderRegion = region; }

    // The two outermost columns and rows on each side take the given values
    // (left, right, then top and bottom over the corners).
    template <class T>
    void SetBoundary(T* plane, T left, T right, T top, T bottom);
    // The same cells of the velocity pairs, pointing out of the sheet.
    void SetVelocityBoundary(float* uv);

    // Arrays the step works on (current side of each pair).
    float* GetSplitU() const { return mArrays.splitU.get(); }
    float* GetSplitV() const { return mArrays.splitV.get(); }
    float* GetTemp1() const { return mArrays.temp1.get(); }
    float* GetTemp2() const { return mArrays.temp2.get(); }
    float* GetRatio() const { return mArrays.ratio.get(); }
    float* GetVelocity() const { return mArrays.uv.get(); }
    float* GetDiffusedVelocity() const { return mArrays.uvDiffused.get(); }
    PingPongBuffer<float> const& GetMassBuffer() const { return mArrays.mass; }
    PingPongBuffer<float> const& GetDensABuffer() const { return mArrays.densA; }
    PingPongBuffer<float> const& GetDensRGBBuffer() const { return mArrays.densRGB; }

    // Each pass of a step on the team, half of it, a quarter or one thread,
    // whichever ran fastest lately: on a machine whose cores other programs
    // keep busy, a team waiting at every row block for its slowest thread
    // can be slower than a few threads. The planes come out the same on any.
    // A pass whose work a cell differs by step has a pace for each form.
    enum Pass
    {
        kSearchPass,
        kDryingPass,
        kDiffusionPass,
        kFullDiffusionPass,
        kVelocityPass,
        kSplitVelocityPass,
        kProjectionPass,
        kTransportPass,
        kRenderingPass,
        kPassCount
    };
    // For the tests of what each pass is timed on.
    FluidPace const& GetPace(Pass pass) const { return mPaces[pass]; }

protected:
    // Called before each array of Init is allocated; lets a test fail one.
    virtual void BeforeAllocation(std::size_t bytes) {}

private:
    struct Arrays
    {
        AlignedPlane<float> splitU;
        AlignedPlane<float> splitV;
        AlignedPlane<std::int32_t> flow;
        AlignedPlane<float> ratio;
        AlignedPlane<float> midA;
        AlignedPlane<std::uint8_t> changeMap;
        AlignedPlane<float> temp1;
        AlignedPlane<float> temp2;
        AlignedPlane<float> midAWholeCanvas;
        AlignedPlane<float> paper;
        AlignedPlane<float> uv;
        AlignedPlane<float> uvDiffused;
        AlignedPlane<float> midRGB;
        PingPongBuffer<float> densRGB;
        PingPongBuffer<float> densA;
        PingPongBuffer<float> mass;
        // Which cells held more than 10 of dissolved pigment before the drying pass.
        AlignedPlane<std::uint8_t> pigmentMask;
        // One flag per row: the row has cells whose transport pull reaches
        // beyond the rows next to its block (summed after the blocks).
        AlignedPlane<std::uint8_t> farPullRows;
        // Per cell, the pigment amount (dissolved plus settled) the picture
        // was last drawn with: the paper relief over the layers reads it.
        AlignedPlane<float> shownTotals;

        void Swap(Arrays& other);
    };

    // Zeroed; lazy: the pages are backed only once written. On a cache-line
    // boundary, so that a row loop's vectors of cells lie on whole lines.
    template <class T>
    AlignedPlane<T> Allocate(std::size_t count, bool lazy = false);
    void SyncPairsOutside(BoundingBox<int> const& box);
    // Whether the passes take the vector row loops: chosen, and every plane
    // index the lanes compute (three floats a cell at the most) fits them.
    bool VectorRows() const { return mRowLoop == RowLoop::Vector && 3 * std::int64_t(mSize) + 8 <= INT32_MAX; }
    // The diffusion's factors as the parameters stand.
    DiffuseRowFactors DiffusionFactors() const;
    // The advection over box; the largest velocity component read.
    float AdvectVelocity(AdvectRowPlanes const& planes, BoundingBox<int> const& box) const;
    void SumPulls(float* ratio, float const* uv, std::uint8_t const* changeMap, BoundingBox<int> const& box);
    void Distribute(float const* ratio, float* massDst, float* densRGBDst, float* densADst, float const* massSrc,
                    float const* densRGBSrc, float const* densASrc, float const* uv, std::uint8_t const* changeMap,
                    BoundingBox<int> const& box);
    // The picture of the box drawn row by row beside what it held, and the
    // shown pigment amounts of the box and its ring taken anew: the pixels
    // whose picture changed and those whose shading reads a changed amount.
    BoundingBox<int> RenderTracked(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                   float const* midRGB, float const* midA, float const* densRGB, float const* densA,
                                   std::int32_t const* flow, float const* mass);

    FluidPace mPaces[kPassCount];
    FluidPaceTrials mTrials;
    double ProcessCells() const;
    // A full step whose picture waits: what it would have drawn is kept in
    // the held box; the rest of the picture shows its cells as they are.
    void HoldPicture(Image* image);

    // The arrays Init leaves unbacked, in the order they are brought in.
    struct LazyArray
    {
        void* data;
        std::size_t bytes;
    };
    std::vector<LazyArray> LazyArrays() const;

    Arrays mArrays;
    // How far BringPlanesIn has come over LazyArrays: the array, and the
    // bytes of it done.
    std::size_t mBringInArray = 0;
    std::size_t mBringInDone = 0;
    // The geometry the arrays were allocated for, put back when Init fails.
    Geometry mArraysGeometry;
    // Where the two sides of the Mass, DensA and DensRGB pairs may differ:
    // the cells the last transport wrote, and every region the step has
    // worked on (or that painting and requests added to it) since. Outside
    // it both sides hold the same values, so a flip never brings back
    // water or pigment from an older step.
    BoundingBox<int> mPairsDifferBBox;
    RowLoop mRowLoop = RowLoop::Vector;
    InstructionSet mRowInstructionSet = best_instruction_set();
    RenderRegion mRenderRegion = RenderRegion::Changed;
    // The processing box and the picture as of the last rendering that
    // covered the whole box with no step simulated since: until one of them
    // differs, cells outside the painted boxes still show in the picture as
    // they are.
    struct RenderedWetRegion
    {
        bool valid = false;
        BoundingBox<int> process;
        Image const* image = nullptr;
        int imageWidth = 0;
        int imageHeight = 0;
        int stride = 0;
    };
    RenderedWetRegion mRendered;
    // Whether every cell's shown amount holds what its picture was last
    // drawn with; the parameters the shading over the layers read then.
    bool mShownTotalsValid = false;
    struct ShadeParams
    {
        float values[8] = {};
        bool operator==(ShadeParams const& o) const;
    };
    ShadeParams ShadeParamsNow() const;
    ShadeParams mShownShade;
};
