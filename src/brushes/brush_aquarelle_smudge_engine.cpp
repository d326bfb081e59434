#include "brushes/brush_aquarelle_smudge_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;
using T = BrushAquarelleSmudgeEngine;

// The planes a smudge dab works on, in the family's layout.
template <class Layout>
struct SmudgePlanes
{
    DabPlane<typename Layout::Mark> change;
    DabPlane<float> mass;
    DabPlane<typename Layout::Flow> flow;
    ColourLayer<Layout::kColourStep> dens;
    ColourLayer<Layout::kColourStep> mid;

    explicit SmudgePlanes(FluidEngine& e)
        : change(dab_plane<typename Layout::Mark>(e, L::LayerChangeMap))
        , mass(dab_plane<float>(e, L::LayerMass))
        , flow(dab_plane<typename Layout::Flow>(e, L::LayerFlow))
        , dens(e, L::LayerDensR, L::LayerDensA)
        , mid(e, L::LayerMidR, L::LayerMidA)
    {
    }

    bool Valid() const { return change && mass && flow && dens.Valid() && mid.Valid(); }
};

// The sheet's lines of every plane a smudge pass reaches, over the box.
template <class Layout>
DabPrefetch sheet_prefetch(SmudgePlanes<Layout> const& p, int stride, BoundingBox<int> const& box)
{
    DabPrefetch ahead(stride, box.x0, box.x1);
    ahead.Add(p.change);
    ahead.Add(p.mass);
    ahead.Add(p.flow);
    ahead.Add(p.dens);
    ahead.Add(p.mid);
    return ahead;
}

// The carried paint of one colour layer: amount and colours by offset.
struct Carried
{
    float* amount;
    float* k[3];
};

// What a dab carries: both colour layers, the water and the flow.
struct CarriedMaps
{
    Carried dens;
    Carried mid;
    float* mass;
    float* flow;

    explicit CarriedMaps(BrushAquarelleSmudgeEngine& e)
        : dens{e.MapLayer(T::DENS_A), {e.MapLayer(T::DENS_R), e.MapLayer(T::DENS_G), e.MapLayer(T::DENS_B)}}
        , mid{e.MapLayer(T::MID_A), {e.MapLayer(T::MID_R), e.MapLayer(T::MID_G), e.MapLayer(T::MID_B)}}
        , mass(e.MapLayer(T::MASS))
        , flow(e.MapLayer(T::FLOW))
    {
    }
};

// Every entry of the offsets -r .. r of a carried map at v.
void fill_square(float* map, int r, float v)
{
    for (int dy = -r; dy <= r; ++dy)
        std::fill(map + footprint_index(-r, dy), map + footprint_index(r, dy) + 1, v);
}

// -- plain family

// What the plain pick-up found.
struct PlainPick
{
    bool dens = false;
    bool mid = false;
};

PlainPick pick_up_plain(SmudgePlanes<PlainDabLayout> const& p, CarriedMaps const& m, int stride, int px, int py,
                        BoundingBox<int> const& box)
{
    PlainPick found;
    DabPrefetch ahead = sheet_prefetch(p, stride, box);
    ahead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        ahead.Ahead(cy);
        int const k0 = footprint_index(-px, cy - py);
        int const row = cy * stride;
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = row + cx;
            int const k = k0 + cx;
            float const a = p.dens.amount[c];
            if (a > 0.0f) {
                m.dens.amount[k] = a;
                for (int i = 0; i < 3; ++i)
                    m.dens.k[i][k] = p.dens.k[i][c];
                found.dens = true;
            }
            float const water = p.mass[c];
            if (water > 0.0f) {
                m.mass[k] = water;
                found.dens = true;
            }
            m.flow[k] = float(p.flow[c]);
            float const b = p.mid.amount[c];
            if (b > 0.0f) {
                m.mid.amount[k] = b;
                for (int i = 0; i < 3; ++i)
                    m.mid.k[i][k] = p.mid.k[i][c];
                found.mid = true;
            }
        }
    }
    return found;
}

void dens_pass_plain(SmudgePlanes<PlainDabLayout> const& p, CarriedMaps const& m, float const* weights, int stride,
                     int x, int y, BoundingBox<int> const& box)
{
    float const* const sat = fluid_opacity_table();
    DabPrefetch ahead = sheet_prefetch(p, stride, box);
    ahead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        ahead.Ahead(cy);
        int const k0 = footprint_index(-x, cy - y);
        int const row = cy * stride;
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = row + cx;
            int const k = k0 + cx;
            p.change[c] = 1;
            float const w = weights[k] * 0.995f;
            float const a = m.dens.amount[k];
            if (a > 0.0f) {
                float const own = p.dens.amount[c];
                float const satOwn = fluid_opacity(sat, own);
                if (satOwn == 0.0f) {
                    // Nothing visible of its own: the carried paint outright.
                    p.dens.amount[c] = a * w;
                    for (int i = 0; i < 3; ++i)
                        p.dens.k[i][c] = m.dens.k[i][k];
                } else {
                    p.dens.amount[c] = own * (1.0f - w) + a * w;
                    float const q = fluid_opacity(sat, a) * w;
                    float const u = satOwn * (1.0f - q);
                    float const s = 1.0f / (q + u);
                    for (int i = 0; i < 3; ++i)
                        p.dens.k[i][c] = mix_channel<false>(p.dens.k[i][c], m.dens.k[i][k], q, u, s);
                }
            }
            p.mass[c] = p.mass[c] * (1.0f - w) + w * m.mass[k];
        }
    }
}

// threshold: below it a carried Mid amount a weighs only a / 1000 of the
// weight (-1 when every amount takes the whole weight).
void mid_pass_plain(SmudgePlanes<PlainDabLayout> const& p, CarriedMaps const& m, float const* weights, int stride,
                    int x, int y, BoundingBox<int> const& box, float threshold)
{
    float const* const sat = fluid_opacity_table();
    DabPrefetch ahead = sheet_prefetch(p, stride, box);
    ahead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        ahead.Ahead(cy);
        int const k0 = footprint_index(-x, cy - y);
        int const row = cy * stride;
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = row + cx;
            int const k = k0 + cx;
            p.change[c] = 1;
            float const w = weights[k] * 0.995f;
            float const a = m.mid.amount[k];
            float const v = a < threshold ? w * 0.001f * a : w;
            if (a > 0.0f) {
                float const own = p.mid.amount[c];
                float const q = w * fluid_opacity(sat, a);
                float const u = (1.0f - q) * fluid_opacity(sat, own);
                if (u > 0.0f) {
                    p.mid.amount[c] = a * v + own * (1.0f - v);
                    float const s = 1.0f / (q + u);
                    for (int i = 0; i < 3; ++i)
                        p.mid.k[i][c] = mix_channel<false>(p.mid.k[i][c], m.mid.k[i][k], q, u, s);
                } else {
                    p.mid.amount[c] = a * v;
                    for (int i = 0; i < 3; ++i)
                        p.mid.k[i][c] = m.mid.k[i][k];
                }
            }
            float const f = float(p.flow[c]) * (1.0f - v) + v * m.flow[k];
            p.flow[c] = PlainDabLayout::Flow(double(f) + 0.5);
        }
    }
}

// -- second family

void pick_up_second(SmudgePlanes<SecondDabLayout> const& p, CarriedMaps const& m, int stride, int px, int py, int r,
                    BoundingBox<int> const& box)
{
    DabPrefetch ahead = sheet_prefetch(p, stride, box);
    ahead.Start(box.y0, box.y1);
    dab_rows(box, [&](int cy) {
        ahead.Ahead(cy);
        int const dy = cy - py;
        int x0 = box.x0, x1 = box.x1;
        if (!open_disc_row(px, dy, r, x0, x1))
            return;
        int const k0 = footprint_index(-px, dy);
        int const row = cy * stride;
        for (int cx = x0; cx <= x1; ++cx) {
            int const c = row + cx;
            int const k = k0 + cx;
            m.dens.amount[k] = p.dens.amount[c];
            m.mid.amount[k] = p.mid.amount[c];
            for (int i = 0; i < 3; ++i) {
                m.dens.k[i][k] = p.dens.k[i][c];
                m.mid.k[i][k] = p.mid.k[i][c];
            }
            m.mass[k] = p.mass[c];
            m.flow[k] = p.flow[c];
        }
    });
}

// One pass over the cells of the open disc around (x, y) that were picked
// up; the Dens pass also carries the water and the flow.
template <bool Dens>
void deposit_second(SmudgePlanes<SecondDabLayout> const& p, ColourLayer<1> const& layer, Carried const& carried,
                    CarriedMaps const& m, float const* weights, int stride, int x, int y, int r,
                    BoundingBox<int> const& box, float factor)
{
    float const* const sat = fluid_opacity_table();
    DabPrefetch ahead(stride, box.x0, box.x1);
    ahead.Add(p.change);
    ahead.Add(layer);
    if (Dens) {
        ahead.Add(p.mass);
        ahead.Add(p.flow);
    }
    ahead.Start(box.y0, box.y1);
    dab_rows(box, [&](int cy) {
        ahead.Ahead(cy);
        int const dy = cy - y;
        int x0 = box.x0, x1 = box.x1;
        if (!open_disc_row(x, dy, r, x0, x1))
            return;
        int const k0 = footprint_index(-x, dy);
        int const row = cy * stride;
        for (int cx = x0; cx <= x1; ++cx) {
            int const c = row + cx;
            int const k = k0 + cx;
            if (m.flow[k] == BrushAquarelleSmudgeEngine::kNotPicked)
                continue;
            p.change[c] = 1;
            float const weight = weights[k];
            float const w = (weight > 0.0f ? std::min(weight, 1.0f) : 0.0f) * factor;
            float a = carried.amount[k];
            if (a < 0.0f) {
                a = 0.0f;
                carried.amount[k] = 0.0f;
            }
            float const satCarried = fluid_opacity(sat, a);
            float const own = layer.amount[c];
            float const satOwn = own > 0.0f ? fluid_opacity(sat, own) : 0.0f;
            if (satCarried > 0.0f) {
                if (satOwn > 0.0f) {
                    float const q = satCarried * w;
                    float const u = satOwn * (1.0f - q);
                    float const s = 1.0f / (q + u);
                    for (int i = 0; i < 3; ++i)
                        layer.k[i][c] = mix_channel<true>(layer.k[i][c], carried.k[i][k], q, u, s);
                } else {
                    for (int i = 0; i < 3; ++i)
                        layer.k[i][c] = carried.k[i][k];
                }
            }
            float const t = float(double(w) * 0.95);
            layer.amount[c] = std::max(own * (1.0f - t) + a * t, 0.0f);
            if (Dens) {
                float const water = p.mass[c] * (1.0f - t) + m.mass[k] * t;
                p.mass[c] = double(water) < 0.001 ? 0.001f : water;
                // The flow here is a wetness: mixed, not cut to whole units,
                // and never above soaked.
                float const f = t * m.flow[k] + (1.0f - t) * p.flow[c];
                p.flow[c] = std::min(f, 1.0f);
            }
        }
    });
}

} // namespace

BrushAquarelleSmudgeEngine::BrushAquarelleSmudgeEngine(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend,
                                                       int lastShared, bool plainSpare)
    : BrushAquarelleEngine_Base(fluid, prerend)
{
    for (int t = 0; t <= lastShared && t < PLAIN_SPARE; ++t)
        mMaps[t] = make_footprint_map();
    if (plainSpare)
        mMaps[PLAIN_SPARE] = make_footprint_map();
}

float* BrushAquarelleSmudgeEngine::MapLayer(LayerType type, int* offsetX, int* offsetY)
{
    if (offsetX)
        *offsetX = 0;
    if (offsetY)
        *offsetY = 0;
    if (type < 0 || type >= LAYER_COUNT)
        return nullptr;
    return mMaps[type].get();
}

void BrushAquarelleSmudgeEngine::ClearLayers()
{
    for (FootprintMap& map : mMaps)
        if (map)
            std::memset(map.get(), 0, sizeof(float) * kFootprintSize);
}

bool BrushAquarelleSmudgeEngine::CopyStateFrom(BrushAquarelleSmudgeEngine& source)
{
    for (int t = SPARE; t < PLAIN_SPARE; ++t) {
        LayerType const type = LayerType(t);
        float* const to = MapLayer(type);
        float* const from = source.MapLayer(type);
        copy_footprint_map(to, from, t);
        UnmapLayer(type, to);
        source.UnmapLayer(type, from);
    }
    return true;
}

BrushAquarelleSmudgeEngineCPP::BrushAquarelleSmudgeEngineCPP(FluidEngine* fluid,
                                                             BrushAquarellePrerendEngine* prerend)
    : BrushAquarelleSmudgeEngine(fluid, prerend, FLOW, true)
{
}

void BrushAquarelleSmudgeEngineCPP::ClearLayers()
{
    for (int t = SPARE; t <= FLOW; ++t)
        std::memset(mMaps[t].get(), 0, sizeof(float) * kFootprintSize);
}

void BrushAquarelleSmudgeEngineCPP::Draw(int x, int y, int px, int py, bool, float, float size, float, float)
{
    auto* const tool = dynamic_cast<BrushAquarelleSmudge*>(mpBrush);
    int const r = footprint_radius(size);
    if (!tool || !mpFluidEngine || !mpPrerendEngine || r < 0)
        return;
    FluidEngine& e = *mpFluidEngine;
    set_square_dab_extent(e, r);
    CarriedMaps const m(*this);
    for (float* map : {m.dens.amount, m.mid.amount, m.mass, m.flow})
        fill_square(map, r, 0.0f);

    float* const weights = mpPrerendEngine->MapBrushOne();
    SmudgePlanes<PlainDabLayout> const p(e);
    BoundingBox<int> const inner = e.GetInnerBBox();
    BoundingBox<int> const put = clipped_dab_box(x, y, r, inner);
    if (!weights || !p.Valid()) {
        grow_dab_box(e, put);
        mpPrerendEngine->UnmapBrushOne(weights);
        return;
    }
    int const stride = e.GetStride();
    PlainPick const found = pick_up_plain(p, m, stride, px, py, clipped_dab_box(px, py, r, inner));
    grow_dab_box(e, put);
    float const threshold =
        tool->mParameters.GetBool(BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET)->mValue ? -1.0f : 500.0f;
    if (!put.IsEmpty()) {
        if (found.dens)
            dens_pass_plain(p, m, weights, stride, x, y, put);
        if (e.GetParams()->blendMid && found.mid)
            mid_pass_plain(p, m, weights, stride, x, y, put, threshold);
    }
    mpPrerendEngine->UnmapBrushOne(weights);
}

BrushAquarelleSmudgeEngineSimdMP::BrushAquarelleSmudgeEngineSimdMP(FluidEngine* fluid,
                                                                   BrushAquarellePrerendEngine* prerend)
    : BrushAquarelleSmudgeEngine(fluid, prerend, SECOND_SPARE_14, false)
{
}

void BrushAquarelleSmudgeEngineSimdMP::Draw(int x, int y, int px, int py, bool, float opacity, float size, float,
                                            float)
{
    int const r = footprint_radius(size);
    if (!dynamic_cast<BrushAquarelleSmudge*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine || r < 0)
        return;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();
    float* const weights = mpPrerendEngine->MapPrerend();
    SmudgePlanes<SecondDabLayout> const p(e);
    if (weights && p.Valid()) {
        CarriedMaps const m(*this);
        int const stride = e.GetStride();
        BoundingBox<int> const canvas = canvas_cells(e);
        BoundingBox<int> const pick = clipped_dab_box(px, py, r, canvas);
        BoundingBox<int> const put = clipped_dab_box(x, y, r, canvas);
        dab_rows(BoundingBox<int>(-r, -r, r, r), [&](int dy) {
            std::fill(m.flow + footprint_index(-r, dy), m.flow + footprint_index(r, dy) + 1, kNotPicked);
        });
        pick_up_second(p, m, stride, px, py, r, pick);
        deposit_second<true>(p, p.dens, m.dens, m, weights, stride, x, y, r, put, opacity);
        if (params.blendMid)
            deposit_second<false>(p, p.mid, m.mid, m, weights, stride, x, y, r, put, opacity * params.blendMidRatio);
    }
    mpPrerendEngine->UnmapPrerend(weights);
}
