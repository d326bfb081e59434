#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

// The flags /proc/self/smaps gives the mapping that holds the address ("hg"
// among them once large pages were asked for); empty when none holds it.
inline std::string vm_flags_at(void const* address)
{
    std::uintptr_t const a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(':') > line.find('-')) {
            inside = a >= from && a < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return {};
}

inline bool asks_for_large_pages(void const* address)
{
    return vm_flags_at(address).find(" hg ") != std::string::npos;
}

// Whether this system takes the request at all (a kernel without large
// pages for ordinary memory refuses it).
inline bool large_pages_supported()
{
    std::size_t const bytes = std::size_t(4) << 20;
    void* const p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    bool const ok = madvise(p, bytes, MADV_HUGEPAGE) == 0;
    munmap(p, bytes);
    return ok;
}
