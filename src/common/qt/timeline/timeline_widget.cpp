#include "common/qt/timeline/timeline_widget.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimeLine>

#include <algorithm>
#include <cmath>
#include <limits>

#include "animation/animation_manager.h"
#include "common/core/dpi_manager.h"
#include "common/core/messages.h"
#include "common/painter/corona/action_keyframes.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_corona.h"
#include "common/qt/timeline/ui_timeline_widget.h"
#include "parameters/parameter_coord.h"
#include "settings/settings.h"
#include "undo/actions.h"

namespace {

AnimationManager& animation()
{
    return *AnimationManager::GetInstance();
}

int round_half_away(double value)
{
    return static_cast<int>(std::lround(value));
}

namespace CoronaIds = CoronaFieldsParameterIds;

bool by_frame(std::pair<Parameter*, Keyframe> const& a, std::pair<Parameter*, Keyframe> const& b)
{
    return a.second.mFrame < b.second.mFrame;
}

bool by_parameter_and_frame(std::pair<Parameter*, Keyframe> const& a, std::pair<Parameter*, Keyframe> const& b)
{
    if (a.first != b.first)
        return std::less<Parameter*>()(a.first, b.first);
    return a.second.mFrame < b.second.mFrame;
}

// A field's four keyed parameters, position first.
constexpr CoronaIds::Enum kKeyedIds[4] = {CoronaIds::FIELD_POS, CoronaIds::FIELD_MASS, CoronaIds::FIELD_DIST_Z,
                                          CoronaIds::FIELD_DIST_LENGTH};

} // namespace

TimelineWidget::TimelineWidget(QWidget* parent)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_TimelineWidget>())
    , mpTimeLine(new QTimeLine(1000, this))
    , mMenuKeyframes(this)
    , mMenuPaste(this)
{
    AnimationManager& a = animation();
    mpUi->setupUi(this);
    mpUi->timeline->installEventFilter(this);
    mpUi->curveWidget->hide();

    mpUi->slider->setHandleMovementMode(SpanSlider::NoOverlapping);
    mpUi->slider->setMinimum(a.mTotalMin);
    mpUi->slider->setMaximum(a.mTotalMax);
    mpUi->slider->setSpan(a.mMinFrame, a.mMaxFrame);

    {
        Settings settings;
        settings.BeginGroup("animation");
        mpTimeLine->setUpdateInterval(UpdateIntervalFor(settings.GetValue("fps", 25)));
        a.mLooping = settings.GetValue("looping", true).toBool();
        settings.endGroup();
    }
    mpTimeLine->setLoopCount(1);
    UpdatePlaybackRange();
    mpTimeLine->setEasingCurve(QEasingCurve::Linear);

    QPointer<TimelineWidget> self(this);
    // Told on this thread: a document may load the frames on another.
    mIntListeners.emplace_back(&a.mCurrentFrameCallbacks,
                               a.mCurrentFrameCallbacks.Add(
                                   "", thread(),
                                   [self](int value) {
                                       if (self && value != self->mpTimeLine->currentFrame())
                                           self->SetCurrentFrame(value);
                                   },
                                   true, a.mCurrentFrame));

    connect(mpTimeLine, &QTimeLine::frameChanged, this, [this](int frame) {
        if (mpUi->spinboxCurrentFrame->value() != frame) {
            QSignalBlocker block(mpUi->spinboxCurrentFrame);
            mpUi->spinboxCurrentFrame->setValue(frame);
        }
        mpUi->timeline->update();
    });
    connect(mpTimeLine, &QTimeLine::frameChanged, this, &TimelineWidget::FrameChanged);
    connect(mpTimeLine, &QTimeLine::finished, this, &TimelineWidget::Finished);

    mpUi->spinboxCurrentFrame->setRange(a.mTotalMin, a.mTotalMax);
    mpUi->spinboxMinFrames->setMaximum(a.mMaxFrame - 1);
    mpUi->spinboxMaxFrames->setMaximum(a.mTotalMax);
    mpUi->spinboxMaxFrames->setMinimum(a.mTotalMin + 1);
    mpUi->spinboxMinFrames->setValue(a.mMinFrame);
    mpUi->spinboxMaxFrames->setValue(a.mMaxFrame);
    {
        // The frame set above was told before anyone listened.
        QSignalBlocker block(mpUi->spinboxCurrentFrame);
        mpUi->spinboxCurrentFrame->setValue(mpTimeLine->currentFrame());
    }

    connect(mpUi->spinboxMinFrames, qOverload<int>(&QSpinBox::valueChanged), mpUi->slider,
            &SpanSlider::setLowerValue);
    connect(mpUi->spinboxMaxFrames, qOverload<int>(&QSpinBox::valueChanged), mpUi->slider,
            &SpanSlider::setUpperValue);

    auto showIn = [self](Spinbox* Ui_TimelineWidget::*box) {
        return [self, box](int value) {
            if (self)
                (self->mpUi.get()->*box)->setValue(value);
        };
    };
    mIntListeners.emplace_back(&a.mTotalMaxCallbacks,
                               a.mTotalMaxCallbacks.Add("", thread(),
                                                        showIn(&Ui_TimelineWidget::spinboxMaxTotal), true,
                                                        a.mTotalMax));
    mIntListeners.emplace_back(&a.mTotalMinCallbacks,
                               a.mTotalMinCallbacks.Add("", thread(),
                                                        showIn(&Ui_TimelineWidget::spinboxMinTotal), true,
                                                        a.mTotalMin));
    // Each end of the animation range is kept off the other from the start,
    // not only after the first change: a start past the end is no range.
    mpUi->spinboxMinTotal->setMaximum(a.mTotalMax - 1);
    mpUi->spinboxMaxTotal->setMinimum(a.mTotalMin + 1);
    connect(mpUi->spinboxMinTotal, qOverload<int>(&QSpinBox::valueChanged), this, &TimelineWidget::SetTotalMin);
    connect(mpUi->spinboxMaxTotal, qOverload<int>(&QSpinBox::valueChanged), this, &TimelineWidget::SetTotalMax);
    mIntListeners.emplace_back(
        &a.mMinFrameCallbacks,
        a.mMinFrameCallbacks.Add(thread(), showIn(&Ui_TimelineWidget::spinboxMinFrames)));
    mIntListeners.emplace_back(
        &a.mMaxFrameCallbacks,
        a.mMaxFrameCallbacks.Add(thread(), showIn(&Ui_TimelineWidget::spinboxMaxFrames)));

    connect(mMenuKeyframes.addAction(tr("Copy")), &QAction::triggered, this, [this] { CopyKeyframes(false); });
    connect(mMenuKeyframes.addAction(tr("Cut")), &QAction::triggered, this, [this] { CopyKeyframes(true); });
    connect(mMenuKeyframes.addAction(tr("Paste")), &QAction::triggered, this, &TimelineWidget::PasteKeyframes);
    connect(mMenuKeyframes.addAction(tr("Delete")), &QAction::triggered, this,
            &TimelineWidget::DeleteSelectedKeyframes);
    connect(mMenuPaste.addAction(tr("Paste")), &QAction::triggered, this, &TimelineWidget::PasteKeyframes);
    connect(mMenuPaste.addAction(tr("Cancel")), &QAction::triggered, this, [this] { mClipboard.clear(); });
    mLongPressTimer.setSingleShot(true);
    mLongPressTimer.setInterval(500);
    connect(&mLongPressTimer, &QTimer::timeout, this, &TimelineWidget::LongPress);

    // The cached-frame lines follow the frame cache, which changes on either thread.
    mChangedListener = a.mChangedCallbacks.Add(thread(), [self] {
        exec_in_gui_thread(
            [self] {
                if (self)
                    self->UpdateTimeline();
            },
            "");
    });
}

TimelineWidget::~TimelineWidget()
{
    for (auto& listener : mIntListeners)
        listener.first->Remove(listener.second);
    animation().mChangedCallbacks.Remove(mChangedListener);
    // The editor may be gone already: its record is only switched off.
    if (auto const listener = mSelectionListener.lock())
        listener->mDisabled = true;
}

// Timing.

int TimelineWidget::UpdateIntervalFor(QVariant const& fps)
{
    bool ok = false;
    double rate = fps.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        rate = 25;
    // Rates above 2000 would give a clock that never ticks.
    return std::max(1, round_half_away(1000.0 / rate));
}

int TimelineWidget::UpdateInterval() const
{
    return mpTimeLine->updateInterval();
}

void TimelineWidget::UpdatePlaybackRange()
{
    AnimationManager const& a = animation();
    mpTimeLine->setDuration((a.mMaxFrame - a.mMinFrame + 1) * UpdateInterval());
    mpTimeLine->setFrameRange(a.mMinFrame, a.mMaxFrame);
}

void TimelineWidget::UpdateFps()
{
    Settings settings;
    settings.BeginGroup("animation");
    mpTimeLine->setUpdateInterval(UpdateIntervalFor(settings.GetValue("fps", 25)));
    settings.endGroup();
    UpdatePlaybackRange();
    SetCurrentFrame(-1);
}

void TimelineWidget::SetCurrentFrame(int frame)
{
    AnimationManager const& a = animation();
    if (frame == -1)
        frame = a.mCurrentFrame;
    frame = std::clamp(frame, std::min(a.mMinFrame, a.mMaxFrame), std::max(a.mMinFrame, a.mMaxFrame));
    mpTimeLine->setCurrentTime((frame - a.mMinFrame + 1) * UpdateInterval());
    mpUi->timeline->update();
}

void TimelineWidget::SetPaused(bool paused)
{
    mPaused = paused;
    mpTimeLine->setLoopCount(animation().mLooping && !paused ? 0 : 1);
    if (mpTimeLine->state() != QTimeLine::Running && !paused)
        mpTimeLine->start();
    else
        PauseTimeLine(paused);
}

void TimelineWidget::PauseTimeLine(bool paused)
{
    // A stopped time line has nothing to pause or resume.
    if (mpTimeLine->state() != QTimeLine::NotRunning)
        mpTimeLine->setPaused(paused);
}

void TimelineWidget::SetLooping(bool looping)
{
    animation().mLooping = looping;
    mpTimeLine->setLoopCount(looping && !mPaused ? 0 : 1);
}

// Ranges.

void TimelineWidget::SetTotalMin(int value)
{
    mpUi->slider->setMinimum(value);
    mpUi->spinboxMinFrames->setMinimum(value);
    mpUi->spinboxCurrentFrame->setMinimum(value);
    mpUi->spinboxMaxTotal->setMinimum(value + 1);
    mpUi->spinboxMaxFrames->setMinimum(value + 1);
    AnimationManager& a = animation();
    a.mTotalMin = value;
    a.mTotalMinCallbacks.Process("", value);
}

void TimelineWidget::SetTotalMax(int value)
{
    mpUi->slider->setMaximum(value);
    mpUi->spinboxMaxFrames->setMaximum(value);
    mpUi->spinboxCurrentFrame->setMaximum(value);
    mpUi->spinboxMinTotal->setMaximum(value - 1);
    mpUi->spinboxMinFrames->setMaximum(value - 1);
    AnimationManager& a = animation();
    a.mTotalMax = value;
    a.mTotalMaxCallbacks.Process("", value);
}

void TimelineWidget::on_slider_lowerValueChanged(int value)
{
    if (value >= mpUi->spinboxMaxFrames->value())
        return;
    AnimationManager& a = animation();
    a.mMinFrame = value;
    a.mMinFrameCallbacks.Process("", value);
    mpUi->spinboxMinFrames->setValue(value);
    mpUi->spinboxMaxFrames->setMinimum(value + 1);
    if (a.mCurrentFrame < value) {
        a.mCurrentFrame = value;
        a.mCurrentFrameCallbacks.Process("", value);
    }
    UpdatePlaybackRange();
    SetCurrentFrame(-1);
}

void TimelineWidget::on_slider_upperValueChanged(int value)
{
    if (value <= mpUi->spinboxMinFrames->value())
        return;
    AnimationManager& a = animation();
    a.mMaxFrame = value;
    a.mMaxFrameCallbacks.Process("", value);
    mpUi->spinboxMaxFrames->setValue(value);
    mpUi->spinboxMinFrames->setMaximum(value - 1);
    if (a.mCurrentFrame > value) {
        a.mCurrentFrame = value;
        a.mCurrentFrameCallbacks.Process("", value);
    }
    UpdatePlaybackRange();
    SetCurrentFrame(-1);
}

void TimelineWidget::on_slider_spanChanged(int lower, int upper)
{
    if (lower != mpUi->spinboxMinFrames->value())
        on_slider_lowerValueChanged(lower);
    if (upper != mpUi->spinboxMaxFrames->value())
        on_slider_upperValueChanged(upper);
}

void TimelineWidget::on_spinboxCurrentFrame_valueChanged(int value)
{
    AnimationManager const& a = animation();
    if (value < a.mMinFrame || value > a.mMaxFrame) {
        // 64 bits: a jump across the whole range must not wrap.
        long long const position =
            static_cast<long long>(mpUi->slider->spanPosition()) + value - static_cast<long long>(a.mCurrentFrame);
        mpUi->slider->setSpanPosition(static_cast<int>(
            std::clamp<long long>(position, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    SetCurrentFrame(value);
}

// Queries.

void TimelineWidget::UpdateTimeline()
{
    mpUi->timeline->update();
}

bool TimelineWidget::HasFocus() const
{
    return mpUi->timeline->hasFocus();
}

// Pointer and keys.

int TimelineWidget::FrameAt(QPointF const& position) const
{
    AnimationManager const& a = animation();
    int const width = mpUi->timeline->width();
    if (width <= 0)
        return a.mMinFrame;
    long const xr = std::lround(position.x());
    return a.mMinFrame + static_cast<int>(std::trunc(float(xr) / float(width) * float(a.mMaxFrame - a.mMinFrame + 1)));
}

bool TimelineWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mpUi->timeline)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        PaintTimeline();
        return true;
    case QEvent::KeyPress: {
        // Every other key is swallowed too, so none reaches the canvas's shortcuts.
        auto* const key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy))
            CopyKeyframes(false);
        else if (key->matches(QKeySequence::Cut))
            CopyKeyframes(true);
        else if (key->matches(QKeySequence::Paste))
            PasteKeyframes();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        if (!isEnabled())
            return true;
        auto* const mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress)
            MousePress(mouse);
        else if (event->type() == QEvent::MouseMove)
            MouseMove(mouse);
        else
            MouseRelease(mouse);
        return true;
    }
    default:
        return false;
    }
}

void TimelineWidget::MousePress(QMouseEvent* event)
{
    int const frame = FrameAt(event->localPos());
    if (event->buttons() & Qt::RightButton) {
        KeyframeMenu(frame, event->globalPos());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    PauseTimeLine(true);
    mpTimeLine->setLoopCount(1);
    mLastDragFrame = frame;
    mPressFrame = frame;
    mPressScreenPos = event->globalPos();
    mButtonHeld = true;
    mLongPressTimer.start();
    int const height = mpUi->timeline->height();
    long const yr = std::lround(event->localPos().y());
    if (event->modifiers() & Qt::ShiftModifier) {
        KeyframePress(frame, true);
    } else if (height > 0 && float(yr) / float(height) > 0.5f) {
        KeyframePress(frame, false);
    } else {
        mSelectedFrames.clear();
        mBandFrames.clear();
        if (mpTimeLine->currentFrame() != frame)
            SetCurrentFrame(frame);
    }
}

void TimelineWidget::MouseMove(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    int const frame = FrameAt(event->localPos());
    PauseTimeLine(true);
    mpTimeLine->setLoopCount(1);
    mMoved = frame != mPressFrame && !mRubberBand;
    if ((event->modifiers() & Qt::ShiftModifier) || mRubberBand || mDragging) {
        KeyframeMove(frame);
        return;
    }
    mSelectedFrames.clear();
    mBandFrames.clear();
    if (mpTimeLine->currentFrame() != frame) {
        if (animation().DiffersAtFrame(frame))
            StartScrubbing();
        SetCurrentFrame(frame);
    }
}

void TimelineWidget::MouseRelease(QMouseEvent* event)
{
    mButtonHeld = false;
    if (!mPaused) {
        mpTimeLine->setLoopCount(animation().mLooping ? 0 : 1);
        PauseTimeLine(false);
    }
    KeyframeRelease(FrameAt(event->localPos()), event->modifiers() & Qt::ShiftModifier);
    BrushCorona* const brush = mpPainter ? mpPainter->GetBrushCorona() : nullptr;
    if (brush && !brush->mHighQuality)
        RequestCoronaRefresh();
    mDragging = false;
    mRubberBand = false;
    mMoved = false;
}

void TimelineWidget::StartScrubbing()
{
    BrushCorona* const brush = mpPainter ? mpPainter->GetBrushCorona() : nullptr;
    if (!brush)
        return;
    brush->mAntiAliasing = false;
    brush->mHighQuality = false;
}

void TimelineWidget::RequestCoronaRefresh()
{
    PainterQtInterface* const painter = mpPainter;
    painter->Exec(
        [painter] {
            if (!painter->IsRenderModeEnabled())
                return;
            if (LayerManager* const layers = painter->GetLayerManager())
                if (auto* const corona = dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)))
                    corona->mNeedsRedraw = true;
            BrushCorona* const brush = painter->GetBrushCorona();
            if (!brush)
                return;
            Canvas* const canvas = painter->GetCanvas();
            brush->mAntiAliasing = !canvas || canvas->mSampleFactor == 1.0f;
            brush->mHighQuality = true;
        },
        "");
}

// Keyframe selection and editing.

void TimelineWidget::PainterInitializationFinished()
{
    mPainterInitialized = true;
    mpKeyedFields = Fields();
    if (!mpPainter)
        return;
    connect(mpPainter, &PainterQtInterface::PainterArtworkInitialized, this, &TimelineWidget::ForgetKeyframes,
            Qt::UniqueConnection);
    CoronaFieldEditor* const editor = mpPainter->GetCoronaFieldEditor();
    if (!editor || !mSelectionListener.expired())
        return;
    QPointer<TimelineWidget> self(this);
    mSelectionListener = editor->mOnSelectionChanged.Add(
        "", thread(),
        [self](std::unordered_set<int> const&) {
            if (!self)
                return;
            self->CheckFieldSet();
            self->mSelectedFrames.clear();
            self->mMovingKeyframes.clear();
            self->mpUi->timeline->update();
        },
        true, editor->GetSelectedFields());
}

void TimelineWidget::ForgetKeyframes()
{
    DropKeyframeLists();
    mSelectedFrames.clear();
    mBandFrames.clear();
    mDragging = false;
    mpUi->timeline->update();
}

void TimelineWidget::DropKeyframeLists()
{
    mClipboard.clear();
    mCopiedFrames.clear();
    mMovingKeyframes.clear();
    mKeyframesSnapshot.clear();
    mpPendingRemoveAction.reset();
    mpKeyedFields = Fields();
}

void TimelineWidget::CheckFieldSet()
{
    // The frames selected are only numbers: they may stay.
    if (Fields() != mpKeyedFields)
        DropKeyframeLists();
}

CoronaFields* TimelineWidget::Fields() const
{
    if (!mPainterInitialized || !mpPainter)
        return nullptr;
    CoronaFieldEditor* const editor = mpPainter->GetCoronaFieldEditor();
    return editor ? editor->GetCoronaFields() : nullptr;
}

std::vector<int> TimelineWidget::FieldsInScope(bool all) const
{
    std::vector<int> positions;
    CoronaFields* const fields = Fields();
    if (!fields)
        return positions;
    int const count = std::min(fields->mCount, int(CoronaFields::FIELD_COUNT));
    if (all || animation().mAllFields) {
        for (int k = 0; k < count; ++k)
            positions.push_back(k);
        return positions;
    }
    for (int position : mpPainter->GetCoronaFieldEditor()->GetSelectedFields())
        if (position >= 0 && position < count)
            positions.push_back(position);
    return positions;
}

void TimelineWidget::CollectKeyframes(std::set<int> const& frames, KeyframeList& list) const
{
    if (frames.empty())
        return;
    int const first = *frames.begin();
    int const last = *frames.rbegin();
    CoronaFields* const fields = Fields();
    if (!fields)
        return;
    list.clear();
    AnimationManager const& a = animation();
    for (int position : FieldsInScope(false)) {
        auto const& registry = *fields->FieldAt(position).mpParameters;
        Parameter* parameters[4];
        for (int i = 0; i < 4; ++i)
            parameters[i] = registry.GetParameter(kKeyedIds[i]);
        if (!parameters[0])
            continue;
        AnimationManager::KeyframeMap maps[4];
        for (int i = 0; i < 4; ++i)
            if (parameters[i])
                maps[i] = a.CopyKeyframes(parameters[i]);
        // The position's keyframes in the span, not every frame of it.
        for (auto it = maps[0].lowerBound(first); it != maps[0].end() && it.key() <= last; ++it) {
            if (!frames.count(it.key()))
                continue;
            for (int i = 0; i < 4; ++i)
                if (std::shared_ptr<Keyframe> const key = maps[i].value(it.key()))
                    list.emplace_back(parameters[i], *key);
        }
    }
}

void TimelineWidget::PlaceKeyframes(KeyframeList const& list, int target, bool dropCachedFrames)
{
    if (list.empty())
        return;
    AnimationManager& a = animation();
    long long const shift = static_cast<long long>(target) - list.front().second.mFrame;
    for (auto const& entry : list) {
        long long const d = entry.second.mFrame + shift;
        if (d < a.mTotalMin || d > a.mTotalMax)
            continue;
        Keyframe key = entry.second;
        key.mFrame = static_cast<int>(d);
        a.SetKeyframe(entry.first, key, dropCachedFrames);
    }
    mpUi->timeline->update();
}

TimelineWidget::KeyframeList TimelineWidget::GetPasteCandidates()
{
    CheckFieldSet();
    // Nothing copied, or copied with no frame selected: no place to paste at.
    if (mClipboard.empty() || mCopiedFrames.empty())
        return {};
    if (animation().mAllFields)
        return mClipboard;
    KeyframeList candidates;
    CoronaFields* const fields = Fields();
    if (!fields)
        return candidates;
    for (int position : FieldsInScope(false)) {
        Parameter* const pos = fields->FieldAt(position).mpParameters->GetParameter(CoronaIds::FIELD_POS);
        for (auto const& entry : mClipboard)
            if (entry.first == pos)
                candidates.push_back(entry);
    }
    return candidates;
}

void TimelineWidget::BeginRemoveAction(KeyframeList const& entries)
{
    if (mpPendingRemoveAction)
        return;
    // Exactly what the edit takes away: a keyframe of another parameter at
    // the same frame stays, and so a redo must leave it too.
    mpPendingRemoveAction = std::make_unique<ActionRemoveKeyframes>();
    for (auto const& entry : entries)
        mpPendingRemoveAction->StoreKeyframe(entry.first, entry.second.mFrame);
}

void TimelineWidget::CommitRemoveAction()
{
    if (!mpPendingRemoveAction)
        return;
    if (Actions* const actions = mpPainter ? mpPainter->GetActions() : nullptr)
        actions->Add(std::move(mpPendingRemoveAction));
    mpPendingRemoveAction.reset();
}

void TimelineWidget::LiftSelectedKeyframes()
{
    CheckFieldSet();
    mMovingKeyframes.clear();
    if (!mPainterInitialized)
        return;
    AnimationManager const& a = animation();
    CollectKeyframes(mSelectedFrames, mMovingKeyframes);
    // Every keyframe of every field's four parameters, not only those at
    // keyed positions: a drag gives back whatever it passes over.
    mKeyframesSnapshot.clear();
    if (CoronaFields* const fields = Fields())
        for (int position : FieldsInScope(true))
            for (CoronaIds::Enum id : kKeyedIds)
                if (Parameter* const p = fields->FieldAt(position).mpParameters->GetParameter(id)) {
                    AnimationManager::KeyframeMap const keys = a.CopyKeyframes(p);
                    for (auto it = keys.lowerBound(a.mTotalMin); it != keys.end() && it.key() <= a.mTotalMax; ++it)
                        mKeyframesSnapshot.emplace_back(p, **it);
                }
    std::sort(mKeyframesSnapshot.begin(), mKeyframesSnapshot.end(), by_parameter_and_frame);
    KeyframeList lifted = mMovingKeyframes;
    std::sort(lifted.begin(), lifted.end(), by_parameter_and_frame);
    KeyframeList others;
    std::set_difference(mKeyframesSnapshot.begin(), mKeyframesSnapshot.end(), lifted.begin(), lifted.end(),
                        std::back_inserter(others), by_parameter_and_frame);
    mKeyframesSnapshot = std::move(others);
    if (mMovingKeyframes.empty())
        return;
    std::stable_sort(mMovingKeyframes.begin(), mMovingKeyframes.end(), by_frame);
    mPlacedAt = mMovingKeyframes.front().second.mFrame;
    mDragOffset = mPlacedAt - *mSelectedFrames.begin();
}

void TimelineWidget::MoveHeldKeyframes(int target)
{
    AnimationManager& a = animation();
    int const first = mMovingKeyframes.front().second.mFrame;
    // Off their last place, giving back what they covered there ...
    for (auto const& entry : mMovingKeyframes) {
        int const d = entry.second.mFrame - first + mPlacedAt;
        AnimationManager::FrameRange const range = a.RemoveKeyframe(entry.first, d);
        a.mFrameCache.RemoveFrames(range.first, range.second);
    }
    for (auto const& entry : mMovingKeyframes) {
        Keyframe probe;
        probe.mFrame = entry.second.mFrame - first + mPlacedAt;
        auto const covered = std::lower_bound(mKeyframesSnapshot.begin(), mKeyframesSnapshot.end(),
                                              std::make_pair(entry.first, probe), by_parameter_and_frame);
        if (covered != mKeyframesSnapshot.end() && covered->first == entry.first &&
            covered->second.mFrame == probe.mFrame)
            a.SetKeyframe(entry.first, covered->second, true);
    }
    // ... and onto the new one, over what stands there.
    PlaceKeyframes(mMovingKeyframes, target, true);
    mPlacedAt = target;
}

void TimelineWidget::CommitMove()
{
    CoronaFields* const fields = Fields();
    if (!fields || !mpPainter)
        return;
    auto add = std::make_unique<ActionAddKeyframes>(&mSelectedFrames);
    for (auto const& entry : mKeyframesSnapshot)
        if (mSelectedFrames.count(entry.second.mFrame))
            add->StoreOldKeyframe(entry.first, entry.second);
    for (int frame : mSelectedFrames)
        for (int position : FieldsInScope(true))
            for (CoronaIds::Enum id : kKeyedIds)
                if (Parameter* const p = fields->FieldAt(position).mpParameters->GetParameter(id))
                    add->StoreNewKeyframe(p, frame);
    auto move = std::make_unique<ActionMoveKeyframes>();
    move->SetRemoveAction(mpPendingRemoveAction.get());
    mpPendingRemoveAction.reset();
    move->SetAddAction(add.get());
    if (Actions* const actions = mpPainter->GetActions())
        actions->Add(std::move(move));
}

void TimelineWidget::KeyframePress(int frame, bool band)
{
    if (band) {
        mRubberBand = true;
        mBandFrames.insert(frame);
        mpUi->timeline->update();
        return;
    }
    if (mSelectedFrames.count(frame)) {
        mDragging = true;
        // Taken again: an undo, a paste or an earlier drag may have changed
        // the keyframes since the selection was made.
        LiftSelectedKeyframes();
        if (!mMovingKeyframes.empty())
            BeginRemoveAction(mMovingKeyframes);
        return;
    }
    mSelectedFrames = {frame};
    mDragging = true;
    LiftSelectedKeyframes();
    if (mMovingKeyframes.empty()) {
        mSelectedFrames.clear();
        mBandFrames.insert(frame);
        mRubberBand = true;
        mDragging = false;
    }
    mpUi->timeline->update();
    if (!mMovingKeyframes.empty() && mDragging)
        BeginRemoveAction(mMovingKeyframes);
}

void TimelineWidget::KeyframeMove(int frame)
{
    if (!mDragging) {
        mBandFrames.clear();
        for (int f = std::min(mLastDragFrame, frame); f <= std::max(mLastDragFrame, frame); ++f)
            mBandFrames.insert(f);
        mpUi->timeline->update();
        return;
    }
    if (frame == mLastDragFrame || mSelectedFrames.empty())
        return;
    int const delta = frame - mLastDragFrame;
    if (!mMovingKeyframes.empty()) {
        AnimationManager const& a = animation();
        long long const u = static_cast<long long>(mDragOffset) + *mSelectedFrames.begin() + delta;
        long long const span = mMovingKeyframes.back().second.mFrame - mMovingKeyframes.front().second.mFrame;
        if (u < a.mTotalMin || u + span > a.mTotalMax)
            return;
        MoveHeldKeyframes(static_cast<int>(u));
    }
    std::set<int> shifted;
    for (int k : mSelectedFrames)
        shifted.insert(shifted.end(), k + delta);
    mSelectedFrames = std::move(shifted);
    mLastDragFrame = frame;
    mpUi->timeline->update();
}

void TimelineWidget::KeyframeRelease(int frame, bool shift)
{
    if ((shift || mRubberBand) && !mMoved) {
        mBandFrames.insert(frame);
        mSelectedFrames = ShownSelection();
        mBandFrames.clear();
        LiftSelectedKeyframes();
    }
    // Nothing moved, back where it was, or held at the range's end: nothing
    // to record.
    if (!mMoved || (!mMovingKeyframes.empty() && mPlacedAt == mMovingKeyframes.front().second.mFrame)) {
        mpPendingRemoveAction.reset();
        return;
    }
    if (!mMovingKeyframes.empty() && mDragging)
        CommitMove();
    mpPendingRemoveAction.reset();
}

void TimelineWidget::KeyframeMenu(int frame, QPoint const& globalPos)
{
    SetCurrentFrame(frame);
    if (mSelectedFrames.count(frame)) {
        mMenuPaste.close();
        mMenuKeyframes.popup(globalPos);
    } else if (!GetPasteCandidates().empty()) {
        mMenuKeyframes.close();
        mMenuPaste.popup(globalPos);
    }
}

void TimelineWidget::LongPress()
{
    if (mMoved || !mButtonHeld || mRubberBand)
        return;
    QMenu* menu = nullptr;
    if (!GetPasteCandidates().empty()) {
        SetCurrentFrame(mPressFrame);
        mMenuKeyframes.close();
        menu = &mMenuPaste;
    } else if (mDragging) {
        mMenuPaste.close();
        menu = &mMenuKeyframes;
    }
    if (!menu)
        return;
    // The menu takes the pointer: the press ends here, with nothing moved.
    mpPendingRemoveAction.reset();
    mDragging = false;
    mButtonHeld = false;
    menu->popup(mPressScreenPos);
}

void TimelineWidget::CopyKeyframes(bool cut)
{
    CheckFieldSet();
    if (mPainterInitialized && !mSelectedFrames.empty() && Fields()) {
        CollectKeyframes(mSelectedFrames, mClipboard);
        if (cut) {
            mpPendingRemoveAction.reset();
            BeginRemoveAction(mClipboard);
            AnimationManager& a = animation();
            for (auto const& entry : mClipboard) {
                AnimationManager::FrameRange const range = a.RemoveKeyframe(entry.first, entry.second.mFrame);
                a.mFrameCache.RemoveFrames(range.first, range.second);
            }
            CommitRemoveAction();
        }
        mCopiedFrames = mSelectedFrames;
    }
    mSelectedFrames.clear();
    mpUi->timeline->update();
}

void TimelineWidget::PasteKeyframes()
{
    KeyframeList const entries = GetPasteCandidates();
    CoronaFields* const fields = Fields();
    if (entries.empty() || !fields)
        return;
    long long const s = static_cast<long long>(mpTimeLine->currentFrame()) - *mCopiedFrames.begin();
    mSelectedFrames.clear();
    for (int k : mCopiedFrames)
        mSelectedFrames.insert(static_cast<int>(std::clamp<long long>(k + s, std::numeric_limits<int>::min(),
                                                                      std::numeric_limits<int>::max())));
    // Recorded here, on the thread that changes the keyframes: a record
    // taken on the painter thread would see the pasted ones as the old.
    auto add = std::make_unique<ActionAddKeyframes>(&mSelectedFrames);
    auto store = [&](bool after) {
        for (int frame : mSelectedFrames)
            for (int position : FieldsInScope(true))
                for (CoronaIds::Enum id : kKeyedIds)
                    if (Parameter* const p = fields->FieldAt(position).mpParameters->GetParameter(id))
                        after ? add->StoreNewKeyframe(p, frame) : add->StoreOldKeyframe(p, frame);
    };
    store(false);
    PlaceKeyframes(entries, static_cast<int>(entries.front().second.mFrame + s), true);
    mClipboard.clear();
    store(true);
    if (Actions* const actions = mpPainter->GetActions())
        actions->Add(std::move(add));
    LiftSelectedKeyframes();
}

void TimelineWidget::DeleteSelectedKeyframes()
{
    AnimationManager const& a = animation();
    if (a.mRenderMode || !mPainterInitialized)
        return;
    CheckFieldSet();
    bool removed = false;
    CoronaFieldEditor* const editor = mpPainter ? mpPainter->GetCoronaFieldEditor() : nullptr;
    CoronaFields* const fields = Fields();
    if (!mSelectedFrames.empty() && editor && fields) {
        mpPendingRemoveAction = std::make_unique<ActionRemoveKeyframes>();
        // The editor takes all four parameters at each frame.
        for (int frame : mSelectedFrames)
            for (int position : FieldsInScope(false))
                for (CoronaIds::Enum id : kKeyedIds)
                    if (Parameter* const p = fields->FieldAt(position).mpParameters->GetParameter(id))
                        mpPendingRemoveAction->StoreKeyframe(p, frame);
        for (int frame : mSelectedFrames)
            removed = editor->RemoveKeyframes(frame, true) || removed;
        CommitRemoveAction();
    }
    if (!removed)
        show_info(tr("Please select keyframes to remove."));
    mSelectedFrames.clear();
    mpUi->timeline->update();
}

// Painting.

int TimelineWidget::LabelStep(float pixelsPerFrame, float labelWidth)
{
    if (pixelsPerFrame >= labelWidth)
        return 1;
    if (!(pixelsPerFrame > 0))
        return std::numeric_limits<int>::max();
    static int const mantissas[4] = {1, 2, 4, 5};
    long long power = 1;
    for (int l = 1;; ++l) {
        if (l % 4 == 0)
            power *= 10;
        long long const step = mantissas[l % 4] * power;
        if (step >= std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (float(step) * pixelsPerFrame >= labelWidth)
            return static_cast<int>(step);
    }
}

std::vector<TimelineWidget::RulerText> TimelineWidget::RulerTexts(int first, int last, int current, float width,
                                                                   float height, int pt, QFontMetricsF const& metrics)
{
    std::vector<RulerText> texts;
    int const count = last - first + 1;
    if (width <= 0 || count <= 0)
        return texts;
    float const ppf = width / float(count);
    // Left-aligned a point past its frame, and a point short of the right
    // edge at most, so no stroke of a digit touches it.
    auto place = [&](long long frame, float y) {
        QString const text = QString::number(frame);
        float const advance = float(metrics.horizontalAdvance(text));
        float const x = std::max(0.0f, std::min(float(frame - first) * ppf + float(pt), width - advance - float(pt)));
        texts.push_back({static_cast<int>(frame), text, QPointF(x, y),
                         QRectF(x, y - float(metrics.ascent()), advance, float(metrics.ascent() + metrics.descent()))});
    };
    place(current, float(15 * pt));

    // Only the labelled frames: a range of a million frames must not cost a
    // million steps per repaint.
    int const step = LabelStep(ppf, float(metrics.horizontalAdvance(QString::number(last - 1) + "X")));
    long long firstLabel = first / step;
    if (first > 0 && first % step != 0)
        ++firstLabel;
    firstLabel *= step;
    for (long long f = firstLabel; f <= last; f += step)
        place(f, height - 1.5f * float(pt) - 6.0f * float(pt));
    // A label pushed back from the edge may cover the one before it: that
    // one keeps its tick and loses its text.
    float nextLeft = std::numeric_limits<float>::max();
    for (std::size_t i = texts.size() - 1; i >= 1; --i) {
        if (texts[i].box.right() > nextLeft) {
            texts[i].text.clear();
            texts[i].box = QRectF();
        } else {
            nextLeft = float(texts[i].box.left());
        }
    }
    return texts;
}

std::set<int> TimelineWidget::ShownSelection() const
{
    std::set<int> shown;
    std::set_symmetric_difference(mSelectedFrames.begin(), mSelectedFrames.end(), mBandFrames.begin(),
                                  mBandFrames.end(), std::inserter(shown, shown.end()));
    return shown;
}

void TimelineWidget::PaintTimeline()
{
    QWidget* const ruler = mpUi->timeline;
    AnimationManager const& a = animation();
    float const width = ruler->width();
    float const height = ruler->height();
    int const first = a.mMinFrame;
    int const last = a.mMaxFrame;
    int const count = last - first + 1;
    if (width <= 0 || height <= 0 || count <= 0)
        return;
    float const ppf = width / float(count);
    float const markWidth = std::max(1.0f, ppf);
    int const pt = DpiManager::GetInstance().GetCurrentDpi() / 72;

    QPainter painter(ruler);
    painter.setFont(ruler->font());
    QFontMetricsF const metrics(ruler->font());

    // The cursor and its label show one frame: the one playback goes on from.
    int const frame = mpTimeLine->currentFrame();
    float const xc = float(frame - first) * ppf;
    float const mid = height / 2 - float(pt) / 2;
    painter.fillRect(QRectF(xc, pt, markWidth, mid - pt), QColor("#c03010"));
    painter.fillRect(QRectF(xc, mid, markWidth, (height - pt) - mid), QColor("#80c03010"));

    std::vector<RulerText> const texts = RulerTexts(first, last, frame, width, height, pt, metrics);
    painter.setPen(ruler->palette().color(QPalette::WindowText));
    painter.drawText(texts.front().baseline, texts.front().text);

    PaintKeyframeMarks(painter, ppf, markWidth, pt);

    for (std::size_t i = 1; i < texts.size(); ++i) {
        float const x = float(texts[i].frame - first) * ppf;
        painter.setPen(QColor("#707070"));
        painter.drawLine(QLineF(x, pt, x, height - 1.5f * pt));
        painter.setPen(QColor("#d0d0d0"));
        painter.drawText(texts[i].baseline, texts[i].text);
    }
    PaintCachedFrames(painter, ppf, pt);

    for (int f : ShownSelection())
        painter.fillRect(QRectF(float(f - first) * ppf, height / 2, ppf, height), QColor("#50ff6d40"));
}

void TimelineWidget::PaintCachedFrames(QPainter& painter, float ppf, int pt)
{
    // A frame shows the cache of the frame it is clamped to, into the span
    // from the first to the last keyframe: the frames outside that span share
    // one answer each, and inside it only the frames held can be cached.
    AnimationManager const& a = animation();
    int const first = a.mMinFrame;
    int const last = a.mMaxFrame;
    int const lastKey = a.GetLastKeyframeFrame();
    int const firstKey = a.GetFirstKeyframeFrame(-1);
    ImageSequence const& cache = a.mFrameCache;
    painter.setPen(QPen(Qt::green));
    auto line = [&](long long from, long long to) { // frames from .. to
        from = std::max<long long>(from, first);
        to = std::min<long long>(to, last);
        if (from > to)
            return;
        painter.drawLine(QLineF(float(from - first) * ppf, pt, float(to - first + 1) * ppf, pt));
    };
    if (cache.IsFrameValid(lastKey))
        line(static_cast<long long>(lastKey) + 1, last);
    if (firstKey <= lastKey && cache.IsFrameValid(firstKey))
        line(first, static_cast<long long>(firstKey) - 1);
    else if (firstKey > lastKey && cache.IsFrameValid(firstKey))
        line(first, lastKey);
    for (int f : cache.Frames())
        if (f >= firstKey && f <= lastKey && f >= first && f <= last && cache.IsFrameValid(f))
            line(f, f);
}

void TimelineWidget::PaintKeyframeMarks(QPainter& painter, float ppf, float markWidth, int pt)
{
    // Nothing to ask before the painter is ready: no editor exists yet.
    if (!mPainterInitialized || !mpPainter)
        return;
    CoronaFieldEditor* const editor = mpPainter->GetCoronaFieldEditor();
    CoronaFields* const fields = editor ? editor->GetCoronaFields() : nullptr;
    if (!fields)
        return;
    AnimationManager& a = animation();
    float const height = mpUi->timeline->height();
    float const top = height / 2 + float(pt) / 2;
    std::set<int> const selected = ShownSelection();
    // While held, a mark is selected when a held position keyframe stands on it.
    std::set<std::pair<Parameter*, int>> held;
    if (mDragging && !mSelectedFrames.empty() && !mMovingKeyframes.empty()) {
        int const d = mDragOffset + *mSelectedFrames.begin() - mMovingKeyframes.front().second.mFrame;
        for (auto const& entry : mMovingKeyframes)
            held.emplace(entry.first, entry.second.mFrame + d);
    }
    for (int position : FieldsInScope(false)) {
        Parameter* const pos = fields->FieldAt(position).mpParameters->GetParameter(CoronaFieldsParameterIds::FIELD_POS);
        if (!pos)
            continue;
        AnimationManager::KeyframeMap const keys = a.CopyKeyframes(pos);
        for (auto it = keys.lowerBound(a.mMinFrame); it != keys.end() && it.key() <= a.mMaxFrame; ++it) {
            int const k = it.key();
            painter.fillRect(QRectF(float(k - a.mMinFrame) * ppf, top, markWidth, (height - pt) - top),
                             QColor((mDragging ? held.count({pos, k}) != 0 : selected.count(k) != 0) ? "#e15f2b"
                                                                                                     : "#cc8b1c"));
        }
    }
}
