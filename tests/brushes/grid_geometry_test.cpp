#include <gtest/gtest.h>

#include "aquarelle_rig.h"

// Where the dab engines find the canvas in each family's grid: the plain grid
// has a border of 4 all round; the second starts every canvas row at column
// 16 and pads the rows to a multiple of 16 cells.
TEST(GridGeometry, BordersStrideRowsAndCanvasBoxForWidthsOnAndOffTheSixteenCellBoundary)
{
    struct Row
    {
        Family family;
        int width, height;
        int left, right, top, bottom;
        int stride, rows;
    };
    Row const rows[] = {
        {Family::Plain, 64, 48, 4, 4, 4, 4, 72, 56},       {Family::Plain, 50, 30, 4, 4, 4, 4, 58, 38},
        {Family::Second, 64, 48, 16, 16, 1, 1, 96, 50},    {Family::Second, 48, 10, 16, 16, 1, 1, 80, 12},
        {Family::Second, 50, 30, 16, 14, 1, 1, 80, 32},    {Family::Second, 17, 5, 16, 15, 1, 1, 48, 7},
        {Family::Second, 1, 1, 16, 15, 1, 1, 32, 3},       {Family::Second, 255, 9, 16, 1, 1, 1, 272, 11},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(family_name(r.family)) + " " + std::to_string(r.width) + " x "
                     + std::to_string(r.height));
        AquarelleRig rig(r.family, r.width, r.height);
        FluidEngine const& e = *rig.fluid;
        EXPECT_EQ(e.GetBorderLeft(), r.left);
        EXPECT_EQ(e.GetBorderRight(), r.right);
        EXPECT_EQ(e.GetBorderTop(), r.top);
        EXPECT_EQ(e.GetBorderBottom(), r.bottom);
        EXPECT_EQ(e.GetStride(), r.left + r.width + r.right);
        EXPECT_EQ(e.GetStride(), r.stride);
        EXPECT_EQ(e.GetRows(), r.rows);
        if (r.family == Family::Second) {
            EXPECT_EQ(r.stride % 16, 0);
        }
        EXPECT_EQ(e.GetInnerBBox(),
                  BoundingBox<int>(r.left, r.top, r.left + r.width - 1, r.top + r.height - 1));
        // Canvas pixel (x, y) is the cell (x + left) + (y + top) * stride.
        EXPECT_EQ(rig.Cell(2, 1), (1 + r.top) * r.stride + 2 + r.left);
    }
}
