#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "undo/action_brush_stroke_fluid.h"
#include "undo/record_pages.h"

// A block handed out again after it was given back must hold zeros when
// zeros were asked for (a resized record starts from them), and what is
// handed out and kept is counted until it goes back.
TEST(RecordPages, AReusedBlockIsClearedWhenZerosAreAskedForAndEveryBlockIsCounted)
{
    RecordPages::Release();
    std::size_t const live = RecordPages::LiveBytes();
    std::size_t const bytes = std::size_t(3) << 20;
    for (bool const zero : {false, true}) {
        SCOPED_TRACE(zero ? "zeros asked for" : "left as they are");
        auto* block = static_cast<std::uint8_t*>(RecordPages::Take(bytes, false));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, bytes);
        EXPECT_GE(RecordPages::LiveBytes(), live + bytes);
        RecordPages::Give(block, bytes);
        EXPECT_EQ(RecordPages::LiveBytes(), live);
        EXPECT_GE(RecordPages::KeptBytes(), bytes);

        auto* again = static_cast<std::uint8_t*>(RecordPages::Take(bytes, zero));
        EXPECT_EQ(again, block) << "a kept block of the same size is reused";
        bool allZero = true;
        for (std::size_t i = 0; i < bytes && allZero; ++i)
            allZero = again[i] == 0;
        EXPECT_EQ(allZero, zero);
        RecordPages::Give(again, bytes, false);
        EXPECT_EQ(RecordPages::KeptBytes(), 0u) << "a block not to keep goes back at once";
    }

    // A shrunk array gives back its tail and is never kept.
    {
        RecordArray<std::uint8_t> array(bytes, true);
        array.Shrink(4096);
        EXPECT_LT(array.size(), bytes);
        EXPECT_EQ(RecordPages::LiveBytes(), live + array.size());
    }
    EXPECT_EQ(RecordPages::LiveBytes(), live);
    EXPECT_EQ(RecordPages::KeptBytes(), 0u);
}

// The planes of a record of a large sheet given back while a second one is
// lent out: with the budget of such a record, every plane is kept and the
// next record of that size takes those pages, none mapped afresh;
// under the default budget the blocks beyond it go back to the system.
// A record taking reused pages holds zeros when resized, and exactly its
// source's cells when filled from one: nothing of the record before.
TEST(RecordPages, ARecordOfTheWholeSheetKeepsItsPagesForTheNextAndLeaksNothingOfThem)
{
    RecordPages::Release();
    std::size_t const plane = std::size_t(24) << 20;
    int const planes = 4;
    for (bool const budget : {false, true}) {
        SCOPED_TRACE(budget ? "the budget of a whole record" : "the default budget");
        RecordPages::SetKeptBudget(budget ? plane * planes : 0);
        std::uint8_t* blocks[planes];
        for (auto& b : blocks) {
            b = static_cast<std::uint8_t*>(RecordPages::Take(plane, false));
            std::memset(b, 0x5A, plane);
        }
        for (auto* b : blocks)
            RecordPages::Give(b, plane);
        std::size_t const kept = budget ? plane * planes : RecordPages::kKeptBytes / plane * plane;
        EXPECT_EQ(RecordPages::KeptBytes(), kept);
        int reused = 0;
        // A kept block still holds what it was given back with; a fresh
        // one comes zero (the system may hand out the same addresses).
        std::uint8_t* again[planes];
        for (auto& b : again) {
            b = static_cast<std::uint8_t*>(RecordPages::Take(plane, false));
            reused += b[0] == 0x5A && b[plane - 1] == 0x5A;
        }
        EXPECT_EQ(RecordPages::KeptBytes(), 0u);
        for (auto* b : again)
            RecordPages::Give(b, plane, false);
        EXPECT_EQ(std::size_t(reused), kept / plane);
        RecordPages::Release();
    }

    // Records of the same size, one after another over the same pages.
    int const width = 700, height = 500;
    RecordPages::SetKeptBudget(std::size_t(width) * height * 49 + 13 * 65536);
    ActionBrushStrokeFluid_Layers source;
    source.Allocate(width, height);
    for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p)
        std::memset(source.Plane(p), 0x11 * (p + 1), std::size_t(width) * height * (p == 12 ? 1 : 4));
    {
        ActionBrushStrokeFluid_Layers before;
        before.Allocate(width, height);
        for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p)
            std::memset(before.Plane(p), 0xEE, std::size_t(width) * height * (p == 12 ? 1 : 4));
    }
    EXPECT_GE(RecordPages::KeptBytes(), std::size_t(width) * height * 49);
    ActionBrushStrokeFluid_Layers cleared;
    cleared.Resize(width, height);
    ActionBrushStrokeFluid_Layers filled;
    filled.Allocate(width - 2, height - 3);
    filled.CopyBoxFrom(source, BoundingBox<int>(1, 2, width - 2, height - 2));
    for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p) {
        std::size_t const size = p == 12 ? 1 : 4;
        auto const* c = static_cast<std::uint8_t const*>(cleared.Plane(p));
        EXPECT_EQ(std::count(c, c + std::size_t(width) * height * size, 0), std::ptrdiff_t(width) * height * std::ptrdiff_t(size))
            << "plane " << p << " of a resized record";
        auto const* f = static_cast<std::uint8_t const*>(filled.Plane(p));
        std::size_t const n = std::size_t(width - 2) * (height - 3) * size;
        EXPECT_EQ(std::count(f, f + n, std::uint8_t(0x11 * (p + 1))), std::ptrdiff_t(n)) << "plane " << p << " of a filled record";
    }
    RecordPages::SetKeptBudget(0);
    RecordPages::Release();
}
