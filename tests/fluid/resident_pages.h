#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Pages of [data, data + bytes) backed by memory of the process's own
// (/proc/self/pagemap: present, bit 63, and mapped only here, bit 56). A page
// only read maps the system's shared zero page and counts as none.
inline std::size_t resident_pages(void const* data, std::size_t bytes)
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
