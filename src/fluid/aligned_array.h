#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "fluid/zero_pages.h"

// Storage on a cache-line boundary, freed by the same aligned delete.
constexpr std::size_t kPlaneAlignment = 64;

template <class T>
struct AlignedPlaneDelete
{
    void operator()(T* p) const { ::operator delete[](p, std::align_val_t(kPlaneAlignment)); }
};

// A plane made by new (std::align_val_t(kPlaneAlignment)) T[n] and not
// zeroed, for an engine whose row loops write whole lines and which backs its
// pages itself.
template <class T>
using AlignedPlane = std::unique_ptr<T[], AlignedPlaneDelete<T>>;

// An owned array on a 64-byte boundary, so that the vector row loops can
// read whole cache lines of a plane's row start. Elements are zeroed.
template <class T>
class AlignedArray
{
public:
    static constexpr std::size_t kAlignment = kPlaneAlignment;

    AlignedArray() = default;
    explicit AlignedArray(std::size_t count)
        : mData(static_cast<T*>(::operator new[](bytes_of(count), std::align_val_t(kAlignment))))
    {
        prefer_large_pages(mData.get(), bytes_of(count));
        for (std::size_t i = 0; i < count; ++i)
            mData.get()[i] = T();
    }

    T* get() const { return mData.get(); }
    explicit operator bool() const { return bool(mData); }
    void reset() { mData.reset(); }
    void swap(AlignedArray& other) { mData.swap(other.mData); }

private:
    static std::size_t bytes_of(std::size_t count)
    {
        if (count > (~std::size_t(0)) / sizeof(T))
            throw std::bad_array_new_length();
        return count == 0 ? sizeof(T) : count * sizeof(T);
    }

    std::unique_ptr<T, AlignedPlaneDelete<T>> mData;
};
