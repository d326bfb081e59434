#pragma once

// The vector instruction sets the per-pixel and per-cell row loops are
// compiled for. The baseline (SSE2 on x86-64, plain code elsewhere) runs on
// every processor; the wider ones only where the processor reports them.
enum class InstructionSet
{
    BASELINE = 0,
    AVX2 = 1,
    AVX512 = 2,
};

char const* instruction_set_name(InstructionSet set);
// Whether the processor running the program offers the set.
bool cpu_supports(InstructionSet set);
// The widest set the processor offers.
InstructionSet best_instruction_set();

// The table of row loops of an instruction set, each table made once, on
// first use, from its own translation unit's maker; a set the processor
// lacks gets the baseline table. One instantiation per table type.
template <class Table>
Table const& table_for(InstructionSet set, Table (*baseline)(), Table (*avx2)(), Table (*avx512)())
{
    static Table const base = baseline();
    static Table const wide = cpu_supports(InstructionSet::AVX2) ? avx2() : base;
    static Table const widest = cpu_supports(InstructionSet::AVX512) ? avx512() : base;
    switch (set) {
    case InstructionSet::AVX2:
        return wide;
    case InstructionSet::AVX512:
        return widest;
    default:
        return base;
    }
}
