#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <cfloat>

#include <functional>
#include <memory>
#include <vector>

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/tools/stroke_state.h"
#include "common/painter/tools/tool.h"
#include "debug/statistics_bunch.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/coord2d.h"

class Image;
class ImageOneFrame;
class Mouse;
class ParameterFloat;
class QPainter;
class QThread;
struct AffineTransformMapper;

// A brush's cursor outline as its GenerateCursor last made it.
struct BrushCursorShape
{
    // x, y pairs, in the coordinates in which the cursor is drawn.
    std::vector<float> mPoints;
    // Red, green, blue, alpha per point, for the brushes that fill the shape.
    std::vector<unsigned char> mColors;
    int mCount = 0;
    // Around the points; empty until a shape is made.
    BoundingBox<float> mBox{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
};

// A tool that paints or picks from the canvas: the pointer state it reads,
// its targets, the stroke life cycle (start, one step per painter tick,
// stop), the pen pressure, the cursor, stroke listeners and named statistics
// printed when the brush goes.
//
// The painter thread runs the strokes; the GUI thread reads the cursor
// without a lock. The listener lists have their own "Callbacks_mutex".
class Brush : public Tool
{
public:
    using Hook = std::function<BoundingBox<int>(ImageOneFrame*, ColorMixMode::Enum, bool)>;

    Brush(ToolId::Enum id, Mouse const* mouse, int width, int height);
    // Writes the statistics, when there are any, to standard error.
    ~Brush() override;

    // The targets; the size follows each target when it is set and the image
    // at every step.
    void SetImage(Image* image);
    void SetImageOneFrame(ImageOneFrame* frame);

    float GetPressure() const;

    // Begins a stroke. The tool manager then calls StartDrawingInternal.
    void StartDrawing();
    // One step, drawing or idle.
    void Update(AffineTransformMapper const& view);

    // A listener of stroke starts on thread (or CALLBACKS_ANY_THREAD); with
    // callNow it also runs at once when the brush is drawing.
    void AddDrawingStartedCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    // A listener of steps that end idle; with callNow it also runs at once
    // when the brush is idle.
    void AddIdleStepCallback(QThread* thread, std::function<void()> const& function, bool callNow);

    // Pointer release. The base ends the stroke at once.
    virtual void StopDrawing();
    // Ends the stroke at once and drops the pressure to 0.
    virtual void StopDrawingInternal();
    virtual bool IsDrawing() const;
    virtual void Draw();
    // The cursor's box in whole pixels; empty when there is no cursor.
    virtual BoundingBox<int> GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view);
    // Draws the cursor outline point by point, black over light background
    // pixels and white elsewhere; returns the box of GetCursorBoundingBox.
    // The base ignores outsideColor (the packed colour under points outside
    // the background).
    virtual BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                        Image const* background, int outsideColor);
    virtual void UpdateParams() = 0;
    virtual void IncreaseBrushSize();
    virtual void DecreaseBrushSize();
    // Pen pressure, clamped to 0..1; mWacomPressure follows at the next step.
    virtual void SetPressure(float pressure);
    virtual BrushCursorShape const* GenerateCursor(Coord2d<float> position, float zoom);
    // What GenerateCursor takes as its scale for the canvas view the cursor
    // is drawn in (canvas to widget): the base, the view's zoom.
    virtual float GetCursorScale(AffineTransformMapper const& view) const;
    // One painting step of the concrete brush. Steps also run while idle: a
    // brush with no work left must leave the target alone then.
    virtual void UpdateInternal(AffineTransformMapper const& view) = 0;
    virtual void StartDrawingInternal(AffineTransformMapper const& view);

    // The state of the stroke in progress: the one the stroke session
    // handed over (null: the brush's own, for a brush driven without one).
    // The holder keeps it for as long as the brush may step.
    void UseStrokeState(StrokeState* state) { mpStroke = state ? state : &mOwnStroke; }
    StrokeState& Stroke() { return *mpStroke; }
    StrokeState const& Stroke() const { return *mpStroke; }

    ImageOneFrame* mpImageOneFrame = nullptr;
    Mouse const* mpMouse;
    Image* mpImage = nullptr;
    // Pixels changed by the current stroke; the concrete brushes grow it.
    BoundingBox<int> mChangedBox;
    BrushCursorShape mCursor;
    // Steps since the stroke started: the first step of a stroke sees 1.
    int mStepCount = 0;
    // "Brush::mWacomPressure", 0..1, mirrored into mWacomPressure.
    std::unique_ptr<ParameterFloat> mpWacomPressureParameter;
    float mWacomPressure = 0;
    float mWacomPressurePrevious = 0;
    // A pen pressure arrived during the current stroke.
    bool mPressureReceived = false;
    // Cleared by the canvas widget when it hands over a pen sample.
    bool mNoPenInput = true;
    // Set on the painter thread, read by the canvas widget as it paints.
    std::atomic<bool> mDrawing{false};
    int mWidth;
    int mHeight;
    // For the concrete brushes; the base only keeps it.
    Hook mHook;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mDrawingStartedCallbacks;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mIdleStepCallbacks;
    StatisticsBunch mStatistics;
    // Invalid until the first step.
    QElapsedTimer mFpsTime;
    // Steps per second at the last step.
    float mFps = 0;

private:
    StrokeState mOwnStroke;
    StrokeState* mpStroke = &mOwnStroke;
};
