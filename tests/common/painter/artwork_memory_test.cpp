#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/painter/artwork_memory.h"
#include "common/painter/images/system_memory.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

} // namespace

// The figures the estimate must meet: a 4000 x 3000 artwork of one wet layer
// took 2.3 GB of the program, 8000 x 6000 with three layers 9.6 GB.
TEST(ArtworkMemory, TheNeedFollowsWhatArtworksWereSeenToTake)
{
    double const small = double(ArtworkMemory::Need(4000, 3000, 1)) / 1e9;
    double const large = double(ArtworkMemory::Need(8000, 6000, 3)) / 1e9;
    EXPECT_GT(small, 1.8);
    EXPECT_LT(small, 2.6);
    EXPECT_GT(large, 8.5);
    EXPECT_LT(large, 10.5);
    EXPECT_EQ(ArtworkMemory::Need(4000, 3000, 0), ArtworkMemory::Need(4000, 3000, 1)) << "one layer is always made";
    EXPECT_GT(ArtworkMemory::Need(4000, 3000, 2), ArtworkMemory::Need(4000, 3000, 1));
    EXPECT_EQ(ArtworkMemory::Need(0, 3000, 1), 0u);
    EXPECT_EQ(ArtworkMemory::Need(std::numeric_limits<std::int64_t>::max(), 1 << 20, 1000),
              std::numeric_limits<std::uint64_t>::max())
        << "a size beyond 64 bits is no small need";
}

TEST(ArtworkMemory, AnArtworkIsRefusedOnlyWhenItsNeedIsAboveTheFreeMemory)
{
    struct Row
    {
        char const* what;
        std::int64_t width, height;
        int layers;
        std::uint64_t free;
        QString shortage;
    };
    Row const rows[] = {
        {"fits", 1280, 900, 1, 8 * kGiB, ""},
        {"the free figure unknown", 32768, 4096, 1, kUnknownFreeMemory, ""},
        {"a 23 GB artwork in 8 GB", 32768, 4096, 1, 8 * kGiB,
         "The artwork (32768 x 4096 pixels, 1 layer) needs about 22.0 GB of memory, but only 8.0 GB is free."},
        {"many layers", 4000, 3000, 400, 8 * kGiB,
         "The artwork (4000 x 3000 pixels, 400 layers) needs about 55.5 GB of memory, but only 8.0 GB is free."},
        {"little free", 1280, 900, 1, 100 << 20,
         "The artwork (1280 x 900 pixels, 1 layer) needs about 193 MB of memory, but only 100 MB is free."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ArtworkMemory::Shortage(row.width, row.height, row.layers, row.free), row.shortage);
    }
    // Exactly enough is enough.
    std::uint64_t const need = ArtworkMemory::Need(1280, 900, 1);
    EXPECT_TRUE(ArtworkMemory::Shortage(1280, 900, 1, need).isEmpty());
    EXPECT_FALSE(ArtworkMemory::Shortage(1280, 900, 1, need - 1).isEmpty());
}
