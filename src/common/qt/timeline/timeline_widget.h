#pragma once

#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "animation/animation_manager.h"
#include "parameters/callbacks.h"

class ActionRemoveKeyframes;
class CoronaFields;
class QFontMetricsF;
class Parameter;
class PainterQtInterface;
class QPainter;
class QTimeLine;
class Ui_TimelineWidget;

// The frame ruler of the timeline dock. It plays the playback range with a
// time line, draws the frames with their labels, the current-frame cursor,
// the frames whose picture is cached and the Corona fields' keyframes, and
// keeps the animation's current frame, playback range and animation range in
// step with its spin boxes and its span slider. GUI thread.
class TimelineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TimelineWidget(QWidget* parent = nullptr);
    // Leaves the animation's callback lists: they outlive the widget.
    ~TimelineWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Written by the dock when the painter is attached; not owned.
    PainterQtInterface* mpPainter = nullptr;
    // Keyframe editing starts here: the field editor's selection and the
    // painter's new artworks are followed from now on.
    void PainterInitializationFinished();

    void UpdateTimeline();
    bool HasFocus() const;
    bool HasSelectedKeyframes() const { return !mSelectedFrames.empty(); }
    // Re-reads the frame rate and retimes the playback range.
    void UpdateFps();

    // The playback clock's milliseconds per frame for an "fps" setting; a
    // rate that is not a positive number reads as 25.
    static int UpdateIntervalFor(QVariant const& fps);
    // The step between labelled frames: 1 when a label fits in a frame,
    // else the first of 2, 4, 5, 10, 20, 40, 50, 100 ... frames wide enough.
    static int LabelStep(float pixelsPerFrame, float labelWidth);

    // A text the ruler paints: drawn from baseline, filling box.
    struct RulerText
    {
        int frame;
        QString text;
        QPointF baseline;
        QRectF box;
    };
    // The ruler's texts for frames first to last on a ruler of width x
    // height pixels: the current frame's label first, then the labels of the
    // ticks. Each lies wholly inside the ruler; a tick label that would run
    // past the right edge ends a point short of it, and one it would then
    // cover keeps its frame with no text.
    static std::vector<RulerText> RulerTexts(int first, int last, int current, float width, float height, int pt,
                                             QFontMetricsF const& metrics);

    // The selected frames' keyframes into the clipboard, with cut removed
    // as one undo step.
    void CopyKeyframes(bool cut);
    // The clipboard at the current frame, as one undo step; then it is empty.
    void PasteKeyframes();
    void DeleteSelectedKeyframes();

public slots:
    void SetCurrentFrame(int frame = -1);
    void SetPaused(bool paused);
    void SetLooping(bool looping);
    void SetTotalMin(int value);
    void SetTotalMax(int value);
    void on_slider_lowerValueChanged(int value);
    void on_slider_upperValueChanged(int value);
    void on_slider_spanChanged(int lower, int upper);
    void on_spinboxCurrentFrame_valueChanged(int value);

signals:
    void Finished();
    void FrameChanged(int frame);

private:
    int UpdateInterval() const;
    void PauseTimeLine(bool paused);
    // (Re)sets the time line's duration and frame range to the playback range.
    void UpdatePlaybackRange();
    int FrameAt(QPointF const& position) const;
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    // Dragging across frames shows the Corona render roughly until release.
    void StartScrubbing();
    void RequestCoronaRefresh();
    void PaintTimeline();
    void PaintKeyframeMarks(QPainter& painter, float pixelsPerFrame, float markWidth, int pt);
    void PaintCachedFrames(QPainter& painter, float pixelsPerFrame, int pt);
    // The selected frames with the band's toggled.
    std::set<int> ShownSelection() const;

    // Keyframe editing on the ruler's lower half: the places where a press,
    // a move, a release and the right button hand over to it.
    void KeyframePress(int frame, bool band);
    void KeyframeMove(int frame);
    void KeyframeRelease(int frame, bool shift);
    void KeyframeMenu(int frame, QPoint const& globalPos);
    void LongPress();

    // Entries of one parameter's keyframe each, a full copy.
    using KeyframeList = std::vector<std::pair<Parameter*, Keyframe>>;
    CoronaFields* Fields() const;
    // The fields keyframe edits work on: all (when asked or all-fields is
    // on), else the editor's selected ones.
    std::vector<int> FieldsInScope(bool all) const;
    // The entries of the fields in scope at the frames of the set where a
    // field's position is keyed, frame by frame: position, mass, distance z,
    // distance length. An empty set leaves list as it is.
    void CollectKeyframes(std::set<int> const& frames, KeyframeList& list) const;
    // Every entry at its frame shifted by target minus the first entry's
    // frame, inside the animation range.
    void PlaceKeyframes(KeyframeList const& list, int target, bool dropCachedFrames);
    KeyframeList GetPasteCandidates();
    // The pending removal of exactly these entries, as the model holds them.
    void BeginRemoveAction(KeyframeList const& entries);
    void CommitRemoveAction();
    void LiftSelectedKeyframes();
    // Puts the held keyframes at target, taking them off their last place
    // and giving back what they covered there.
    void MoveHeldKeyframes(int target);
    void CommitMove();
    // The lists refer to parameters of one field set: a new artwork or
    // another field set makes them meaningless, and their parameters may
    // be gone.
    void ForgetKeyframes();
    void DropKeyframeLists();
    void CheckFieldSet();

    std::unique_ptr<Ui_TimelineWidget> mpUi;
    QTimeLine* mpTimeLine = nullptr;
    bool mPainterInitialized = false;
    bool mPaused = true;
    bool mDragging = false;
    bool mRubberBand = false;
    bool mMoved = false;
    std::set<int> mSelectedFrames;
    std::set<int> mBandFrames;
    int mLastDragFrame = 0;
    int mPressFrame = 0;
    QPoint mPressScreenPos;
    std::vector<int> mLabelSteps{1, 2, 4, 5};

    std::set<int> mCopiedFrames;
    KeyframeList mClipboard;
    // Sorted by frame; their frames are where they were lifted.
    KeyframeList mMovingKeyframes;
    // Every other keyframe of the fields' parameters at lift time, sorted by
    // parameter and frame.
    KeyframeList mKeyframesSnapshot;
    CoronaFields* mpKeyedFields = nullptr;
    int mDragOffset = 0;
    // Where the first held keyframe stands now.
    int mPlacedAt = 0;
    bool mButtonHeld = false;
    std::unique_ptr<ActionRemoveKeyframes> mpPendingRemoveAction;
    QMenu mMenuKeyframes;
    QMenu mMenuPaste;
    QTimer mLongPressTimer;
    using SelectionCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, std::unordered_set<int> const&>;
    std::weak_ptr<SelectionCallbacks::Callback> mSelectionListener;

    using IntCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int>;
    using ChangedCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED>;
    std::vector<std::pair<IntCallbacks*, std::weak_ptr<IntCallbacks::Callback>>> mIntListeners;
    std::weak_ptr<ChangedCallbacks::Callback> mChangedListener;
};
