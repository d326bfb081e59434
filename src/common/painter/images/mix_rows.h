#pragma once

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/instruction_set.h"
#include "parameters/color_a.h"

// Row loops of the image mixers: one row of pixels blended with a mode,
// many pixels at a time. Each instruction set has its own table of
// instantiations (23 modes, opacity scaling off and on), compiled in its own
// translation unit; the table is chosen once from what the processor
// offers. The baseline one (SSE2 on x86-64, plain vectors elsewhere) is
// always there. All give the same bits as ColorBlending::Mix_Functor.
namespace mix_rows {

// A row of count pixels: dst[i] gets src[i].
using DirectRow = void (*)(ColorA8* dst, ColorA8 const* src, int count, float opacity);
// A row of count pixels: dst[i] gets src[i * step].
using SampledRow = void (*)(ColorA8* dst, ColorA8 const* src, int step, int count, float opacity);

// A row of count pixels under a dab: dst[i] gets the premultiplied colour
// with the weight cover[i] in [0, 1], the bits of Mix_Functor with that
// opacity; a negative weight leaves the pixel alone. A transparent colour
// changes nothing.
using CoverRow = void (*)(ColorA8* dst, ColorA8 colour, float const* cover, int count);
// A row of count pixels under an eraser dab: each byte of dst[i] becomes
// trunc(byte * cover[i]), the colour bytes at most the new alpha; a negative
// weight leaves the pixel alone.
using EraseRow = void (*)(ColorA8* dst, float const* cover, int count);

// Indexed by mode, then by whether the opacity applies (is below 1; it must
// then lie in [0, 1)).
struct Table
{
    DirectRow direct[ColorMixMode::COUNT][2];
    SampledRow sampled[ColorMixMode::COUNT][2];
    CoverRow cover[ColorMixMode::COUNT];
    EraseRow erase;
};

using ::InstructionSet;

char const* to_string(InstructionSet set);

// The table in use, chosen on first use as the best the processor supports.
Table const& table();
InstructionSet current_instruction_set();
InstructionSet best_instruction_set();
bool is_supported(InstructionSet set);
// Switches the row loops to the given set, for example to force the
// baseline; returns false, changing nothing, when the processor lacks it.
bool set_instruction_set(InstructionSet set);

// The tables of the instruction sets, each from its own translation unit.
Table make_table_baseline();
Table make_table_avx2();
Table make_table_avx512();

} // namespace mix_rows
