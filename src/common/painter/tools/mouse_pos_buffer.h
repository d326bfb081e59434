#pragma once

#include <cstddef>
#include <vector>

#include "parameters/coord2d.h"

// The last mapped pointer positions of a brush, oldest first: appending at
// the back drops from the front while the buffer is longer than its maximum.
// A ring over storage sized once, so appending never allocates.
class MousePosBuffer
{
public:
    // count positions of value, at most maxLength of them.
    MousePosBuffer(std::size_t maxLength, std::size_t count, Coord2d<float> value)
        : mRing(maxLength > 0 ? maxLength : 1)
        , mSize(count < mRing.size() ? count : mRing.size())
    {
        for (Coord2d<float>& p : mRing)
            p = value;
    }

    void Push(Coord2d<float> p)
    {
        mRing[(mFront + mSize) % mRing.size()] = p;
        if (mSize < mRing.size())
            ++mSize;
        else
            mFront = (mFront + 1) % mRing.size();
    }

    // Every position held becomes p.
    void Fill(Coord2d<float> p)
    {
        for (std::size_t i = 0; i < mSize; ++i)
            mRing[(mFront + i) % mRing.size()] = p;
    }

    std::size_t Size() const { return mSize; }
    std::size_t MaxLength() const { return mRing.size(); }

    // 0 is the oldest position.
    Coord2d<float> const& operator[](std::size_t i) const { return mRing[(mFront + i) % mRing.size()]; }

private:
    std::vector<Coord2d<float>> mRing;
    std::size_t mFront = 0;
    std::size_t mSize;
};
