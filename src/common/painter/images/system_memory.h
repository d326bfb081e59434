#pragma once

#include <cstdint>
#include <limits>

// How much memory the machine has and how much it can hand out now, in
// bytes. Both are read afresh from the system on every call.
//
// A figure the system cannot report is "unknown", and each unknown value is
// chosen so that a caller comparing it naively never concludes that memory
// is short: the undo history stops trimming on an unknown total, and an
// unknown free figure is never below any reserve. Callers that show the
// figures test for them explicitly.

constexpr std::uint64_t kUnknownTotalMemory = 0;
constexpr std::uint64_t kUnknownFreeMemory = std::numeric_limits<std::uint64_t>::max();

// Physical memory, or kUnknownTotalMemory.
std::uint64_t get_total_memory();

// Memory available without paging (free plus reclaimable), or
// kUnknownFreeMemory.
std::uint64_t get_free_memory();

// The same two figures taken from a file in the kernel's meminfo format;
// the functions above read "/proc/meminfo" through these.
std::uint64_t get_total_memory_from(char const* meminfo_path);
std::uint64_t get_free_memory_from(char const* meminfo_path);
