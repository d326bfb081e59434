#pragma once

#include "common/core/touch_handler.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/snap_handler.h"
#include "common/painter/tools/transform_overlay_controls.h"
#include "common/core/dpi_manager.h"
#include "common/qt/canvas/overlay_widget.h"
#include "parameters/callbacks.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class QPinchGesture;
class QTouchEvent;
class TransformBehaviour;
class TransformOverlay;
class TwoFingerTransformGesture;
class Viewport;

// What a press on the transform frame grabs.
enum class OverlayDragMode : int
{
    NONE = 0,
    SCALE_FDIAG = 1, // top-left or bottom-right corner
    SCALE_BDIAG = 2, // top-right or bottom-left corner
    SCALE_HOR = 3,   // left or right edge
    SCALE_VER = 4,   // top or bottom edge
    ROTATE = 5,      // outside the content, away from the handles
    MOVE = 6,        // the centre handle or inside the content
};

// A hit on the frame: the grabbed point and the point that stays fixed, in
// content coordinates.
struct OverlayHit
{
    OverlayDragMode mode = OverlayDragMode::NONE;
    QPointF grab;
    QPointF anchor;
};

// The canvas widget's one transform overlay: while open, the user moves,
// scales, rotates and mirrors a piece of content (a layer, a picture being
// imported) on the canvas before it is applied. A transform behaviour draws
// the preview and applies or discards the result; the overlay keeps the
// transform, draws the frame with its nine handle marks, shows the cursors,
// offers Ok and Cancel at the bottom centre and turns pointer, touch, key
// and gesture input into changes of the transform.
//
// Coordinates: content (the behaviour's pixels), canvas (artwork pixels),
// view (pixels of the overlay, which covers the canvas widget exactly).
// GUI thread, except Open (any thread) and mViewportMoving.
class TransformOverlay : public OverlayWidget, public TransformOverlayControls
{
    Q_OBJECT

public:
    explicit TransformOverlay(QWidget* parent);
    ~TransformOverlay() override;

    // Starts placing the behaviour's content; view and inverseView are the
    // viewport's mappers of the moment. From another thread the whole work
    // is posted to the overlay's thread. An invalid behaviour acts as
    // Cancel(); a behaviour still open is cancelled first.
    void Open(std::shared_ptr<TransformBehaviour> behaviour, Viewport* viewport, AffineTransformMapper const& view,
              AffineTransformMapper const& inverseView);
    // Shown: opened and neither confirmed nor cancelled since.
    bool IsOpen() const { return !isHidden(); }

    // Numeric entry and read-back, canvas pixels and degrees.
    void Flip(int mask) override;
    QPoint GetContentsPosition() const override;
    QSize GetContentsSize() const override;
    double GetContentsRotationAngle() const override;
    // 0 no behaviour, 1 a layer transform, 2 a picture being placed.
    int GetBehaviourKind() const;

    // The listener runs on thread after every change of the edited
    // transform, posted when that is not the changing thread.
    void AddOnContentsChangedCallback(QThread* thread, std::function<void()> const& function) override;

    // The main window's keyboard routing, while the overlay is shown; true
    // when the key was used.
    bool HandleKeyPress(QKeyEvent* event);
    bool HandleKeyRelease(QKeyEvent* event);
    // The button bar at the bottom centre of the canvas widget.
    void PlaceControls();

    // The composite of the edited transform and a running gesture: content
    // to canvas.
    AffineTransformParams GetComposite() const { return mContentParams.Compose(mGestureParams); }
    // The content rectangle's edges (right and bottom exclusive), all 0 for
    // an invalid or missing rectangle.
    struct Edges
    {
        double left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
        double CentreX() const { return left + width * 0.5; }
        double CentreY() const { return top + height * 0.5; }
    };
    Edges GetEdges() const;

    virtual void DrawFrame(QPainter& painter, AffineTransformMapper const& contentToView);
    virtual OverlayHit HitTest(AffineTransformMapper const& contentToCanvas,
                               AffineTransformMapper const& canvasToContent, AffineTransformMapper const& view,
                               AffineTransformMapper const& inverseView, double x, double y);

    // Dragging: a press freezes the state it starts from, each later pointer
    // position recomputes the transform from it.
    void OnPointerPress(QMouseEvent* mouse, QTouchEvent* touch);
    void OnPointerMove(QMouseEvent* mouse, QTouchEvent* touch);
    void StartDrag(double viewX, double viewY, double canvasX, double canvasY);
    void Drag(double viewX, double viewY, double canvasX, double canvasY, bool shift, bool alt);
    void ResetDrag();
    void OnPinchGesture(QPinchGesture* gesture);
    void OnTwoFingerGesture(TwoFingerTransformGesture* gesture);

    // Snaps the pointer of a scaling drag, or the corners and the centre of
    // moved content, onto the canvas edges and the border.
    class OverlaySnapHandler : public SnapHandlerInterface
    {
    public:
        OverlaySnapHandler(Viewport* viewport, TransformOverlay* overlay);
        std::vector<float> GetLinesX() override;
        std::vector<float> GetLinesY() override;
        SnappedObjects GetSnappedObjects() override;

        TransformOverlay* mpOverlay;
    };

    std::shared_ptr<TransformBehaviour> mpBehaviour;
    // Canvas to view and back; the canvas widget keeps them current.
    AffineTransformMapper mViewMapper;
    AffineTransformMapper mInverseViewMapper;
    AffineTransformParams mContentParams;
    AffineTransformParams mGestureParams;
    // The drag state.
    AffineTransformParams mPressParams;
    AffineTransformMapper mPressMapper;
    AffineTransformMapper mPressInverseMapper;
    OverlayDragMode mDragMode = OverlayDragMode::NONE;
    QPointF mGrabPoint;
    QPointF mAnchorPoint;
    QPointF mGrabOffset;
    double mRotationReference = 0;
    int mPressSignX = 1;
    int mPressSignY = 1;
    int mSignX = 1;
    int mSignY = 1;
    // The Alt state the drags last saw; switching it restarts a drag from
    // its press.
    bool mAltRemembered = false;
    bool mRememberedAlt = false;
    QPointF mPointerPos;
    QWidget* mpScalableImageControls = nullptr;
    TouchHandler mTouchHandler;
    std::unique_ptr<OverlaySnapHandler> mpSnapHandler;
    // The view is being panned: the painter sets it.
    std::atomic<bool> mViewportMoving{false};
    bool mShiftHeld = false;
    bool mAltHeld = false;

signals:
    void Confirmed();
    void Canceled();
    void Opened();

public slots:
    void Confirm();
    void Cancel();
    void SetContentsWidth(int w) override;
    void SetContentsHeight(int h) override;
    void SetContentsX(int x) override;
    void SetContentsY(int y) override;
    void SetContentsRotationAngle(double a) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OpenHere(std::shared_ptr<TransformBehaviour> behaviour, Viewport* viewport,
                  AffineTransformMapper const& view, AffineTransformMapper const& inverseView);
    void HideOverlay();
    void NotifyContentsChanged();
    void UpdateCursor();
    // The content-to-view mapper of the composite.
    AffineTransformMapper ContentToView() const;
    QPointF ToCanvas(QPointF view) const;
    bool HandleGesture(QEvent* event);
    bool HandleModifierPress(int key);
    bool HandleModifierRelease(int key);
    void DragScale(OverlayDragMode mode, QPointF canvas, bool alt, bool shift);
    void DragRotate(double viewX, double viewY, bool shift);
    void DragMove(double canvasX, double canvasY);

    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnContentsChanged;
    DpiManager::Listener mDpiListener;
};
