#include "common/painter/images/mix_rows.h"

#include <atomic>

namespace mix_rows {

namespace {

bool cpu_has(InstructionSet set)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::BASELINE:
        return true;
    case InstructionSet::AVX2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::AVX512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    }
    return false;
#else
    return set == InstructionSet::BASELINE;
#endif
}

// Built once, on first use, safely against concurrent first calls.
Table const& table_of(InstructionSet set)
{
    static Table const baseline = make_table_baseline();
    static Table const avx2 = cpu_has(InstructionSet::AVX2) ? make_table_avx2() : baseline;
    static Table const avx512 = cpu_has(InstructionSet::AVX512) ? make_table_avx512() : baseline;
    switch (set) {
    case InstructionSet::AVX2:
        return avx2;
    case InstructionSet::AVX512:
        return avx512;
    default:
        return baseline;
    }
}

std::atomic<int> gCurrent{-1};

} // namespace

char const* to_string(InstructionSet set)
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

bool is_supported(InstructionSet set)
{
    return cpu_has(set);
}

InstructionSet best_instruction_set()
{
    if (cpu_has(InstructionSet::AVX512))
        return InstructionSet::AVX512;
    if (cpu_has(InstructionSet::AVX2))
        return InstructionSet::AVX2;
    return InstructionSet::BASELINE;
}

InstructionSet current_instruction_set()
{
    int current = gCurrent.load(std::memory_order_acquire);
    if (current < 0) {
        int const best = static_cast<int>(best_instruction_set());
        gCurrent.compare_exchange_strong(current, best, std::memory_order_acq_rel);
        current = gCurrent.load(std::memory_order_acquire);
    }
    return static_cast<InstructionSet>(current);
}

bool set_instruction_set(InstructionSet set)
{
    if (!cpu_has(set))
        return false;
    gCurrent.store(static_cast<int>(set), std::memory_order_release);
    return true;
}

Table const& table()
{
    return table_of(current_instruction_set());
}

} // namespace mix_rows
