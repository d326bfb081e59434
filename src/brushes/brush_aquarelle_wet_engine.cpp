#include "brushes/brush_aquarelle_wet_engine.h"

#include <algorithm>
#include <cstdint>

#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"

namespace {

using L = FluidEngine_LayerType;

// The planes a wet dab works on, in the family's layout.
template <class Layout>
struct WetPlanes
{
    DabPlane<typename Layout::Mark> change;
    DabPlane<typename Layout::Flow> flow;
    DabPlane<float> mass;
    DabPlane<float> paper;

    explicit WetPlanes(FluidEngine& e)
        : change(dab_plane<typename Layout::Mark>(e, L::LayerChangeMap))
        , flow(dab_plane<typename Layout::Flow>(e, L::LayerFlow))
        , mass(dab_plane<float>(e, L::LayerMass))
        , paper(dab_plane<float>(e, L::LayerPaper))
    {
    }

    bool Valid() const { return change && flow && mass && paper; }
};

} // namespace

void BrushAquarelleWetEngineCPP::Draw(int x, int y, ColorA8P, MousePosBuffer const&, float water, float size)
{
    int const r = footprint_radius(size);
    if (!dynamic_cast<BrushAquarelleWet*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine || r < 0)
        return;
    FluidEngine& e = *mpFluidEngine;
    set_square_dab_extent(e, r);
    BoundingBox<int> const box = clipped_dab_box(x, y, r, e.GetInnerBBox());
    grow_dab_box(e, box);
    float const massMax = e.GetParams()->massMax;

    float* const map = mpPrerendEngine->MapBrushOne();
    WetPlanes<PlainDabLayout> const p(e);
    if (map && p.Valid() && !box.IsEmpty()) {
        int const stride = e.GetStride();
        DabPrefetch ahead(stride, box.x0, box.x1);
        for (auto const* q : {&p.mass, &p.paper})
            ahead.Add(*q);
        ahead.Add(p.flow);
        ahead.Add(p.change);
        ahead.Start(box.y0, box.y1);
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            ahead.Ahead(cy);
            int const k0 = footprint_index(-x, cy - y);
            int const row = cy * stride;
            for (int cx = box.x0; cx <= box.x1; ++cx) {
                int const c = row + cx;
                p.change[c] = 1;
                float const m = map[k0 + cx];
                if (!(m > 0.0f))
                    continue;
                p.mass[c] = std::min(p.mass[c] + water * m, massMax);
                float const f = std::min(std::max(float(2.0 * (1.0 - double(p.paper[c]))), 0.0f), 1.0f);
                int const v = int(m * 255.0f * f);
                p.flow[c] = std::max(p.flow[c], v);
            }
        }
    }
    mpPrerendEngine->UnmapBrushOne(map);
}

void BrushAquarelleWetEngineSimdMP::Draw(int x, int y, ColorA8P, MousePosBuffer const&, float, float size)
{
    int const r = footprint_radius(size);
    if (!dynamic_cast<BrushAquarelleWet*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine || r < 0)
        return;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();
    float const massMax = params.massMax;
    float const scale = params.paperDryFactor;
    float const offset = params.paperDryOffset;
    BoundingBox<int> const box = clipped_dab_box(x, y, r, canvas_cells(e));

    float* const map = mpPrerendEngine->MapPrerend();
    WetPlanes<SecondDabLayout> const p(e);
    if (map && p.Valid() && !box.IsEmpty()) {
        int const stride = e.GetStride();
        DabPrefetch ahead(stride, box.x0, box.x1);
        for (auto const* q : {&p.mass, &p.paper, &p.flow})
            ahead.Add(*q);
        ahead.Add(p.change);
        ahead.Start(box.y0, box.y1);
        dab_rows(box, [&](int cy) {
            ahead.Ahead(cy);
            int const dy = cy - y;
            int x0 = box.x0, x1 = box.x1;
            if (!open_disc_row(x, dy, r, x0, x1))
                return;
            // The row's planes and constants as locals, so that the loop
            // runs on whole vectors: cells of a row are independent.
            int const row = cy * stride;
            float const* const weights = map + footprint_index(-x, dy);
            std::int32_t* const change = &p.change[row];
            float* const mass = &p.mass[row];
            float* const flow = &p.flow[row];
            float const* const paper = &p.paper[row];
            float const most = massMax;
            float const dryScale = scale;
            float const dryOffset = offset;
#pragma omp simd
            for (int cx = x0; cx <= x1; ++cx) {
                change[cx] = 1;
                float const m = weights[cx];
                // Both selects are made for every m: a comparison made only
                // where m > 0 kept the loop off vectors.
                float const positive = m > 0.0f ? m : 0.0f;
                float const add = std::min(positive, 1.0f);
                mass[cx] = std::min(mass[cx] + add, most);
                float const t = (paper[cx] + 128.0f) * 0.003921569f;
                // min(1, max(u, 0)), written so that no comparison hangs on
                // another (the compiler would branch).
                float const u = float(1.0 - 0.1 * double(t));
                float const capped = std::min(1.0f, u);
                float const wetness = u < 0.0f ? 0.0f : capped;
                float const g = t * dryScale + dryOffset;
                // The flow is a wetness here: set from the paper, not cut
                // to whole units (which would dry every cell the water
                // reaches), and at most soaked.
                flow[cx] = std::min(std::max(std::max(wetness, g), 0.0f), 1.0f);
            }
        });
    }
    mpPrerendEngine->UnmapPrerend(map);
}
