#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>

#include <utility>

#include "parameters/callbacks.h"

// The cache of rendered animation frames: one picture per frame, each
// stamped with the iterations and sample factor it was rendered under, so
// that a change of either leaves the frame stale without dropping it.
//
// The GUI thread stores and shows frames while the painter thread changes
// the sample factor and clears the cache, so every map access takes the
// cache's lock, and pictures leave it as QImage copies, never as pointers
// into the maps. Listeners run after the lock is released.
class ImageSequence
{
public:
    ImageSequence() = default;
    ~ImageSequence();
    ImageSequence(ImageSequence const&) = delete;
    ImageSequence& operator=(ImageSequence const&) = delete;

    // Stores the picture for the frame, stamped with the iterations given
    // and the current sample factor; runs no listeners.
    void SetFrame(int frame, QImage const& picture, int iterations);
    bool IsFrameValid(int frame) const;
    // A copy of a valid frame's picture; a null image otherwise.
    QImage GetFrame(int frame) const;
    // The memory of one cached frame (the lowest's) in bytes, 0 when empty.
    qint64 ImageSize() const;
    // What the cache holds by the budget's count: 72 bytes when empty, else
    // 72 plus each frame's picture and 8.
    qint64 MemoryUsed() const;
    int FrameCount() const;
    // The frames held, valid or stale, lowest first.
    QList<int> Frames() const;
    // Drops every frame; tells the listeners only when one was held and
    // notify is set.
    void Clear(bool notify);
    // Drops frames first .. first + count - 1 and tells the listeners;
    // nothing for a count of 0 or less.
    void RemoveFrames(int first, int count);
    // Frees one frame to make room, the one farthest from currentFrame's
    // side of the cached span; false when nothing is held.
    bool EvictFrame(int currentFrame);
    // Frames stored under another factor stop being valid.
    void SetSampleFactor(float factor);
    float SampleFactor() const;
    int StampIterations() const;

    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mCallbacks;

private:
    mutable QMutex mMutex;
    int mStampIterations = 5000;
    float mStampSampleFactor = 1.0f;
    QMap<int, std::pair<int, float>> mStamps;
    QMap<int, QImage> mImages;
};

// How many bytes the next cached frame may take: the room left under the
// cap, or nine tenths of the system's free memory when that is less. The
// cap may already be spent (frames stored at a larger size): then nothing
// is left, so the caller evicts and stops rather than growing without end.
qint64 frame_memory_budget(qint64 cap, qint64 used, qint64 freeMemory);
