#include "brushes/brush_aquarelle_blend_engine.h"

#include <algorithm>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;

// The planes a blend dab works on, in the family's layout.
template <class Layout>
struct BlendPlanes
{
    DabPlane<typename Layout::Mark> change;
    DabPlane<float> mass;
    DabPlane<typename Layout::Flow> flow;
    DabPlane<float> paper;
    ColourLayer<Layout::kColourStep> dens;
    ColourLayer<Layout::kColourStep> mid;

    explicit BlendPlanes(FluidEngine& e)
        : change(dab_plane<typename Layout::Mark>(e, L::LayerChangeMap))
        , mass(dab_plane<float>(e, L::LayerMass))
        , flow(dab_plane<typename Layout::Flow>(e, L::LayerFlow))
        , paper(dab_plane<float>(e, L::LayerPaper))
        , dens(e, L::LayerDensR, L::LayerDensA)
        , mid(e, L::LayerMidR, L::LayerMidA)
    {
    }

    bool Valid() const { return change && mass && flow && paper && dens.Valid() && mid.Valid(); }
};

// Averages of one pass.
struct Average
{
    float amount = 0;
    float colour[3] = {0, 0, 0};
};

// The colour a cell takes: its own and the average mixed by their
// saturations, or the average outright when its own pigment is not visible.
// SumFirst forms (K U + K' Q) S as the second family does, else K (U S) + K' (Q S).
// Inlined: called out of line once a cell, the call costs as much as the mix.
template <bool SumFirst, int ColourStep>
VELLORA_PIXEL_INLINE void mix_colour(ColourLayer<ColourStep> const& layer, int c, Average const& avg, float q, float u,
                                     bool visible)
{
    if (!visible) {
        for (int i = 0; i < 3; ++i)
            layer.k[i][c] = avg.colour[i];
        return;
    }
    float const s = 1.0f / (q + u);
    for (int i = 0; i < 3; ++i)
        layer.k[i][c] = mix_channel<SumFirst>(layer.k[i][c], avg.colour[i], q, u, s);
}

// The extent the stroke step left, kept where a map index one cell beyond it
// still lies inside the maps.
int within_maps(int v)
{
    return std::min(std::max(v, -(kFootprintMaxReach - 1)), kFootprintMaxReach - 1);
}

} // namespace

void BrushAquarelleBlendEngineCPP::Draw(int x, int y, MousePosBuffer const&, float, float)
{
    if (!dynamic_cast<BrushAquarelleBlend*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine)
        return;
    using Layout = PlainDabLayout;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();
    BoundingBox<int> const inner = e.GetInnerBBox();
    int const e0 = within_maps(e.mDabExtents[0]);
    int const e1 = within_maps(e.mDabExtents[1]);
    int const f0 = within_maps(e.mDabExtents[2]);
    int const f1 = within_maps(e.mDabExtents[3]);
    BoundingBox<int> const gather(std::max(x + e0 - 1, inner.x0), std::max(y + f0 - 1, inner.y0),
                                  std::min(x + e1 + 1, inner.x1), std::min(y + f1 + 1, inner.y1));
    grow_dab_box(e, gather);
    BoundingBox<int> const write(std::max(x + e0, inner.x0), std::max(y + f0, inner.y0), std::min(x + e1, inner.x1),
                                 std::min(y + f1, inner.y1));
    grow_dab_box(e, write);

    float* const map = mpPrerendEngine->MapPrerend();
    BlendPlanes<Layout> const p(e);
    if (!map || !p.Valid()) {
        mpPrerendEngine->UnmapPrerend(map);
        return;
    }
    int const stride = e.GetStride();
    float const* const sat = fluid_opacity_table();

    DabPrefetch ahead(stride, gather.x0, gather.x1);
    ahead.Add(p.change);
    ahead.Add(p.dens);
    ahead.Add(p.mid);
    ahead.Add(p.flow);
    ahead.Add(p.mass);

    // Gather over the cells of positive weight. The sums are single
    // variables, not arrays, so they stay in registers: through memory each
    // addition would wait on the store of the one before.
    int n = 0;
    float sa = 0, sc0 = 0, sc1 = 0, sc2 = 0, sma = 0, smc0 = 0, smc1 = 0, smc2 = 0, sf = 0, sw = 0;
    ahead.Start(gather.y0, gather.y1);
    for (int cy = gather.y0; cy <= gather.y1; ++cy) {
        ahead.Ahead(cy);
        int const k = footprint_index(-x, cy - y);
        for (int cx = gather.x0; cx <= gather.x1; ++cx) {
            if (!(map[k + cx] > 0.0f))
                continue;
            int const c = cy * stride + cx;
            n += 1;
            p.change[c] = 1;
            float const a = p.dens.amount[c];
            sa += a;
            sc0 += p.dens.k[0][c] * a;
            sc1 += p.dens.k[1][c] * a;
            sc2 += p.dens.k[2][c] * a;
            float const m = p.mid.amount[c];
            sma += m;
            smc0 += p.mid.k[0][c] * m;
            smc1 += p.mid.k[1][c] * m;
            smc2 += p.mid.k[2][c] * m;
            sf += float(p.flow[c]);
            sw += p.mass[c];
        }
    }
    float const sc[3] = {sc0, sc1, sc2}, smc[3] = {smc0, smc1, smc2};
    Average dens, mid;
    float flow = 0, water = 0;
    if (n > 0) {
        float const count = float(n);
        if (sa > 0.0f) {
            dens.amount = sa / count;
            for (int i = 0; i < 3; ++i)
                dens.colour[i] = sc[i] * (1.0f / sa);
        }
        if (sma > 0.0f) {
            mid.amount = sma / count;
            for (int i = 0; i < 3; ++i)
                mid.colour[i] = smc[i] * (1.0f / sma);
        }
        flow = sf / count;
        water = sw / count;
    }
    if (!params.blendMid)
        mid.amount = 0;

    float const satDens = fluid_opacity(sat, dens.amount);
    if (satDens > 0.0f) {
        // A large box no longer sits in the caches after the gather.
        DabPrefetch densAhead(stride, write.x0, write.x1);
        densAhead.Add(p.dens);
        densAhead.Add(p.mass);
        densAhead.Start(write.y0, write.y1);
        for (int cy = write.y0; cy <= write.y1; ++cy) {
            densAhead.Ahead(cy);
            int const k = footprint_index(-x, cy - y);
            for (int cx = write.x0; cx <= write.x1; ++cx) {
                int const c = cy * stride + cx;
                float const m = map[k + cx];
                float const w = m > 0.0f ? std::min(m, 1.0f) : 0.0f;
                float const a = p.dens.amount[c];
                float const own = fluid_opacity(sat, a);
                bool const visible = own > 0.0f;
                float const q = satDens * w;
                mix_colour<false>(p.dens, c, dens, q, own * (1.0f - q), visible);
                p.dens.amount[c] = visible ? a * (1.0f - w) + dens.amount * w : dens.amount * w;
                p.mass[c] = p.mass[c] * (1.0f - w) + water * w;
            }
        }
    }
    float const satMid = fluid_opacity(sat, mid.amount);
    if (satMid > 0.0f) {
        DabPrefetch midAhead(stride, write.x0, write.x1);
        midAhead.Add(p.mid);
        midAhead.Add(p.flow);
        midAhead.Start(write.y0, write.y1);
        for (int cy = write.y0; cy <= write.y1; ++cy) {
            midAhead.Ahead(cy);
            int const k = footprint_index(-x, cy - y);
            for (int cx = write.x0; cx <= write.x1; ++cx) {
                int const c = cy * stride + cx;
                float const m = map[k + cx];
                float const w = m > 0.0f ? std::min(m, 1.0f) : 0.0f;
                float const a = p.mid.amount[c];
                float const q = satMid * w;
                float const u = fluid_opacity(sat, a) * (1.0f - q);
                bool const visible = u > 0.0f;
                mix_colour<false>(p.mid, c, mid, q, u, visible);
                p.mid.amount[c] = visible ? a * (1.0f - w) + mid.amount * w : mid.amount * w;
                float const f = float(p.flow[c]) * (1.0f - w) + flow * w;
                p.flow[c] = Layout::Flow(double(f) + 0.5);
            }
        }
    }
    mpPrerendEngine->UnmapPrerend(map);
}

namespace {

// One pass of the second family's blend over the dab box: gather, then pull.
template <bool Dens>
void blend_second_pass(BlendPlanes<SecondDabLayout> const& p, ColourLayer<1> const& layer, float const* map,
                       FluidParams const& params, int stride, int x, int y, BoundingBox<int> const& box,
                       float strength)
{
    float const* const sat = fluid_opacity_table();
    // The gather reads these planes; the pull those and the paper and the
    // other layer's amount, over a box that may outgrow the caches.
    DabPrefetch gatherAhead(stride, box.x0, box.x1);
    gatherAhead.Add(p.change);
    gatherAhead.Add(layer);
    if (Dens) {
        gatherAhead.Add(p.flow);
        gatherAhead.Add(p.mass);
    }
    DabPrefetch pullAhead = gatherAhead;
    pullAhead.Add(p.paper);
    pullAhead.Add(Dens ? p.mid.amount : p.dens.amount);
    // Single variables for the sums, as in the plain gather.
    int n = 0;
    float sa = 0, sc0 = 0, sc1 = 0, sc2 = 0, sf = 0, sw = 0;
    gatherAhead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        gatherAhead.Ahead(cy);
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = cy * stride + cx;
            p.change[c] = 1;
            n += 1;
            float const a = float(double(layer.amount[c]) * 0.001);
            sa += a;
            sc0 += layer.k[0][c] * a;
            sc1 += layer.k[1][c] * a;
            sc2 += layer.k[2][c] * a;
            if (Dens) {
                sf += p.flow[c];
                sw += p.mass[c];
            }
        }
    }
    if (n == 0)
        return;
    float const sc[3] = {sc0, sc1, sc2};
    Average avg;
    if (sa > 0.0f) {
        avg.amount = float(double(sa) / (double(n) * 0.001));
        for (int i = 0; i < 3; ++i)
            avg.colour[i] = sc[i] * (1.0f / sa);
    }
    float const flow = sf / float(n);
    float const water = sw / float(n);
    float const satAvg = fluid_opacity(sat, avg.amount);
    double const thick = 0.1 * double(params.plasterLimit);
    float const structToBrush = params.structToBrush;

    pullAhead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        pullAhead.Ahead(cy);
        int const k = footprint_index(-x, cy - y);
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = cy * stride + cx;
            p.change[c] = 1;
            float const t = thick > double(p.dens.amount[c] + p.mid.amount[c]) ? (128.0f + p.paper[c]) * 0.003921569f
                                                                               : 0.5f;
            float w = map[k + cx] - t * structToBrush;
            w = (w > 0.0f ? std::min(w, 1.0f) : 0.0f) * strength;
            float const a = layer.amount[c];
            if (satAvg > 0.0f) {
                float const own = fluid_opacity(sat, a);
                float const q = satAvg * w;
                mix_colour<true>(layer, c, avg, q, own * (1.0f - q), own > 0.0f);
            }
            layer.amount[c] = a * (1.0f - w) + avg.amount * w;
            if (Dens) {
                p.mass[c] = p.mass[c] * (1.0f - w) + water * w;
                // The flow here is a wetness: averaged, not cut to whole units.
                p.flow[c] = p.flow[c] * (1.0f - w) + flow * w;
            }
        }
    }
}

} // namespace

void BrushAquarelleBlendEngineSimdMP::Draw(int x, int y, MousePosBuffer const&, float strength, float size)
{
    if (!dynamic_cast<BrushAquarelleBlend*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();
    int const r = footprint_radius(size);
    BoundingBox<int> const box = clipped_dab_box(x, y, r, canvas_cells(e));
    float* const map = mpPrerendEngine->MapPrerend();
    BlendPlanes<SecondDabLayout> const p(e);
    if (map && p.Valid() && r >= 0 && !box.IsEmpty()) {
        int const stride = e.GetStride();
        blend_second_pass<true>(p, p.dens, map, params, stride, x, y, box, strength);
        if (params.blendMid)
            blend_second_pass<false>(p, p.mid, map, params, stride, x, y, box, strength * params.blendMidRatio);
    }
    mpPrerendEngine->UnmapPrerend(map);
}
