#pragma once

// The inline namespace that holds header code a wide-instruction file
// compiles. A file built with -mavx2 or -mavx512* reaches the same inline
// functions and templates as the baseline ones (pixel formulas, cell
// updates); under one linker name the linker keeps one copy, and a baseline
// caller handed the AVX2 copy dies on a processor without it. Named after
// what the compiler targets, so each instruction set's copies have names of
// their own while the code keeps reading pixel_math::nearest and the like.
// The entry points of the row tables, and the types passed across them,
// stay outside.
#if defined(__AVX512F__)
#define VELLORA_ISA isa_avx512
#elif defined(__AVX2__)
#define VELLORA_ISA isa_avx2
#else
#define VELLORA_ISA isa_baseline
#endif

// The pixel formulas run 16 pixels a call in the row loops; left to itself
// the compiler calls the larger ones out of line, and the calls, with their
// vector arguments through memory, cost as much as the arithmetic.
#if defined(__GNUC__)
#define VELLORA_PIXEL_INLINE inline __attribute__((always_inline))
#define VELLORA_LAMBDA_INLINE __attribute__((always_inline))
#else
#define VELLORA_PIXEL_INLINE inline
#define VELLORA_LAMBDA_INLINE
#endif
