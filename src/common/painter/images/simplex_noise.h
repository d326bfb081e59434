#pragma once

// Simplex noise in one to four dimensions: a smooth pseudo-random value of
// about -1 to 1 that repeats every 256 units along each axis. Pure functions,
// safe from any thread. Coordinates must lie well inside the int range.

float simplex_noise_1d(float x);
float simplex_noise_2d(float x, float y);
float simplex_noise_3d(float x, float y, float z);
float simplex_noise_4d(float x, float y, float z, float w);

namespace simplex_noise_tables {
// The lattice permutation, stored twice so that an index up to 511 needs no
// wrapping.
extern unsigned char const kPermutation[512];
// Rank of each axis in the 4D simplex, by the six pairwise comparisons.
extern unsigned char const kSimplex4[64][4];
} // namespace simplex_noise_tables
