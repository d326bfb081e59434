#pragma once

// Storing an interpolated value: truncation toward zero for the integer
// element types, the value itself for float planes.
template <class T>
inline T store_sample(float v)
{
    return static_cast<T>(v);
}

template <>
inline float store_sample<float>(float v)
{
    return v;
}
