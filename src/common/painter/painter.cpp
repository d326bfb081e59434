#include "common/painter/painter.h"

#include <QCoreApplication>
#include <QTimer>

#include <sstream>
#include <stdexcept>

#include "common/painter/artwork_memory.h"
#include "common/painter/corona_repaint_driver.h"
#include "common/painter/editor.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/stroke/single_stroke_question.h"
#include "common/painter/stroke/stroke_session.h"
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
#include "common/core/color_qt.h"
#include "common/core/fader.h"
#include "common/core/gradient.h"
#include "debug/debug_log.h"
#include "debug/statistics_bunch.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"
#include "parameters/owning_thread.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/memory_manager.h"

Painter::Painter(QObject* parent)
    : PainterQtInterface(parent)
    , mpStrokeSession(std::make_unique<StrokeSession>(mArtwork.mpBrushManager, mArtwork.mpLayerManager,
                                                      mArtwork.mpFluid, *mArtwork.mpActions, mArtwork.mpCanvas,
                                                      mArtwork.mpWacomController, static_cast<StrokeHost&>(*this)))
{
    setObjectName("Painter");
    mArtwork.mpPalette = std::make_unique<Palette>();
    mArtwork.mpPalette->SetBasicColor(ColorA8(0, 0, 255, 255)); // opaque red
    mpStatistics = std::make_unique<StatisticsBunch>();
    mArtwork.mpLayersModel = nullptr;
    mRepaintWholeCanvas = false;
    mArtwork.mpWacomController = std::make_unique<WacomController>(this);
    mArtwork.mpFader = std::make_unique<Fader>(this);
    connect(mArtwork.mpFader.get(), &Fader::Toggled, mArtwork.mpFader.get(), [this] {
        // Before the core set-up there is nothing to re-target or redraw.
        if (mArtwork.mpLayerManager)
            mArtwork.mpLayerManager->RequestFullRedraw();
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
        QMutexLocker lock(&mLoop.mGuiPauseMutex);
        mLoop.mGuiPauseCount = 0;
        mLoop.mGuiReleasedSession = mLoop.mGuiSession;
        mLoop.mGuiParkedSession = mLoop.mGuiSession;
        mLoop.mGuiPauseCondition.wakeAll();
    }
    // The listeners of the layer manager and the recorder reach the fluid
    // and the undo stack: they go first, in reverse order of building.
    mpStrokeSession->DropActionBitmap();
    mpStrokeSession->DropFluidUndoRecorder();
    // The whole stack, with the action the last Undo or Redo handed out
    // (Clear keeps that one for the thread that got it, gone by now): layer
    // actions free the layers only they hold by asking the layer manager,
    // which must still be there.
    mArtwork.mpActions->ClearAll();
    mArtwork.mpLayerManager.reset();
    // The brush manager owns the engines the controller points at.
    if (mArtwork.mpFluid)
        mArtwork.mpFluid->SetEngine(nullptr);
    mArtwork.mpBrushManager.reset();
    for (auto& tool : mArtwork.mpAquarelleTools)
        tool.reset();
    mArtwork.mpFluid.reset();
}

BrushManagerAquarelle* Painter::GetBrushManagerAquarelle() const
{
    return dynamic_cast<BrushManagerAquarelle*>(mArtwork.mpBrushManager.get());
}

void Painter::SetGradient(Gradient const& gradient) { mSetGradientFunc(gradient); }

Gradient Painter::GetGradient() const { return mGetGradientFunc(); }

void Painter::SetBasicColor(QColor const& colour) { mSetBasicColorFunc(colour); }

void Painter::EmitColorClick(QColor const& colour) { emit ColorClicked(colour); }

void Painter::SelectCurrentLayer() { mSelectCurrentLayerFunc(); }

std::atomic<bool>* Painter::DrawingEnabledFlag()
{
    return mArtwork.mpBrushManager ? &mArtwork.mpBrushManager->mCanDraw : nullptr;
}

bool Painter::RecordsNewActions() const { return mArtwork.mpActions->CanCreateNewActions(); }

void Painter::CreateNewActions(bool enable)
{
    mArtwork.mpActions->CreateNewActions(enable);
}

void Painter::SetStrokeRepaintEnabled(bool enable) { mStrokeRepaintDisableCount += enable ? 1 : -1; }

bool Painter::IsStrokeRepaintEnabled() const { return mStrokeRepaintDisableCount == 0; }

void Painter::BindCanvas(CanvasLinks const& links)
{
    CanvasLinks const editors = mCanvasLinks;
    mCanvasLinks = links;
    BindEditors(editors.mpEditor, editors.mpCoronaFieldEditor);
}

void Painter::BindEditors(Editor* editor, CoronaFieldEditor* coronaEditor)
{
    mCanvasLinks.mpEditor = editor;
    mCanvasLinks.mpCoronaFieldEditor = coronaEditor;
}

bool Painter::IsBusy() { return mpStrokeSession->IsBrushDrawing() || !mpStrokeSession->GetEventsBuffer().IsEmpty(); }

AffineTransformMapper Painter::GetViewTransform() const
{
    // The viewport hands over its mapper once it exists; until then strokes
    // are made in canvas coordinates.
    return AffineTransformMapper();
}

void Painter::SetCanDraw(bool enabled)
{
    if (mArtwork.mpBrushManager)
        mArtwork.mpBrushManager->mCanDraw = enabled;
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
    if (mLoop.mpTimer)
        return;
    mLoop.mpTimer = new QTimer(this);
    mLoop.mpTimer->setTimerType(Qt::PreciseTimer);
    mLoop.mpTimer->setInterval(33);
    connect(mLoop.mpTimer, &QTimer::timeout, this, &Painter::Update);
    mLoop.mPauseControl.SetTimer(mLoop.mpTimer);
    mLoop.mpWakeTimer = new QTimer(this);
    mLoop.mpWakeTimer->setSingleShot(true);
    mLoop.mpWakeTimer->setInterval(0);
    connect(mLoop.mpWakeTimer, &QTimer::timeout, this, &Painter::Update);
}

void Painter::StartPeriodicUpdate()
{
    exec_in_thread(thread(), [this] { mLoop.mPauseControl.StartTimer(); }, true, "");
}

void Painter::StopOnItsThread()
{
    mpCoronaRepaint.reset();
    if (mLoop.mpTimer)
        mLoop.mpTimer->stop();
    if (mLoop.mpWakeTimer)
        mLoop.mpWakeTimer->stop();
    for (auto& tool : mArtwork.mpAquarelleTools) {
        if (tool)
            tool->StopFinishTimer();
    }
}

void Painter::StopPeriodicUpdate()
{
    exec_in_thread(thread(), [this] {
        if (mLoop.mpTimer)
            mLoop.mpTimer->stop();
        if (mLoop.mpWakeTimer)
            mLoop.mpWakeTimer->stop();
        mLoop.mPauseControl.SetTimer(mLoop.mpTimer);
    }, true, "");
}

void Painter::MousePress(Mouse const& mouse)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MousePress");
    mpStrokeSession->Press(mouse);
}

bool Painter::StartStroke()
{
    if (!mArtwork.mpBrushManager || !mArtwork.mpBrushManager->StartDrawing(GetViewTransform()))
        return false;
    emit DrawingStarted();
    return true;
}

void Painter::mousePressEvent() { mpStrokeSession->PressEvent(); }

void Painter::MouseMove(Coord2d<float> position, Mouse::TimePoint when)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseMove");
    mpStrokeSession->Move(position, when);
}

void Painter::MouseRelease(Coord2d<float> position, int button)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseRelease");
    mpStrokeSession->Release(position, button);
}

void Painter::AnnounceClick() { emit MouseClicked(); }

bool Painter::AskBeforeSecondStroke(Layer* layer)
{
    Editor const* const editor = mCanvasLinks.mpEditor;
    return ask_before_second_stroke(*this, this, editor && editor->GetMode() > 1, layer);
}

bool Painter::EditorHasPath() const { return mCanvasLinks.mpEditor && mCanvasLinks.mpEditor->GetPath(); }

void Painter::UseTracedColor(ColorA8 c)
{
    SetBasicColor(color_premultiplied_to_qcolor(ColorA8P(c.b, c.g, c.r, c.a)));
}

std::vector<ColorA8> Painter::FillColors() const { return mArtwork.mpPalette->GetGradientOrBasicColorAsVector(); }

void Painter::FinishDrawing()
{
    StrokeSession* const session = mpStrokeSession.get();
    Exec([session] { session->FinishDrawing(); }, "");
}

void Painter::PrepareFluidTemp(Coord2d<float> position) { mpStrokeSession->PrepareFluidTemp(position); }

void Painter::CancelStroke() { mpStrokeSession->CancelStroke(); }

void Painter::CancelTouchStroke()
{
    StrokeSession* const session = mpStrokeSession.get();
    Exec([session] { session->CancelTouchStroke(); }, "");
}

void Painter::PostPointerRecord(PointerRecord const& record)
{
    // The record crosses as a value, to the session only.
    StrokeSession* const session = mpStrokeSession.get();
    if (record.touchCopy) {
        Coord2d<float> const at = record.position;
        Exec([session, at] { session->PrepareFluidTemp(at); }, "");
    }
    PushToEventsBuffer(EventsBuffer::Event(record.kind, [session, record] { session->ApplyPointerRecord(record); }));
}

void Painter::StartRotatingViewport()
{
    mRotatingViewport = true;
    if (mArtwork.mpBrushManager)
        mArtwork.mpBrushManager->mShowCursor = false;
}

void Painter::EndRotatingViewport() { mRotatingViewport = false; }

AffineTransformParams Painter::GetViewTransformParams() const
{
    if (!mArtwork.mpViewport)
        return AffineTransformParams();
    QMutexLocker lock(&mArtwork.mpViewport->mMutex);
    return mArtwork.mpViewport->mViewMapper.Compose(mArtwork.mpViewport->mGestureMapper);
}

void Painter::RecordMouse(QString file)
{
    StrokeSession* const session = mpStrokeSession.get();
    Exec([session, file] { session->RecordPointer(file); }, "");
}

void Painter::RecordMouse() { RecordMouse(mpStrokeSession->GetReplay().mRecordFileName); }

void Painter::ReplayMouse(QString file)
{
    ExecBeforeMainLoop([this, file] { ReplayMouse_Process(file); }, false);
}

void Painter::ReplayMouse() { ReplayMouse(mpStrokeSession->GetReplay().mRecordFileName); }

void Painter::ReplayMouse_Process(QString const& file) { mpStrokeSession->StartReplay(file); }

void Painter::ReplayMouseStep() { mpStrokeSession->ReplayStep(); }

void Painter::MakeCanvasForReplay(int width, int height)
{
    // Refused before the set-up allocates anything.
    QString const refusal = ArtworkMemory::Refusal(width, height, 1);
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    SetupNewArtwork(float(width), float(height), [] {}, false);
}

void Painter::ReplayEnded(bool finished)
{
    emit ReplayMouseFinished();
    if (finished && mLoop.mpTimer)
        StartPeriodicUpdate();
}
