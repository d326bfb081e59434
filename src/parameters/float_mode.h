#pragma once

// Denormal floats slow the per-pixel and per-cell loops by orders of
// magnitude; every thread that does floating-point work flushes them to zero.

// Switches flush-to-zero and denormals-are-zero on for the calling thread.
void enable_flush_to_zero();

// Whether both modes are on for the calling thread.
bool is_flush_to_zero_enabled();

// Switches both modes on in every worker of the calling thread's OpenMP team.
// Call it from each thread that starts parallel regions, once at its start.
void enable_flush_to_zero_in_openmp_workers();
