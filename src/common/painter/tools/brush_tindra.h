#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "common/painter/images/image_one_frame.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/strings.h"
#include "parameters/color_a.h"
#include "parameters/owner_alive.h"
#include "parameters/parameters.h"

class ParallelPieces;

class BrushTindra;
class EditorPath;
class ImageOneFrameTindra;
class LayerManager;
class Palette;
struct SvgMesh;
namespace tindra {
class PolygonScratch;
}

// What one chunk of a step hands to the parallel pass; written before the
// region opens, only read inside it.
struct TindraChunk
{
    BrushTindra* brush = nullptr;
    // The mapped states: second-newest, newest, oldest, second-oldest.
    Coord2d<float> const* p2 = nullptr;
    Coord2d<float> const* p3 = nullptr;
    Coord2d<float> const* p0 = nullptr;
    Coord2d<float> const* p1 = nullptr;
    ColorA8 const* colour = nullptr;
    int end = 0;
    int first = 0;
    int step = 1;
    // Palette entries per particle when every string keeps one colour.
    int stride = 0;
    // The chunk's first and last time sample.
    int G = 0;
    int L = 0;
    float inverseM = 0;
    float inverseS = 0;
    float M = 0;
    int S = 0;
    // Trajectory sample bounds, in thousandths of a step.
    float TG = 0;
    float TL = 0;
    float milli = 0.001f;
    float alpha = 0;
};

// The string brush (tool TINDRA): a chain of particles that follows the
// pointer and paints the motion between its kept states, through a coverage
// frame of its own. A stroke fades in when it starts and out after release.
//
// The brush keeps its own and the strings' parameters once per mouse-follow
// mode: switching the strings' mode saves the live values into the old
// mode's copies and loads the new mode's, except BLENDING_MODE and OPACITY,
// which all modes share.
//
// The painter thread drives it: steps, stroke start and stop and the mode
// listener (registered for the brush's own thread). Values set from other
// threads reach the variables the brush paints with only in UpdateParams.
class BrushTindra : public Brush
{
public:
    using ModeParameters =
        std::map<StringsMouseFollowMode::Enum, std::unique_ptr<Parameters<BrushTindraParameterIds::Enum>>>;
    using ModeStringsParameters =
        std::map<StringsMouseFollowMode::Enum, std::unique_ptr<Parameters<StringsParameterIds::Enum>>>;

    // The fade table's room; a fade step too small to reach 1 within it
    // ends the table at 1 on its last entry.
    static constexpr int FADE_TABLE_CAPACITY = 1008;

    // Built on the thread that drives it. Without a pointer the chain
    // follows one resting at the origin; palette and layers may be null.
    explicit BrushTindra(Mouse const* mouse = nullptr, int width = 0, int height = 0, Palette* palette = nullptr,
                         LayerManager* layerManager = nullptr);
    ~BrushTindra() override;
    BrushTindra(BrushTindra const&) = delete;
    BrushTindra& operator=(BrushTindra const&) = delete;

    // Release: the stroke keeps running until its fade-out has run down.
    void StopDrawing() override;
    void UpdateParams() override;
    // PART_NUM up by a tenth and one, or down likewise, within its range.
    void IncreaseBrushSize() override;
    void DecreaseBrushSize() override;
    // One black dot per drawn particle of the second-oldest state.
    BrushCursorShape const* GenerateCursor(Coord2d<float> position, float zoom) override;
    // One tick: parameters, one simulation step, the stroke's paint while
    // it runs, then the kept states shift.
    void UpdateInternal(AffineTransformMapper const& view) override;
    void StartDrawingInternal(AffineTransformMapper const& view) override;

    // The stroke-start snapshot of the live brush and strings parameters,
    // the base of the pressure-mapped values.
    void StoreStrokeParameters();

    // One chunk's fade: builds the smoothstep table for the step and moves
    // the fade level one entry up (or down after release).
    void FadePrerender(float step);
    // The fade steps FADE gives: 0 for no fade, else 1 to 10.
    static float FadeStepsFor(float fade);

    // Time samples per step (M) and segment subdivisions (S) for the flags;
    // those of the vector export while a vertex sink is installed.
    void GetIterationCounts(float& samples, int& subdivisions) const;
    void GetIterationCounts(float& samples, int& subdivisions, bool forSink) const;
    // Time samples per chunk for M samples per step; at least 1.
    int ComputeChunkSize(float samples) const;
    // The intensity a chunk is composed with, for M samples, S subdivisions
    // and the inverse q of the view's horizontal scale.
    float ComputeChunkAlpha(float samples, int subdivisions, float q) const;
    // The frame's draw mode and divisor switches for a chunk.
    void SetupFrame(bool fill);
    // One step of the stroke, chunk by chunk: the motion of every particle
    // from the second-oldest to the second-newest state, sampled, put into
    // the frame and drawn onto the layer after every chunk (or written to
    // the vertex sink instead).
    void UpdatePaint(AffineTransformMapper const& view);
    // The parallel pass over the particles of one chunk: every member of
    // the team runs it, taking pieces of particles as it comes free; member
    // numbers its own polygon scratch.
    void RunMegaIterations(TindraChunk const& chunk, ParallelPieces& particles, int member);
    // Every drawn particle stamped as one saturated white pixel.
    void DrawStrings(AffineTransformMapper const& view);
    // The vertex sink's start and end columns; nothing without a sink.
    void WriteFirstVertexColumn(AffineTransformMapper const& view);
    void WriteLastVertexColumn(AffineTransformMapper const& view);

    // Counts for the export dialogs: quadrilaterals of one step of the
    // polygon fill at detail (the live one when negative), and the rows and
    // columns of the vertex grid.
    int GetPolygonsCount(int detail, bool forExport);
    int GetStringVertexCount(int detail) const;
    int GetPathVertexCount(EditorPath const& path, int detail) const;
    void GetVertexCounts(EditorPath const& path, int stringDetail, int pathDetail, int& rows, int& columns) const;

    Strings mStrings;
    Palette* mpPalette = nullptr;
    LayerManager* mpLayerManager = nullptr;

    // The variables the brush parameters drive.
    bool mDoFill = true;
    bool mDoFillPolygons = false;
    int mFillPolygonsDetail = 1;
    float mFade = 1.0f;
    int mDetail = 1;
    float mOpacity = 0.3f;
    bool mUseSplines = true;
    int mStep = 1;
    bool mUseAntiAliasing = true;
    ImageOneFrameMixMode::Enum mBlendingMode = ImageOneFrameMixMode::NORMAL;
    bool mDrawStrings = false;

    float mFadeSteps = 0.0f;
    float mFadeLevel = 0.0f;
    int mFadeIndex = 0;
    // The fade table's last index.
    int mFadeTableLength = 0;
    bool mFadingOut = false;
    // Off while a stroke repaint draws a quick draft.
    bool mFullQuality = true;
    float mStrokeScale = 1.0f;
    int mRepaintIterations = 40;
    int mRepaintSubdivisions = 2;
    // While non-zero, steps leave the parameters alone (stroke repaint).
    int mParamsLockCount = 0;
    // The vector export's vertex grid; when set, steps write vertices into
    // it instead of painting. Not owned.
    SvgMesh* mpVertexSink = nullptr;
    // Exponents of the subdivisions and time samples while exporting.
    int mSinkStringDetail = 0;
    int mSinkPathDetail = 0;

    // The live brush parameters, after the variables they drive.
    Parameters<BrushTindraParameterIds::Enum> mParameters;
    Parameters<BrushTindraParameterIds::Enum> mStrokeParameters;
    // The strings' part of the stroke-start snapshot.
    Parameters<StringsParameterIds::Enum> mStrokeStringsParameters;
    // The live parameters hold pressure on top of the snapshot, which a
    // stroke start then keeps.
    bool mPressureOnParameters = false;
    ModeParameters mModeParameters;
    ModeStringsParameters mModeStringsParameters;

private:
    // The particle range of the current mode: a (1 in the head mode) and
    // end = min(n + a, 301).
    int FirstParticle() const;
    int EndParticle() const;
    ImageOneFrameTindra* TindraFrame() const;
    // Draws the frame onto the layer: through the painter's hook, else
    // straight onto the target image.
    BoundingBox<int> DrawFrame(ImageOneFrameTindra* frame, ImageOneFrameMixMode::Enum mode);
    bool CanDrawFrame(ImageOneFrameTindra const* frame) const;
    void WriteVertexCap(AffineTransformMapper const& view, bool atEnd);
    void CreateModeParameterSets(StringsMouseFollowMode::Enum mode);
    void OnMouseFollowModeChanged();
    void SetPartNum(double value);

    // The mode the live sets hold.
    int mLastMouseFollowMode = StringsMouseFollowMode::FREE;
    // The four kept states mapped into the image for the current step.
    std::array<Coord2d<float>, StringVec::CAPACITY> mMapped[4];
    // One polygon scratch per thread of the parallel pass.
    std::vector<std::unique_ptr<tindra::PolygonScratch>> mPolygonScratch;
    OwnerAlive<BrushTindra> mAlive{this};
};
