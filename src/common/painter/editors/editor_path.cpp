#include "common/painter/editors/editor_path.h"

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/cubic_segment.h"

#include <QTransform>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr float kPathMaxFloat = std::numeric_limits<float>::max();
constexpr double kDegreesPerRadian = double(57.295776f);
constexpr float kCornerThreshold = 130.0f;
constexpr float kKeyPointSpacing = 150.0f;
constexpr float kShortSegment = 1.0f;
constexpr float kPiSingle = 3.14159265358979f;

bool path_positions_equal(std::vector<EditorPoint> const& a, std::vector<EditorPoint> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

float corner_angle(EditorPoint const& a, EditorPoint const& p, EditorPoint const& b)
{
    float const ux = a.x - p.x, uy = a.y - p.y;
    float const vx = b.x - p.x, vy = b.y - p.y;
    float const uu = ux * ux + uy * uy;
    float const vv = vx * vx + vy * vy;
    float const dot = ux * vx + uy * vy;
    double const c = double(dot) / std::sqrt(double(uu) * double(vv));
    return float(std::acos(c) * kDegreesPerRadian);
}

float path_distance(EditorPoint const& a, EditorPoint const& b)
{
    float const dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double cosine_weight(float t)
{
    return (std::cos(double(kPiSingle) * double(t)) - 1.0) * 0.5 + 1.0;
}

QTransform path_qtransform(AffineTransformMapper const& t)
{
    return QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
}

} // namespace

EditorPath::EditorPath()
{
    paint_params.AddOnChangeCallback(CALLBACKS_ANY_THREAD, [this] { NotifyChanged(); }, false);
}

EditorPath::EditorPath(EditorPath const& other) : BoundingBoxEditableObject()
{
    *this = other;
}

EditorPath& EditorPath::operator=(EditorPath const& other)
{
    if (&other == this)
        return *this;
    bool const same = *this == other;
    points = other.points;
    curve = other.curve;
    segment_lengths = other.segment_lengths;
    first_frame_string = other.first_frame_string;
    first_frame_mouse = other.first_frame_mouse;
    full_quality = other.full_quality;
    silent_changes = other.silent_changes;
    viewport_scale = other.viewport_scale;
    string_seed = other.string_seed;
    // The path tells its listeners once for the whole copy.
    bool const blocked = paint_params.on_change.IsBlocked();
    paint_params.on_change.SetBlocked(true);
    paint_params = other.paint_params;
    paint_params.on_change.SetBlocked(blocked);
    if (!same)
        NotifyChanged();
    return *this;
}

bool EditorPath::operator==(EditorPath const& other) const
{
    return path_positions_equal(points, other.points) && first_frame_string == other.first_frame_string
           && first_frame_mouse == other.first_frame_mouse && full_quality == other.full_quality
           && string_seed == other.string_seed && viewport_scale == other.viewport_scale
           && paint_params == other.paint_params;
}

void EditorPath::AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now)
{
    on_change.Add("", thread, function, call_now);
}

void EditorPath::NotifyChanged()
{
    on_change.Process("");
}

void EditorPath::AppendPoint(EditorPoint const& point)
{
    points.push_back(point);
    NotifyChanged();
}

void EditorPath::AppendPoint(int type, int mbut, Coord2d<float> position, float pressure)
{
    EditorPoint p;
    p.x = position.x;
    p.y = position.y;
    p.pressure = pressure;
    p.mbut = mbut;
    p.type = type;
    AppendPoint(p);
}

void EditorPath::InsertPoint(int index, EditorPoint const& point)
{
    if (index < 0 || index > int(points.size()))
        return;
    points.insert(points.begin() + index, point);
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::RemovePoint(int index)
{
    int const n = int(points.size());
    if (index < 0 || index >= n)
        return;
    points.erase(points.begin() + index);
    if (!points.empty()) {
        if (index == 0)
            points.front().is_snap = 1;
        if (index == n - 1)
            points.back().is_snap = 1;
    }
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::MovePoint(int index, Coord2d<float> const& delta)
{
    if (index < 0 || index >= int(points.size()))
        return;
    points[index].x += delta.x;
    points[index].y += delta.y;
    NotifyChanged();
}

void EditorPath::SetPointIsSnap(int index, std::uint8_t value)
{
    if (index < 0 || index >= int(points.size()))
        return;
    points[index].is_snap = value;
}

void EditorPath::Clear()
{
    points.clear();
    curve.clear();
    segment_lengths.clear();
    NotifyChanged();
}

void EditorPath::SetStrings(StringVec const& strings)
{
    first_frame_string = strings;
    NotifyChanged();
}

void EditorPath::SetStringsFromView(StringVec const& source, AffineTransformMapper const& viewToCanvas)
{
    first_frame_string = StringVec(source, viewToCanvas);
    NotifyChanged();
}

void EditorPath::SetMouse(Mouse const& mouse)
{
    first_frame_mouse = mouse;
    NotifyChanged();
}

void EditorPath::SetMouseFromView(Mouse const& source, AffineTransformMapper const& viewToCanvas)
{
    first_frame_mouse = Mouse(source, path_qtransform(viewToCanvas));
    NotifyChanged();
}

void EditorPath::TranslateMouse(Coord2d<float> delta)
{
    first_frame_mouse.Translate(delta);
    NotifyChanged();
}

void EditorPath::TranslateStringsAndMouse(Coord2d<float> delta)
{
    first_frame_string.MoveBy(delta);
    first_frame_mouse.Translate(delta);
}

void EditorPath::UpdateCurve(std::vector<EditorPoint> const& points, std::vector<Coord2d<float>>& curve,
                             std::uint8_t minimum)
{
    curve.clear();
    std::vector<Coord2d<float>> kept;
    kept.reserve(points.size());
    for (EditorPoint const& p : points)
        if (std::uint8_t(p.is_snap) >= minimum)
            kept.emplace_back(p.x, p.y);
    int const n = int(kept.size());
    if (n < 2)
        return;
    curve.reserve(std::size_t(10 * (n - 1) + 1));
    for (int c = 0; c + 1 < n; ++c) {
        CubicSegment sx, sy;
        SetCentripetalCatmullRom(sx, sy, kept[std::size_t(c > 0 ? c - 1 : 0)], kept[std::size_t(c)],
                                 kept[std::size_t(c + 1)], kept[std::size_t(c + 2 < n ? c + 2 : n - 1)]);
        for (int i = 0; i < 10; ++i) {
            float const t = float(i) * 0.1f;
            curve.emplace_back(sx.Evaluate(t), sy.Evaluate(t));
        }
    }
    curve.push_back(kept.back());
}

BoundingBox<float> EditorPath::GetBoundingBox()
{
    BoundingBox<float> box(kPathMaxFloat, kPathMaxFloat, -kPathMaxFloat, -kPathMaxFloat);
    for (EditorPoint const& p : points) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

BoundingBox<float> EditorPath::GetBoundingBoxRotated(Coord2d<int> pivot, bool centred, float angle)
{
    BoundingBox<float> box(kPathMaxFloat, kPathMaxFloat, -kPathMaxFloat, -kPathMaxFloat);
    if (points.empty())
        return box;
    double const c = std::cos(double(angle)), s = std::sin(double(angle));
    for (EditorPoint const& p : points) {
        float const dx = p.x - float(pivot.x), dy = p.y - float(pivot.y);
        float const u = float(dx * c - dy * s);
        float const v = float(dx * s + dy * c);
        box.x0 = std::min(box.x0, u);
        box.y0 = std::min(box.y0, v);
        box.x1 = std::max(box.x1, u);
        box.y1 = std::max(box.y1, v);
    }
    if (centred) {
        float const mx = (box.x0 + box.x1) / 2, my = (box.y0 + box.y1) / 2;
        box = BoundingBox<float>(box.x0 - mx, box.y0 - my, box.x1 - mx, box.y1 - my);
    }
    return box;
}

void EditorPath::MoveBy(Coord2d<float> delta)
{
    for (EditorPoint& p : points) {
        p.x += delta.x;
        p.y += delta.y;
    }
    first_frame_string.MoveBy(delta);
    first_frame_mouse.Translate(delta);
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::RotateScale(float s, float angle, Coord2d<float> centre)
{
    // A zero factor has no inverse: the stroke stays as it is.
    if (s == 0.0f)
        return;
    float const k = 1.0f / s;
    double const c = std::cos(double(angle)), sn = std::sin(double(angle));
    for (EditorPoint& p : points) {
        float const v = (p.x - centre.x) * k, w = (p.y - centre.y) * k;
        p.x = float(v * c - w * sn + centre.x);
        p.y = float(v * sn + w * c + centre.y);
    }
    first_frame_string.RotateScale(s, angle, centre);
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::ScaleAxis(int axis, float s, float angle, Coord2d<float> centre)
{
    if (s == 0.0f)
        return;
    float const k = 1.0f / s;
    double const c = std::cos(double(angle)), sn = std::sin(double(angle));
    for (EditorPoint& p : points) {
        double const dx = p.x - centre.x, dy = p.y - centre.y;
        double lx = dx * c + dy * sn, ly = -dx * sn + dy * c;
        if (axis == 0 || axis == -1)
            lx *= k;
        if (axis == 1 || axis == -1)
            ly *= k;
        if (axis == 0 || axis == 1 || axis == -1) {
            p.x = float(lx * c - ly * sn + centre.x);
            p.y = float(lx * sn + ly * c + centre.y);
        }
    }
    first_frame_string.ScaleAxis(axis, s, angle, centre);
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::Resize(int oldWidth, int oldHeight, int width, int height, bool scale, int oldBorder, int newBorder)
{
    // One notification for the whole change, not one per step.
    bool const silent = on_change.IsBlocked();
    on_change.SetBlocked(true);
    if (scale) {
        float const innerW = float(oldWidth - 2 * oldBorder);
        float const innerH = float(oldHeight - 2 * oldBorder);
        float const sx = innerW > 0.0f ? float(width) / innerW : 1.0f;
        float const sy = innerH > 0.0f ? float(height) / innerH : 1.0f;
        ScaleAxis(0, 1.0f / sx, 0.0f, Coord2d<float>(0, 0));
        ScaleAxis(1, 1.0f / sy, 0.0f, Coord2d<float>(0, 0));
        viewport_scale = 0.5f * viewport_scale * (1.0f / sx + 1.0f / sy);
        MoveBy(Coord2d<float>(std::trunc(float(newBorder) - sx * float(oldBorder)),
                            std::trunc(float(newBorder) - sy * float(oldBorder))));
    } else {
        // The new size is given without its borders.
        MoveBy(Coord2d<float>(float(width + 2 * newBorder - oldWidth) * 0.5f,
                            float(height + 2 * newBorder - oldHeight) * 0.5f));
    }
    on_change.SetBlocked(silent);
    UpdateCurve();
    NotifyChanged();
}

void EditorPath::FillSegmentLengths(float scale)
{
    segment_lengths.clear();
    for (std::size_t i = 1; i < points.size(); ++i)
        segment_lengths.push_back(path_distance(points[i - 1], points[i]) * scale);
}

void EditorPath::UpdatePointAngles()
{
    int const n = int(points.size());
    if (n < 3)
        return;
    points.front().angle = 180.0f;
    points.back().angle = 180.0f;
    for (int i = 1; i < n - 1; ++i)
        points[i].angle = corner_angle(points[i - 1], points[i], points[i + 1]);
}

void EditorPath::UpdatePointAnglesWide()
{
    int const n = int(points.size());
    if (n < 3)
        return;
    points.front().angle = 180.0f;
    points.back().angle = 180.0f;
    for (int i = 4; i < n - 4; ++i) {
        float const near = corner_angle(points[i - 1], points[i], points[i + 1]);
        float const wide = corner_angle(points[i - 2], points[i], points[i + 2]);
        points[i].angle_wide = std::min(std::min(near, 180.0f), wide);
    }
}

void EditorPath::SelectKeyPoints(float scale)
{
    int const n = int(points.size());
    if (n < 3)
        return;
    UpdatePointAngles();
    UpdatePointAnglesWide();
    FillSegmentLengths(scale);
    for (int i = 1; i < n - 1; ++i)
        points[i].is_snap = 0;
    // Corners only where a wide angle was computed.
    if (n > 7)
        for (int i = 4; i < n - 4; ++i)
            if (std::fabs(points[i].angle_wide) < kCornerThreshold)
                points[i].is_snap = 1;
    float run = 0.0f;
    for (int i = 1; i < n - 1; ++i) {
        if (points[i].is_snap) {
            run = 0.0f;
            continue;
        }
        run += segment_lengths[std::size_t(i - 1)];
        if (run >= kKeyPointSpacing) {
            points[i].is_snap = 1;
            run = 0.0f;
        }
    }
    for (int i = 0; i < n - 2; ++i)
        if (segment_lengths[std::size_t(i)] <= kShortSegment) {
            points[i].is_snap = 1;
            points[i + 1].is_snap = 1;
        }
    points.front().is_snap = 1;
    points.back().is_snap = 1;
    UpdateCurve();
}

void EditorPath::ComputeDistPoints(int index, std::vector<EditorPathDistPoint>& table, float scale)
{
    FillSegmentLengths(scale);
    table.clear();
    int const n = int(points.size());
    if (index < 0 || index >= n)
        return;
    int left = -1;
    for (int j = index - 1; j >= 0; --j)
        if (points[j].is_snap) {
            left = j;
            break;
        }
    int right = -1;
    if (index == n - 1)
        right = index;
    else
        for (int j = index + 1; j < n; ++j)
            if (points[j].is_snap) {
                right = j;
                break;
            }
    int const first = left < 0 ? 0 : left;
    std::vector<EditorPathDistPoint> leftPart;
    float d = 0.0f;
    for (int j = index - 1; j >= first; --j) {
        d += segment_lengths[std::size_t(j)];
        leftPart.push_back({j, d});
    }
    table.assign(leftPart.rbegin(), leftPart.rend());
    table.push_back({index, 0.0f});
    d = 0.0f;
    for (int j = index + 1; j <= right; ++j) {
        d += segment_lengths[std::size_t(j - 1)];
        table.push_back({j, d});
    }
}

void EditorPath::MovePointSmooth(std::vector<EditorPathDistPoint> const& table, int index, Coord2d<float> delta)
{
    int const n = int(points.size());
    std::size_t const m = table.size();
    if (m > 2) {
        float const l = table.front().distance, r = table.back().distance;
        for (std::size_t j = 1; j + 1 < m; ++j) {
            EditorPathDistPoint const& e = table[j];
            if (e.index < 0 || e.index >= n)
                continue;
            float const total = e.index > index ? r : l;
            float const t = total == 0.0f ? 0.0f : e.distance * (1.0f / total);
            float const w = float(cosine_weight(t));
            points[e.index].x += delta.x * w;
            points[e.index].y += delta.y * w;
        }
    }
    if (n > 0 && (index == 0 || index == n - 1)) {
        points[index].x += delta.x;
        points[index].y += delta.y;
    }
    UpdateCurve();
    NotifyChanged();
}

Coord2d<float> EditorPath::CosineFalloff(Coord2d<float> delta, float t)
{
    float const w = float(cosine_weight(t));
    return Coord2d<float>(delta.x * w, delta.y * w);
}

Coord2d<float> EditorPath::ExpFalloff(Coord2d<float> delta, float d, float w, float p)
{
    double weight = std::pow(double(2.7182817f), -std::pow(double(d), double(p)) * std::pow(10.0, -double(w)));
    if (!(weight >= 0.01))
        weight = 0.0;
    return Coord2d<float>(float(delta.x * weight), float(delta.y * weight));
}

void EditorPath::GetPointsNear(int radius, std::uint8_t minimum, std::vector<EditorPoint> const& points,
                               std::vector<int>& out, Coord2d<float> position)
{
    out.clear();
    float const r2 = float(radius * radius);
    for (std::size_t i = 0; i < points.size(); ++i) {
        float const dx = points[i].x - position.x, dy = points[i].y - position.y;
        if (dx * dx + dy * dy < r2 && std::uint8_t(points[i].is_snap) >= minimum)
            out.push_back(int(i));
    }
}

void EditorPath::GetNeighbourRuns(std::vector<EditorPoint> const& points, int index, std::vector<int>& left,
                                  std::vector<int>& right)
{
    left.clear();
    right.clear();
    int const n = int(points.size());
    if (index < 0 || index >= n)
        return;
    int start = 1;
    for (int k = index - 1; k >= 1; --k)
        if (points[k].is_snap) {
            start = k + 1;
            break;
        }
    int end = n - 1;
    for (int k = index + 1; k < n - 1; ++k)
        if (points[k].is_snap) {
            end = k;
            break;
        }
    for (int i = start; i < index; ++i)
        left.push_back(i);
    for (int i = index + 1; i < end; ++i)
        right.push_back(i);
}

std::ostream& operator<<(std::ostream& os, EditorPath const& path)
{
    return os << "points count:" << path.points.size() << " string seed:" << path.string_seed
              << " paint params:" << path.paint_params;
}
