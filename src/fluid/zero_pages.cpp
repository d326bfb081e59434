#include "fluid/zero_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
