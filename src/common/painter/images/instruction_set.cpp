#include "common/painter/images/instruction_set.h"

char const* instruction_set_name(InstructionSet set)
{
    switch (set) {
    case InstructionSet::AVX2:
        return "avx2";
    case InstructionSet::AVX512:
        return "avx512";
    default:
        return "baseline";
    }
}

bool cpu_supports(InstructionSet set)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::BASELINE:
        return true;
    case InstructionSet::AVX2:
        // The AVX2 loops use fused multiply-adds too; every AVX2 processor has them.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case InstructionSet::AVX512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    }
    return false;
#else
    return set == InstructionSet::BASELINE;
#endif
}

InstructionSet best_instruction_set()
{
    if (cpu_supports(InstructionSet::AVX512))
        return InstructionSet::AVX512;
    if (cpu_supports(InstructionSet::AVX2))
        return InstructionSet::AVX2;
    return InstructionSet::BASELINE;
}
