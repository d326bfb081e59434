#include "common/qt/timeline/timeline_dock.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <limits>

#include "animation/animation_manager.h"
#include "animation/render/ffmpeg_arguments.h"
#include "animation/render/frame_files.h"
#include "animation/render/video_encoder.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/images/image.h"
#include "common/painter/images/system_memory.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_corona.h"
#include "common/qt/timeline/dialog_rendering.h"
#include "common/qt/timeline/timeline_dock_icons.h"
#include "common/qt/timeline/timeline_widget.h"
#include "common/qt/timeline/ui_timeline_dock.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/message_box.h"
#include "parameters/parameter_number.h"
#include "settings/settings.h"

TimelineDock::TimelineDock(QWidget* parent)
    : QDockWidget(parent)
    , mpUi(std::make_unique<Ui_TimelineDock>())
    , mFrameTimeMin(std::numeric_limits<float>::max())
    , mFrameTimeMax(std::numeric_limits<float>::lowest())
{
    setObjectName("TimelineDock");
    register_timeline_dock_icons();
    mpUi->setupUi(this);
    connect(mpUi->timelineWidget, &TimelineWidget::FrameChanged, this, &TimelineDock::OnFrameChanged);
    connect(mpUi->timelineWidget, &TimelineWidget::Finished, mpUi->buttonPlay, &QPushButton::toggle);
    connect(mpUi->buttonOpenSettings, &QPushButton::clicked, this, &TimelineDock::SceneSettingsRequested);
    mAddKeyframeTip = mpUi->buttonAddKeyframe->toolTip();
    UpdateAddKeyframeButton();
    {
        QSignalBlocker block(mpUi->buttonAllFields);
        mpUi->buttonAllFields->setChecked(AnimationManager::GetInstance()->mAllFields);
    }
    {
        QSignalBlocker block(mpUi->buttonAutoKeyFrame);
        mpUi->buttonAutoKeyFrame->setChecked(AnimationManager::GetInstance()->mAutoKeyframe);
    }
    mpDialogRendering = new DialogRendering(this);
    mpDialogRendering->setWindowFlags(mpDialogRendering->windowFlags() | Qt::WindowMinimizeButtonHint);
    // The program goes down with its render's dialog, out of the way while
    // the frames are rendered.
    connect(mpDialogRendering, &DialogRendering::WindowStateChanged, this, [this] {
        QWidget* const window = dialog_parent();
        if (window && (mpDialogRendering->windowState() & Qt::WindowMinimized))
            window->showMinimized();
    });
    mpDialogRendering->SetTimeEstimate([this] { return EstimateRemainingTime(); });
    connect(mpDialogRendering, &DialogRendering::Canceled, this, [this] { StartRender(false); });
    mpEncoder = new VideoEncoder(this);
    connect(mpEncoder, &VideoEncoder::Progress, this, [this](int frame, int pass) {
        mpDialogRendering->SetText(tr("Encoding frame #%1").arg(frame) + (pass > 1 ? " pass 2" : ""));
        mpDialogRendering->SetProgress(frame);
    });
    connect(mpEncoder, &VideoEncoder::Finished, this, [this](bool ok, QString const& message, QString const&) {
        if (!ok)
            show_error(message);
        StartRender(false);
    });
    // Render mode stays until the user cancels: the frames are kept for them.
    connect(mpEncoder, &VideoEncoder::Failed, this, [](QString const& message) { show_error(message); });
}

TimelineDock::~TimelineDock()
{
    StopEncoding();
    mpFrameFiles.reset();
}

void TimelineDock::SetPainter(PainterQtInterface* painter)
{
    if (mpPainter)
        disconnect(mpPainter, nullptr, this, nullptr);
    mpPainter = painter;
    mpUi->timelineWidget->mpPainter = painter;
    if (!painter)
        return;
    connect(painter, &PainterQtInterface::RepaintStarted, this, &TimelineDock::OnCoronaRepaintStarted,
            Qt::QueuedConnection);
    connect(painter, &PainterQtInterface::RepaintFinished, this, &TimelineDock::OnCoronaRepaintFinished,
            Qt::QueuedConnection);
    // The painter's keyboard requests, from whichever thread raised them.
    connect(painter, &PainterQtInterface::AddKeyframe_signal, this, &TimelineDock::AddKeyframe);
    connect(painter, &PainterQtInterface::NextKeyframe_signal, this, [this] { GoToKeyframe(true); });
    connect(painter, &PainterQtInterface::PrevKeyframe_signal, this, [this] { GoToKeyframe(false); });
    connect(painter, &PainterQtInterface::NextFrame_signal, this, [this] { StepFrame(true); });
    connect(painter, &PainterQtInterface::PrevFrame_signal, this, [this] { StepFrame(false); });
    connect(painter, &PainterQtInterface::PlayAnimation_signal, this, &TimelineDock::TogglePlay);
    connect(painter, &PainterQtInterface::StartFrame_signal, this,
            [this] { SetCurrentFrame(AnimationManager::GetInstance()->mMinFrame); });
    connect(painter, &PainterQtInterface::EndFrame_signal, this,
            [this] { SetCurrentFrame(AnimationManager::GetInstance()->mMaxFrame); });
}

void TimelineDock::PainterInitializationFinished()
{
    mPainterInitialized = true;
    mpUi->timelineWidget->PainterInitializationFinished();
    if (LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr) {
        // Told with the layer list locked: the list is read once it is free.
        QPointer<TimelineDock> self(this);
        layers->AddLayersChangedCallback(
            thread(),
            [self] {
                if (self)
                    QMetaObject::invokeMethod(self.data(), &TimelineDock::UpdateAddKeyframeButton,
                                              Qt::QueuedConnection);
            },
            false);
    }
    UpdateAddKeyframeButton();
}

void TimelineDock::UpdateAddKeyframeButton()
{
    QPushButton* const button = mpUi->buttonAddKeyframe;
    bool const canSet = mPainterInitialized && !mControlsDisabled && CoronaLayer();
    button->setEnabled(canSet);
    button->setToolTip(canSet || mControlsDisabled ? mAddKeyframeTip
                                                   : tr("Keys are set on the fields of a Corona layer; "
                                                        "this artwork has none."));
}

TimelineWidget* TimelineDock::GetTimelineWidget() const
{
    return mpUi->timelineWidget;
}

void TimelineDock::UpdateShortcutTooltips()
{
    struct Tip
    {
        char const* id;
        char const* text;
        QPushButton* button;
    };
    Tip const tips[] = {
        {"add_keyframe", QT_TRANSLATE_NOOP("TimelineDock", "Add Keyframe"), mpUi->buttonAddKeyframe},
        {"remove", QT_TRANSLATE_NOOP("TimelineDock", "Remove Keyframes"), mpUi->buttonRemoveKeyframe},
        {"prev_keyframe", QT_TRANSLATE_NOOP("TimelineDock", "Previous Keyframe"), mpUi->buttonPrevKf},
        {"next_keyframe", QT_TRANSLATE_NOOP("TimelineDock", "Next Keyframe"), mpUi->buttonNextKf},
        {"prev_frame", QT_TRANSLATE_NOOP("TimelineDock", "Previous Frame"), mpUi->buttonPrev},
        {"next_frame", QT_TRANSLATE_NOOP("TimelineDock", "Next Frame"), mpUi->buttonNext},
        {"play_anim", QT_TRANSLATE_NOOP("TimelineDock", "Play"), mpUi->buttonPlay},
        {"menuTools_canvas", QT_TRANSLATE_NOOP("TimelineDock", "Scene Settings"), mpUi->buttonOpenSettings},
    };
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    for (Tip const& tip : tips) {
        KeyboardActionManager::ActionPtr const action = manager.GetAction(QString::fromLatin1(tip.id));
        if (!action)
            continue;
        QString const text = tr(tip.text) + " " + action->GetShortcutHint();
        if (tip.button == mpUi->buttonAddKeyframe)
            mAddKeyframeTip = text;
        else
            tip.button->setToolTip(text);
    }
    UpdateAddKeyframeButton();
}

void TimelineDock::SetControlsDisabled(bool disabled)
{
    mControlsDisabled = disabled;
    UpdateAddKeyframeButton();
    for (QWidget* const widget :
         {static_cast<QWidget*>(mpUi->timelineWidget), static_cast<QWidget*>(mpUi->buttonNext), static_cast<QWidget*>(mpUi->buttonPrev),
          static_cast<QWidget*>(mpUi->buttonNextKf), static_cast<QWidget*>(mpUi->buttonPrevKf),
          static_cast<QWidget*>(mpUi->buttonRemoveKeyframe), static_cast<QWidget*>(mpUi->buttonStartPos),
          static_cast<QWidget*>(mpUi->buttonEndPos), static_cast<QWidget*>(mpUi->buttonOpenSettings)})
        widget->setDisabled(disabled);
    bool const blocked = mpUi->buttonPlay->blockSignals(true);
    mpUi->buttonPlay->setChecked(disabled);
    mpUi->buttonPlay->blockSignals(blocked);
    mpUi->buttonPlay->setDisabled(disabled);
}

void TimelineDock::StopPlayback()
{
    if (mpUi->buttonPlay->isChecked())
        mpUi->buttonPlay->toggle();
}

void TimelineDock::TogglePlay()
{
    if (!AnimationManager::GetInstance()->mRenderMode)
        mpUi->buttonPlay->toggle();
}

void TimelineDock::on_buttonPlay_toggled(bool checked)
{
    mPaused = !checked;
    mpUi->timelineWidget->SetPaused(mPaused);
    // Before the painter is ready there is no field editor to tell.
    CoronaFieldEditor* const editor =
        mPainterInitialized && mpPainter ? mpPainter->GetCoronaFieldEditor() : nullptr;
    if (editor)
        editor->SetEditingEnabled(mPaused);
}

void TimelineDock::AddKeyframe()
{
    if (!mPainterInitialized || AnimationManager::GetInstance()->mRenderMode || !mpPainter)
        return;
    CoronaFieldEditor* const editor = mpPainter->GetCoronaFieldEditor();
    if (!editor)
        return;
    editor->BeginKeyframesAction(nullptr);
    editor->AddKeyframe();
    editor->EndKeyframesAction(nullptr);
    mpUi->timelineWidget->UpdateTimeline();
}

void TimelineDock::RemoveKeyframes()
{
    mpUi->timelineWidget->DeleteSelectedKeyframes();
}

void TimelineDock::on_buttonAddKeyframe_pressed()
{
    AddKeyframe();
}

void TimelineDock::on_buttonRemoveKeyframe_pressed()
{
    RemoveKeyframes();
}

void TimelineDock::on_buttonAutoKeyFrame_toggled(bool checked)
{
    AnimationManager::GetInstance()->mAutoKeyframe = checked;
}

void TimelineDock::on_buttonAllFields_toggled(bool checked)
{
    AnimationManager::GetInstance()->mAllFields = checked;
    mpUi->timelineWidget->UpdateTimeline();
}

void TimelineDock::OnFrameChanged(int frame)
{
    AnimationManager* const a = AnimationManager::GetInstance();
    if (a->mRenderMode)
        return;
    // The ruler, its frame box and the steps all go on from this frame, with
    // or without a layer to animate.
    SetCurrentFrame(frame);
    LayerCorona* const layer = CoronaLayer();
    if (!mPainterInitialized || !layer)
        return;
    a->ApplyCurrentFrame();
    // The cached picture is shown instead of a new simulation.
    if (a->IsFrameCached())
        layer->mNeedsRedraw = false;
}

void TimelineDock::MoveToFrame(int frame)
{
    TimelineWidget* const widget = mpUi->timelineWidget;
    widget->SetPaused(true);
    SetCurrentFrame(frame);
    widget->SetPaused(mPaused);
}

void TimelineDock::StepFrame(bool forwards)
{
    AnimationManager const* const a = AnimationManager::GetInstance();
    if (a->mRenderMode)
        return;
    int frame = a->mCurrentFrame + (forwards ? 1 : -1);
    if (frame > a->mMaxFrame)
        frame = a->mMinFrame;
    else if (frame < a->mMinFrame)
        frame = a->mMaxFrame;
    MoveToFrame(frame);
}

void TimelineDock::on_buttonNext_pressed()
{
    StepFrame(true);
}

void TimelineDock::on_buttonPrev_pressed()
{
    StepFrame(false);
}

void TimelineDock::on_buttonStartPos_pressed()
{
    if (!AnimationManager::GetInstance()->mRenderMode)
        SetCurrentFrame(AnimationManager::GetInstance()->mMinFrame);
}

void TimelineDock::on_buttonEndPos_pressed()
{
    if (!AnimationManager::GetInstance()->mRenderMode)
        SetCurrentFrame(AnimationManager::GetInstance()->mMaxFrame);
}

void TimelineDock::on_buttonNextKf_pressed()
{
    GoToKeyframe(true);
}

void TimelineDock::on_buttonPrevKf_pressed()
{
    GoToKeyframe(false);
}

void TimelineDock::GoToKeyframe(bool next)
{
    AnimationManager* const a = AnimationManager::GetInstance();
    CoronaFieldEditor* const editor = mpPainter ? mpPainter->GetCoronaFieldEditor() : nullptr;
    CoronaFields* const fields = editor ? editor->GetCoronaFields() : nullptr;
    if (a->mRenderMode || !mPainterInitialized || !fields)
        return;
    int const count = std::min(fields->mCount, int(CoronaFields::FIELD_COUNT));
    std::vector<int> positions;
    if (a->mAllFields) {
        for (int k = 0; k < count; ++k)
            positions.push_back(k);
    } else {
        for (int position : editor->GetSelectedFields())
            if (position >= 0 && position < count)
                positions.push_back(position);
    }
    std::vector<int> answers;
    for (int position : positions) {
        Parameter* const key = fields->FieldAt(position).mpParameters->GetParameter(CoronaFieldsParameterIds::FIELD_POS);
        if (key)
            answers.push_back(next ? a->GetNextKeyframeFrame(key) : a->GetPrevKeyframeFrame(key));
    }
    if (answers.empty())
        return;
    int const current = a->mCurrentFrame;
    int best = 0;
    bool found = false;
    for (int frame : answers) {
        bool const fits = next ? frame > current && frame <= a->mMaxFrame : frame < current && frame >= a->mMinFrame;
        if (fits && (!found || (next ? frame < best : frame > best))) {
            best = frame;
            found = true;
        }
    }
    // Nothing on this side: the wrap-around target.
    if (!found)
        best = next ? *std::min_element(answers.begin(), answers.end()) : *std::max_element(answers.begin(), answers.end());
    if (best == current)
        return;
    MoveToFrame(best);
    a->ApplyCurrentFrame();
}

LayerCorona* TimelineDock::CoronaLayer() const
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    return layers ? dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)) : nullptr;
}

int TimelineDock::TargetIterations(LayerCorona* layer) const
{
    return layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS)->mValue;
}

void TimelineDock::SetCurrentFrame(int frame)
{
    AnimationManager* const animation = AnimationManager::GetInstance();
    if (animation->mCurrentFrame == frame)
        return;
    animation->mCurrentFrame = frame;
    animation->mCurrentFrameCallbacks.Process("", frame);
}

void TimelineDock::GoToFrame(int frame)
{
    // A pass that finishes before the one for this frame started drew the
    // frame before: its report is not this frame's.
    mAwaitingRepaint = true;
    SetCurrentFrame(frame);
    AnimationManager::GetInstance()->ApplyCurrentFrame();
    if (LayerCorona* const layer = CoronaLayer())
        layer->mNeedsRedraw = true;
}

QString TimelineDock::FrameText(int done, int frame) const
{
    AnimationManager const* const a = AnimationManager::GetInstance();
    return QStringLiteral("%1/%2 (frame #%3)").arg(done).arg(a->mMaxFrame - a->mMinFrame + 1).arg(frame);
}

void TimelineDock::StartRender(bool on)
{
    AnimationManager* const a = AnimationManager::GetInstance();
    // A final render asked for while a preview runs (a render without frame
    // files): the preview ends first, so the final one starts whole.
    if (on && a->mRenderMode && a->mFinalRender && !mpFrameFiles) {
        a->mFinalRender = false;
        StartRender(false);
        a->mFinalRender = true;
    }
    if (on == a->mRenderMode)
        return;
    LayerCorona* const layer = CoronaLayer();
    if (!layer) {
        if (a->mFinalRender)
            emit FinalRenderFinished();
        return;
    }
    if (on && !a->HasFramesToRender()) {
        a->mRenderMode = false;
        if (a->mFinalRender)
            emit FinalRenderFinished();
        return;
    }
    if (on && a->mFinalRender) {
        // Every setting is checked before a frame is rendered or a file made.
        Settings settings;
        mParameters = RenderParameters::FromSettings(settings);
        QString error;
        mpFrameFiles = FrameFiles::Open(mParameters, get_home_location(), &error);
        if (!mpFrameFiles) {
            show_error(error);
            emit FinalRenderFinished();
            return;
        }
        mpDialogRendering->SetOutputFolder(mpFrameFiles->OutputFolder());
    }
    a->mRenderMode = on;
    emit RenderModeChanged(on);
    if (on)
        StopPlayback();
    SetControlsDisabled(on);
    CoronaFieldEditor* const editor = mpPainter->GetCoronaFieldEditor();
    if (editor)
        editor->SetEditingEnabled(!on);

    if (!on) {
        // A cancelled encoder is ended, and no second pass follows.
        StopEncoding();
        mpFrameFiles.reset();
        if (a->mFinalRender) {
            emit FinalRenderFinished();
            mpDialogRendering->close();
        }
        return;
    }

    int const start = a->GetFirstRenderFrame();
    if (start > a->mCurrentFrame) {
        GoToFrame(start);
    } else {
        int const target = TargetIterations(layer);
        int const done = layer->mIterations;
        if (done == target && !layer->mNeedsRedraw) {
            mAwaitingRepaint = false;
            OnCoronaRepaintFinished(true, false, true);
        } else {
            a->ApplyCurrentFrame();
            if (done == 0 || done > target || layer->mNeedsRedraw) {
                mAwaitingRepaint = true;
                layer->mNeedsRedraw = true;
            } else if (BrushCorona* const brush = mpPainter->GetBrushCorona()) {
                brush->Start();
            }
        }
    }
    // The render may have ended already, with the frame in hand.
    if (a->mFinalRender && a->mRenderMode) {
        mFrameTimer.restart();
        mpDialogRendering->SetProgressRange(a->mMinFrame, a->mMaxFrame);
        mpDialogRendering->Run(FrameText(a->mCurrentFrame - a->mMinFrame + 1, a->mCurrentFrame));
    }
}

void TimelineDock::OnCoronaRepaintStarted()
{
    AnimationManager* const a = AnimationManager::GetInstance();
    if (!mPainterInitialized || !CoronaLayer() || !a->mRenderMode)
        return;
    mAwaitingRepaint = false;
    int const current = a->mCurrentFrame;
    if (!a->IsFrameCached(current) || a->mFinalRender) {
        a->InvalidateCurrentFrame();
        return;
    }
    if (current + 1 > a->GetLastKeyframeFrame())
        StartRender(false);
    else
        GoToFrame(current + 1);
}

void TimelineDock::OnCoronaRepaintFinished(bool finalPass, bool, bool)
{
    AnimationManager* const a = AnimationManager::GetInstance();
    LayerCorona* const layer = CoronaLayer();
    if (!mPainterInitialized || !finalPass || !layer || !a->mRenderMode || mAwaitingRepaint)
        return;
    if (layer->mIterations != TargetIterations(layer))
        return;
    int const current = a->mCurrentFrame;
    if (!SaveFrame())
        return;
    if (mpDialogRendering->isVisible()) {
        mpDialogRendering->SetText(FrameText(current - a->mMinFrame + 2, current + 1));
        mpDialogRendering->SetProgress(current);
        if (mFrameTimer.isValid())
            AddFrameTime(float(mFrameTimer.elapsed()));
        mFrameTimer.restart();
    }
    int const next = current + 1;
    if (next > a->GetLastKeyframeFrame()) {
        if (a->mFinalRender && mParameters.IsVideo())
            StartEncoding();
        else
            StartRender(false);
        return;
    }
    GoToFrame(next);
}

bool TimelineDock::SaveFrame()
{
    AnimationManager* const a = AnimationManager::GetInstance();
    Canvas* const canvas = mpPainter->GetCanvas();
    QImage picture;
    {
        QMutexLocker lock(canvas ? &canvas->mMutex : nullptr);
        Image const* const image = canvas ? canvas->GetImage() : nullptr;
        if (image) {
            picture = QImage(image->mWidth, image->mHeight, QImage::Format_ARGB32);
            if (!picture.isNull())
                image_to_qimage(image, &picture, BoundingBox<int>());
        }
    }
    int const current = a->mCurrentFrame;
    if (!a->mFinalRender) {
        // A preview keeps its frames in memory, within the budget.
        ImageSequence& cache = a->mFrameCache;
        qint64 const size = cache.FrameCount() > 0 ? cache.ImageSize()
                                                   : qint64(picture.width()) * picture.height() * 4;
        Settings settings;
        settings.BeginGroup("animation");
        qint64 const cap = settings.GetValue("memory").toLongLong();
        settings.endGroup();
        qint64 budget = frame_memory_budget(cap, cache.MemoryUsed(), qint64(get_free_memory()));
        if (2 * size >= budget && cache.FrameCount() > 0 && cache.Frames().first() > 0 && cache.EvictFrame(current))
            budget += size;
        if (size >= budget || picture.isNull()) {
            StartRender(false);
            show_error(tr("Not enough memory for animation."));
            return false;
        }
        cache.SetFrame(current, picture, TargetIterations(CoronaLayer()));
        return true;
    }
    FrameFiles& files = *mpFrameFiles;
    files.Write(picture, current);
    for (auto const& range : still_frames(*a, current)) {
        for (int i = range.first; i <= range.second && !files.Failed(); ++i) {
            files.Write(picture, i);
            mpDialogRendering->SetText(FrameText(i - a->mMinFrame + 1, i));
            mpDialogRendering->SetProgress(i);
        }
    }
    if (files.Failed()) {
        QString const error = files.Error();
        StartRender(false);
        show_error(error);
        return false;
    }
    return true;
}

void TimelineDock::StartEncoding()
{
    AnimationManager const* const a = AnimationManager::GetInstance();
    mpDialogRendering->Run(tr("Encoding frame #%1").arg(a->mMinFrame));
    int const count = a->mMaxFrame - a->mMinFrame + 1;
    EncoderInput const input{mpFrameFiles->InputPattern(), a->mMinFrame, count, mpFrameFiles->VideoPath(),
                             mpFrameFiles->PassLogPrefix()};
    mpDialogRendering->SetProgressRange(0, count);
    mpEncoder->Start(ffmpeg_program(mParameters.mFfmpeg), ffmpeg_passes(mParameters, input), count);
}

void TimelineDock::StopEncoding()
{
    if (mpEncoder)
        mpEncoder->Cancel();
}

qint64 TimelineDock::EncoderProcessId() const
{
    return mpEncoder ? mpEncoder->ProcessId() : 0;
}

void TimelineDock::AddFrameTime(float t)
{
    if (int(mFrameTimes.size()) < mFrameTimeWindow) {
        mFrameTimes.push_back(t);
        mFrameTimeMin = std::min(mFrameTimeMin, t);
        mFrameTimeMax = std::max(mFrameTimeMax, t);
        mFrameTimeSum += t;
        mFrameTimeAverage = (float(mFrameTimeCount) * mFrameTimeAverage + t) / float(mFrameTimeCount + 1);
        ++mFrameTimeCount;
        return;
    }
    mFrameTimeSum = mFrameTimeSum - mFrameTimes.front() + t;
    mFrameTimeAverage = mFrameTimeSum / float(mFrameTimeWindow);
    mFrameTimes.pop_front();
    mFrameTimes.push_back(t);
    auto const [low, high] = std::minmax_element(mFrameTimes.begin(), mFrameTimes.end());
    mFrameTimeMin = *low;
    mFrameTimeMax = *high;
}

float TimelineDock::EstimateRemainingTime() const
{
    AnimationManager const* const a = AnimationManager::GetInstance();
    return mFrameTimeAverage * float(std::max(0, a->mMaxFrame - a->mCurrentFrame));
}
