#include "brushes/brush_aquarelle_dry_engine.h"

#include <algorithm>
#include <cstdint>

#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "fluid/fluid_engine.h"

namespace {

using L = FluidEngine_LayerType;

// The planes a dry dab works on, in the family's layout.
template <class Layout>
struct DryPlanes
{
    DabPlane<typename Layout::Mark> change;
    DabPlane<typename Layout::Flow> flow;
    DabPlane<float> mass;

    explicit DryPlanes(FluidEngine& e)
        : change(dab_plane<typename Layout::Mark>(e, L::LayerChangeMap))
        , flow(dab_plane<typename Layout::Flow>(e, L::LayerFlow))
        , mass(dab_plane<float>(e, L::LayerMass))
    {
    }

    bool Valid() const { return change && flow && mass; }
};

template <bool Keep>
void dry_plain_rows(DryPlanes<PlainDabLayout> const& p, float const* map, int stride, int x, int y,
                    BoundingBox<int> const& box, float s)
{
    DabPrefetch ahead(stride, box.x0, box.x1);
    ahead.Add(p.change);
    ahead.Add(p.flow);
    ahead.Add(p.mass);
    ahead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        ahead.Ahead(cy);
        int const k = footprint_index(-x, cy - y);
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = cy * stride + cx;
            p.change[c] = 1;
            float const weight = map[k + cx];
            if (!(weight > 0.0f))
                continue;
            float const m = weight * s;
            float const water = (1.0f - m) * p.mass[c];
            if (!Keep && water < 0.01f) {
                int const drop = std::max(int(m * 3.825f), 1);
                p.flow[c] = std::max(p.flow[c] - drop, 0);
            }
            p.mass[c] = water < 0.00001f ? 0.00001f : water;
        }
    }
}

} // namespace

void BrushAquarelleDryEngineCPP::Draw(int x, int y, ColorA8P, MousePosBuffer const&, float opacity, float size)
{
    auto* const tool = dynamic_cast<BrushAquarelleDry*>(mpBrush);
    if (!tool || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    float const s = opacity * 0.02f;
    int const r = footprint_radius(size);
    set_square_dab_extent(e, r);
    BoundingBox<int> const box = clipped_dab_box(x, y, r, e.GetInnerBBox());
    grow_dab_box(e, box);
    bool const keep = tool->mParameters.GetBool(BrushAquarelleDryParameterIds::KEEP_LAYER_WET)->mValue;

    float* const map = mpPrerendEngine->MapBrushOne();
    DryPlanes<PlainDabLayout> const p(e);
    if (map && p.Valid() && r >= 0 && !box.IsEmpty()) {
        if (keep)
            dry_plain_rows<true>(p, map, e.GetStride(), x, y, box, s);
        else
            dry_plain_rows<false>(p, map, e.GetStride(), x, y, box, s);
    }
    mpPrerendEngine->UnmapBrushOne(map);
}

void BrushAquarelleDryEngineSimdMP::Draw(int x, int y, ColorA8P, MousePosBuffer const&, float, float size)
{
    if (!dynamic_cast<BrushAquarelleDry*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    int const r = footprint_radius(size);
    BoundingBox<int> const box = clipped_dab_box(x, y, r, canvas_cells(e));
    float* const map = mpPrerendEngine->MapPrerend();
    DryPlanes<SecondDabLayout> const p(e);
    if (map && p.Valid() && r >= 0 && !box.IsEmpty()) {
        int const stride = e.GetStride();
        DabPrefetch ahead(stride, box.x0, box.x1);
        ahead.Add(p.change);
        ahead.Add(p.flow);
        ahead.Add(p.mass);
        ahead.Start(box.y0, box.y1);
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            ahead.Ahead(cy);
            int const dy = cy - y;
            int x0 = box.x0, x1 = box.x1;
            if (!open_disc_row(x, dy, r, x0, x1))
                continue;
            int const k = footprint_index(-x, dy);
            for (int cx = x0; cx <= x1; ++cx) {
                int const c = cy * stride + cx;
                p.change[c] = 1;
                float const m = map[k + cx];
                float const v = m > 0.0f ? std::min(m, 1.0f) : 0.0f;
                float const water = float(double(p.mass[c]) * 0.999 * (1.0 - double(v)));
                p.mass[c] = water < 0.001f ? 0.001f : water;
                // The flow is a wetness here: a positive footprint lowers it
                // by a whole unit, which dries the cell out.
                if (v > 0.0f)
                    p.flow[c] = std::max(p.flow[c] - 1.0f, 0.0f);
            }
        }
    }
    mpPrerendEngine->UnmapPrerend(map);
}
