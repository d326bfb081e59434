#include <gtest/gtest.h>

#include <QTransform>

#include <chrono>
#include <sstream>
#include <vector>

#include "common/painter/editors/mouse.h"

namespace {

using P = Coord2d<float>;

std::vector<P> history(Mouse const& m)
{
    return std::vector<P>(m.mHistory.begin(), m.mHistory.end());
}

TEST(Mouse, FreshStateHasFourOriginsAndNoButton)
{
    Mouse const m;
    EXPECT_EQ(history(m), std::vector<P>(4, P(0, 0)));
    EXPECT_EQ(m.mHistoryCapacity, 4);
    EXPECT_EQ(m.mButtons, Mouse::NO_BUTTON);
    EXPECT_FALSE(m.mMoved);
    for (P const& p : {m.mPos, m.mPosPrev, m.mPosPress, m.mPosRelease})
        EXPECT_EQ(p, P(0, 0));
    EXPECT_LE(m.mTimeMove, m.mTimePress);
    EXPECT_LT(std::abs(m.GetPressDuration()), 0.01f);
}

TEST(Mouse, SamplesKeepTheLastFourPositions)
{
    struct Row
    {
        char const* what;
        std::vector<P> moves;
        std::vector<P> history;
        P prev;
        bool moved;
    };
    Row const rows[] = {
        {"five moves", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}, {4, 4}, true},
        {"one move", {{7, -1}}, {{0, 0}, {0, 0}, {0, 0}, {7, -1}}, {0, 0}, true},
        {"repeat", {{3, 3}, {3, 3}}, {{0, 0}, {0, 0}, {3, 3}, {3, 3}}, {3, 3}, false},
        {"only y changes", {{3, 3}, {3, 4}}, {{0, 0}, {0, 0}, {3, 3}, {3, 4}}, {3, 3}, true},
    };
    for (Row const& r : rows) {
        Mouse m;
        for (P const& p : r.moves)
            m.Move(p);
        EXPECT_EQ(history(m), r.history) << r.what;
        EXPECT_EQ(m.mPos, r.moves.back()) << r.what;
        EXPECT_EQ(m.mPosPrev, r.prev) << r.what;
        EXPECT_EQ(m.mMoved, r.moved) << r.what;
    }

    Mouse again;
    again.Move(2.5f, 1.5f);
    Mouse::TimePoint const before = again.mTimeMove;
    again.Move();
    EXPECT_EQ(again.mPosPrev, again.mPos);
    EXPECT_FALSE(again.mMoved);
    EXPECT_EQ(history(again), (std::vector<P>{{0, 0}, {0, 0}, {2.5f, 1.5f}, {2.5f, 1.5f}}));
    EXPECT_GE(again.mTimeMove, before);

    Mouse timed;
    Mouse::TimePoint const when = Mouse::TimePoint(std::chrono::nanoseconds(123456789));
    timed.Move(P(1, 2), when);
    EXPECT_EQ(timed.mTimeMove, when);
}

TEST(Mouse, PressSamplesThenRecordsThePress)
{
    Mouse m;
    m.SetButtons(Mouse::LEFT_BUTTON);
    m.Press(10, 20);
    EXPECT_EQ(m.mPos, P(10, 20));
    EXPECT_EQ(m.mPosPress, P(10, 20));
    EXPECT_EQ(m.mPosPrev, P(0, 0));
    EXPECT_TRUE(m.mMoved);
    EXPECT_EQ(m.mButtons, 1);
    EXPECT_GE(m.mTimePress, m.mTimeMove);
    EXPECT_LE(m.GetPressDuration(), 0.f);
    EXPECT_GT(m.GetPressDuration(), -0.01f);

    m.Move(P(11, 20), m.mTimePress + std::chrono::milliseconds(250));
    EXPECT_FLOAT_EQ(m.GetPressDuration(), 0.25f);

    m.SetButtons(Mouse::NO_BUTTON);
    m.SetReleasePos(Coord2d<int>(11, 21));
    EXPECT_EQ(m.mPosRelease, P(11, 21));
    // The press is kept after the release.
    EXPECT_EQ(m.mPosPress, P(10, 20));
}

TEST(Mouse, SetFromSamplesAtTheOtherPosition)
{
    Mouse other;
    other.SetButtons(Mouse::RIGHT_BUTTON);
    other.Press(Coord2d<int>(4, 5));
    other.Move(6, 7);
    other.SetReleasePos(8, 9);

    Mouse m;
    m.Move(1, 1);
    m.SetFrom(other);
    EXPECT_EQ(m.mPos, P(6, 7));
    EXPECT_EQ(m.mPosPrev, P(1, 1));
    EXPECT_EQ(m.mPosPress, P(4, 5));
    EXPECT_EQ(m.mPosRelease, P(8, 9));
    EXPECT_EQ(m.mButtons, 2);
    EXPECT_EQ(m.mHistory.back(), P(6, 7));
}

TEST(Mouse, TranslateMovesPositionsAndHistoryButNotTimes)
{
    Mouse m;
    m.Press(1, 2);
    m.Move(3, 4);
    m.SetReleasePos(5, 6);
    Mouse const before = m;
    m.Translate(P(-3, 2));
    EXPECT_EQ(m.mPos, P(0, 6));
    EXPECT_EQ(m.mPosPrev, P(-2, 4));
    EXPECT_EQ(m.mPosPress, P(-2, 4));
    EXPECT_EQ(m.mPosRelease, P(2, 8));
    EXPECT_EQ(history(m), (std::vector<P>{{-3, 2}, {-3, 2}, {-2, 4}, {0, 6}}));
    EXPECT_EQ(m.mTimeMove, before.mTimeMove);
    EXPECT_EQ(m.mTimePress, before.mTimePress);
}

TEST(Mouse, TransformCopyMapsPositionsAndHistory)
{
    Mouse source;
    source.SetButtons(Mouse::MIDDLE_BUTTON);
    source.Press(1, 0);
    source.SetReleasePos(1, 0);
    source.mPosPrev = P(1, 0);
    for (P& p : source.mHistory)
        p = P(1, 0);

    QTransform rotate;
    rotate.rotate(90);
    Mouse const turned(source, rotate);
    for (P const& p : {turned.mPos, turned.mPosPrev, turned.mPosPress, turned.mPosRelease})
        EXPECT_EQ(p, P(0, 1));
    EXPECT_EQ(history(turned), std::vector<P>(4, P(0, 1)));
    EXPECT_EQ(turned.mButtons, 3);
    EXPECT_EQ(turned.mMoved, source.mMoved);
    EXPECT_EQ(turned.mTimeMove, source.mTimeMove);
    EXPECT_EQ(turned.mTimePress, source.mTimePress);

    Mouse moved;
    moved.Move(1, 1);
    QTransform const scale(2, 0, 0, 2, 5, 5);
    Mouse const scaled(moved, scale);
    EXPECT_EQ(scaled.mPos, P(7, 7));
    EXPECT_EQ(scaled.mPosPrev, P(5, 5));
    EXPECT_EQ(history(scaled), (std::vector<P>{{5, 5}, {5, 5}, {5, 5}, {7, 7}}));

    // The projective terms are ignored.
    QTransform const projective(1, 0, 0.5, 0, 1, 0.25, 0, 0, 1);
    Mouse const flat(moved, projective);
    EXPECT_EQ(flat.mPos, P(1, 1));

    // The capacity is the new object's own: the last four mapped entries stay.
    Mouse longer = moved;
    longer.mHistoryCapacity = 6;
    for (int i = 0; i < 6; ++i)
        longer.Move(float(i), 0);
    Mouse const cut(longer, QTransform());
    EXPECT_EQ(cut.mHistoryCapacity, 4);
    EXPECT_EQ(history(cut), (std::vector<P>{{2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST(Mouse, EqualityComparesEveryField)
{
    Mouse a;
    a.Press(3, 4);
    Mouse const b = a;
    EXPECT_EQ(a, b);

    Mouse buttons = a;
    buttons.SetButtons(1);
    EXPECT_NE(buttons, a);

    Mouse entry = a;
    entry.mHistory[1] = P(0, 1e-3f);
    EXPECT_NE(entry, a);

    Mouse capacity = a;
    capacity.mHistoryCapacity = 5;
    EXPECT_NE(capacity, a);

    Mouse time = a;
    time.mTimePress += std::chrono::nanoseconds(1);
    EXPECT_NE(time, a);

    Mouse moved = std::move(entry);
    EXPECT_EQ(moved.mHistory.size(), 4u);
    EXPECT_EQ(moved.mHistory[1], P(0, 1e-3f));
}

TEST(Mouse, PrintsPositionAndButtons)
{
    Mouse m;
    m.Move(12.5f, 7);
    m.SetButtons(1);
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), "[12.5, 7, b1]");
}

} // namespace
