#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "undo/byte_lanes.h"

// Lane b holds byte b of every cell as the cell lies in memory, cell k at
// position k; nothing past the count of a lane, nor between lanes, is
// written. Counts around the loops' sixteen cells, lanes packed tight and
// with room between them.
TEST(ByteLanes, EachLaneHoldsOneByteOfEveryCellAndJoiningGivesTheCellsBack)
{
    struct Row
    {
        std::size_t count, gap;
    };
    Row const rows[] = {{0, 0}, {1, 0}, {3, 5}, {15, 0}, {16, 0}, {17, 3}, {31, 0}, {32, 1}, {33, 0}, {64, 16}, {1001, 7}};
    std::mt19937 rng(5);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " cells, " << row.gap << " bytes between lanes");
        std::size_t const stride = row.count + row.gap;
        std::vector<std::uint8_t> words(row.count * 4);
        for (std::uint8_t& b : words)
            b = std::uint8_t(rng());
        constexpr std::uint8_t kUntouched = 0xA5;
        std::vector<std::uint8_t> lanes(4 * stride + 8, kUntouched);
        split_byte_lanes(lanes.data(), stride, words.data(), row.count);
        int wrong = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            for (std::size_t k = 0; k < stride; ++k) {
                std::uint8_t const want = k < row.count ? words[k * 4 + b] : kUntouched;
                wrong += lanes[b * stride + k] != want;
            }
        }
        for (std::size_t k = 4 * stride; k < lanes.size(); ++k)
            wrong += lanes[k] != kUntouched;
        EXPECT_EQ(wrong, 0);

        std::vector<std::uint8_t> back(row.count * 4 + 8, kUntouched);
        join_byte_lanes(back.data(), lanes.data(), stride, row.count);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), back.begin()));
        EXPECT_TRUE(std::all_of(back.begin() + std::ptrdiff_t(words.size()), back.end(),
                                [](std::uint8_t b) { return b == kUntouched; }));
    }
}
