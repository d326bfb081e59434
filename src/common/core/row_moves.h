#pragma once

#include <tuple>
#include <vector>

// One single-row move: (source, destination). The element at source is taken
// out and put just before the element at destination, both counted in the
// order current when the move is applied; destination == source or
// source + 1 changes nothing.
using RowMove = std::tuple<int, int>;

// The single-row moves that gather the rows, in the given order, just before
// the row destination (0 .. count; count is the end). Rows are distinct.
std::vector<RowMove> row_moves(std::vector<int> const& rows, int destination);

// Sorts rows in place and returns the moves that undo row_moves of them.
std::vector<RowMove> inverse_row_moves(std::vector<int>& rows, int destination);

// Applies one move to a list in place; a move outside the list does nothing.
template <typename T>
void apply_row_move(std::vector<T>& items, RowMove const& move)
{
    int const source = std::get<0>(move);
    int const destination = std::get<1>(move);
    int const count = int(items.size());
    if (source < 0 || source >= count || destination < 0 || destination > count)
        return;
    if (destination == source || destination == source + 1)
        return;
    T item = items[source];
    items.erase(items.begin() + source);
    items.insert(items.begin() + (destination > source ? destination - 1 : destination), item);
}
