#include "brushes/brush_aquarelle_blow_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"

namespace {

using L = FluidEngine_LayerType;

// The planes a blow dab works on, in the family's layout.
template <class Layout>
struct BlowPlanes
{
    DabPlane<typename Layout::Mark> change;
    DabPlane<float, Layout::kVelocityStep> u;
    DabPlane<float, Layout::kVelocityStep> v;
    DabPlane<typename Layout::Flow> flow;
    DabPlane<float> mass;
    DabPlane<float> paper;

    explicit BlowPlanes(FluidEngine& e)
        : change(dab_plane<typename Layout::Mark>(e, L::LayerChangeMap))
        , u(dab_plane<float, Layout::kVelocityStep>(e, L::LayerU))
        , v(dab_plane<float, Layout::kVelocityStep>(e, L::LayerV))
        , flow(dab_plane<typename Layout::Flow>(e, L::LayerFlow))
        , mass(dab_plane<float>(e, L::LayerMass))
        , paper(dab_plane<float>(e, L::LayerPaper))
    {
    }

    bool Valid() const { return change && u && v && flow && mass && paper; }
};

template <class Layout>
void add_planes(DabPrefetch& ahead, BlowPlanes<Layout> const& p)
{
    ahead.Add(p.change);
    ahead.Add(p.u);
    if (Layout::kVelocityStep == 1)
        ahead.Add(p.v);
    ahead.Add(p.flow);
    ahead.Add(p.mass);
    ahead.Add(p.paper);
}

// The cells of a row whose previous dab's counterpart, offset by (ox, oy),
// lies in columns 1..W and rows 1..H of the grid (a count of grid cells, not
// either family's interior): x0 .. x1 narrowed to them, false when none is.
struct PreviousCells
{
    int width, height, ox, oy;

    bool Narrow(int cy, int& x0, int& x1) const
    {
        if (cy + oy < 1 || cy + oy > height)
            return false;
        x0 = std::max(x0, 1 - ox);
        x1 = std::min(x1, width - ox);
        return x0 <= x1;
    }
};

float clamp_symmetric(float v, float limit)
{
    return std::min(std::max(v, -limit), limit);
}

// trunc((1 - paper) x 510): the flow a wet cell takes from its paper.
std::int64_t paper_flow_level(float paper)
{
    double const level = (1.0 - double(paper)) * 510.0;
    if (!(level > -2.0e9))
        return 0;
    return std::int64_t(std::min(level, 2.0e9));
}

// The flow level held in the scratch map, back as an integer.
std::int32_t flow_from_scratch(float v)
{
    if (!(v < 2147483520.0f))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v);
}

} // namespace

BrushAquarelleBlowEngineCPP::BrushAquarelleBlowEngineCPP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend)
    : BrushAquarelleBlowEngine(fluid, prerend), mScratch(make_footprint_map())
{
}

void BrushAquarelleBlowEngineCPP::Draw(int x, int y, int px, int py, MousePosBuffer const&, float strength, float size)
{
    auto* const tool = dynamic_cast<BrushAquarelleBlow*>(mpBrush);
    if (!tool || !mpFluidEngine || !mpPrerendEngine)
        return;
    using Layout = PlainDabLayout;
    FluidEngine& e = *mpFluidEngine;
    float const limit = tool->mParameters.GetFloat(BrushAquarelleBlowParameterIds::MAX_LIMIT)->mValue;
    int const flowMax = e.GetParams()->flowMax;
    int const r = footprint_radius(size);
    set_square_dab_extent(e, r);
    float const dX = clamp_symmetric(float(x - px), limit);
    float const dY = clamp_symmetric(float(y - py), limit);
    float const s10 = strength * 10.0f;
    std::int64_t const w1 = std::int64_t(s10 * 255.0f);
    std::int64_t const w2 = std::int64_t((1.0f - s10) * 255.0f);
    BoundingBox<int> const box = clipped_dab_box(x, y, r, e.GetInnerBBox());
    grow_dab_box(e, box);

    float* const map = mpPrerendEngine->MapBrushOne();
    BlowPlanes<Layout> const p(e);
    if (map && p.Valid() && r >= 0 && !box.IsEmpty()) {
        int const stride = e.GetStride();
        float* const scratch = mScratch.get();
        int const ox = px - x;
        int const oy = py - y;
        PreviousCells const previous{e.GetWidth(), e.GetHeight(), ox, oy};
        DabPrefetch ahead(stride, box.x0, box.x1);
        add_planes(ahead, p);
        ahead.Start(box.y0, box.y1);
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            ahead.Ahead(cy);
            int x0 = box.x0, x1 = box.x1;
            if (!previous.Narrow(cy, x0, x1))
                continue;
            int const k = footprint_index(-x, cy - y);
            for (int cx = x0; cx <= x1; ++cx) {
                int const c = cy * stride + cx;
                p.change[c] = 1;
                float const weight = std::min(map[k + cx] * strength, 1.0f);
                std::int64_t q;
                if (weight > 0.0f && p.mass[c] > 0.0f) {
                    p.u[c] += weight * dX;
                    p.v[c] += weight * dY;
                    q = std::min<std::int64_t>(paper_flow_level(p.paper[c]), flowMax);
                    p.flow[c] = std::int32_t(q);
                } else {
                    q = p.flow[c];
                }
                std::int64_t const up = p.flow[c + oy * stride + ox];
                // The drag stops at flowMax: with STRENGTH above 0.1 the
                // weights overshoot and would grow the flow tenfold a dab.
                std::int64_t const drag = std::min<std::int64_t>((w1 * up + w2 * q + 128) >> 8, flowMax);
                scratch[k + cx] = float(std::max(q, drag));
            }
        }
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            int x0 = box.x0, x1 = box.x1;
            if (!previous.Narrow(cy, x0, x1))
                continue;
            int const k = footprint_index(-x, cy - y);
            for (int cx = x0; cx <= x1; ++cx) {
                if (map[k + cx] > 0.0f)
                    p.flow[cy * stride + cx] = flow_from_scratch(scratch[k + cx]);
            }
        }
    }
    mpPrerendEngine->UnmapBrushOne(map);
}

void BrushAquarelleBlowEngineSimdMP::Draw(int x, int y, int px, int py, MousePosBuffer const&, float strength,
                                          float size)
{
    if (!dynamic_cast<BrushAquarelleBlow*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    int const r = footprint_radius(size);
    float const ddx = float(x - px);
    float const ddy = float(y - py);
    float const dist = std::sqrt(ddx * ddx + ddy * ddy);
    float const d = dist >= 0.00001f ? dist : 0.00001f;
    float const dirX = ddx / d;
    float const dirY = ddy / d;
    BoundingBox<int> const box = clipped_dab_box(x, y, r, canvas_cells(e));

    float* const map = mpPrerendEngine->MapPrerend();
    BlowPlanes<SecondDabLayout> const p(e);
    if (map && p.Valid() && r >= 0 && !box.IsEmpty()) {
        int const stride = e.GetStride();
        int const ox = px - x;
        int const oy = py - y;
        PreviousCells const previous{e.GetWidth(), e.GetHeight(), ox, oy};
        DabPrefetch ahead(stride, box.x0, box.x1);
        add_planes(ahead, p);
        ahead.Start(box.y0, box.y1);
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            ahead.Ahead(cy);
            int const dy = cy - y;
            int x0 = box.x0, x1 = box.x1;
            if (!open_disc_row(x, dy, r, x0, x1) || !previous.Narrow(cy, x0, x1))
                continue;
            int const k = footprint_index(-x, dy);
            for (int cx = x0; cx <= x1; ++cx) {
                int const c = cy * stride + cx;
                p.change[c] = 1;
                float const j = map[k + cx] * strength;
                if (j > 0.0f) {
                    p.u[c] += dirX * j;
                    p.v[c] += j * dirY;
                    // A wetness: the mean of the two, not cut to whole units.
                    p.flow[c] = (p.flow[c + oy * stride + ox] + p.flow[c]) * 0.5f;
                }
            }
        }
    }
    mpPrerendEngine->UnmapPrerend(map);
}
