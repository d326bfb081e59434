#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/painter/tools/brush.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/raster_dab.h"
#include "parameters/parameters.h"

class Image;

// What the simple brush and the raster eraser have in common: SIZE,
// OPACITY, HARDNESS and STEP (ids 0 to 3 of Ids) mirrored into working
// variables at the start of every step, the dab table regenerated when one
// of the first three changed, the stroke start and the frame of a step, the
// size keys, the circular cursor and the pressure set.
//
// Strokes run on the painter thread; the cursor is made on the GUI thread
// from the size the last step published.
template <class Ids>
class RasterBrush : public Brush
{
public:
    using TParameters = Parameters<Ids>;
    using TEnum = Ids;

    RasterBrush(ToolId::Enum id, Mouse const* mouse, int width, int height);

    // Ends the stroke; no further dab is stamped for it.
    void StopDrawing() override;
    void UpdateParams() override;
    // SIZE becomes v * 1.1 + 1 (v / 1.1 - 1), limited to its range; the
    // brush takes it at its next step.
    void IncreaseBrushSize() override;
    void DecreaseBrushSize() override;
    // A black circle of radius SIZE * scale around the whole-pixel position.
    BrushCursorShape const* GenerateCursor(Coord2d<float> position, float scale) override;
    // True outside strokes: after construction and StopDrawing.
    virtual bool Finished() const { return mFinished; }

    // The pressure set becomes a snapshot of the parameters: the values at
    // the stroke's start, from which pen pressure sets them.
    void ResetPressureParameters();
    // The dab table as an opaque grey picture of trunc(2 SIZE) pixels square.
    std::unique_ptr<Image> CreateDabImage() const;

    // The seed the dither noise restarts from at every stroke start.
    void SetDitherSeed(std::uint64_t seed) { mDitherSeed = seed; }

    bool mFirstDab = true;
    raster_dab::DabMask mDab;
    bool mFinished = true;
    Coord2d<float> mSamplePos;
    float mSize = 0;
    float mOpacity = 0;
    float mHardness = 0;
    float mStep = 0;
    std::unique_ptr<MousePosBuffer> mpPositions;
    TParameters mParameters;
    TParameters mPressureParameters;
    // The live parameters hold pressure on top of mPressureParameters: a
    // snapshot taken now would take the raised values as the stroke's own.
    bool mPressureOnParameters = false;
    raster_dab::DitherNoise mNoise;
    std::uint64_t mDitherSeed = raster_dab::DitherNoise::DEFAULT_SEED;
    // mSize as the cursor reads it on the GUI thread.
    std::atomic<float> mCursorSize{0.0f};

protected:
    // Registers a float parameter named after its id, bound to target.
    void AddFloatParameter(Ids id, float min, float max, float value, float* target);
    // The four dab parameters of every raster brush: SIZE from sizeMin to
    // 100 starting at size, OPACITY 0..1 at 0.5, HARDNESS 0..5 at 0, STEP
    // 1..100 at 20.
    void AddDabParameters(float sizeMin, float size);
    // Fills the dab table from the working variables.
    virtual void GenerateDab() = 0;

    // The stroke start shared by both brushes: arms the first dab, restarts
    // the noise, regenerates the dab, fills the position buffer with the
    // mapped pointer position and refills the pressure set. Returns that
    // position.
    Coord2d<float> StartStroke(AffineTransformMapper const& m);
    // The head of a step: takes the parameters, then, when the brush draws
    // and this is the first step or the pointer moved, appends the mapped
    // pointer position and opens an inverted box. False when there is
    // nothing to draw.
    bool BeginStep(AffineTransformMapper const& m);
    // Grows the step's box by a dab at centre; false when it is no dab.
    bool AddDab(Coord2d<float> centre) { return raster_dab::grow_by_dab(mChangedBox, centre, DabRadius()); }
    // Clamps and reports the box (an inverted box reports nothing) and
    // disarms the first dab.
    void EndStep();

    float DabRadius() const { return raster_dab::dab_radius(mSize); }
};

extern template class RasterBrush<BrushSimpleParameterIds::Enum>;
extern template class RasterBrush<BrushEraserParameterIds::Enum>;
