#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Page-backed blocks for the wet-paint undo records, which are tens or
// hundreds of megabytes each: taken from the system as whole pages and given
// back to it the moment a record is dropped, so the process's resident
// memory follows the history and never keeps the holes a heap leaves behind.
// A few freed blocks are kept for the next record of the same size, so that
// strokes and undos on one sheet reuse pages rather than fault fresh ones in.
class RecordPages
{
public:
    // Blocks kept for reuse: the planes of one record, at most this many
    // bytes in all (or the budget set, when larger); the rest goes back at
    // once.
    static constexpr std::size_t kKeptBlocks = 13;
    static constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
    // The kept blocks may come to bytes: the planes of a record of the whole
    // sheet, so that one lent out beside the snapshot's spare and given back
    // lends its pages to the next one instead of being unmapped and faulted
    // in again. 0 goes back to kKeptBytes.
    static void SetKeptBudget(std::size_t bytes);
    static std::size_t GetKeptBudget();

    // A block of at least bytes, zero when zero is set; throws std::bad_alloc.
    static void* Take(std::size_t bytes, bool zero);
    // Back from Take with the same size; null does nothing. Kept for reuse
    // when keep is set (blocks whose size comes again), else unmapped.
    static void Give(void* block, std::size_t bytes, bool keep = true);
    // The kept blocks given back to the system, as memory runs short.
    static void Release();
    // Bytes of blocks handed out and not given back, and of blocks kept.
    static std::size_t LiveBytes();
    static std::size_t KeptBytes();
};

// An owned block of RecordPages for elements of T (trivial types only).
// A shrunk block has a size of its own and goes back to the system.
template <class T>
class RecordArray
{
public:
    RecordArray() = default;
    explicit RecordArray(std::size_t count, bool zero) : mCount(count)
    {
        mpData = count ? static_cast<T*>(RecordPages::Take(count * sizeof(T), zero)) : nullptr;
    }
    ~RecordArray() { RecordPages::Give(mpData, mCount * sizeof(T), !mShrunk); }
    RecordArray(RecordArray&& o) noexcept : mpData(o.mpData), mCount(o.mCount), mShrunk(o.mShrunk)
    {
        o.mpData = nullptr;
        o.mCount = 0;
    }
    RecordArray& operator=(RecordArray&& o) noexcept
    {
        if (this != &o) {
            RecordPages::Give(mpData, mCount * sizeof(T), !mShrunk);
            mpData = o.mpData;
            mCount = o.mCount;
            mShrunk = o.mShrunk;
            o.mpData = nullptr;
            o.mCount = 0;
        }
        return *this;
    }
    RecordArray(RecordArray const&) = delete;
    RecordArray& operator=(RecordArray const&) = delete;

    T* get() const { return mpData; }
    std::size_t size() const { return mCount; }
    explicit operator bool() const { return mpData != nullptr; }
    T& operator[](std::size_t i) const { return mpData[i]; }
    // Gives back the pages past the first count elements (whole pages only).
    void Shrink(std::size_t count);

private:
    T* mpData = nullptr;
    std::size_t mCount = 0;
    bool mShrunk = false;
};

namespace record_pages_detail {
// The block's pages past keep bytes back to the system; the new size.
std::size_t shrink(void* block, std::size_t bytes, std::size_t keep);
} // namespace record_pages_detail

template <class T>
void RecordArray<T>::Shrink(std::size_t count)
{
    if (!mpData)
        return;
    mShrunk = true;
    if (count >= mCount)
        return;
    if (count == 0) {
        RecordPages::Give(mpData, mCount * sizeof(T), false);
        mpData = nullptr;
        mCount = 0;
        return;
    }
    mCount = record_pages_detail::shrink(mpData, mCount * sizeof(T), count * sizeof(T)) / sizeof(T);
}
