#include "common/painter/editors/editor_path.h"

#include <cmath>

namespace {

BoundingBox<float> box_of(std::vector<Coord2d<float>> const& points)
{
    BoundingBox<float> box(3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (Coord2d<float> const& p : points)
        box.Add(p.x, p.y);
    return box;
}

Coord2d<float> rotated(Coord2d<float> p, Coord2d<float> c, float angle)
{
    float const s = std::sin(angle), k = std::cos(angle);
    float const x = p.x - c.x, y = p.y - c.y;
    return Coord2d<float>(c.x + x * k - y * s, c.y + x * s + y * k);
}

void scale_and_rotate(std::vector<Coord2d<float>>& points, float factor, float angle, Coord2d<float> c)
{
    if (factor == 0.0f)
        return;
    for (Coord2d<float>& p : points) {
        Coord2d<float> const q(c.x + (p.x - c.x) / factor, c.y + (p.y - c.y) / factor);
        p = rotated(q, c, angle);
    }
}

void scale_axis(std::vector<Coord2d<float>>& points, int axis, float factor, float angle, Coord2d<float> c)
{
    if (factor == 0.0f || (axis != 0 && axis != 1))
        return;
    for (Coord2d<float>& p : points) {
        Coord2d<float> q = rotated(p, c, -angle);
        if (axis == 0)
            q.x = c.x + (q.x - c.x) / factor;
        else
            q.y = c.y + (q.y - c.y) / factor;
        p = rotated(q, c, angle);
    }
}

// The points relative to the centre, turned by angle; with centred, shifted
// by the box's own middle.
BoundingBox<float> rotated_box(std::vector<Coord2d<float>> const& points, Coord2d<int> centre, bool centred,
                               float angle)
{
    BoundingBox<float> box(3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    if (points.empty())
        return box;
    double const s = std::sin(double(angle)), k = std::cos(double(angle));
    for (Coord2d<float> const& p : points) {
        double const x = double(p.x) - centre.x, y = double(p.y) - centre.y;
        box.Add(float(x * k - y * s), float(x * s + y * k));
    }
    if (centred) {
        float const mx = 0.5f * (box.x0 + box.x1), my = 0.5f * (box.y0 + box.y1);
        box = BoundingBox<float>(box.x0 - mx, box.y0 - my, box.x1 - mx, box.y1 - my);
    }
    return box;
}

} // namespace

EditorPath& EditorPath::operator=(EditorPath const& other)
{
    if (&other == this)
        return *this;
    mPoints = other.mPoints;
    mStrokeScale = other.mStrokeScale;
    mStringVec = other.mStringVec;
    mSuppressCallbacks = other.mSuppressCallbacks;
    return *this;
}

void EditorPath::AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now)
{
    mOnChangeCallbacks.Add("", thread, function, call_now);
}

void EditorPath::NotifyChanged()
{
    mOnChangeCallbacks.Process("EditorPath");
}

void EditorPath::Clear()
{
    mPoints.clear();
    NotifyChanged();
}

void EditorPath::Resize(int oldWidth, int oldHeight, int width, int height, bool scale, int oldBorder, int newBorder)
{
    auto transform = [&](std::vector<Coord2d<float>>& points, float sx, float sy) {
        for (Coord2d<float>& p : points) {
            if (scale) {
                p.x = (p.x - float(oldBorder)) * sx + float(newBorder);
                p.y = (p.y - float(oldBorder)) * sy + float(newBorder);
            } else {
                p.x += 0.5f * float((width + 2 * newBorder) - oldWidth);
                p.y += 0.5f * float((height + 2 * newBorder) - oldHeight);
            }
        }
    };
    float const innerW = float(oldWidth - 2 * oldBorder);
    float const innerH = float(oldHeight - 2 * oldBorder);
    float const sx = innerW > 0.0f ? float(width) / innerW : 1.0f;
    float const sy = innerH > 0.0f ? float(height) / innerH : 1.0f;
    transform(mPoints, sx, sy);
    std::vector<Coord2d<float>> strings(StringVec::CAPACITY);
    for (int i = 0; i < StringVec::CAPACITY; ++i)
        strings[i] = Coord2d<float>(mStringVec.x[i], mStringVec.y[i]);
    transform(strings, sx, sy);
    for (int i = 0; i < StringVec::CAPACITY; ++i) {
        mStringVec.x[i] = strings[i].x;
        mStringVec.y[i] = strings[i].y;
    }
    if (scale)
        mStrokeScale *= 0.5f * (sx + sy);
    NotifyChanged();
}

BoundingBox<float> EditorPath::GetBoundingBox()
{
    return box_of(mPoints);
}

BoundingBox<float> EditorPath::GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle)
{
    return rotated_box(mPoints, centre, centred, angle);
}

void EditorPath::MoveBy(Coord2d<float> delta)
{
    for (Coord2d<float>& p : mPoints) {
        p.x += delta.x;
        p.y += delta.y;
    }
    NotifyChanged();
}

void EditorPath::RotateScale(float factor, float angle, Coord2d<float> centre)
{
    scale_and_rotate(mPoints, factor, angle, centre);
    NotifyChanged();
}

void EditorPath::ScaleAxis(int axis, float factor, float angle, Coord2d<float> centre)
{
    scale_axis(mPoints, axis, factor, angle, centre);
    NotifyChanged();
}
