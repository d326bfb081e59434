#pragma once

#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QThread>
#include <QWaitCondition>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "common/painter/stroke/pointer_record.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/tool_transform.h"
#include "common/qt/canvas/canvas_cursor_choice.h"
#include "common/core/dpi_manager.h"
#include "common/core/touch_handler.h"
#include "parameters/bounding_box.h"
#include "parameters/coord2d.h"
#include "parameters/qmutex_log.h"

class AnimationFader;
class GuiNewBrushIcon;
class CoronaFieldEditor;
class CoronaFields;
class DialogProcessing;
class Editor;
class GLWidget;
class PainterAquarelle;
class QGestureEvent;
class QLabel;
class QMouseEvent;
class QTabletEvent;
class QTimer;
class QTouchEvent;
class RendererQt;
class StatisticsBunch;
class TransformOverlay;

// The painter's own thread: it makes the painter inside itself, releases its
// creator and runs its event loop. The painter goes with the thread object,
// after the thread has ended.
class PainterThread : public QThread
{
    Q_OBJECT
public:
    explicit PainterThread(QObject* parent);
    ~PainterThread() override;

    // Starts the thread and returns once the painter exists.
    void StartAndWait();

    PainterAquarelle* mpPainter = nullptr;
    QWaitCondition mWaitCondition;
    QMutexLog mMutex{"PainterThread_mutex", QMutex::NonRecursive};
    // Set under mMutex once the painter exists; the creator waits on it.
    bool mStarted = false;

protected:
    void run() override;
};

// The thread the viewport renders on: an event loop only.
class ViewportThread : public QThread
{
    Q_OBJECT
public:
    ViewportThread(GLWidget* widget, PainterAquarelle* painter);

    // Starts the thread and returns once its body runs.
    void StartAndWait();

    GLWidget* mpGLWidget;
    PainterAquarelle* mpPainter;
    QWaitCondition mWaitCondition;
    QMutexLog mMutex{"ViewportThread_mutex", QMutex::NonRecursive};
    bool mStarted = false;

public slots:
    // GUI thread: asks for a render on the viewport thread, unless the next
    // paint renders after a resize anyway.
    void Update();

protected:
    void run() override;
};

// The canvas of the main window: a plain widget showing the viewport's render
// image, the brush cursor and the confirmation signs. It owns the painter
// thread and the viewport thread; the painter core is built at its first
// resize. GUI thread unless a comment says otherwise.
class GLWidget : public QWidget, public TransformToolWidget
{
    Q_OBJECT

public:
    using SystemClock = std::chrono::system_clock;

    // Returns once both threads run and the painter exists.
    explicit GLWidget(QWidget* parent = nullptr);
    // Stops both threads (without waiting for a painter pass that cannot
    // come), reports the statistics and frees the members.
    ~GLWidget() override;

    PainterAquarelle* GetPainter() const { return mpPainter; }
    // The new-brush-icon capture of this canvas.
    GuiNewBrushIcon* GetNewBrushIcon() const { return mpGuiNewBrushIcon; }

    // Repaints the whole widget at the next flush.
    void UpdateWholeWidget();
    // Chooses the cursor for the tool, the editors, the layer and the view.
    void UpdateCursor();
    // The state UpdateCursor decides from.
    CanvasCursorState GetCursorState() const;
    // Ends the stroke in progress on the painter thread.
    void StopStroke();
    // Hands the field editor the current layer's field set (null for a
    // layer of another kind); a new set starts with nothing selected.
    void AttachCoronaFields(CoronaFields* fields);
    // The tablet precision mode from the settings: the pen drives strokes
    // ("tablet/high_precision", the default) or only carries pressure for
    // the mouse events the system makes from it. The window calls it by name
    // once the preferences are confirmed.
    Q_INVOKABLE void PreferencesChanged();
    // The still-pointer repeat, once per update-timer tick: a stroke held
    // still for more than 0.1 s gets one more sample where the pointer is.
    void SendStillPointerMove();
    // The gesture events the dispatcher hands over; true when taken.
    virtual bool GestureEvent(QGestureEvent* event);

    // TransformToolWidget.
    bool IsTransformOverlayVisible() const override;
    void StartMovingLayer() override;
    // From any thread: confirmed on the GUI thread.
    void ConfirmTransform() override;
    void SetTransformOverlayViewportMoving(bool moving) override;
    // The one transform overlay, made with the widget and kept for its life.
    TransformOverlay* GetTransformOverlay() const { return mpTransformOverlay; }
    // Places a picture file, or a picture with its name, under the transform
    // overlay; from any thread (the picture is read on the GUI thread). A
    // null picture is reported, never taken as a file.
    void ImportPicture(QString const& path);
    void ImportPicture(QImage const& picture, QString const& name);

    // The sign reactions.
    void ShowUndoSign();
    void ShowRedoSign();
    // A whole-sheet fluid step ended: 2 dried, 3 wetted, 4 fast-dried.
    void ShowFluidActionSign(int type);
    void ShowWaterChanged(bool shown);

    // The painter-core set-up the first resize runs on the painter thread:
    // the default artwork when fallback is false, else the 100 x 100 one.
    // Empty: the painter's own set-up.
    std::function<void(bool fallback)> mSetupPainterCore;
    // Clears the main window's flag that its panels are shown or hidden all
    // at once; run on the viewport's thread right after the viewport took a
    // new size.
    std::function<void()> mClearPanelsChanging;
    // Handed to the viewport when the core is set up (Viewport::mPanelsChanging).
    std::function<bool()> mPanelsChanging;

    // State read by the tests and the main window.
    bool IsCoreInitialized() const { return mCoreInitialized; }
    bool IsGLInitialized() const { return mGLInitialized; }
    int GetFrameTimeCount() const { return mFrameTimeCount; }
    int GetFrameTimeIndex() const { return mFrameTimeIndex; }
    float const* GetFrameTimes() const { return mFrameTimes; }
    StatisticsBunch const& GetStatistics() const { return *mpStatistics; }
    QLabel* GetActionLabel() const { return mpActionLabel; }
    QLabel* GetWaterLabel() const { return mpWaterLabel; }
    QTimer* GetUpdateTimer() const { return mpUpdateTimer; }
    BoundingBox<int> GetCursorBox() const { return mCursorBox; }
    // Whether the GUI thread sits parked for the painter right now.
    bool IsGuiParked() const { return mGuiParked; }

    // The six signs in their loading order.
    enum Sign
    {
        SIGN_UNDO,
        SIGN_REDO,
        SIGN_SHOW_WET,
        SIGN_FAST_DRY,
        SIGN_WET_CANVAS,
        SIGN_DRY_CANVAS,
        SIGN_COUNT
    };
    QPixmap const& GetSignPixmap(Sign sign) const { return mSigns[sign]; }
    static char const* SignPath(Sign sign);

    using PointerRecord = ::PointerRecord;
    // Told of every pointer record right after it was handed over; for tests.
    std::function<void(PointerRecord const&)> mOnPointerRecord;

    // The input state, read by the tests.
    bool IsMousePressed() const { return mMousePressed; }
    bool IsTabletDown() const { return mTabletDown; }
    bool IsStrokeActive() const { return mStrokeActive; }
    bool UsesSynthesizedMouse() const { return mUseSynthesizedMouse; }

    // The pointer position on the canvas; the input side moves it.
    Mouse mMouse;

signals:
    void EventPressFromGlWidgetChanged(QKeyEvent event);
    void EventReleaseFromGlWidgetChanged(QKeyEvent event);
    void FpsChanged(float fps);
    void DrawRenderImage();
    void SwitchImageSource();
    // The widget position of each handled move while the left button is down.
    void PointerPaintingSignal(QPointF position);
    // A left press started a stroke.
    void PaintingStarted();
    // A press ended on the stroke path.
    void PaintingFinished();

public slots:
    void StartPeriodicUpdate();
    void StopPeriodicUpdate();
    void ShowDotsSet(bool show) { mShowDots = show; }
    bool ShowDotsGet() const { return mShowDots; }
    void ShowCursorSet(bool show) { mShowCursor = show; }
    bool ShowCursorGet() const { return mShowCursor; }
    void UpdateFrameRatePainter(float fps) { mFpsPainter = fps; }
    void UpdateFrameRateRenderer(float fps) { mFpsRenderer = fps; }

protected slots:
    // Flushes the pending repaint regions.
    void Update();
    void OnPainterCoreInitialized();
    // The processing dialog was cancelled: told on as a press of Esc.
    void DialogProcessingCanceled();
    void OnScreenResized(int screen);

protected:
    // Hands the new view size and pan to the viewport on its own thread.
    // after runs on the viewport's thread once the view took the size.
    void ResizeViewport(int width, int height, int dx, int dy, std::function<void()> const& after = {});
    // How far the widget moved since it was last followed, the cursor's
    // marks moved with it.
    QPoint TakeWidgetMove();
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // The paths mouse, pen and touch input share; exactly one event is given.
    void PointerPressEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch);
    void PointerMoveEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch);
    void PointerReleaseEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch);
    // Ends a press in the widget at the widget position: MouseButtonRelease,
    // TabletRelease or anything else for a touch. A mouse release is handed
    // to the painter only when post is set.
    void FinishPointerEvent(QEvent::Type kind, Coord2d<float> widgetPos, Mouse::EButton button, bool post);
    // A single-finger touch became a gesture: what it painted is taken back.
    void OnTouchCancel(QTouchEvent* event);
    // Hands a pointer record to the painter thread.
    void PostRecord(PointerRecord const& record);
    // The widget position mapped to the canvas through the current view.
    Coord2d<float> ToCanvas(Coord2d<float> widgetPos) const;
    // The vector editor takes the pointer: it has an editable layer with
    // strokes, drawing is enabled and the current tool is the string brush.
    bool EditorTakesPointer() const;
    GuiNewBrushIcon* BrushIconCapture() const;

    // The one-time set-up: the renderer, then the painter core on the
    // painter thread.
    void initializeGL();
    void StopThreads();
    // Records one paint's interval and emits the frame rate.
    void AddFrameTime();
    void OnDpiChanged();
    void ShowSign(Sign sign);

    bool mGLInitialized = false;
    bool mCoreInitialized = false;
    PainterAquarelle* mpPainter = nullptr;
    PainterThread* mpPainterThread = nullptr;
    ViewportThread* mpViewportThread = nullptr;
    QTimer* mpUpdateTimer = nullptr;
    bool mUpdateTimerRequested = false;

    float mFrameTimes[10] = {};
    int mFrameTimeCount = 0;
    int mFrameTimeIndex = 0;
    SystemClock::time_point mLastPaintTime;
    // The source last shown: the render image (true) or an animation frame.
    bool mShowingRenderImage = true;

    BoundingBox<int> mCursorBox;
    Coord2d<float> mCursorUpdatePos{0, 0};
    // The tool cursor is drawn only where the pointer is: until a pointer
    // event gives its place (and after it left) there is none.
    bool mPointerOnCanvas = false;
    void PlacePointer(Coord2d<float> const& p);
    QRectF mPendingUpdateRect;
    bool mRepaintAll = false;
    QPoint mLastWidgetPos;
    bool mViewportResized = false;
    bool mShowCursor = true;
    bool mShowDots = true;
    float mFpsPainter = 0;
    float mFpsRenderer = 0;

    QPixmap mCheckerTile;
    QBrush mCheckerBrush;
    QPixmap mSigns[SIGN_COUNT];

    std::unique_ptr<RendererQt> mpRenderer;
    std::unique_ptr<StatisticsBunch> mpStatistics;
    std::unique_ptr<Editor> mpEditor;
    std::unique_ptr<CoronaFieldEditor> mpCoronaFieldEditor;
    QPointer<DialogProcessing> mpDialogProcessing;
    TransformOverlay* mpTransformOverlay = nullptr;
    TouchHandler mTouchHandler;
    QLabel* mpActionLabel = nullptr;
    QLabel* mpWaterLabel = nullptr;
    AnimationFader* mpActionSignFader = nullptr;
    AnimationFader* mpWaterSignFader = nullptr;
    std::atomic<bool> mGuiParked{false};
    DpiManager::Listener mDpiListener;

    // Pointer input, GUI thread.
    bool mMousePressed = false;
    // A pen press in high-precision mode.
    bool mTabletDown = false;
    // A left press started a stroke; its moves go to the painter.
    bool mStrokeActive = false;
    bool mStrokeReleased = false;
    // Moves still handed over after the release.
    int mTrailingMoves = 0;
    bool mUseSynthesizedMouse = false;
    // Pointer angle minus view angle at a rotate-view press, degrees.
    float mRotationOffset = 0;
    bool mStillRepeatSent = false;
    // A layer is about to be added or removed; the current layer changed
    // while none was.
    bool mLayersChanging = false;
    bool mLayerChanged = false;
    GuiNewBrushIcon* mpGuiNewBrushIcon = nullptr;

    friend class ViewportThread;
};

// The 20 x 20 checkerboard tile behind transparent paint: 10-pixel squares,
// #666666 at the top left, #999999 beside it.
QImage make_checker_tile();
