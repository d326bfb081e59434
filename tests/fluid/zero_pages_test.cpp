#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid/zero_pages.h"

namespace {

// Fresh pages from the system, unmapped at the end.
struct FreshPages
{
    explicit FreshPages(std::size_t pages) : bytes(pages * std::size_t(sysconf(_SC_PAGESIZE)))
    {
        data = static_cast<unsigned char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~FreshPages() { munmap(data, bytes); }
    std::size_t bytes;
    unsigned char* data;
};

} // namespace

TEST(ZeroPages, EveryByteEndsZeroAndOnlyThePagesThatHeldSomethingAreWritten)
{
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    struct Row
    {
        char const* what;
        std::size_t offset, length;             // the range zeroed, in bytes from the block's start
        std::vector<std::size_t> written;        // bytes set to 1 before, from the block's start
        std::size_t residentAfter;               // pages backed afterwards
    };
    Row const rows[] = {
        {"fresh pages stay unbacked", 0, 8 * page, {}, 0},
        {"the pages that held a byte are written, no other", 0, 8 * page, {3, 5 * page + page - 1}, 2},
        {"a byte in the last word of a page", 0, 8 * page, {2 * page - 1}, 1},
        {"an unaligned range over held pages", 100, 6 * page + 7, {150, 3 * page, 6 * page + 106}, 3},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        FreshPages block(8);
        ASSERT_NE(block.data, MAP_FAILED);
        for (std::size_t at : row.written)
            block.data[at] = 1;
        zero_written_pages(block.data + row.offset, row.length);
        std::vector<unsigned char> const zeros(block.bytes, 0);
        EXPECT_EQ(std::memcmp(block.data, zeros.data(), block.bytes), 0);
        EXPECT_EQ(resident_pages(block.data, block.bytes), row.residentAfter);
    }
}

TEST(ZeroPages, BytesOutsideTheRangeAreLeftAndTheZeroTestSeesEveryByte)
{
    std::vector<unsigned char> bytes(3000, 0);
    EXPECT_TRUE(bytes_all_zero(bytes.data(), bytes.size()));
    EXPECT_TRUE(bytes_all_zero(bytes.data(), 0));
    for (std::size_t at : {std::size_t(0), std::size_t(7), std::size_t(255), std::size_t(256), std::size_t(2999)}) {
        bytes[at] = 0x80;
        EXPECT_FALSE(bytes_all_zero(bytes.data(), bytes.size())) << at;
        bytes[at] = 0;
    }
    // A range that stops short of a held byte, on either side.
    bytes[10] = 9;
    bytes[2000] = 9;
    EXPECT_TRUE(bytes_all_zero(bytes.data() + 11, 1989));
    zero_written_pages(bytes.data() + 11, 1989);
    EXPECT_EQ(bytes[10], 9);
    EXPECT_EQ(bytes[2000], 9);
    zero_written_pages(bytes.data() + 5, 2500);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[2000], 0);
}
