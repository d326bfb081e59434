#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// One frame of the hand-tracking service, decoded from its JSON message:
// the interaction box (the region of space mapped onto the screen), the hands
// and the pointables (fingers or tools) in message order.
namespace Leap {

struct Vector
{
    float x = 0;
    float y = 0;
    float z = 0;

    // A missing or null value is (0, 0, 0); anything else must be an array of
    // at least three numbers that fit a float, or there is no vector.
    static std::optional<Vector> FromVariant(QVariant const& value);
};

struct Pointable
{
    Vector stabilizedTipPosition;
    Vector tipPosition;
    Vector tipVelocity;
    Vector direction;
    float length = 0;
    int id = 0;
    int handId = 0; // negative: tied to no hand
};

struct Hand
{
    Vector direction;
    Vector palmNormal;
    Vector palmPosition;
    Vector stabilizedPalmPosition;
    Vector palmVelocity;
    Vector sphereCenter;
    float sphereRadius = 0;
    int id = 0;
    int pointableCount = 0; // pointables of the same frame whose handId names this hand
};

struct Frame
{
    // Bigger messages are dropped unread.
    static constexpr int kMaxMessageBytes = 256 * 1024;

    Vector center;
    Vector size{1, 1, 1};
    std::vector<Pointable> pointables;
    int frontmostPointable = -1; // the smallest stabilized tip z; the earlier one of a tie
    std::vector<Hand> hands;
    int twoPointables = 0; // 1 when the frame holds exactly two pointables

    void Clear();

    // Clears the frame and reads one whole message into it. False, leaving
    // the frame clear, when the message is too big, does not parse, is null,
    // or holds a number that is not finite or a vector that is not three
    // numbers. A message that is no object reads as an object with no members.
    bool Decode(QString const& message);
    bool Read(QVariant const& message);

    // The point in the interaction box, 0 to 1 inside it, y from the top, not
    // clamped; none when a size component is not above 0 (no box was sent) or
    // the result is not finite.
    std::optional<Vector> NormalizePoint(Vector const& point) const;
};

} // namespace Leap

Q_DECLARE_METATYPE(Leap::Vector)
Q_DECLARE_METATYPE(Leap::Frame)
