#include "common/painter/painter.h"

#include <QCoreApplication>
#include <QTimer>

#include <sstream>

#include "common/painter/corona_repaint_driver.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/mouse_recorder.h"
#include "common/painter/stroke_session.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_fill.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/core/fader.h"
#include "common/core/gradient.h"
#include "debug/debug_log.h"
#include "debug/statistics_bunch.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/memory_manager.h"

Painter::Painter(QObject* parent)
    : PainterQtInterface(parent)
    , mpActions(std::make_unique<Actions>())
    , mLastFrameTime(Clock::now())
    , mpStrokeSession(std::make_unique<StrokeSession>(mpBrushManager, mpLayerManager, mpFluid, *mpActions, mpCanvas,
                                                      mpWacomController, mMouse, mEventsBuffer,
                                                      static_cast<StrokeHost&>(*this)))
{
    setObjectName("Painter");
    mpPalette = std::make_unique<Palette>();
    mpPalette->SetBasicColor(ColorA8(0, 0, 255, 255)); // opaque red
    mpStatistics = std::make_unique<StatisticsBunch>();
    mEditorCtrlHeld = false;
    mpLayersModel = nullptr;
    mMouseRecordFileName = "mouse_recorder.dat";
    mpMouseRecorder = std::make_unique<MouseRecorder>();
    mRepaintWholeCanvas = false;
    mpWacomController = std::make_unique<WacomController>(this);
    mpFader = std::make_unique<Fader>(this);
    connect(mpFader.get(), &Fader::Toggled, mpFader.get(), [this] {
        // Before the core set-up there is nothing to re-target or redraw.
        if (mpLayerManager)
            mpLayerManager->RequestFullRedraw();
    });
    connect(this, qOverload<int, int, int, bool>(&PainterQtInterface::Progress), this,
            &Painter::StrokeRepaintThreadProgress, Qt::QueuedConnection);
    connect(this, &PainterQtInterface::RepaintStarted, this, &Painter::StrokeRepaintThreadStarted);
    connect(this, &PainterQtInterface::RepaintFinished, this, &Painter::StrokeRepaintThreadFinished);
    if (QCoreApplication* const app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Painter::OnAboutToQuit);
}

Painter::~Painter()
{
    // The Corona thread uses the layers and brushes that go below.
    mpCoronaRepaint.reset();
    {
        std::ostringstream text;
        text << *mpStatistics;
        DBG_STATISTICS(QString("Painter Statistics:\n") + QString::fromStdString(text.str()));
    }
    // A GUI thread still parked must not wait on a lock that goes now.
    {
        QMutexLocker lock(&mGuiPauseMutex);
        mGuiPauseCount = 0;
        mGuiReleasedSession = mGuiSession;
        mGuiParkedSession = mGuiSession;
        mGuiPauseCondition.wakeAll();
    }
    // The listeners of the layer manager and the recorder reach the fluid
    // and the undo stack: they go first, in reverse order of building.
    mpStrokeSession->DropActionBitmap();
    mpStrokeSession->DropFluidUndoRecorder();
    // The whole stack, with the action the last Undo or Redo handed out
    // (Clear keeps that one for the thread that got it, gone by now): layer
    // actions free the layers only they hold by asking the layer manager,
    // which must still be there.
    mpActions->ClearAll();
    mpLayerManager.reset();
    // The brush manager owns the engines the controller points at.
    if (mpFluid)
        mpFluid->SetEngine(nullptr);
    mpBrushManager.reset();
    for (auto& tool : mpAquarelleTools)
        tool.reset();
    mpFluid.reset();
}

BrushManagerAquarelle* Painter::GetBrushManagerAquarelle() const
{
    return dynamic_cast<BrushManagerAquarelle*>(mpBrushManager.get());
}

void Painter::SetGradient(Gradient const& gradient) { mSetGradientFunc(gradient); }

Gradient Painter::GetGradient() const { return mGetGradientFunc(); }

void Painter::SetBasicColor(QColor const& colour) { mSetBasicColorFunc(colour); }

void Painter::EmitColorClick(QColor const& colour) { emit ColorClicked(colour); }

void Painter::SelectCurrentLayer() { mSelectCurrentLayerFunc(); }

std::atomic<bool>* Painter::DrawingEnabledFlag()
{
    return mpBrushManager ? &mpBrushManager->mCanDraw : nullptr;
}

bool Painter::RecordsNewActions() const { return mpActions->CanCreateNewActions(); }

void Painter::CreateNewActions(bool enable)
{
    mpActions->CreateNewActions(enable);
}

void Painter::SetStrokeRepaintEnabled(bool enable) { mStrokeRepaintDisableCount += enable ? 1 : -1; }

bool Painter::IsStrokeRepaintEnabled() const { return mStrokeRepaintDisableCount == 0; }

bool Painter::IsBusy() { return IsBrushDrawing() || !mEventsBuffer.IsEmpty(); }

bool Painter::IsBrushDrawing() const { return mpStrokeSession->IsBrushDrawing(); }

ToolId::Enum Painter::CurrentToolId() const { return mpStrokeSession->CurrentToolId(); }

AffineTransformMapper Painter::GetViewTransform() const
{
    // The viewport hands over its mapper once it exists; until then strokes
    // are made in canvas coordinates.
    return AffineTransformMapper();
}

void Painter::SetCanDraw(bool enabled)
{
    if (mpBrushManager)
        mpBrushManager->mCanDraw = enabled;
}

bool Painter::FreeMemory() { return MemoryManager::GetInstance()->FreeMemory(); }

LayerBitmap* Painter::CreateLayerOfType(LayerType::Enum type, int width, int height, int id)
{
    if (type == LayerType::FLUID)
        return new LayerFluid(width, height, id);
    if (type == LayerType::CORONA)
        return new LayerCorona(width, height, id);
    return nullptr;
}

void Painter::CreateUpdateTimer()
{
    if (mpTimer)
        return;
    mpTimer = new QTimer(this);
    mpTimer->setTimerType(Qt::PreciseTimer);
    mpTimer->setInterval(33);
    connect(mpTimer, &QTimer::timeout, this, &Painter::Update);
    mPauseControl.SetTimer(mpTimer);
    mpWakeTimer = new QTimer(this);
    mpWakeTimer->setSingleShot(true);
    mpWakeTimer->setInterval(0);
    connect(mpWakeTimer, &QTimer::timeout, this, &Painter::Update);
}

void Painter::StartPeriodicUpdate()
{
    exec_in_thread(thread(), [this] { mPauseControl.StartTimer(); }, true, "");
}

void Painter::StopOnItsThread()
{
    mpCoronaRepaint.reset();
    if (mpTimer)
        mpTimer->stop();
    if (mpWakeTimer)
        mpWakeTimer->stop();
    for (auto& tool : mpAquarelleTools) {
        if (tool)
            tool->StopFinishTimer();
    }
}

void Painter::StopPeriodicUpdate()
{
    exec_in_thread(thread(), [this] {
        if (mpTimer)
            mpTimer->stop();
        if (mpWakeTimer)
            mpWakeTimer->stop();
        mPauseControl.SetTimer(mpTimer);
    }, true, "");
}
