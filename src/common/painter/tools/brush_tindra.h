#pragma once

#include <map>
#include <memory>

#include "common/painter/images/image_one_frame.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/strings.h"
#include "parameters/owner_alive.h"
#include "parameters/parameters.h"

class LayerManager;
class Palette;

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

    // Time samples per step (M) and segment subdivisions (S) for the flags.
    void GetIterationCounts(float& samples, int& subdivisions) const;
    // Time samples per chunk for M samples per step; at least 1.
    int ComputeChunkSize(float samples) const;
    // One step of the stroke, chunk by chunk.
    void UpdatePaint(AffineTransformMapper const& view);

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

    // The live brush parameters, after the variables they drive.
    Parameters<BrushTindraParameterIds::Enum> mParameters;
    Parameters<BrushTindraParameterIds::Enum> mStrokeParameters;
    // The strings' part of the stroke-start snapshot.
    Parameters<StringsParameterIds::Enum> mStrokeStringsParameters;
    ModeParameters mModeParameters;
    ModeStringsParameters mModeStringsParameters;

private:
    void CreateModeParameterSets(StringsMouseFollowMode::Enum mode);
    void OnMouseFollowModeChanged();
    void SetPartNum(double value);

    // The mode the live sets hold.
    int mLastMouseFollowMode = StringsMouseFollowMode::FREE;
    OwnerAlive<BrushTindra> mAlive{this};
};
