#include "fluid/zero_pages.h"

#include <fcntl.h>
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
    // Pieces end on page boundaries of the address, so a piece that is
    // skipped leaves whole pages untouched.
    std::size_t at = 0;
    while (at < bytes) {
        std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(p + at);
        std::size_t const piece = std::min(kPage - address % kPage, bytes - at);
        if (!bytes_all_zero(p + at, piece))
            std::memset(p + at, 0, piece);
        at += piece;
    }
}

std::size_t resident_pages(void const* data, std::size_t bytes)
{
    if (!data || !bytes)
        return 0;
    std::size_t const page = std::size_t(sysconf(_SC_PAGESIZE));
    std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(data) / page;
    std::uintptr_t const last = (reinterpret_cast<std::uintptr_t>(data) + bytes - 1) / page;
    std::vector<std::uint64_t> entries(last - first + 1);
    int const map = open("/proc/self/pagemap", O_RDONLY);
    if (map < 0)
        return std::size_t(-1);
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
    if (done < want)
        return std::size_t(-1);
    constexpr std::uint64_t held = (std::uint64_t(1) << 63) | (std::uint64_t(1) << 56);
    std::size_t count = 0;
    for (std::uint64_t e : entries)
        count += (e & held) == held;
    return count;
}
