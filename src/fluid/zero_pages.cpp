#include "fluid/zero_pages.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;
// Bytes or-ed together before each look: wide enough to vectorize, short
// enough that a nonzero plane is found at once.
constexpr std::size_t kBlock = 256;

bool block_zero(unsigned char const* p, std::size_t bytes)
{
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < bytes; ++i)
        any |= p[i];
    return any == 0;
}

// /proc/self/pagemap: a word a page, these bits of it.
constexpr std::uint64_t kPresent = std::uint64_t(1) << 63;
constexpr std::uint64_t kSwapped = std::uint64_t(1) << 62;
constexpr std::uint64_t kExclusive = std::uint64_t(1) << 56;
// Pages whose words are read at a time: 2 MB of memory for 4 kB of words.
constexpr std::size_t kMapWindow = 512;

std::size_t system_page()
{
    static std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// The words of the system's pages first .. first + entries.size() - 1
// (page numbers of the address); false when the map can't be read whole.
bool read_page_map(std::uintptr_t first, std::vector<std::uint64_t>& entries)
{
    int const map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (map < 0)
        return false;
    std::size_t done = 0;
    std::size_t const want = entries.size() * 8;
    while (done < want) {
        ssize_t const got = pread(map, reinterpret_cast<char*>(entries.data()) + done, want - done,
                                  off_t(first * 8 + done));
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    close(map);
    return done == want;
}

// Pages of [data, data + bytes) whose word holds all of bits;
// std::size_t(-1) when the map can't be read.
std::size_t count_pages(void const* data, std::size_t bytes, std::uint64_t bits)
{
    if (!data || !bytes)
        return 0;
    std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(data) / system_page();
    std::uintptr_t const last = (reinterpret_cast<std::uintptr_t>(data) + bytes - 1) / system_page();
    std::vector<std::uint64_t> entries(last - first + 1);
    if (!read_page_map(first, entries))
        return std::size_t(-1);
    return std::size_t(std::count_if(entries.begin(), entries.end(), [bits](std::uint64_t e) { return (e & bits) == bits; }));
}

} // namespace

bool bytes_all_zero(void const* data, std::size_t bytes)
{
    auto const* p = static_cast<unsigned char const*>(data);
    for (std::size_t at = 0; at < bytes; at += kBlock) {
        if (!block_zero(p + at, std::min(kBlock, bytes - at)))
            return false;
    }
    return true;
}

void zero_written_pages(void* data, std::size_t bytes)
{
    auto* const p = static_cast<unsigned char*>(data);
    // Pages never touched read as zero without being looked at: reading one
    // would map the system's zero page there, and the first write after
    // that makes the system flush the page from every processor the
    // process runs on, microseconds a page, in the first steps.
    std::vector<std::uint64_t> entries;
    std::uintptr_t mapFirst = 0;
    std::uintptr_t const lastPage = bytes ? (reinterpret_cast<std::uintptr_t>(p) + bytes - 1) / kPage : 0;
    std::size_t at = 0;
    // Pieces end on page boundaries of the address, so a piece that is
    // skipped leaves whole pages untouched.
    while (at < bytes) {
        std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(p + at);
        std::size_t const piece = std::min(kPage - address % kPage, bytes - at);
        std::uintptr_t const page = address / kPage;
        if (entries.empty() || page >= mapFirst + entries.size()) {
            entries.resize(std::min<std::size_t>(kMapWindow, lastPage - page + 1));
            mapFirst = page;
            if (system_page() != kPage || !read_page_map(page, entries))
                std::fill(entries.begin(), entries.end(), kPresent);
        }
        bool const untouched = (entries[page - mapFirst] & (kPresent | kSwapped)) == 0;
        if (!untouched && !bytes_all_zero(p + at, piece))
            std::memset(p + at, 0, piece);
        at += piece;
    }
}

std::size_t resident_pages(void const* data, std::size_t bytes)
{
    return count_pages(data, bytes, kPresent | kExclusive);
}

std::size_t mapped_pages(void const* data, std::size_t bytes)
{
    return count_pages(data, bytes, kPresent);
}

bool bring_in_pages(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (!bytes)
        return true;
    // The pages holding the first and the last byte are mapped for them, so
    // the range rounded out to whole pages is too.
    std::uintptr_t const page = system_page();
    std::uintptr_t const begin = reinterpret_cast<std::uintptr_t>(data) / page * page;
    std::uintptr_t const end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) / page * page;
    for (;;) {
        if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

void prefer_large_pages(void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    std::uintptr_t const begin = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    std::uintptr_t const end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
    // Only a hint: where the system says no, small pages serve as before.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
