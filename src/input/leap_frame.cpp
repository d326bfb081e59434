#include "input/leap_frame.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

#include "input/json_variant_reader.h"

namespace Leap {

namespace {

// A missing or null value reads as 0; anything else must be a finite number.
bool read_number(QVariant const& value, double* out)
{
    if (value.isNull()) {
        *out = 0;
        return true;
    }
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        *out = value.toDouble();
        return std::isfinite(*out);
    default:
        return false;
    }
}

// The float must hold it too: a double past the float range would turn
// infinite, and nothing downstream can place an infinite point.
bool read_float(QVariant const& value, float* out)
{
    double d = 0;
    if (!read_number(value, &d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    *out = static_cast<float>(d);
    return true;
}

// Truncated toward zero; a value past the int range is refused rather than
// converted (that conversion has no defined result).
bool read_id(QVariant const& value, int* out)
{
    double d = 0;
    if (!read_number(value, &d))
        return false;
    double const whole = std::trunc(d);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return false;
    *out = static_cast<int>(whole);
    return true;
}

bool read_vector(QVariantMap const& map, char const* key, Vector* out)
{
    std::optional<Vector> const vector = Vector::FromVariant(map.value(QLatin1String(key)));
    if (!vector)
        return false;
    *out = *vector;
    return true;
}

bool read_hand(QVariantMap const& map, Hand* hand)
{
    return read_id(map.value("id"), &hand->id) && read_vector(map, "direction", &hand->direction)
           && read_vector(map, "palmNormal", &hand->palmNormal) && read_vector(map, "palmPosition", &hand->palmPosition)
           && read_vector(map, "stabilizedPalmPosition", &hand->stabilizedPalmPosition)
           && read_vector(map, "palmVelocity", &hand->palmVelocity) && read_vector(map, "sphereCenter", &hand->sphereCenter)
           && read_float(map.value("sphereRadius"), &hand->sphereRadius);
}

bool read_pointable(QVariantMap const& map, Pointable* pointable)
{
    return read_id(map.value("id"), &pointable->id) && read_id(map.value("handId"), &pointable->handId)
           && read_vector(map, "stabilizedTipPosition", &pointable->stabilizedTipPosition)
           && read_vector(map, "tipPosition", &pointable->tipPosition)
           && read_vector(map, "tipVelocity", &pointable->tipVelocity)
           && read_vector(map, "direction", &pointable->direction)
           && read_float(map.value("length"), &pointable->length);
}

} // namespace

std::optional<Vector> Vector::FromVariant(QVariant const& value)
{
    if (value.isNull())
        return Vector{};
    if (value.userType() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList const list = value.toList();
    Vector vector;
    if (list.size() < 3 || list.at(0).isNull() || list.at(1).isNull() || list.at(2).isNull()
        || !read_float(list.at(0), &vector.x) || !read_float(list.at(1), &vector.y) || !read_float(list.at(2), &vector.z))
        return std::nullopt;
    return vector;
}

void Frame::Clear()
{
    center = Vector{};
    size = Vector{1, 1, 1};
    pointables.clear();
    frontmostPointable = -1;
    hands.clear();
    twoPointables = 0;
}

bool Frame::Decode(QString const& message)
{
    Clear();
    // Every character takes at least one byte in UTF-8: the length alone
    // refuses most oversized messages before any encoding.
    if (message.size() > kMaxMessageBytes || message.toUtf8().size() > kMaxMessageBytes)
        return false;
    JsonVariantReader reader;
    if (!reader.Parse(message) || reader.Result().isNull())
        return false;
    return Read(reader.Result());
}

bool Frame::Read(QVariant const& message)
{
    Clear();
    QVariantMap const root = message.toMap();
    QVariantMap const box = root.value("interactionBox").toMap();
    bool ok = read_vector(box, "center", &center) && read_vector(box, "size", &size);

    // Hand id to its index; a later hand of the same id takes the entry over.
    QHash<int, int> handIndex;
    QVariantList const handList = root.value("hands").toList();
    for (int i = 0; ok && i < handList.size(); ++i) {
        Hand hand;
        ok = read_hand(handList.at(i).toMap(), &hand);
        handIndex.insert(hand.id, static_cast<int>(hands.size()));
        hands.push_back(hand);
    }

    QVariantList const pointableList = root.value("pointables").toList();
    for (int i = 0; ok && i < pointableList.size(); ++i) {
        Pointable pointable;
        ok = read_pointable(pointableList.at(i).toMap(), &pointable);
        if (frontmostPointable == -1
            || pointable.stabilizedTipPosition.z < pointables[frontmostPointable].stabilizedTipPosition.z)
            frontmostPointable = i;
        pointables.push_back(pointable);
        // A hand id that names no hand of this frame counts toward none.
        auto const owner = handIndex.constFind(pointable.handId);
        if (pointable.handId >= 0 && owner != handIndex.constEnd())
            ++hands[*owner].pointableCount;
    }
    if (!ok) {
        Clear();
        return false;
    }
    twoPointables = pointables.size() == 2 ? 1 : 0;
    return true;
}

std::optional<Vector> Frame::NormalizePoint(Vector const& point) const
{
    // Written so that a NaN size fails too.
    if (!(size.x > 0 && size.y > 0 && size.z > 0))
        return std::nullopt;
    Vector const normal{(point.x - (center.x - size.x / 2)) / size.x, (center.y + size.y / 2 - point.y) / size.y,
                        (point.z - (center.z - size.z / 2)) / size.z};
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        return std::nullopt;
    return normal;
}

} // namespace Leap
