#pragma once

#include <cstddef>
#include <vector>

// One sampled position of a Tindra stroke for the vector export.
struct TindraVertex
{
    float x = 0;
    float y = 0;
    unsigned char b = 0;
    unsigned char g = 0;
    unsigned char r = 0;
    unsigned char a = 0;
    // The chunk alpha the position was painted with.
    float intensity = 0;
};

// The vertex grid a Tindra stroke is exported through: rows are particles or
// sub-points of the segments between them, columns are time (the stroke's
// start, every sample of every step, its end). All zero when made; the
// exporter owns it, the brush only writes into it.
struct SvgMesh
{
    SvgMesh(int rows, int cols)
        : mVertices(rows > 0 && cols > 0 ? std::size_t(rows) * std::size_t(cols) : 0)
        , mRows(rows > 0 && cols > 0 ? rows : 0)
        , mCols(rows > 0 && cols > 0 ? cols : 0)
        , mRowsUsed(mRows)
        , mColsUsed(mCols)
    {
    }

    // The vertex at (row, col), or null outside the grid: the step count and
    // the particle count can outgrow the size chosen when the export began.
    TindraVertex* At(long long row, long long col)
    {
        if (row < 0 || col < 0 || row >= mRows || col >= mCols)
            return nullptr;
        return &mVertices[std::size_t(row) * std::size_t(mCols) + std::size_t(col)];
    }

    std::vector<TindraVertex> mVertices;
    int mRows = 0;
    int mCols = 0;
    int mRowsUsed = 0;
    int mColsUsed = 0;
};
