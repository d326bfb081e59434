#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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
