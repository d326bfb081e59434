#include "common/painter/editors/mouse.h"

#include "common/painter/editors/editor_view_access.h"

#include <QTransform>

#include <ostream>

namespace {

// The box editors below this library read the pointer through it.
class MouseEditorPointerReader : public EditorPointerReader
{
public:
    EditorPointerState Read(Mouse const* mouse) const override
    {
        EditorPointerState s;
        s.pos = mouse->mPos;
        s.previous = mouse->mPosPrev;
        s.leftButton = mouse->mButtons == Mouse::LEFT_BUTTON;
        return s;
    }
};

bool install_mouse_editor_reader()
{
    static MouseEditorPointerReader const reader;
    install_editor_pointer_reader(&reader);
    return true;
}

} // namespace

Mouse::Mouse()
    : mTimeMove(Clock::now())
    , mTimePress(Clock::now())
    , mHistory(std::size_t(DEFAULT_HISTORY_CAPACITY))
{
    static bool const installed = install_mouse_editor_reader();
    (void)installed;
}

Mouse::Mouse(Mouse const& other, QTransform const& t)
    : Mouse()
{
    auto map = [&t](Coord2d<float> p) {
        double const x = p.x;
        double const y = p.y;
        return Coord2d<float>(float(t.m11() * x + t.m21() * y + t.dx()), float(t.m12() * x + t.m22() * y + t.dy()));
    };
    mPos = map(other.mPos);
    mPosPrev = map(other.mPosPrev);
    mPosPress = map(other.mPosPress);
    mPosRelease = map(other.mPosRelease);
    mTimeMove = other.mTimeMove;
    mTimePress = other.mTimePress;
    mMoved = other.mMoved;
    mButtons = other.mButtons;
    for (Coord2d<float> const& p : other.mHistory)
        mHistory.push_back(map(p));
    while (int(mHistory.size()) > mHistoryCapacity)
        mHistory.pop_front();
}

void Mouse::Move(Coord2d<float> p, TimePoint when)
{
    mPosPrev = mPos;
    mPos = p;
    mTimeMove = when;
    mMoved = p.x != mPosPrev.x || p.y != mPosPrev.y;
    mHistory.push_back(p);
    while (int(mHistory.size()) > mHistoryCapacity)
        mHistory.pop_front();
}

void Mouse::Move(Coord2d<float> p)
{
    Move(p, Clock::now());
}

void Mouse::Move(float x, float y)
{
    Move(Coord2d<float>(x, y), Clock::now());
}

void Mouse::Move()
{
    Move(mPos, Clock::now());
}

void Mouse::Press(Coord2d<int> p)
{
    Coord2d<float> const at(float(p.x), float(p.y));
    Move(at, Clock::now());
    mPosPress = at;
    mTimePress = Clock::now();
}

void Mouse::Press(int x, int y)
{
    Press(Coord2d<int>(x, y));
}

void Mouse::SetReleasePos(int x, int y)
{
    mPosRelease = Coord2d<float>(float(x), float(y));
}

void Mouse::SetReleasePos(Coord2d<int> p)
{
    SetReleasePos(p.x, p.y);
}

void Mouse::SetFrom(Mouse const& other)
{
    Move(other.mPos, Clock::now());
    mPosPress = other.mPosPress;
    mPosRelease = other.mPosRelease;
    mButtons = other.mButtons;
}

void Mouse::Translate(Coord2d<float> d)
{
    auto shift = [d](Coord2d<float>& p) {
        p.x += d.x;
        p.y += d.y;
    };
    shift(mPos);
    shift(mPosPrev);
    shift(mPosPress);
    shift(mPosRelease);
    for (Coord2d<float>& p : mHistory)
        shift(p);
}

float Mouse::GetPressDuration() const
{
    auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(mTimeMove - mTimePress).count();
    return float(ns) * 1e-9f;
}

bool operator==(Mouse const& a, Mouse const& b)
{
    return a.mPos == b.mPos && a.mPosPrev == b.mPosPrev && a.mPosPress == b.mPosPress
           && a.mPosRelease == b.mPosRelease && a.mTimeMove == b.mTimeMove && a.mTimePress == b.mTimePress
           && a.mMoved == b.mMoved && a.mButtons == b.mButtons && a.mHistory == b.mHistory
           && a.mHistoryCapacity == b.mHistoryCapacity;
}

std::ostream& operator<<(std::ostream& os, Mouse const& mouse)
{
    return os << "[" << mouse.mPos.x << ", " << mouse.mPos.y << ", b" << mouse.mButtons << "]";
}
