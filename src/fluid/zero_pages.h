#pragma once

#include <cstddef>

// Zero planes that stay unbacked: the wet planes of a dry sheet are mostly
// zero, and a page of fresh memory the process never writes costs no
// resident memory, while one written with zeros does.

// Whether every one of the bytes is zero.
bool bytes_all_zero(void const* data, std::size_t bytes);

// Sets every one of the bytes to zero, writing only the pages that hold a
// byte that is not: pages never written stay as the system gave them, and
// pages never touched are not even read. For memory of the heap or of
// private anonymous mappings, whose untouched pages are zero.
void zero_written_pages(void* data, std::size_t bytes);

// Pages of [data, data + bytes) backed by memory of the process's own
// (/proc/self/pagemap: present, and mapped only here). A page only read maps
// the system's shared zero page and counts as none. std::size_t(-1) when the
// map can't be read.
std::size_t resident_pages(void const* data, std::size_t bytes);

// Pages of [data, data + bytes) with any page mapped, the shared zero page
// of a page only read among them; std::size_t(-1) when the map can't be read.
std::size_t mapped_pages(void const* data, std::size_t bytes);

// Backs the pages of [data, data + bytes) with memory of the process's own
// without changing a byte, as a first write would: what a step then writes
// there takes no fault. False when the system can't (older kernels), and
// the pages then come in as they are written, as before.
bool bring_in_pages(void* data, std::size_t bytes);

// Asks the system to back the whole 2 MB pieces of [data, data + bytes) with
// large pages as they are first written: a step that first writes a plane
// then takes one fault a piece instead of one each 4 kB, which threads
// writing the same plane wait on each other for.
void prefer_large_pages(void* data, std::size_t bytes);
