#pragma once

#include <QMap>
#include <QMutex>

#include <memory>
#include <utility>
#include <vector>

#include "parameters/callbacks.h"

class Parameter;
class QPixmap;

// One keyframe of one parameter: its frame, its value components there (one
// for a number, x and y for a point) and the two Bezier handles shaping the
// curve toward its neighbours, absolute values of the same length.
struct Keyframe
{
    Keyframe() = default;
    // Handles equal to the values, not placed by hand.
    Keyframe(int frame, std::vector<float> const& values);

    bool operator==(Keyframe const& other) const;
    bool operator!=(Keyframe const& other) const { return !(*this == other); }

    int mFrame = 0;
    // The handles were placed by hand; automatic handles leave them alone.
    bool mManualHandles = false;
    std::vector<float> mValues;
    std::vector<float> mHandleIn;
    std::vector<float> mHandleOut;
};

// The cache of rendered frames. Nothing renders into it yet, so it stays
// empty: it is only asked, trimmed and cleared, and tells its listeners.
class ImageSequence
{
public:
    ImageSequence() = default;
    ~ImageSequence();
    ImageSequence(ImageSequence const&) = delete;
    ImageSequence& operator=(ImageSequence const&) = delete;

    bool IsFrameValid(int frame) const;
    // The picture of a valid frame, owned by the cache; null otherwise.
    QPixmap* GetFrame(int frame) const;
    // Drops every frame; tells the listeners only when one was held and
    // notify is set.
    void Clear(bool notify);
    // Drops frames first .. first + count - 1 and tells the listeners;
    // nothing for a count of 0 or less.
    void RemoveFrames(int first, int count);

    int mStampIterations = 5000;
    float mStampSampleFactor = 1.0f;
    QMap<int, std::pair<int, float>> mStamps;
    QMap<int, QPixmap*> mImages;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mCallbacks;
};

// The animation model: the keyframes of animated parameters, the frame
// numbers, the switches the field editor reads and the cache of rendered
// frames. A stand-in for the timeline: it keeps and evaluates keyframes,
// but plays and renders nothing.
//
// Keyframes are shared values: a stored keyframe is never changed in place,
// every change stores a new one, so a pointer or copy an undo action took
// keeps the state it saw. The store is guarded by its own lock; GetKeyframes
// hands out the map itself, for the thread that edits keyframes.
class AnimationManager
{
public:
    using KeyframeMap = QMap<int, std::shared_ptr<Keyframe>>;
    // The frames whose curve changed: first frame and count.
    using FrameRange = std::pair<int, int>;

    static AnimationManager* GetInstance();

    // Null when no picture of the current frame is cached.
    QPixmap* GetCurrentFramePixmap() const { return mpCurrentFramePixmap; }

    // The parameter's keyframes by frame, an empty map made for it when it has none.
    KeyframeMap& GetKeyframes(Parameter* parameter);
    // A copy of the parameter's keyframes, taken under the lock: for a
    // thread that only reads them. Empty (and nothing made) when it has none.
    KeyframeMap CopyKeyframes(Parameter* parameter) const;
    // Stores a copy of the keyframe on its frame as it is: no handle is
    // moved or derived and no cached frame dropped.
    void StoreKeyframe(Parameter* parameter, Keyframe const& keyframe);
    // The keyframe on the frame (-1: the current frame), or null.
    std::shared_ptr<Keyframe> GetKeyframe(Parameter* parameter, int frame);
    // Stores a copy of the keyframe on its frame; over an existing one it
    // keeps that one's flag and moves its handles by the change of value.
    // Updates the automatic handles around it and, with dropCachedFrames,
    // drops the cached frames whose curve changed.
    FrameRange SetKeyframe(Parameter* parameter, Keyframe const& keyframe, bool dropCachedFrames);
    // A keyframe on the current frame from the parameter's value: one
    // component for a number, two for a point.
    void SetKeyframeFromParameter(Parameter* parameter);
    // Removes the keyframe on the frame and updates its neighbours' handles;
    // the frames whose curve changed, (0, 0) when there was none. The cache
    // is left to the caller.
    FrameRange RemoveKeyframe(Parameter* parameter, int frame);
    // Forgets every keyframe of a parameter that is going away, so that a
    // later parameter at the same address starts without any.
    void RemoveKeyframes(Parameter* parameter);
    // Values and both handles of every keyframe times factor, or one
    // component plus offset; nothing for a parameter without keyframes.
    void ScaleKeyframes(Parameter* parameter, float factor);
    void OffsetKeyframes(Parameter* parameter, int component, float offset);
    // Sets every animated parameter to its curve's value at the current
    // frame; whether any value changed.
    bool ApplyCurrentFrame();
    // Drops the current frame from the cache.
    void InvalidateCurrentFrame();
    // The automatic handles of key between its neighbours; whether they changed.
    bool ComputeTangents(Keyframe const& prev, Keyframe& key, Keyframe const& next) const;

    int mCurrentFrame = 1;
    // The playback range within the timeline's range.
    int mMinFrame = 1;
    int mMaxFrame = 100;
    int mTotalMin = 1;
    int mTotalMax = 200;
    // The length factor of automatic handles.
    float mTight = 0.45f;
    bool mAutoKeyframe = true;
    bool mAllFields = true;
    ImageSequence mFrameCache;
    // The cached picture of the current frame; owned by the frame cache.
    QPixmap* mpCurrentFramePixmap = nullptr;

private:
    AnimationManager() = default;

    // A stored keyframe replaced by a changed copy.
    static Keyframe& Detach(KeyframeMap& map, int frame);

    mutable QMutex mMutex{QMutex::Recursive};
    QMap<Parameter*, KeyframeMap> mKeyframes;
};
