#pragma once

#include "common/painter/editors/affine_transform.h"
#include "debug/statistics_bunch.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/delayed_events.h"
#include "parameters/qmutex_log.h"

#include <QColor>
#include <QLineF>
#include <QSize>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Canvas;
class Image;
class QPainter;
class Renderer;

// The view of the canvas: zoom, rotation, mirror and pan (plus the transient
// transform of a two-finger gesture), the render image holding the visible
// part of the canvas under that transform, the safe boundary and the guides.
//
// Navigation is requested, never applied on the spot: every request is
// queued and runs at the start of the next Update, under mMutex, in the order
// asked, whatever thread asked. Update also renders what changed of the
// canvas into the render image and tells the widget through Updated.
//
// mTransform (canvas to view) and mInverseTransform (view to canvas) map the
// canvas's full-resolution pixel coordinates; readers on other threads copy
// them through GetTransforms.
//
// The viewport belongs to the thread it lives on (the viewport thread once
// the canvas widget has moved it there): Update, Resize and Allocate run
// there only. Update renders into mpRenderImage and then publishes what it
// changed into a second image with the view it was rendered for; the widget
// draws that published frame and never waits for a render. Lock order:
// mMutex, then mShownMutex.
class Viewport : public QObject
{
    Q_OBJECT

public:
    class Grid;

    // freeMemory frees memory for a retried allocation of the render image
    // (the oldest undo steps); empty: nothing can be freed. The renderer is
    // not kept.
    Viewport(Canvas* canvas, Renderer* renderer, std::function<bool()> freeMemory = {});
    ~Viewport() override;

    Viewport(Viewport const&) = delete;
    Viewport& operator=(Viewport const&) = delete;

    // Queued view changes; each schedules an update.
    void FitToWindow();
    void FitToCenter();
    void MovingStart();
    void MovingEnd();
    void Move(int x, int y, int prevX, int prevY);
    void Flip();
    void SetRotation(float degrees);
    void ResetRotation() { SetRotation(0.0f); }
    void AddRotation(int steps);
    void IncreaseRotation() { AddRotation(1); }
    void DecreaseRotation() { AddRotation(-1); }
    void AddRotation(float degrees, Coord2d<float> viewPoint);
    void AddScale(int steps);
    void AddScale(int steps, Coord2d<float> viewPoint);
    void AddScale(float factor, Coord2d<float> viewPoint);
    void SetScale(float scale);
    void SetScale(float scale, Coord2d<float> viewPoint);
    void Zoom100();
    void ZoomIn();
    void ZoomOut();
    // A two-finger gesture from its start line to its current line (view
    // coordinates); finished folds it into the view.
    void GestureTransform(QLineF const& startLine, QLineF const& currentLine, bool finished);
    void AddDelayedEvent(std::function<void()> const& function);

    // Immediate: the new view size and a pan by (dx, dy).
    void Resize(int width, int height, int dx, int dy);
    // Arranges one Update on the viewport's own thread, from any thread; any
    // number of calls before it runs cost one update.
    void ScheduleUpdate();
    // Grows the render image to the view (with slack) and invalidates the view.
    void Allocate();

    void AddOnTransformChangedCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    void AddOnResizedCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    void AddOnSafeBoundaryVisibleCallback(QThread* thread, std::function<void(bool)> const& function, bool callNow);
    void SetSafeBoundaryVisible(bool visible);

    // Copies the needed part of the published render image 1:1 onto the
    // widget, the background around the canvas and the guides when shown.
    void DrawOnWidget(QPainter* painter, QRectF const& paintRect, bool drawChecker);
    // Calls draw with the published render image and the view transform it
    // was rendered for, under the lock that keeps them together.
    void WithShownFrame(std::function<void(Image const* image, AffineTransformMapper const& view)> const& draw) const;
    // The same for the view rectangle of one canvas box.
    void DrawBoxOnWidget(QPainter* painter, BoundingBox<int> const& box, bool drawChecker);
    // Paints the safe-boundary bands and their inner edge onto target.
    void DrawSafeBoundary(Image* target);

#ifndef NDEBUG
    // Debugging aids, left out of release builds: on every 200th call, or
    // when forced, the render image ("mpRenderImage_<n>.png") or its view
    // part ("viewport_<n>.png") is saved in the working folder; a view box
    // is outlined in red on the render image.
    void DebugSaveRenderImage(bool force);
    void DebugSaveViewportImage(bool force);
    void DebugDrawBox(BoundingBox<int> const& box);
#endif

    // Both transforms, copied under mMutex.
    struct Transforms
    {
        AffineTransformMapper forward;
        AffineTransformMapper inverse;
    };
    Transforms GetTransforms() const;
    // The view's zoom, rotation, mirror and pan, copied under mMutex.
    AffineTransformParams GetViewParams() const;
    // The widget size the view was last given, under mMutex.
    QSize GetViewSize() const;
    // The canvas image's size, read under the canvas's lock: the painter
    // thread resizes it for a new or opened artwork while this thread
    // renders or resizes the view.
    QSize CanvasSize() const;
    QSize CanvasFullSize() const;

    // The view centre mapped to the canvas.
    Coord2d<float> GetViewCentreInCanvas() const;

    // Whether a render would use smooth sampling now.
    bool IsSmoothSampling() const;

    StatisticsBunch const& GetStatistics() const { return *mStatistics; }

    // Whether the main window is showing or hiding its panels, or has hidden
    // them for painting: a resize then keeps the view as it is. Set by the
    // window; empty means never.
    std::function<bool()> mPanelsChanging;

signals:
    void Updated(QRectF rect);

public slots:
    void PreferencesChanged();
    void Update();

public:
    std::unique_ptr<Image> mpRenderImage;
    Canvas* mpCanvas;
    std::unique_ptr<Grid> mpGrid;
    int mWidth = 0;
    int mHeight = 0;
    BoundingBox<int> mDirtyBox;
    bool mFullRepaint = false;
    bool mWholeViewChanged = false;
    QPixmap mCheckerPixmap;
    std::atomic<bool> mIsGestureActive{false};
    std::atomic<bool> mIsMoving{false};
    std::atomic<bool> mShowGuides{false};
    AffineTransformParams mViewMapper;
    AffineTransformParams mGestureMapper;
    AffineTransformMapper mTransform;
    AffineTransformMapper mInverseTransform;
    bool mZoomAtCentre = true;
    std::vector<float> mZoomLevels;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnTransformChanged;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnResized;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, bool> mOnSafeBoundaryVisible;
    bool mSafeBoundaryVisible = false;
    QColor mSafeBoundaryColor;
    ColorA8P mBackgroundColor{110, 110, 110, 255};
    ColorA8P mCanvasFillColor;
    mutable QMutexLog mMutex;
    DelayedEvents mDelayedEvents;
    std::atomic<bool> mUpdateScheduled{false};
    std::unique_ptr<StatisticsBunch> mStatistics;

    static constexpr float kMinScale = 0.01f;
    static constexpr float kMaxScale = 20.0f;

private:
    // Queues a view change and schedules the update.
    void Queue(std::function<void()> const& change);

    void ComputeTransforms();
    void InvalidateAll();
    void Announce();

    void ApplyScale(float scale, Coord2d<float> canvasPoint);
    void ApplyRotation(float degrees);
    void ApplyFitToWindow();
    void ApplyFitToCenter();
    void ApplyGesture(QLineF const& startLine, QLineF const& currentLine, bool finished);
    // The zoom level n levels above (n > 0) or below the current scale; false
    // when there are not that many.
    bool ZoomLevelSteps(int n, float* level) const;
    Coord2d<float> ViewToCanvas(Coord2d<float> v) const;

    // The canvas image's full size: the coordinates the transforms map.
    double CanvasFullWidth() const;
    double CanvasFullHeight() const;
    // The part of the view the render image can hold.
    int RenderWidth() const;
    int RenderHeight() const;

    // Renders the dirty box; the view rectangle it changed.
    QRectF RenderDirtyBox();
    // What the widget draws: the render image as last published and the view
    // it belongs to.
    struct Shown
    {
        int width = 0;
        int height = 0;
        int renderWidth = 0;
        int renderHeight = 0;
        AffineTransformMapper transform;
        double canvasWidth = 0;
        double canvasHeight = 0;
        ColorA8P background;
        ColorA8P canvasFill;
    };
    // Copies the rows [rowStart, rowEnd) of the render image, or all of it,
    // and the view into the published frame; under mMutex.
    void Publish(int rowStart, int rowEnd, bool all);
    void DrawRenderImagePart(QPainter* painter, QRectF const& paintRect, bool drawChecker);

    std::function<bool()> mFreeMemory;
    std::weak_ptr<Callbacks_Impl<CallbacksMode::THREAD_TARGETED, BoundingBox<int> const>::Callback> mCanvasListener;
    // A fit asked for while the view or the canvas was empty; it runs at the
    // first resize to a non-empty view.
    bool mFitPending = false;
    // The rows rendered since the last publication.
    int mRenderedRowStart = 0;
    int mRenderedRowEnd = 0;
    mutable QMutexLog mShownMutex;
    std::unique_ptr<Image> mpShownImage;
    Shown mShown;
};
