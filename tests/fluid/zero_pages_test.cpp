#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid/aligned_array.h"
#include "fluid/zero_pages.h"
#include "large_pages.h"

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

// Pages never touched are not even read: reading maps the system's zero
// page, and the first write after that costs a flush on every processor.
TEST(ZeroPages, EveryByteEndsZeroAndOnlyThePagesThatHeldSomethingAreWritten)
{
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    struct Row
    {
        char const* what;
        std::size_t offset, length;       // the range zeroed, in bytes from the block's start
        std::vector<std::size_t> written; // bytes set to 1 before, from the block's start
        std::vector<std::size_t> zeroed;  // bytes set to 0 before: their pages backed
        std::vector<std::size_t> read;    // bytes read before: their pages the zero page
        std::size_t residentAfter;        // pages backed afterwards
        std::size_t mappedAfter;          // pages with any page mapped afterwards
    };
    Row const rows[] = {
        {"fresh pages stay untouched", 0, 8 * page, {}, {}, {}, 0, 0},
        {"the pages that held a byte are written, no other", 0, 8 * page, {3, 5 * page + page - 1}, {}, {}, 2, 2},
        {"a byte in the last word of a page", 0, 8 * page, {2 * page - 1}, {}, {}, 1, 1},
        {"an unaligned range over held pages", 100, 6 * page + 7, {150, 3 * page, 6 * page + 106}, {}, {}, 3, 3},
        {"pages written with zeros or only read stay as they were", 0, 8 * page, {4 * page}, {page + 8}, {6 * page},
         2, 3},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        FreshPages block(8);
        ASSERT_NE(block.data, MAP_FAILED);
        for (std::size_t at : row.written)
            block.data[at] = 1;
        for (std::size_t at : row.zeroed)
            block.data[at] = 0;
        unsigned sum = 0;
        for (std::size_t at : row.read)
            sum += static_cast<unsigned char volatile*>(block.data)[at];
        EXPECT_EQ(sum, 0u);
        zero_written_pages(block.data + row.offset, row.length);
        EXPECT_EQ(mapped_pages(block.data, block.bytes), row.mappedAfter);
        EXPECT_EQ(resident_pages(block.data, block.bytes), row.residentAfter);
        std::vector<unsigned char> const zeros(block.bytes, 0);
        EXPECT_EQ(std::memcmp(block.data, zeros.data(), block.bytes), 0);
    }
}

// Bringing pages in backs every page the range lies on, the ones only read
// (the zero page) and the ones never touched, and changes no byte, inside
// the range or out.
TEST(ZeroPages, BroughtInEveryPageOfTheRangeIsBackedAndNoByteChanges)
{
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    struct Row
    {
        char const* what;
        std::size_t offset, length;       // the range brought in, in bytes from the block's start
        std::vector<std::size_t> written; // bytes set before, from the block's start
        std::vector<std::size_t> read;    // bytes read before: their pages the zero page
        std::size_t residentAfter;        // pages backed afterwards
    };
    Row const rows[] = {
        {"fresh pages", 0, 8 * page, {}, {}, 8},
        {"pages written, read and untouched", 0, 8 * page, {3, 5 * page + 9}, {2 * page, 7 * page + 1}, 8},
        {"an unaligned range: the pages it lies on", page + 100, 3 * page, {6 * page}, {7 * page}, 5},
        {"an empty range", 2 * page, 0, {page}, {}, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        FreshPages block(8);
        ASSERT_NE(block.data, MAP_FAILED);
        std::vector<unsigned char> want(block.bytes, 0);
        for (std::size_t at : row.written)
            block.data[at] = want[at] = static_cast<unsigned char>(at % 251 + 1);
        unsigned sum = 0;
        for (std::size_t at : row.read)
            sum += static_cast<unsigned char volatile*>(block.data)[at];
        EXPECT_EQ(sum, 0u);
        ASSERT_TRUE(bring_in_pages(block.data + row.offset, row.length));
        EXPECT_EQ(resident_pages(block.data, block.bytes), row.residentAfter);
        EXPECT_EQ(std::memcmp(block.data, want.data(), block.bytes), 0);
    }
}

// Memory of the heap that held values before is zeroed like any other,
// whether its pages are backed or were given back.
TEST(ZeroPages, PagesGivenBackAndPagesStillHeldBothEndZero)
{
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    FreshPages block(6);
    ASSERT_NE(block.data, MAP_FAILED);
    std::memset(block.data, 0x5a, block.bytes);
    // Pages 1 and 4 given back: they read zero again, unbacked.
    ASSERT_EQ(madvise(block.data + page, page, MADV_DONTNEED), 0);
    ASSERT_EQ(madvise(block.data + 4 * page, page, MADV_DONTNEED), 0);
    zero_written_pages(block.data + 10, block.bytes - 20);
    for (std::size_t at = 0; at < block.bytes; ++at) {
        unsigned char const want = at < 10 || at >= block.bytes - 10 ? 0x5a : 0;
        ASSERT_EQ(block.data[at], want) << "byte " << at;
    }
    EXPECT_EQ(resident_pages(block.data, block.bytes), 4u);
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

// Only the whole 2 MB pieces inside the range ask for large pages: memory
// around them (another allocation's) keeps its small ones.
TEST(ZeroPages, LargePagesAreAskedForTheWholePiecesInsideTheRangeOnly)
{
    if (!large_pages_supported())
        GTEST_SKIP() << "this system has no large pages for ordinary memory";
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    std::size_t const piece = std::size_t(2) << 20;
    FreshPages block(4 * piece / page);
    ASSERT_NE(block.data, MAP_FAILED);
    auto const at = reinterpret_cast<std::uintptr_t>(block.data);
    std::size_t const toFirst = (piece - at % piece) % piece;
    // From 100 bytes in to 100 bytes before the end: the first whole piece
    // starts at the first boundary past the start, the last ends at the
    // last boundary before the end.
    std::size_t const begin = toFirst >= 100 ? toFirst : toFirst + piece;
    std::size_t const end = (at + block.bytes - 100) / piece * piece - at;
    ASSERT_LT(begin, end);
    prefer_large_pages(block.data + 100, block.bytes - 200);
    EXPECT_TRUE(asks_for_large_pages(block.data + begin));
    EXPECT_TRUE(asks_for_large_pages(block.data + end - 1));
    EXPECT_FALSE(asks_for_large_pages(block.data + begin - 1));
    EXPECT_FALSE(asks_for_large_pages(block.data + end));
    // A range holding no whole piece asks for nothing.
    FreshPages small(piece / page);
    ASSERT_NE(small.data, MAP_FAILED);
    prefer_large_pages(small.data + 1, small.bytes - 1);
    EXPECT_FALSE(asks_for_large_pages(small.data + small.bytes / 2));
    // The second engine's planes ask for them too, and still come zero.
    std::size_t const count = std::size_t(3) << 20;
    AlignedArray<float> const plane(count);
    EXPECT_TRUE(asks_for_large_pages(plane.get() + count / 2));
    EXPECT_TRUE(bytes_all_zero(plane.get(), count * sizeof(float)));
}
