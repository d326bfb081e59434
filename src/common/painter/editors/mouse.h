#pragma once

#include <chrono>
#include <deque>
#include <iosfwd>
#include <type_traits>

#include "parameters/coord2d.h"

class QTransform;

// The pointer state: where the pointer is and was one sample earlier, where
// the current press started and the last release happened, when the last
// sample and the press came, whether the last sample moved, which button is
// down, and the positions of the last few samples. A plain value with no
// lock; threads exchange copies. Positions are in whatever space the owner
// fills in (view pixels in the canvas widget, canvas pixels in the painter).
class Mouse
{
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    static constexpr int DEFAULT_HISTORY_CAPACITY = 4;

    enum EButton : int
    {
        NO_BUTTON = 0,
        LEFT_BUTTON = 1,
        RIGHT_BUTTON = 2,
        MIDDLE_BUTTON = 3,
    };

    // Positions and the history at the origin, both times now, no button.
    Mouse();
    // A copy whose positions and history are mapped through the affine part
    // of t (the projective terms are ignored); times, moved flag and buttons
    // are taken unchanged, the capacity is this object's own.
    Mouse(Mouse const& other, QTransform const& t);

    Mouse(Mouse const&) = default;
    Mouse(Mouse&&) = default;
    Mouse& operator=(Mouse const&) = default;
    Mouse& operator=(Mouse&&) = default;

    // One sample at p. The history gains p and loses its oldest entry, even
    // when p equals the current position.
    void Move(Coord2d<float> p, TimePoint when);
    void Move(Coord2d<float> p);
    void Move(float x, float y);
    // The current position sampled again now.
    void Move();

    // A sample at p now, then p becomes the press position with a press time
    // read after the sample.
    void Press(Coord2d<int> p);
    void Press(int x, int y);

    void SetButtons(int buttons) { mButtons = buttons; }
    void SetReleasePos(int x, int y);
    void SetReleasePos(Coord2d<int> p);

    // A sample at other's current position now, then other's press and
    // release positions and buttons.
    void SetFrom(Mouse const& other);

    // Moves every position and history entry by d.
    void Translate(Coord2d<float> d);

    // Seconds from the press to the last sample; slightly negative right
    // after a press.
    float GetPressDuration() const;

    Coord2d<float> mPos;
    Coord2d<float> mPosPrev;
    Coord2d<float> mPosPress;
    Coord2d<float> mPosRelease;
    TimePoint mTimeMove;
    TimePoint mTimePress;
    bool mMoved = false;
    // A Mouse::EButton value.
    int mButtons = NO_BUTTON;
    // The last mHistoryCapacity sample positions, oldest first, ending with
    // the current position; always exactly mHistoryCapacity entries.
    std::deque<Coord2d<float>> mHistory;
    int mHistoryCapacity = DEFAULT_HISTORY_CAPACITY;
};

static_assert(std::is_same<Mouse::Clock::duration, std::chrono::nanoseconds>::value,
              "pointer times count nanoseconds in 64 bits");

bool operator==(Mouse const& a, Mouse const& b);
inline bool operator!=(Mouse const& a, Mouse const& b) { return !(a == b); }

// "[x, y, b<buttons>]".
std::ostream& operator<<(std::ostream& os, Mouse const& mouse);
