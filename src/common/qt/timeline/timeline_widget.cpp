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

namespace {

AnimationManager& animation()
{
    return *AnimationManager::GetInstance();
}

int round_half_away(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

TimelineWidget::TimelineWidget(QWidget* parent)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_TimelineWidget>())
    , mpTimeLine(new QTimeLine(1000, this))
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
    mIntListeners.emplace_back(&a.mCurrentFrameCallbacks,
                               a.mCurrentFrameCallbacks.Add(
                                   "", CALLBACKS_ANY_THREAD,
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
                               a.mTotalMaxCallbacks.Add("", CALLBACKS_ANY_THREAD,
                                                        showIn(&Ui_TimelineWidget::spinboxMaxTotal), true,
                                                        a.mTotalMax));
    mIntListeners.emplace_back(&a.mTotalMinCallbacks,
                               a.mTotalMinCallbacks.Add("", CALLBACKS_ANY_THREAD,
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
        a.mMinFrameCallbacks.Add(CALLBACKS_ANY_THREAD, showIn(&Ui_TimelineWidget::spinboxMinFrames)));
    mIntListeners.emplace_back(
        &a.mMaxFrameCallbacks,
        a.mMaxFrameCallbacks.Add(CALLBACKS_ANY_THREAD, showIn(&Ui_TimelineWidget::spinboxMaxFrames)));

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
    case QEvent::KeyPress:
        // Copy, cut and paste of keyframes belong here; every other key is
        // swallowed too, so none reaches the canvas's shortcuts.
        return true;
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
        KeyframeMenu();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    PauseTimeLine(true);
    mpTimeLine->setLoopCount(1);
    mLastDragFrame = frame;
    mPressFrame = frame;
    mPressScreenPos = event->globalPos();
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

void TimelineWidget::MouseRelease(QMouseEvent*)
{
    if (!mPaused) {
        mpTimeLine->setLoopCount(animation().mLooping ? 0 : 1);
        PauseTimeLine(false);
    }
    KeyframeRelease();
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

// Keyframe selection and editing on the lower half are not built yet: until
// they are, a press, drag or menu there changes nothing.
void TimelineWidget::KeyframePress(int, bool) {}

void TimelineWidget::KeyframeMove(int) {}

void TimelineWidget::KeyframeRelease() {}

void TimelineWidget::KeyframeMenu() {}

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

    int const step = LabelStep(ppf, float(metrics.horizontalAdvance(QString::number(last - 1) + "X")));

    float const xc = float(mpTimeLine->currentFrame() - first) * ppf;
    float const mid = height / 2 - float(pt) / 2;
    painter.fillRect(QRectF(xc, pt, markWidth, mid - pt), QColor("#c03010"));
    painter.fillRect(QRectF(xc, mid, markWidth, (height - pt) - mid), QColor("#80c03010"));

    QString const current = QString::number(a.mCurrentFrame);
    float const textWidth = metrics.horizontalAdvance(current);
    float const lx = xc + textWidth > width ? width - textWidth : xc;
    painter.setPen(ruler->palette().color(QPalette::WindowText));
    painter.drawText(QPointF(lx + pt, 15 * pt), current);

    PaintKeyframeMarks(painter, ppf, markWidth, pt);

    // Only the labelled frames: a range of a million frames must not cost a
    // million steps per repaint.
    long long firstLabel = first / step;
    if (first > 0 && first % step != 0)
        ++firstLabel;
    firstLabel *= step;
    for (long long f = firstLabel; f <= last; f += step) {
        float const x = float(f - first) * ppf;
        painter.setPen(QColor("#707070"));
        painter.drawLine(QLineF(x, pt, x, height - 1.5f * pt));
        painter.setPen(QColor("#d0d0d0"));
        painter.drawText(QPointF(x + pt, height - 1.5f * pt - 6 * pt), QString::number(f));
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
    std::vector<int> positions;
    if (a.mAllFields) {
        for (int k = 0; k < std::min(fields->mCount, int(CoronaFields::FIELD_COUNT)); ++k)
            positions.push_back(k);
    } else {
        positions.assign(editor->GetSelectedFields().begin(), editor->GetSelectedFields().end());
    }
    float const height = mpUi->timeline->height();
    float const top = height / 2 + float(pt) / 2;
    std::set<int> const selected = ShownSelection();
    for (int position : positions) {
        if (position < 0 || position >= std::min(fields->mCount, int(CoronaFields::FIELD_COUNT)))
            continue;
        Parameter* const pos = fields->FieldAt(position).mpParameters->GetCoord2f(CoronaFieldsParameterIds::FIELD_POS);
        if (!pos)
            continue;
        AnimationManager::KeyframeMap const keys = a.CopyKeyframes(pos);
        for (auto it = keys.lowerBound(a.mMinFrame); it != keys.end() && it.key() <= a.mMaxFrame; ++it) {
            int const k = it.key();
            painter.fillRect(QRectF(float(k - a.mMinFrame) * ppf, top, markWidth, (height - pt) - top),
                             QColor(selected.count(k) ? "#e15f2b" : "#cc8b1c"));
        }
    }
}
