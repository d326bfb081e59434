#pragma once

#include <memory>
#include <utility>

#include "fluid/aligned_array.h"

// Two arrays of the same size, one of them current. A pass reads the current
// array and writes the other; Flip then makes the written one current.
template <class T>
class PingPongBuffer
{
public:
    PingPongBuffer() = default;
    PingPongBuffer(AlignedPlane<T> a, AlignedPlane<T> b) : mIndex(0)
    {
        mArrays[0] = std::move(a);
        mArrays[1] = std::move(b);
    }

    T* Current() const { return mArrays[mIndex].get(); }
    T* Other() const { return mArrays[1 - mIndex].get(); }
    T* Side(int index) const { return mArrays[index].get(); }
    int Index() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    void Flip() { mIndex = 1 - mIndex; }

    void Swap(PingPongBuffer& other)
    {
        std::swap(mArrays[0], other.mArrays[0]);
        std::swap(mArrays[1], other.mArrays[1]);
        std::swap(mIndex, other.mIndex);
    }

private:
    AlignedPlane<T> mArrays[2];
    int mIndex = 0;
};
