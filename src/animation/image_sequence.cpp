#include "animation/image_sequence.h"

#include <QMutexLocker>

#include <algorithm>

ImageSequence::~ImageSequence()
{
    Clear(false);
}

void ImageSequence::SetFrame(int frame, QImage const& picture, int iterations)
{
    QMutexLocker lock(&mMutex);
    mStamps.insert(frame, {iterations, mStampSampleFactor});
    mImages.insert(frame, picture);
}

bool ImageSequence::IsFrameValid(int frame) const
{
    QMutexLocker lock(&mMutex);
    if (!mImages.contains(frame))
        return false;
    std::pair<int, float> const stamp = mStamps.value(frame, std::pair<int, float>(0, 0.0f));
    return stamp.first == mStampIterations && stamp.second == mStampSampleFactor;
}

QImage ImageSequence::GetFrame(int frame) const
{
    QMutexLocker lock(&mMutex);
    if (!mImages.contains(frame))
        return QImage();
    std::pair<int, float> const stamp = mStamps.value(frame, std::pair<int, float>(0, 0.0f));
    if (stamp.first != mStampIterations || stamp.second != mStampSampleFactor)
        return QImage();
    return mImages.value(frame);
}

qint64 ImageSequence::ImageSize() const
{
    QMutexLocker lock(&mMutex);
    if (mImages.isEmpty())
        return 0;
    QImage const& first = mImages.first();
    // In 64 bits: 8192 x 8192 at 32 bits already overflows an int.
    return qint64(first.width()) * first.height() * first.depth() / 8 + 32;
}

qint64 ImageSequence::MemoryUsed() const
{
    qint64 const size = ImageSize();
    return 72 + qint64(FrameCount()) * (size + 8);
}

int ImageSequence::FrameCount() const
{
    QMutexLocker lock(&mMutex);
    return mImages.size();
}

QList<int> ImageSequence::Frames() const
{
    QMutexLocker lock(&mMutex);
    return mImages.keys();
}

void ImageSequence::Clear(bool notify)
{
    {
        QMutexLocker lock(&mMutex);
        if (mImages.isEmpty())
            return;
        mImages.clear();
        mStamps.clear();
    }
    if (notify)
        mCallbacks.Process("");
}

void ImageSequence::RemoveFrames(int first, int count)
{
    if (count <= 0)
        return;
    {
        QMutexLocker lock(&mMutex);
        // Only the frames held are visited: a range between far keyframes
        // spans millions of frames.
        qint64 const end = qint64(first) + count;
        for (auto it = mImages.lowerBound(first); it != mImages.end() && it.key() < end;)
            it = mImages.erase(it);
        for (auto it = mStamps.lowerBound(first); it != mStamps.end() && it.key() < end;)
            it = mStamps.erase(it);
    }
    mCallbacks.Process("");
}

bool ImageSequence::EvictFrame(int currentFrame)
{
    {
        QMutexLocker lock(&mMutex);
        if (mImages.isEmpty())
            return false;
        int victim = mImages.lastKey();
        // Rendering forward past the cached span: the oldest frame goes.
        if (!mStamps.isEmpty() && currentFrame >= mStamps.firstKey() && mStamps.lastKey() < currentFrame)
            victim = mImages.firstKey();
        mImages.remove(victim);
        mStamps.remove(victim);
    }
    mCallbacks.Process("");
    return true;
}

void ImageSequence::SetSampleFactor(float factor)
{
    {
        QMutexLocker lock(&mMutex);
        mStampSampleFactor = factor;
    }
    mCallbacks.Process("");
}

float ImageSequence::SampleFactor() const
{
    QMutexLocker lock(&mMutex);
    return mStampSampleFactor;
}

int ImageSequence::StampIterations() const
{
    QMutexLocker lock(&mMutex);
    return mStampIterations;
}

qint64 frame_memory_budget(qint64 cap, qint64 used, qint64 freeMemory)
{
    qint64 const remaining = std::max<qint64>(0, cap - used);
    if (freeMemory < remaining)
        return qint64(0.9 * double(std::max<qint64>(0, freeMemory)));
    return remaining;
}
