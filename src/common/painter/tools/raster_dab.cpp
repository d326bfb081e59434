#include "common/painter/tools/raster_dab.h"

#include <algorithm>

#include "common/painter/editors/affine_transform.h"

namespace raster_dab {

DabMask::DabMask()
    : mCells(new float[std::size_t(SIDE) * SIDE]())
{
}

void DabMask::Generate(float size, float hardness, float inside, float scale, float outside)
{
    float const r = dab_radius(size);
    float const H = std::min(std::max(hardness, 1.0f), 0.5f * r);
    float const K = H * H;
    int const e = int(r + 1.0f);
    float const R2 = float(int(r * r));
    float const flat = std::min(r, 1.0f);
    for (int dy = -e; dy <= e; ++dy) {
        float* const row = mCells.get() + std::size_t(CENTRE + dy) * SIDE + CENTRE;
        for (int dx = -e; dx <= e; ++dx) {
            float const d2 = float(dx * dx + dy * dy);
            if (d2 <= R2) {
                float const f = (r - std::sqrt(d2)) * K / r;
                float const S = f < 1.0f ? f * f * (3.0f - 2.0f * f) : flat;
                row[dx] = inside + scale * S;
            } else {
                row[dx] = outside;
            }
        }
    }
}

Coord2d<float> map_position(AffineTransformMapper const& m, Coord2d<float> p)
{
    double const x = double(p.x);
    double const y = double(p.y);
    return Coord2d<float>(float(m.m11 * x + m.m21 * y + m.dx), float(m.m12 * x + m.m22 * y + m.dy));
}

namespace {

// Far beyond any canvas, still far inside int.
constexpr float kReach = 1.0e8f;

} // namespace

bool grow_by_dab(BoundingBox<int>& box, Coord2d<float> centre, float r)
{
    if (!(std::fabs(centre.x) < kReach) || !(std::fabs(centre.y) < kReach))
        return false;
    box.x0 = std::min(box.x0, int(centre.x - r - 1.0f));
    box.x1 = std::max(box.x1, int(centre.x + r + 1.0f));
    box.y0 = std::min(box.y0, int(centre.y - r - 1.0f));
    box.y1 = std::max(box.y1, int(centre.y + r + 1.0f));
    return true;
}

OffsetRange offsets_inside(float c, float r, int limit)
{
    OffsetRange range{int(-r), int(-r) - 1};
    if (!(std::fabs(c) < kReach) || limit <= 0)
        return range;
    int last = range.first;
    while (float(last + 1) <= r)
        ++last;
    // trunc(o + c) >= 0 exactly when o + c > -1; < limit when o + c < limit.
    int first = range.first;
    while (first <= last && !(float(first) + c > -1.0f))
        ++first;
    while (last >= first && !(float(last) + c < float(limit)))
        --last;
    return {first, last};
}

} // namespace raster_dab
