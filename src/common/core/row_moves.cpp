#include "common/core/row_moves.h"

#include <algorithm>

std::vector<RowMove> row_moves(std::vector<int> const& rows, int destination)
{
    std::vector<int> pending = rows;
    std::vector<RowMove> moves;
    moves.reserve(pending.size());
    int target = destination;
    for (std::size_t j = 0; j < pending.size(); ++j) {
        int const row = pending[j];
        moves.emplace_back(row, target);
        if (row >= target)
            ++target;
        // The later rows as they stand after this move.
        for (std::size_t e = j + 1; e < pending.size(); ++e)
            pending[e] += int(pending[e] >= target) - int(pending[e] > row);
    }
    return moves;
}

std::vector<RowMove> inverse_row_moves(std::vector<int>& rows, int destination)
{
    std::sort(rows.begin(), rows.end());
    std::vector<RowMove> forward = row_moves(rows, destination);
    std::vector<RowMove> inverse;
    inverse.reserve(forward.size());
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        int const source = std::get<0>(*it);
        int const target = std::get<1>(*it);
        if (source < target)
            inverse.emplace_back(target - 1, source);
        else
            inverse.emplace_back(target, source + 1);
    }
    return inverse;
}
