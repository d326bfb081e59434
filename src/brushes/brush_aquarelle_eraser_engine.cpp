#include "brushes/brush_aquarelle_eraser_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_prefetch.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"

namespace {

using L = FluidEngine_LayerType;

// The planes an eraser dab works on; the flow and the marks have the
// element type of the family.
template <class Flow, class Mark>
struct EraserPlanes
{
    Mark* change;
    float* mass;
    float* densA;
    float* midA;
    Flow* flow;
    float const* paper;

    explicit EraserPlanes(FluidEngine& e)
        : change(static_cast<Mark*>(e.Layer_GetData(L::LayerChangeMap, 1)))
        , mass(static_cast<float*>(e.Layer_GetData(L::LayerMass, 2)))
        , densA(static_cast<float*>(e.Layer_GetData(L::LayerDensA, 2)))
        , midA(static_cast<float*>(e.Layer_GetData(L::LayerMidA, 2)))
        , flow(static_cast<Flow*>(e.Layer_GetData(L::LayerFlow, 2)))
        , paper(static_cast<float const*>(e.Layer_GetData(L::LayerPaper, 0)))
    {
    }

    bool Valid() const { return change && mass && densA && midA && flow && paper; }
};

template <class Flow, class Mark>
void add_planes(DabPrefetch& ahead, EraserPlanes<Flow, Mark> const& p)
{
    ahead.Add(p.change, sizeof(Mark));
    float const* const planes[] = {p.mass, p.densA, p.midA, p.paper};
    for (float const* q : planes)
        ahead.Add(q, sizeof(float));
    ahead.Add(p.flow, sizeof(Flow));
}

// The smallest float not below v: for a float s, double(s) < v exactly when
// s < float_above(v).
float float_above(double v)
{
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The square x - r .. x + r by y - r .. y + r clipped to the box.
BoundingBox<int> dab_box(int x, int y, int r, BoundingBox<int> const& inside)
{
    return BoundingBox<int>(std::max(x - r, inside.x0), std::max(y - r, inside.y0), std::min(x + r, inside.x1),
                            std::min(y + r, inside.y1));
}

template <bool Keep>
void erase_plain_rows(EraserPlanes<std::int32_t, std::uint8_t> const& p, float const* map, int stride, int x, int y,
                      BoundingBox<int> const& box, float paperWeight, float perSize, float paintLimit)
{
    DabPrefetch ahead(stride, box.x0, box.x1);
    add_planes(ahead, p);
    ahead.Start(box.y0, box.y1);
    for (int cy = box.y0; cy <= box.y1; ++cy) {
        ahead.Ahead(cy);
        int const row = cy * stride;
        int const k = footprint_index(-x, cy - y);
        for (int cx = box.x0; cx <= box.x1; ++cx) {
            int const c = row + cx;
            float const a = p.densA[c];
            float const m = p.midA[c];
            p.change[c] = 1;
            float const t = a + m < paintLimit ? p.paper[c] - 0.6f : 0.5f - 0.6f;
            float e = t * paperWeight + map[k + cx];
            e = e > 0.0f ? (e < 1.0f ? e : 1.0f) : 0.0f;
            float const f = 1.0f - 0.1f * e;
            float const d = perSize * e;
            if (a > 0.0f) {
                float const na = a * f - d;
                p.densA[c] = na < 1.0f ? 0.0f : na;
                float const w = p.mass[c] * f - d;
                p.mass[c] = w < 0.00001f ? 0.00001f : w;
            }
            if (m > 0.0f) {
                float const nm = m * f - d;
                p.midA[c] = nm < 1.0f ? 0.0f : nm;
            }
            if (!Keep && p.mass[c] < 0.01f) {
                int const drop = std::max(int(e * 3.825f), 1);
                p.flow[c] = std::max(p.flow[c] - drop, 0);
            }
        }
    }
}

} // namespace

void BrushAquarelleEraserEngineCPP::Draw(int x, int y, MousePosBuffer const&, float opacity, float size)
{
    auto* const tool = dynamic_cast<BrushAquarelleEraser*>(mpBrush);
    if (!tool || !mpFluidEngine || !mpPrerendEngine || !(size > 0.0f))
        return;
    FluidEngine& e = *mpFluidEngine;
    int const r = footprint_radius(size);
    BoundingBox<int> const box = dab_box(x, y, r, e.GetInnerBBox());
    e.mDabExtents[0] = -r;
    e.mDabExtents[1] = r;
    e.mDabExtents[2] = -r;
    e.mDabExtents[3] = r;
    // Grown by the clipped bounds even when they hold no cell.
    e.mDabBBox = BoundingBox<int>(std::min(e.mDabBBox.x0, box.x0), std::min(e.mDabBBox.y0, box.y0),
                                  std::max(e.mDabBBox.x1, box.x1), std::max(e.mDabBBox.y1, box.y1));

    FluidParams const& params = *e.GetParams();
    float const paperWeight = (1.0f - opacity) * params.structToBrush;
    float const perSize = 100.0f / size;
    bool const keep = tool->mParameters.GetBool(BrushAquarelleEraserParameterIds::KEEP_LAYER_WET)->mValue;

    float* const map = mpPrerendEngine->MapBrushOne();
    EraserPlanes<std::int32_t, std::uint8_t> const planes(e);
    if (map && planes.Valid() && !box.IsEmpty()) {
        if (keep)
            erase_plain_rows<true>(planes, map, e.GetStride(), x, y, box, paperWeight, perSize,
                                   params.plasterPaintLimit);
        else
            erase_plain_rows<false>(planes, map, e.GetStride(), x, y, box, paperWeight, perSize,
                                    params.plasterPaintLimit);
    }
    mpPrerendEngine->UnmapBrushOne(map);
}

void BrushAquarelleEraserEngineSimdMP::Draw(int x, int y, MousePosBuffer const&, float opacity, float size)
{
    if (!dynamic_cast<BrushAquarelleEraser*>(mpBrush) || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    int const r = footprint_radius(size);
    BoundingBox<int> const canvas(e.GetBorderLeft(), e.GetBorderTop(), e.GetBorderLeft() + e.GetWidth() - 1,
                                  e.GetBorderTop() + e.GetHeight() - 1);
    BoundingBox<int> const box = dab_box(x, y, r, canvas);

    FluidParams const& params = *e.GetParams();
    float const f = float(1.0 - double(opacity) * 0.1);
    bool const scales = f > 0.0f;
    float const structToBrush = params.structToBrush;
    float const thick = float_above(0.1 * double(params.plasterLimit));
    int const stride = e.GetStride();

    float* const map = mpPrerendEngine->MapPrerend();
    EraserPlanes<float, std::int32_t> const p(e);
    if (map && p.Valid() && !box.IsEmpty()) {
        DabPrefetch ahead(stride, box.x0, box.x1);
        add_planes(ahead, p);
        ahead.Start(box.y0, box.y1);
        for (int cy = box.y0; cy <= box.y1; ++cy) {
            ahead.Ahead(cy);
            int const dy = cy - y;
            // The open disc: dx^2 < r^2 - dy^2 (exact in floats at these sizes).
            int const room = r * r - dy * dy;
            if (room <= 0)
                continue;
            int reach = int(std::sqrt(double(room)));
            while (reach * reach >= room)
                --reach;
            int const x0 = std::max(box.x0, x - reach);
            int const x1 = std::min(box.x1, x + reach);
            int const row = cy * stride;
            int const k = footprint_index(-x, dy);
            for (int cx = x0; cx <= x1; ++cx) {
                int const c = row + cx;
                p.change[c] = 1;
                float const a = p.densA[c];
                float const m = p.midA[c];
                float const t = a + m < thick ? (p.paper[c] + 128.0f) * 0.003921569f : 0.5f;
                bool const erase = map[k + cx] - t * structToBrush > 0.0f && scales;
                // Written back unchanged where nothing is erased: the same bits.
                float const na = a * f;
                bool const dens = erase && a > 0.0f;
                bool const mid = erase && m > 0.0f;
                p.densA[c] = dens ? (na < 1.0f ? 0.0f : na) : a;
                p.mass[c] = dens ? p.mass[c] * f : p.mass[c];
                float const nm = m * f;
                p.midA[c] = mid ? (nm < 1.0f ? 0.0f : nm) : m;
            }
        }
    }
    mpPrerendEngine->UnmapPrerend(map);
}
