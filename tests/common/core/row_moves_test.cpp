#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include "common/core/row_moves.h"

namespace {

std::vector<int> identity(int n)
{
    std::vector<int> items(std::size_t(n), 0);
    std::iota(items.begin(), items.end(), 0);
    return items;
}

std::vector<int> applied(std::vector<int> items, std::vector<RowMove> const& moves)
{
    for (RowMove const& move : moves)
        apply_row_move(items, move);
    return items;
}

struct MoveCase
{
    int count;
    std::vector<int> rows;
    int destination;
    std::vector<RowMove> moves;
    std::vector<int> order;
};

} // namespace

TEST(RowMoves, GathersTheRowsBeforeTheDestinationInTheirOrder)
{
    MoveCase const cases[] = {
        {5, {1, 3}, 0, {{1, 0}, {3, 1}}, {1, 3, 0, 2, 4}},
        {5, {1, 3}, 5, {{1, 5}, {2, 5}}, {0, 2, 4, 1, 3}},
        {5, {0, 1, 2}, 5, {{0, 5}, {0, 5}, {0, 5}}, {3, 4, 0, 1, 2}},
        {6, {1, 3}, 5, {{1, 5}, {2, 5}}, {0, 2, 4, 1, 3, 5}},
        {6, {3, 4}, 1, {{3, 1}, {4, 2}}, {0, 3, 4, 1, 2, 5}},
        // A single row onto itself or just after it stays.
        {5, {2}, 2, {{2, 2}}, {0, 1, 2, 3, 4}},
        {5, {2}, 3, {{2, 3}}, {0, 1, 2, 3, 4}},
    };
    for (MoveCase const& c : cases) {
        std::vector<RowMove> const moves = row_moves(c.rows, c.destination);
        EXPECT_EQ(moves, c.moves) << "destination " << c.destination;
        EXPECT_EQ(applied(identity(c.count), moves), c.order) << "destination " << c.destination;
    }
}

TEST(RowMoves, TheInverseRestoresAnyOrder)
{
    std::mt19937 random(20261219);
    int checked = 0;
    for (int n = 1; n <= 7; ++n) {
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<int> rows;
            for (int r = 0; r < n; ++r) {
                if (random() % 2)
                    rows.push_back(r);
            }
            if (rows.empty())
                rows.push_back(int(random() % unsigned(n)));
            int const destination = int(random() % unsigned(n + 1));
            std::vector<int> const start = identity(n);
            std::vector<int> const moved = applied(start, row_moves(rows, destination));

            // The moved rows stand together, in their order, before the
            // element that was at the destination.
            std::vector<int> rest;
            for (int e : start) {
                if (std::find(rows.begin(), rows.end(), e) == rows.end())
                    rest.push_back(e);
            }
            auto const before = std::count_if(rest.begin(), rest.end(), [&](int e) { return e < destination; });
            std::vector<int> expected(rest.begin(), rest.begin() + before);
            expected.insert(expected.end(), rows.begin(), rows.end());
            expected.insert(expected.end(), rest.begin() + before, rest.end());
            ASSERT_EQ(moved, expected) << "n " << n << " destination " << destination;

            std::vector<int> shuffled = rows;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            ASSERT_EQ(applied(moved, inverse_row_moves(shuffled, destination)), start)
                << "n " << n << " destination " << destination;
            EXPECT_TRUE(std::is_sorted(shuffled.begin(), shuffled.end()));
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1400);
}

TEST(RowMoves, AMoveOutsideTheListChangesNothing)
{
    std::vector<int> const start = identity(3);
    for (RowMove const& move : {RowMove{-1, 0}, RowMove{3, 0}, RowMove{0, 4}, RowMove{1, -1}})
        EXPECT_EQ(applied(start, {move}), start);
}
