#pragma once

// The rows of a parallel pixel pass split into contiguous blocks in thread
// order: with R rows and T threads each thread takes R / T rows and the
// first R % T threads one more (OpenMP's static schedule). Fixed by R and T
// alone, so a pass never depends on timing.
struct RowBlock
{
    int start = 0;
    int count = 0;
};

inline RowBlock row_block(int rows, int threads, int thread)
{
    if (rows <= 0 || threads <= 0)
        return {};
    int const q = rows / threads;
    int const r = rows % threads;
    if (thread < r)
        return {thread * (q + 1), q + 1};
    return {r + thread * q, q};
}
