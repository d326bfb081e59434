#include "common/painter/editors/string_vec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>

#include "common/painter/editors/affine_transform.h"

namespace {

BoundingBox<float> empty_box()
{
    return BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

int clamped_count(int count)
{
    return count < 0 ? 0 : (count > StringVec::CAPACITY ? StringVec::CAPACITY : count);
}

} // namespace

StringVec::StringVec()
    : x{}
    , y{}
    , vx{}
    , vy{}
    , mass{}
{
}

StringVec::StringVec(StringVec const& other)
    : BoundingBoxEditableObject(other)
    , mCount(clamped_count(other.mCount))
{
    CopyArraysFrom(other);
}

StringVec::StringVec(StringVec const& other, AffineTransformMapper const& t)
    : mCount(clamped_count(other.mCount))
{
    float const scale = float(t.sx);
    for (int i = 0; i < CAPACITY; ++i) {
        double const px = other.x[i], py = other.y[i];
        x[i] = float(t.m11 * px + t.m21 * py + t.dx);
        y[i] = float(t.m12 * px + t.m22 * py + t.dy);
        vx[i] = other.vx[i] * scale;
        vy[i] = other.vy[i] * scale;
        mass[i] = other.mass[i];
    }
}

StringVec& StringVec::operator=(StringVec const& other)
{
    if (&other == this)
        return *this;
    SetCount(other.mCount);
    CopyArraysFrom(other);
    return *this;
}

void StringVec::CopyArraysFrom(StringVec const& other)
{
    std::copy(other.x, other.x + CAPACITY, x);
    std::copy(other.y, other.y + CAPACITY, y);
    std::copy(other.vx, other.vx + CAPACITY, vx);
    std::copy(other.vy, other.vy + CAPACITY, vy);
    std::copy(other.mass, other.mass + CAPACITY, mass);
}

void StringVec::SetCount(int count)
{
    mCount = clamped_count(count);
}

bool StringVec::operator==(StringVec const& other) const
{
    if (mCount != other.mCount)
        return false;
    int const n = UsedCount();
    for (int i = 0; i < n; ++i) {
        if (x[i] != other.x[i] || y[i] != other.y[i] || vx[i] != other.vx[i] || vy[i] != other.vy[i]
            || mass[i] != other.mass[i])
            return false;
    }
    return true;
}

std::array<Coord2d<float>, StringVec::CAPACITY> StringVec::MapPositions(AffineTransformMapper const& t) const
{
    std::array<Coord2d<float>, CAPACITY> out;
    out.fill(Coord2d<float>(0.0f, 0.0f));
    int const n = UsedCount();
    for (int i = 0; i < n; ++i) {
        double const px = x[i], py = y[i];
        out[i] = Coord2d<float>(float(t.m11 * px + t.m21 * py + t.dx), float(t.m12 * px + t.m22 * py + t.dy));
    }
    return out;
}

BoundingBox<float> StringVec::GetBoundingBox()
{
    BoundingBox<float> box = empty_box();
    int const n = UsedCount();
    for (int i = 0; i < n; ++i)
        box.Add(x[i], y[i]);
    return box;
}

BoundingBox<float> StringVec::GetBoundingBoxRotated(Coord2d<int> pivot, bool centred, float angle)
{
    BoundingBox<float> box = empty_box();
    int const n = UsedCount();
    if (n == 0)
        return box;
    double const s = std::sin(double(angle)), c = std::cos(double(angle));
    for (int i = 0; i < n; ++i) {
        double const dx = double(x[i]) - pivot.x, dy = double(y[i]) - pivot.y;
        box.Add(float(dx * c - dy * s), float(dx * s + dy * c));
    }
    if (centred) {
        float const mx = 0.5f * (box.x0 + box.x1), my = 0.5f * (box.y0 + box.y1);
        box = BoundingBox<float>(box.x0 - mx, box.y0 - my, box.x1 - mx, box.y1 - my);
    }
    return box;
}

void StringVec::MoveBy(Coord2d<float> delta)
{
    for (int i = 0; i < CAPACITY; ++i) {
        x[i] += delta.x;
        y[i] += delta.y;
    }
}

void StringVec::RotateScale(float divisor, float angle, Coord2d<float> centre)
{
    if (divisor == 0.0f)
        return;
    double const s = std::sin(double(angle)), c = std::cos(double(angle));
    for (int i = 0; i < CAPACITY; ++i) {
        double const u = (double(x[i]) - centre.x) / divisor, w = (double(y[i]) - centre.y) / divisor;
        x[i] = float(centre.x + (u * c - w * s));
        y[i] = float(centre.y + (u * s + w * c));
        double const a = double(vx[i]) / divisor, b = double(vy[i]) / divisor;
        vx[i] = float(a * c - b * s);
        vy[i] = float(a * s + b * c);
    }
}

void StringVec::ScaleAxis(int axis, float divisor, float angle, Coord2d<float> centre)
{
    if (divisor == 0.0f)
        return;
    double const s = std::sin(double(angle)), c = std::cos(double(angle));
    double const fu = (axis == 0 || axis == -1) ? 1.0 / divisor : 1.0;
    double const fw = (axis == 1 || axis == -1) ? 1.0 / divisor : 1.0;
    auto scaled = [&](double dx, double dy, float& outX, float& outY, double ox, double oy) {
        double const u = (dx * c + dy * s) * fu;
        double const w = (-dx * s + dy * c) * fw;
        outX = float(ox + (u * c - w * s));
        outY = float(oy + (u * s + w * c));
    };
    for (int i = 0; i < CAPACITY; ++i) {
        scaled(double(x[i]) - centre.x, double(y[i]) - centre.y, x[i], y[i], centre.x, centre.y);
        scaled(vx[i], vy[i], vx[i], vy[i], 0.0, 0.0);
    }
}

std::ostream& operator<<(std::ostream& os, StringVec const& s)
{
    int const n = s.UsedCount();
    for (int i = 0; i < n; ++i)
        os << "[" << i << "]\t" << s.x[i] << "\t" << s.y[i] << "\t" << s.vx[i] << "\t" << s.vy[i] << "\t" << s.mass[i]
           << "\n";
    return os;
}
