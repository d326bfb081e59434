#include "common/painter/images/mix_rows.h"

#include <atomic>

namespace mix_rows {

namespace {

Table const& table_of(InstructionSet set)
{
    return table_for<Table>(set, &make_table_baseline, &make_table_avx2, &make_table_avx512);
}

std::atomic<int> gCurrent{-1};

} // namespace

char const* to_string(InstructionSet set)
{
    return instruction_set_name(set);
}

bool is_supported(InstructionSet set)
{
    return cpu_supports(set);
}

InstructionSet best_instruction_set()
{
    return ::best_instruction_set();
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
    if (!cpu_supports(set))
        return false;
    gCurrent.store(static_cast<int>(set), std::memory_order_release);
    return true;
}

Table const& table()
{
    return table_of(current_instruction_set());
}

} // namespace mix_rows
