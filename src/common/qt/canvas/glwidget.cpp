#include "common/qt/canvas/glwidget.h"

#include <QApplication>
#include <QScreen>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

#include <iostream>
#include <sstream>

#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/editor.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/qt/presets/gui_new_brush_icon.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/cursor_manager.h"
#include "common/qt/canvas/renderer_qt.h"
#include "common/qt/canvas/touch_gestures.h"
#include "common/qt/canvas/transform_overlay.h"
#include "common/qt/toolkit/animation_fader.h"
#include "common/core/dpi_manager.h"
#include "common/core/messages.h"
#include "common/qt/toolkit/dialog_processing.h"
#include "common/qt/toolkit/message_box.h"
#include "debug/debug_log.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "parameters/diagnostics.h"
#include "parameters/callbacks.h"
#include "parameters/exec_in_thread.h"
#include "undo/actions.h"

// --- PainterThread ---------------------------------------------------------

PainterThread::PainterThread(QObject* parent)
    : QThread(parent)
{
    setObjectName("PainterThread");
}

PainterThread::~PainterThread()
{
    // The thread has ended (the canvas widget stopped it), so nothing runs
    // on the painter any more.
    delete mpPainter;
}

void PainterThread::StartAndWait()
{
    QMutexLocker lock(&mMutex);
    start(QThread::InheritPriority);
    while (!mStarted)
        mWaitCondition.wait(&mMutex);
}

void PainterThread::run()
{
    if (!mpPainter)
        mpPainter = new PainterAquarelle;
    {
        QMutexLocker lock(&mMutex);
        mStarted = true;
        mWaitCondition.wakeAll();
    }
    exec();
    // A timer stops only on its own thread; the painter is deleted after
    // this thread has ended.
    mpPainter->StopOnItsThread();
}

// --- ViewportThread --------------------------------------------------------

ViewportThread::ViewportThread(GLWidget* widget, PainterAquarelle* painter)
    : QThread(widget)
    , mpGLWidget(widget)
    , mpPainter(painter)
{
    setObjectName("ViewportThread");
}

void ViewportThread::StartAndWait()
{
    QMutexLocker lock(&mMutex);
    start(QThread::InheritPriority);
    while (!mStarted)
        mWaitCondition.wait(&mMutex);
}

void ViewportThread::run()
{
    {
        QMutexLocker lock(&mMutex);
        mStarted = true;
        mWaitCondition.wakeAll();
    }
    exec();
}

// --- GLWidget: construction and shutdown -----------------------------------

QImage make_checker_tile()
{
    QImage image(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(0x99, 0x99, 0x99) : qRgb(0x66, 0x66, 0x66));
    return image;
}

char const* GLWidget::SignPath(Sign sign)
{
    static char const* const paths[SIGN_COUNT] = {
        "://icons/final/hires/undo-sign.png",     "://icons/final/hires/redo-sign.png",
        "://icons/final/hires/show-wet-sign.png", "://icons/final/hires/sign-fast-dry.png",
        "://icons/final/hires/sign-wet-canvas.png", "://icons/final/hires/sign-dry-canvas.png",
    };
    return paths[sign];
}

GLWidget::GLWidget(QWidget* parent)
    : QWidget(parent)
    , mLastPaintTime(SystemClock::now())
    , mpStatistics(std::make_unique<StatisticsBunch>())
{
    init_canvas_resources();
    QImage const checker = make_checker_tile();
    mCheckerTile = QPixmap::fromImage(checker.copy());
    mCheckerBrush = QBrush(QPixmap::fromImage(checker.copy()));
    for (int sign = 0; sign < SIGN_COUNT; ++sign)
        mSigns[sign] = QPixmap(SignPath(Sign(sign)));
    setObjectName("GLWidget");

    mpRenderer = std::make_unique<RendererQt>();

    mpPainterThread = new PainterThread(this);
    mpPainterThread->StartAndWait();
    mpPainter = mpPainterThread->mpPainter;
    mpGuiNewBrushIcon = new GuiNewBrushIcon(this, mpPainter);

    mpViewportThread = new ViewportThread(this, mpPainter);
    mpViewportThread->StartAndWait();

    // Emitted on the painter thread, where the viewport was made: from then
    // on the viewport renders on its own thread. It moves before the signal
    // reaches this thread, so the first resize posted from here finds it
    // there and cannot land on the painter thread after a later view change.
    PainterAquarelle* const painter = mpPainter;
    QThread* const viewportThread = mpViewportThread;
    connect(painter, &PainterQtInterface::PainterCoreInitialized, painter,
            [painter, viewportThread] {
                Viewport* const viewport = painter->GetViewport();
                if (viewport && viewport->thread() == QThread::currentThread())
                    viewport->moveToThread(viewportThread);
            },
            Qt::DirectConnection);

    mpTransformOverlay = new TransformOverlay(this);
    connect(mpTransformOverlay, &TransformOverlay::Opened, this,
            [painter] { painter->SetTransformOverlayVisible(true); });
    connect(mpTransformOverlay, &TransformOverlay::Confirmed, this, [this, painter] {
        painter->SetTransformOverlayVisible(false);
        UpdateWholeWidget();
    });
    connect(mpTransformOverlay, &TransformOverlay::Canceled, this, [this, painter] {
        painter->SetTransformOverlayVisible(false);
        UpdateWholeWidget();
    });

    // Once, before the painter's first pass, which reads them: the painter
    // thread is idle until the first resize asks for the core.
    CanvasLinks links;
    links.mpRenderer = mpRenderer.get();
    links.mpMouseGui = &mMouse;
    links.mpGuiNewBrushIcon = mpGuiNewBrushIcon;
    links.mpTransformToolWidget = this;
    links.mpTransformOverlay = mpTransformOverlay;
    links.mpGLWidget = this;
    painter->BindCanvas(links);

    connect(painter, &PainterQtInterface::PainterCoreInitialized, this, &GLWidget::OnPainterCoreInitialized);
    connect(this, &GLWidget::FpsChanged, this, &GLWidget::UpdateFrameRateRenderer);
    // The painter waits until this thread sits parked; the park ends when
    // the painter resumes the GUI.
    connect(painter, &PainterQtInterface::GuiPauseSignal, this,
            [this] {
                mGuiParked = true;
                mpPainter->ParkGuiThread();
                mGuiParked = false;
            },
            Qt::QueuedConnection);

    CursorManager::GetInstance().mpDefaultWidget = this;

    auto const t = std::chrono::steady_clock::now();
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    PRINT_TIMING_LINE("t3", t);

    mpDialogProcessing = new DialogProcessing(dialog_parent());
    connect(painter, &PainterQtInterface::ProcessingAddProgress, this, [this](int steps) {
        if (mpDialogProcessing)
            mpDialogProcessing->AddProgress(steps);
    });
    connect(painter, &PainterQtInterface::ProcessingFinish, this, [this] {
        if (mpDialogProcessing)
            mpDialogProcessing->Finish();
    });
    connect(painter, &PainterQtInterface::ProcessingSetProgressMax, this, [this](int maximum) {
        if (mpDialogProcessing)
            mpDialogProcessing->SetMaximum(maximum);
    });
    connect(mpDialogProcessing.data(), &DialogProcessing::Canceled, this, &GLWidget::DialogProcessingCanceled);
    connect(painter, &PainterQtInterface::ProcessingShow, this,
            [this](QString title, QString text, QString done, bool cancellable) {
                if (mpDialogProcessing)
                    mpDialogProcessing->Show(title, text, done, cancellable);
            });

    // A screen's size, its work area or the number of screens changed.
    auto const watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { OnScreenResized(0); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { OnScreenResized(0); });
    };
    for (QScreen* const screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        OnScreenResized(0);
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { OnScreenResized(0); });

    if (Qt::GestureType const twoFinger = two_finger_transform_gesture_type())
        grabGesture(twoFinger);
    grabGesture(Qt::PinchGesture);

    mTouchHandler.mOnMultiFinger = [this](QTouchEvent* event) { OnTouchCancel(event); };
    mTouchHandler.mOnBegin = [this](QTouchEvent* event) { PointerPressEvent(nullptr, nullptr, event); };
    mTouchHandler.mOnUpdate = [this](QTouchEvent* event) { PointerMoveEvent(nullptr, nullptr, event); };
    mTouchHandler.mOnEnd = [this](QTouchEvent* event) { PointerReleaseEvent(nullptr, nullptr, event); };

    // A call already posted when the widget goes still runs: it finds no widget.
    QPointer<GLWidget> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
        thread(),
        [self](int, int) {
            if (self)
                self->OnDpiChanged();
        },
        true);

    PreferencesChanged();
}

GLWidget::~GLWidget()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    if (CursorManager::GetInstance().mpDefaultWidget == this)
        CursorManager::GetInstance().mpDefaultWidget = nullptr;

    StopThreads();
    delete mpTransformOverlay;
    mpTransformOverlay = nullptr;

    std::ostringstream report;
    mpStatistics->Print(report);
    DBG_STATISTICS(QString("statistics:\n") + QString::fromStdString(report.str()));

    delete mpDialogProcessing.data();
    // The labels own their faders; the painter goes with its thread object.
    mpCoronaFieldEditor.reset();
    mpEditor.reset();
    mpStatistics.reset();
    mpRenderer.reset();
}

void GLWidget::StopThreads()
{
    if (mpPainterThread) {
        // Returns at once while the painter has no running update timer, as
        // before its core exists: no pass would come to answer.
        if (mpPainter)
            mpPainter->Pause();
        mpPainterThread->exit(0);
        // Work still running on the painter (the core set-up) may ask this
        // thread to park for a GUI pause; answer it while waiting.
        while (!mpPainterThread->wait(5)) {
            if (mpPainter)
                mpPainter->ParkGuiThread();
        }
    }
    if (mpViewportThread) {
        mpViewportThread->exit(0);
        mpViewportThread->wait();
    }
}

// --- Timer, render requests and the core ------------------------------------

void ViewportThread::Update()
{
    if (mpGLWidget->mViewportResized)
        return;
    PainterAquarelle* const painter = mpPainter;
    exec_in_thread(
        this,
        [painter] {
            if (!painter->IsArtworkInitialized())
                return;
            if (Viewport* const viewport = painter->GetViewport())
                viewport->Update();
        },
        true, "");
}

void GLWidget::StartPeriodicUpdate()
{
    if (mpUpdateTimer)
        mpUpdateTimer->start();
    else
        mUpdateTimerRequested = true;
}

void GLWidget::StopPeriodicUpdate()
{
    if (mpUpdateTimer)
        mpUpdateTimer->stop();
}

void GLWidget::initializeGL()
{
    auto const t = std::chrono::steady_clock::now();
    mpRenderer->Init();
    mpRenderer->mWidth = width();
    mpRenderer->mHeight = height();
    PRINT_TIMING_LINE("t5", t);
    mGLInitialized = true;

    PainterAquarelle* const painter = mpPainter;
    std::function<void(bool)> const setup = mSetupPainterCore;
    painter->Exec(
        [painter, setup] {
            try {
                if (setup)
                    setup(false);
                else
                    painter->SetupPainterCore();
            } catch (std::exception const& e) {
                try {
                    if (setup)
                        setup(true);
                    else
                        painter->SetupPainterCore(100, 100, [] {});
                    show_exception_error(
                        QCoreApplication::translate(
                            "GLWidget",
                            "Unable to initialize the canvas with default dimensions. Downscaling to 100x100 canvas."),
                        e);
                } catch (std::exception const& e2) {
                    show_exception_error(QCoreApplication::translate("GLWidget", "Unable to initialize the application."),
                                         e2);
                    exec_in_gui_thread([] { QCoreApplication::exit(1); }, "");
                }
            }
        },
        "");
}

void GLWidget::OnPainterCoreInitialized()
{
    // The core is set up once; wiring it again would replace the editors and
    // the signs and register every listener a second time.
    if (mCoreInitialized)
        return;
    PainterAquarelle* const painter = mpPainter;
    Viewport* const viewport = painter->GetViewport();
    // Before the view's first size: every resize from here on asks it.
    if (viewport && mPanelsChanging) {
        std::function<bool()> const changing = mPanelsChanging;
        QPointer<Viewport> target(viewport);
        exec_in_thread(viewport->thread(), [target, changing] {
            if (target)
                target->mPanelsChanging = changing;
        }, true, "");
    }
    // Where the widget was at its last resize no longer matters: a move since
    // then must not shift the first fit at the next resize.
    mLastWidgetPos = pos();
    ResizeViewport(width(), height(), 0, 0);

    // The open transform overlay follows every view change.
    if (viewport) {
        QPointer<TransformOverlay> overlay(mpTransformOverlay);
        viewport->AddOnTransformChangedCallback(
            thread(),
            [overlay, viewport] {
                if (!overlay || !overlay->IsOpen())
                    return;
                Viewport::Transforms const t = viewport->GetTransforms();
                overlay->mViewMapper = t.forward;
                overlay->PlaceControls();
                overlay->mInverseViewMapper = t.inverse;
                overlay->update();
            },
            false);
    }

    // The editor follows the painter's pointer state, as the layers' box
    // editors do, and works on the painter thread.
    mpEditor = std::make_unique<Editor>(painter, painter->GetMouse(), painter->GetLayerManager(), viewport);
    mpCoronaFieldEditor = std::make_unique<CoronaFieldEditor>(painter);
    Editor* const editor = mpEditor.get();
    CoronaFieldEditor* const coronaEditor = mpCoronaFieldEditor.get();
    painter->Exec(
        [painter, editor, coronaEditor] { painter->BindEditors(editor, coronaEditor); }, "");

    QPointer<GLWidget> self(this);
    if (LayerManager* const layers = painter->GetLayerManager()) {
        // The field editor works on the current layer's field set, looked
        // up on the painter thread, where the layers change.
        QThread* const widgetThread = thread();
        layers->AddCurrentLayerChangedCallback(
            painter->thread(),
            [self, painter, widgetThread](int) {
                LayerManager* const now = painter->GetLayerManager();
                auto* const corona = dynamic_cast<LayerCorona*>(now ? now->GetCurrentLayer() : nullptr);
                CoronaFields* const fields = corona ? corona->mpCoronaFields.get() : nullptr;
                exec_in_thread(
                    widgetThread,
                    [self, fields] {
                        if (self)
                            self->AttachCoronaFields(fields);
                    },
                    false, "");
            },
            true);
        layers->AddLayersAboutToChangeCallback(
            thread(),
            [self] {
                if (self)
                    self->mLayersChanging = true;
            },
            false);
        // Told where the parameter lives: by the time a call posted with it
        // ran here, its layer may be gone.
        QThread* const gui = thread();
        layers->AddCurrentLayerParameterChangedCallback(
            CALLBACKS_ANY_THREAD,
            [self, gui](int, Parameter* parameter) {
                if (!parameter || parameter->mId != LayerParameterIds::LOCKED)
                    return;
                exec_in_thread(
                    gui,
                    [self] {
                        if (self && (self->mLayersChanging || self->mLayerChanged)) {
                            self->mLayersChanging = false;
                            self->mLayerChanged = false;
                        }
                    },
                    true, "");
            },
            false);
        layers->AddCurrentLayerChangedCallback(
            thread(),
            [self, painter](int) {
                if (!self || self->mLayersChanging)
                    return;
                self->mLayerChanged = true;
                // The transform tool follows the newly selected layer; the
                // layer is looked at on the painter thread, where it changes.
                painter->Exec(
                    [painter] {
                        ToolManager* const tools = painter->GetBrushManager();
                        LayerManager* const layers = painter->GetLayerManager();
                        Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
                        if (!tools || tools->mSelectedId != ToolId::TRANSFORM || !layer
                            || painter->IsTransformOverlayVisible() || layer->IsLocked() || !layer->IsVisible())
                            return;
                        if (ToolTransform* const transform = painter->GetToolTransform())
                            transform->StartMovingLayer();
                    },
                    "");
            },
            true);
    }
    // The field editor's overlay covers the whole view: it comes and goes
    // with a full repaint.
    coronaEditor->AddOnActiveChangedCallback(
        thread(),
        [self] {
            if (self)
                self->UpdateWholeWidget();
        },
        true);
    if (ToolManager* const tools = painter->GetBrushManager())
        tools->AddToolSelectedAfterCallback(
            thread(),
            [self](ToolId::Enum) {
                if (self)
                    self->Update();
            },
            true);
    if (viewport)
        connect(viewport, &Viewport::Updated, this, [this](QRectF rect) {
            mPendingUpdateRect = mPendingUpdateRect.united(rect);
            Update();
        });

    mpActionLabel = new QLabel(this);
    mpActionLabel->setObjectName("actionLabel");
    mpActionLabel->setPixmap(mSigns[SIGN_UNDO]);
    mpActionSignFader = new AnimationFader(mpActionLabel, 50, 1000, 1000);
    mpWaterLabel = new QLabel(this);
    mpWaterLabel->setObjectName("labelWaterVisible");
    mpWaterLabel->setPixmap(mSigns[SIGN_SHOW_WET]);
    mpWaterSignFader = new AnimationFader(mpWaterLabel, 30, 30, 0);
    for (QLabel* label : {mpActionLabel, mpWaterLabel}) {
        label->show();
        if (auto* const effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect()))
            effect->setOpacity(0);
    }

    if (Fluid* const fluid = painter->GetFluid())
        connect(fluid, &Fluid::ActionFluidEnd, this, [this](FluidActionType::Enum type) {
            if (type != 0)
                ShowFluidActionSign(type);
        });
    if (Fluid* const fluid = painter->GetFluid()) {
        // A registry without the parameter hands out its fallback, which
        // never changes.
        ParameterBool* const showWater = fluid->GetFluidParameters()->GetBool(FluidParameterIds::showWater);
        QThread* const gui = thread();
        showWater->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [self, gui](Parameter* parameter) {
            bool const shown = static_cast<ParameterBool*>(parameter)->mValue;
            exec_in_thread(
                gui,
                [self, shown] {
                    if (self)
                        self->ShowWaterChanged(shown);
                },
                true, "");
        });
    }
    if (Actions* const actions = painter->GetActions()) {
        actions->AddOnUndoCallback(thread(), [self] {
            if (self)
                self->ShowUndoSign();
        });
        actions->AddOnRedoCallback(thread(), [self] {
            if (self)
                self->ShowRedoSign();
        });
    }

    mCoreInitialized = true;

    auto const t = std::chrono::steady_clock::now();
    mpUpdateTimer = new QTimer(this);
    connect(mpUpdateTimer, &QTimer::timeout, this, &GLWidget::SendStillPointerMove, Qt::DirectConnection);
    connect(mpUpdateTimer, &QTimer::timeout, this, &GLWidget::Update, Qt::DirectConnection);
    connect(mpUpdateTimer, &QTimer::timeout, mpViewportThread, &ViewportThread::Update);
    mpUpdateTimer->setInterval(33);
    if (mUpdateTimerRequested)
        mpUpdateTimer->start();
    PRINT_TIMING_LINE("t38", t);
}

void GLWidget::OnScreenResized(int)
{
    if (Viewport* const viewport = mpPainter->GetViewport()) {
        QPointer<Viewport> target(viewport);
        exec_in_thread(viewport->thread(), [target] {
            if (target)
                target->Allocate();
        }, true, "");
    }
}

void GLWidget::ResizeViewport(int width, int height, int dx, int dy, std::function<void()> const& after)
{
    Viewport* const viewport = mpPainter->GetViewport();
    if (!viewport)
        return;
    // The view size changes on the viewport's thread, between its renders.
    QPointer<Viewport> target(viewport);
    exec_in_thread(viewport->thread(), [target, width, height, dx, dy, after] {
        if (target)
            target->Resize(width, height, dx, dy);
        if (after)
            after();
    }, true, "");
}

void GLWidget::StopStroke() { mpPainter->FinishDrawing(); }

void GLWidget::AttachCoronaFields(CoronaFields* fields)
{
    if (!mpCoronaFieldEditor || mpCoronaFieldEditor->GetCoronaFields() == fields)
        return;
    mpCoronaFieldEditor->SetCoronaFields(fields);
    mpCoronaFieldEditor->ClearSelection();
}

bool GLWidget::IsTransformOverlayVisible() const { return mpPainter->IsTransformOverlayVisible(); }

void GLWidget::ConfirmTransform()
{
    QPointer<TransformOverlay> overlay(mpTransformOverlay);
    exec_in_thread(
        thread(),
        [overlay] {
            if (overlay)
                overlay->Confirm();
        },
        true, "");
}

void GLWidget::SetTransformOverlayViewportMoving(bool moving)
{
    if (mpTransformOverlay)
        mpTransformOverlay->mViewportMoving = moving;
}
