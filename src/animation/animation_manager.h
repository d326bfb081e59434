#pragma once

#include <QMap>
#include <QMutex>

#include <memory>
#include <utility>
#include <vector>

#include "animation/image_sequence.h"
#include "parameters/callbacks.h"

class Parameter;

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

// The animation model: the keyframes of animated parameters, the frame
// numbers, the switches the field editor reads and the cache of rendered
// frames.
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

    // A copy of the cached picture of the current frame (clamped into the
    // keyframed span); a null image when it is not cached.
    QImage GetCurrentFrameImage() const;
    // Whether the frame (-1: the current one), clamped into the keyframed
    // span, holds a valid cached picture.
    bool IsFrameCached(int frame = -1) const;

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
    // Forgets every keyframe of every parameter and clears the cache.
    void RemoveAllKeyframes();
    // Gives the keyframe on the frame automatic handles again and clears its
    // manual flag; the frames whose curve changed, dropped from the cache.
    FrameRange ResetHandles(Parameter* parameter, int frame);
    // Values and both handles of every keyframe times factor, or one
    // component plus offset; nothing for a parameter without keyframes.
    void ScaleKeyframes(Parameter* parameter, float factor);
    void OffsetKeyframes(Parameter* parameter, int component, float offset);
    // Sets every animated parameter to its curve's value at the current
    // frame; whether any value changed.
    bool ApplyCurrentFrame();
    // Whether some animated parameter's value differs from its curve at
    // the frame.
    bool DiffersAtFrame(int frame) const;

    // Frame queries over every animated parameter; 0 when none is animated.
    // The earliest first keyframe, but not before frame (-1: the playback
    // range's first).
    int GetFirstKeyframeFrame(int frame = -1) const;
    // The latest last keyframe, capped at the playback range's end.
    int GetLastKeyframeFrame() const;
    // Where a render of the playback range starts.
    int GetFirstRenderFrame() const;
    bool HasFramesToRender() const;
    // The parameter's next (previous) keyframe within the playback range,
    // wrapping around; the current frame when it has none there.
    int GetNextKeyframeFrame(Parameter* parameter) const;
    int GetPrevKeyframeFrame(Parameter* parameter) const;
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
    bool mLooping = false;
    // Frames are being rendered; to files when mFinalRender is set too.
    bool mRenderMode = false;
    bool mFinalRender = false;
    // Whoever writes one of the frame numbers runs its list with the new value.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> mCurrentFrameCallbacks;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> mMinFrameCallbacks;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> mMaxFrameCallbacks;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> mTotalMinCallbacks;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> mTotalMaxCallbacks;
    // Told whenever the cache of rendered frames changes.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mChangedCallbacks;
    ImageSequence mFrameCache;

private:
    AnimationManager();

    // The frame clamped into the span from the first to the last keyframe.
    int ClampToKeyframes(int frame) const;

    // A stored keyframe replaced by a changed copy.
    static Keyframe& Detach(KeyframeMap& map, int frame);

    mutable QMutex mMutex{QMutex::Recursive};
    QMap<Parameter*, KeyframeMap> mKeyframes;
};
