#pragma once

#include <limits>

// Running figures of one named timer: minimum, maximum, sum, average and count.
template <class T>
struct Statistics
{
    T mMin = std::numeric_limits<T>::max();
    T mMax = -std::numeric_limits<T>::max();
    T mSum = T(0);
    T mAverage = T(0);
    int mCount = 0;

    void Add(T value)
    {
        mSum += value;
        if (value < mMin)
            mMin = value;
        if (value > mMax)
            mMax = value;
        mAverage = (T(mCount) * mAverage + value) / T(mCount + 1);
        ++mCount;
    }
};
