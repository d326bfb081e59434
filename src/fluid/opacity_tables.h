#pragma once

// The two tables shared by every fluid engine, the dab engines and the wet
// layer. They are built once, in static storage, the first time either is
// asked for; their content never changes afterwards, so no engine may free,
// refill or zero them.

constexpr int kFluidOpacityTableSize = 3000;

// Amount of pigment (0..2999) -> opacity; entry i is close to 1 - 0.998^i,
// entry 0 is 0 and entry 2999 exactly 1.
float const* fluid_opacity_table();

// Opacity index trunc(opacity * 3000) -> the amount that gives that opacity.
float const* fluid_inverse_opacity_table();

// Opacity of an amount: the table entry trunc(a) below 3000, 1 from 3000 up
// (and for NaN), 0 for amounts of 0 or less.
inline float fluid_opacity(float const* table, float a)
{
    if (!(a < float(kFluidOpacityTableSize)))
        return 1.0f;
    if (!(a > 0.0f))
        return 0.0f;
    return table[int(a)];
}
