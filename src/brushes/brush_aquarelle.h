#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/brush_aquarelle_hooks.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "parameters/coord2d.h"

class BrushAquarellePrerendEngine;
class FluidEngine;
class Palette;
class ParameterString;
class QTimer;

// The sizes the size keys step through, in the SIZE parameter's input units.
using BrushSizeStepTable = std::array<int, 26>;
BrushSizeStepTable const& brush_size_steps();

// The base of every brush that works on the wet canvas: the seven paint media
// and the smudge, eraser, blend, blow, wet and dry tools. It runs the stroke
// (start, one step per main-loop pass turning the smoothed pointer path into
// spaced dabs, the finishing tail after the pen is lifted), keeps the
// four-point position buffer, the circle cursor, the size steps, the values
// the derived brushes' parameters write, and the binding to the fluid engine
// and the prerender engine of the current engine family, which the brush
// manager sets and the brush never owns.
//
// Everything runs on the painter thread but DrawCursor and GenerateCursor,
// which the canvas widget calls on the GUI thread; they read only mSize and
// write only the cursor.
class BrushAquarelle : public Brush, public BrushAquarelleHooks
{
    Q_OBJECT

public:
    BrushAquarelle(ToolId::Enum id, Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelle() override;

    // Pen-up: a one-step stroke becomes a click with one more step; a mouse
    // stroke of a tool other than blow, wet and dry goes on in the finishing
    // tail while the pointer moves.
    void StopDrawing() override;
    // The circle, each edge light over dark paint and dark over light paper.
    BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                Image const* background, int outsideColor) override;
    void IncreaseBrushSize() override;
    void DecreaseBrushSize() override;
    BrushCursorShape const* GenerateCursor(Coord2d<float> centre, float scale) override;
    // The canvas length one pixel of the view spans (the inverse of its
    // zoom), which GenerateCursor divides SIZE by: the circle on screen is
    // as wide as the mark on the canvas at any zoom.
    float GetCursorScale(AffineTransformMapper const& view) const override;
    // The stroke step (brush_aquarelle_stroke.cpp).
    void UpdateInternal(AffineTransformMapper const& view) override;
    void StartDrawingInternal(AffineTransformMapper const& view) override;

    virtual void StopFinishTimer();
    virtual ParameterFloat* GetHardnessParam() { return nullptr; }
    // Refills the stroke snapshot with listener-free clones of the brush's parameters.
    virtual void SnapshotParameters() = 0;
    // Hands the picture to the prerender engine, when one is bound.
    virtual void SetBrushTexture(QString const& path);
    // The texture chosen by the user: loaded, then its path stored in
    // "BrushAquarelle::TEXTURE_PATH". A path outside the brush texture
    // folders, or a picture that cannot be read, keeps the current texture
    // and path (false). Painter thread.
    bool LoadTexture(QString const& path);
    // The stored texture path, UTF-8; empty at first. Painter thread.
    std::string GetTexturePath() const;
    virtual float GetStep() const { return mStep; }
    // The ADD_WATER value of a paint medium, read by the batched footprint; 0
    // for the other tools.
    virtual float GetAddWater() { return 0.0f; }

    // On: the finishing tail runs, the 40 ms timer (re)started; off: stopped.
    void SetFinishing(bool on);
    // The footprint for the brush's SIZE, HARDNESS and PRESSURE.
    void RebuildFootprint();
    // 0.9 x SIZE / scale, at least 0.5; 0.5 for a scale below 0.01. SIZE as
    // the last step saw it.
    float GetCursorRadius(float scale) const;

    // Builds the batched footprint of the paint media (mode 2) and the blend
    // tool (mode 0) in Prerend. In the second engine family, which has no
    // BrushOne, Prerend stays as the look made it and only the batch origin
    // and the last-dab extent follow.
    void AccumulateDabFootprint(int mode, int batchSize, float spacing);

    Coord2d<int> mPrevDab{0, 0};
    Palette* mpPalette;
    FluidEngine* mpFluidEngine = nullptr;
    BrushAquarellePrerendEngine* mpPrerendEngine = nullptr;
    bool mFirstDab = true;
    bool mFinishing = false;
    float mDistanceSinceDab = 0;
    Coord2d<float> mSample{0, 0};
    Coord2d<float> mPrevSample{0, 0};
    Coord2d<int> mDab{0, 0};
    Coord2d<float> mBatchOrigin{0, 0};
    float mSize = 0;
    // mSize as the cursor reads it on the GUI thread; published by every step.
    std::atomic<float> mCursorSize{0};
    float mOpacity = 0;
    float mHardness = 0;
    float mPressure = 0;
    float mStep = 0;
    bool mKeepLayerWet = false;
    ColorMixMode::Enum mBlendingMode = ColorMixMode::NORMAL;
    std::unique_ptr<MousePosBuffer> mpPosBuffer;
    std::unique_ptr<ParameterString> mpTexturePathParam;
    std::string mTexturePath;
    int mDabCount = 0;
    QTimer* mpFinishTimer;
    int mBatchCount = 0;

private:
    // Into the stroke state, when the brush is made and at each press. (The
    // idle steps' smoothing is refilled at the press, so a change made
    // between strokes shows from the next one.)
    void ReadLazyMouseStrength();
    // One dab position of the stroke step: footprint refresh, batching, and
    // the engine dab when the batch is full.
    void DabPosition(float pressure, float spacing, int batchLimit);
    void EngineDab();
};
