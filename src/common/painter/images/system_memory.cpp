#include "common/painter/images/system_memory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char const* kMeminfoPath = "/proc/meminfo";

// The kernel's table is about 1.5 kB; the figures we read sit in its first
// lines, so a larger table cut at this size still holds them.
constexpr std::size_t kMeminfoBufferSize = 8192;

// The table as text, in a buffer of the caller's; 0 when it cannot be read.
std::size_t read_meminfo(char const* path, char* buffer, std::size_t capacity)
{
    int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t size = 0;
    while (size < capacity) {
        ssize_t const n = ::read(fd, buffer + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            size = 0;
            break;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return size;
}

// Finds "key:   <number> kB" on a whole line of the table and gives the
// number in bytes. A line cut off at the end of the buffer does not count.
bool find_figure(char const* text, std::size_t size, char const* key, std::uint64_t& bytes)
{
    std::size_t const key_length = std::strlen(key);
    std::size_t line = 0;
    while (line < size) {
        char const* const begin = text + line;
        char const* const newline = static_cast<char const*>(std::memchr(begin, '\n', size - line));
        if (!newline)
            return false;
        std::size_t const length = static_cast<std::size_t>(newline - begin);
        line += length + 1;
        if (length <= key_length || std::memcmp(begin, key, key_length) != 0 || begin[key_length] != ':')
            continue;

        char const* p = begin + key_length + 1;
        while (p < newline && *p == ' ')
            ++p;
        std::uint64_t kib = 0;
        char const* const digits = p;
        for (; p < newline && *p >= '0' && *p <= '9'; ++p) {
            unsigned const digit = static_cast<unsigned>(*p - '0');
            if (kib > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return false;
            kib = kib * 10 + digit;
        }
        if (p == digits)
            return false;
        while (p < newline && *p == ' ')
            ++p;
        if (newline - p != 2 || p[0] != 'k' || p[1] != 'B')
            return false;
        if (kib > std::numeric_limits<std::uint64_t>::max() / 1024)
            return false;
        bytes = kib * 1024;
        return true;
    }
    return false;
}

} // namespace

std::uint64_t get_total_memory_from(char const* meminfo_path)
{
    char text[kMeminfoBufferSize];
    std::size_t const size = read_meminfo(meminfo_path, text, sizeof text);
    std::uint64_t total = 0;
    if (!find_figure(text, size, "MemTotal", total))
        return kUnknownTotalMemory;
    return total;
}

std::uint64_t get_free_memory_from(char const* meminfo_path)
{
    char text[kMeminfoBufferSize];
    std::size_t const size = read_meminfo(meminfo_path, text, sizeof text);
    std::uint64_t available = 0;
    if (find_figure(text, size, "MemAvailable", available))
        return available;

    // Kernels before 3.14 have no estimate of their own: count free and
    // inactive pages, which is what "available" means elsewhere.
    std::uint64_t free = 0;
    std::uint64_t inactive = 0;
    if (!find_figure(text, size, "MemFree", free) || !find_figure(text, size, "Inactive", inactive))
        return kUnknownFreeMemory;
    if (free > kUnknownFreeMemory - 1 - inactive)
        return kUnknownFreeMemory;
    return free + inactive;
}

std::uint64_t get_total_memory()
{
    return get_total_memory_from(kMeminfoPath);
}

std::uint64_t get_free_memory()
{
    return get_free_memory_from(kMeminfoPath);
}
