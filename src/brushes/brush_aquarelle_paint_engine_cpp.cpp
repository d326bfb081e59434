// The plain family's paint dab.

#include "brushes/brush_aquarelle_paint_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"


namespace {

using L = FluidEngine_LayerType;
using Layout = PlainDabLayout;

// A load cell whose red is this carries no colour.
constexpr float kEmpty = -1.0f;

// What sets the media apart in this family.
struct Medium
{
    float pickFloor = 1;     // S: how much of the load a dab keeps against the sheet
    float settleLimit = 3000; // R
    bool wet = true;
    float subStepScale = 1; // g
    bool bleed = false;
    bool loading = false; // whether the brush's loading is honoured
};

Medium medium_of(ToolId::Enum tool, float size, float opacity)
{
    Medium m;
    float const g = std::min(50.0f / size, 1.0f);
    switch (tool) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
        return {0.95f, 1000, true, g, double(opacity) > 0.15, true};
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
        return {0.85f, 3000, true, g, double(opacity) > 0.3, true};
    case ToolId::AQUARELLE_PAINT_INK:
        return {0.99f, 1200, true, 1, false, false};
    case ToolId::AQUARELLE_PAINT_PENCIL:
        return {1, 1000, false, 1, false, false};
    case ToolId::AQUARELLE_PAINT_PASTEL:
        return {1, 1100, false, 1, false, false};
    case ToolId::AQUARELLE_PAINT_MARKER:
        return {1, 600, false, 1, false, false};
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
        return {1, 1000, false, 1, false, false};
    default:
        return m;
    }
}

// How much of the brush colour flows back into the load at each dab.
float refill_factor(ToolId::Enum tool, LoadingType::Enum loading, float opacity, std::uint32_t dabs)
{
    float u = 1;
    bool const watercolor = tool == ToolId::AQUARELLE_PAINT_WATERCOLOR;
    if (watercolor || tool == ToolId::AQUARELLE_PAINT_ACRYLIC) {
        if (loading == LoadingType::EMPTY || loading == LoadingType::DIRTY) {
            u = 0;
        } else if (loading == LoadingType::NORMAL) {
            double const slope = watercolor ? 11.088888907745297 : 10.515789482166728;
            float q = float((double(opacity) - double(0.05f)) * slope + double(0.01f));
            q = std::min(std::max(q, 0.01f), watercolor ? 5.0f : 10.0f);
            u = (100.0f - float(dabs) / q) * 0.01f;
        }
    }
    return std::min(std::max(u, 0.0f), 1.0f);
}

// trunc(v + 0.49999997) away from zero; values far off the grid are held
// where the int stays defined (they fall outside the canvas anyway).
int nearest(float v)
{
    v = std::min(std::max(v, -1.0e8f), 1.0e8f);
    return v >= 0.0f ? int(v + 0.49999997f) : int(v - 0.49999997f);
}

int truncated(float v)
{
    return int(std::min(std::max(v, -1.0e8f), 1.0e8f));
}

// The planes a paint dab works on, in the plain layout.
struct PaintPlanes
{
    DabPlane<Layout::Mark> change;
    DabPlane<float, Layout::kVelocityStep> u, v;
    DabPlane<float> mass;
    DabPlane<Layout::Flow> flow;
    DabPlane<float, Layout::kColourStep> dens[3];
    DabPlane<float> densA;
    DabPlane<float, Layout::kColourStep> mid[3];
    DabPlane<float> midA;

    explicit PaintPlanes(FluidEngine& e)
        : change(dab_plane<Layout::Mark>(e, L::LayerChangeMap))
        , u(dab_plane<float, Layout::kVelocityStep>(e, L::LayerU))
        , v(dab_plane<float, Layout::kVelocityStep>(e, L::LayerV))
        , mass(dab_plane<float>(e, L::LayerMass))
        , flow(dab_plane<Layout::Flow>(e, L::LayerFlow))
        , dens{dab_plane<float, Layout::kColourStep>(e, L::LayerDensR),
               dab_plane<float, Layout::kColourStep>(e, L::LayerDensG),
               dab_plane<float, Layout::kColourStep>(e, L::LayerDensB)}
        , densA(dab_plane<float>(e, L::LayerDensA))
        , mid{dab_plane<float, Layout::kColourStep>(e, L::LayerMidR),
              dab_plane<float, Layout::kColourStep>(e, L::LayerMidG),
              dab_plane<float, Layout::kColourStep>(e, L::LayerMidB)}
        , midA(dab_plane<float>(e, L::LayerMidA))
    {
    }

    bool Valid() const
    {
        return change && u && v && mass && flow && dens[0] && dens[1] && dens[2] && densA && mid[0] && mid[1]
               && mid[2] && midA;
    }
};

// The sheet's lines of every plane a pick-up or deposit reaches, over the
// columns x0 .. x1.
DabPrefetch sheet_prefetch(PaintPlanes const& p, int stride, int x0, int x1)
{
    DabPrefetch ahead(stride, x0, x1);
    ahead.Add(p.change);
    ahead.Add(p.mass);
    ahead.Add(p.flow);
    ahead.Add(p.dens[0]);
    ahead.Add(p.densA);
    ahead.Add(p.mid[0]);
    ahead.Add(p.midA);
    return ahead;
}

// The three load maps.
struct Load
{
    float* c[3];
};

// Everything one dab's loops share.
struct Dab
{
    PaintPlanes const* p;
    Load load;
    float const* prerend;
    float const* sat;
    int stride;
    int x, y;
    BoundingBox<int> box; // the dab box, grid cells
    BoundingBox<int> inner;
    float colour[3];
};

// Weight of a footprint value: sat(3000 min(p, 1)).
inline float weight(float const* sat, float p)
{
    return fluid_opacity(sat, 3000.0f * std::min(p, 1.0f));
}

// The load of every offset within reach of the centre (both ends included).
void fill_load(Load const& load, float const colour[3], int reach, bool onlyEmpty)
{
    for (int dy = -reach; dy <= reach; ++dy) {
        int const k0 = footprint_index(-reach, dy);
        for (int i = 0; i <= 2 * reach; ++i) {
            int const k = k0 + i;
            if (onlyEmpty && load.c[0][k] != kEmpty)
                continue;
            for (int ch = 0; ch < 3; ++ch)
                load.c[ch][k] = colour[ch];
        }
    }
}

// A Clean Brush starts with what lies under it: the moving paint where there
// is some, else the settled paint, else nothing.
void load_from_sheet(Dab const& d)
{
    PaintPlanes const& p = *d.p;
    for (int cy = d.box.y0; cy <= d.box.y1; ++cy) {
        int const k0 = footprint_index(-d.x, cy - d.y);
        for (int cx = d.box.x0; cx <= d.box.x1; ++cx) {
            int const c = cy * d.stride + cx;
            int const k = k0 + cx;
            if (p.densA[c] > 1.0f) {
                for (int ch = 0; ch < 3; ++ch)
                    d.load.c[ch][k] = p.dens[ch][c];
            } else if (p.midA[c] > 1.0f) {
                for (int ch = 0; ch < 3; ++ch)
                    d.load.c[ch][k] = p.mid[ch][c];
            } else {
                d.load.c[0][k] = kEmpty;
            }
        }
    }
}

// The load takes up the paint under it; with Refill the brush colour first
// flows back in by u.
template <bool Refill>
void pick_up(Dab const& d, float s, float u)
{
    PaintPlanes const& p = *d.p;
    DabPrefetch ahead = sheet_prefetch(p, d.stride, d.box.x0, d.box.x1);
    ahead.Start(d.box.y0, d.box.y1);
    for (int cy = d.box.y0; cy <= d.box.y1; ++cy) {
        ahead.Ahead(cy);
        int const k0 = footprint_index(-d.x, cy - d.y);
        for (int cx = d.box.x0; cx <= d.box.x1; ++cx) {
            int const c = cy * d.stride + cx;
            int const k = k0 + cx;
            float const densA = p.densA[c];
            float const midA = p.midA[c];
            if (d.load.c[0][k] == kEmpty) {
                if (densA > 1.0f) {
                    for (int ch = 0; ch < 3; ++ch)
                        d.load.c[ch][k] = p.dens[ch][c];
                } else if (midA > 1.0f) {
                    for (int ch = 0; ch < 3; ++ch)
                        d.load.c[ch][k] = p.mid[ch][c];
                }
                continue;
            }
            float const wm = 0.03f * fluid_opacity(d.sat, midA);
            float const wd = fluid_opacity(d.sat, densA);
            float t = wd + wm;
            float sheet[3] = {0, 0, 0};
            if (t > 0.0f) {
                float const inv = 1.0f / t;
                for (int ch = 0; ch < 3; ++ch)
                    sheet[ch] = (p.mid[ch][c] * wm + p.dens[ch][c] * wd) * inv;
                t = std::min(t, 1.0f);
            }
            float keep = weight(d.sat, d.prerend[k]) * (1.0f - s) + s;
            keep = (1.0f - keep) * (1.0f - t) + keep;
            for (int ch = 0; ch < 3; ++ch) {
                float l = d.load.c[ch][k];
                if (Refill)
                    l = l * (1.0f - u) + d.colour[ch] * u;
                d.load.c[ch][k] = l * keep + sheet[ch] * (1.0f - keep);
            }
        }
    }
}

// What a deposit pass needs beyond the dab.
struct Deposit
{
    int ix, iy; // source position
    int jx, jy; // destination position
    float h;    // half-weight
    float settleLimit;
    float opacity;
    float addWater;
};

// One sub-step of the deposit: the load laid down around (jx, jy), the
// moving terms taken from around (ix, iy). Destinations outside the canvas
// cells are skipped (the plain grid's border is not paint); the moving terms
// need their source inside too. Clean is the Clean Brush's rule, which only
// the wet media reach.
template <bool Wet, bool Clean, bool Bleed>
void deposit(Dab const& d, Deposit const& s)
{
    PaintPlanes const& p = *d.p;
    BoundingBox<int> const& in = d.inner;
    // The dab box's offsets whose destination is a canvas cell.
    int const dx0 = std::max(d.box.x0 - d.x, in.x0 - s.jx);
    int const dx1 = std::min(d.box.x1 - d.x, in.x1 - s.jx);
    int const dy0 = std::max(d.box.y0 - d.y, in.y0 - s.jy);
    int const dy1 = std::min(d.box.y1 - d.y, in.y1 - s.jy);
    // The offsets whose source is a canvas cell.
    int const sx0 = in.x0 - s.ix;
    int const sx1 = in.x1 - s.ix;
    float const o = Clean ? 0.45000002f * s.opacity : 0.3f * s.opacity * s.opacity;
    float const q = 1.0f - o;
    std::int64_t const flowO = std::int64_t(o * 255.0f);
    std::int64_t const flowQ = std::int64_t(q * 255.0f);
    float const R = s.settleLimit;

    DabPrefetch ahead = sheet_prefetch(p, d.stride, s.jx + dx0, s.jx + dx1);
    ahead.Start(s.jy + dy0, s.jy + dy1);
    for (int dy = dy0; dy <= dy1; ++dy) {
        ahead.Ahead(s.jy + dy);
        int const crow = (s.jy + dy) * d.stride + s.jx;
        int const srow = (s.iy + dy) * d.stride + s.ix;
        bool const rowIn = s.iy + dy >= in.y0 && s.iy + dy <= in.y1;
        int const k0 = footprint_index(0, dy);
        for (int dx = dx0; dx <= dx1; ++dx) {
            int const k = k0 + dx;
            float const pv = d.prerend[k];
            float const w = weight(d.sat, pv);
            float const load[3] = {d.load.c[0][k], d.load.c[1][k], d.load.c[2][k]};
            // An empty load cell carries no colour to lay down.
            if (!(w > 0.0f) || !(load[0] > kEmpty))
                continue;
            bool const sourceIn = rowIn && dx >= sx0 && dx <= sx1;
            if (Clean && !sourceIn)
                continue;
            int const c = crow + dx;
            int const sc = srow + dx;
            p.change[c] = 1;
            if (Clean) {
                float const a = fluid_opacity(d.sat, p.densA[c]);
                float const inv = 1.0f / (a + w);
                for (int ch = 0; ch < 3; ++ch)
                    p.dens[ch][c] = (load[ch] * w + p.dens[ch][c] * a) * inv;
                float m = p.midA[c];
                float const v = fluid_opacity(d.sat, m);
                if (Bleed && m > R) {
                    m = m * (0.1f * (1.0f - w) + 0.9f);
                    p.midA[c] = m;
                }
                if (m < 1.0f)
                    for (int ch = 0; ch < 3; ++ch)
                        p.mid[ch][c] = p.mid[ch][sc] * 0.7f + p.dens[ch][c] * 0.3f;
                p.midA[c] = p.midA[sc] * o + m * q;
                // Written, then read back through the source, which may be
                // the same cell.
                p.densA[c] = 3000.0f * s.h * pv * v + p.densA[c] * 0.98f;
                p.densA[c] = p.densA[c] * q + p.densA[sc] * o;
                p.mass[c] = std::max(p.mass[sc] * o + p.mass[c] * q, 0.00001f);
                p.flow[c] = Layout::Flow((flowO * p.flow[sc] + 128 + flowQ * p.flow[c]) >> 8);
                continue;
            }
            float const a = fluid_opacity(d.sat, p.densA[c]) * (1.0f - w);
            float const inv = 1.0f / (a + w);
            for (int ch = 0; ch < 3; ++ch)
                p.dens[ch][c] = (p.dens[ch][c] * a + load[ch] * w) * inv;
            if (!Wet) {
                float const midA = p.midA[c];
                float const m = fluid_opacity(d.sat, midA) * (1.0f - w);
                if (midA < R)
                    p.midA[c] = std::min(midA + 3000.0f * pv, R);
                float const invMid = 1.0f / (m + w);
                for (int ch = 0; ch < 3; ++ch)
                    p.mid[ch][c] = (p.mid[ch][c] * m + load[ch] * w) * invMid;
                continue;
            }
            if (!sourceIn)
                continue;
            p.densA[c] = p.densA[c] * 0.98f + 3000.0f * s.h * pv;
            p.densA[c] = p.densA[c] * q + p.densA[sc] * o;
            p.mass[c] = p.mass[c] * 0.98f + pv * s.addWater * s.h;
            p.mass[c] = std::max(p.mass[c] * q + p.mass[sc] * o, 0.00001f);
            p.flow[c] = Layout::Flow((flowO * p.flow[sc] + 128 + flowQ * p.flow[c]) >> 8);
            float m = p.midA[c];
            if (Bleed && m > R) {
                m = m * (0.1f * (1.0f - w) + 0.9f);
                p.midA[c] = m;
            }
            if (m < 1.0f)
                for (int ch = 0; ch < 3; ++ch)
                    p.mid[ch][c] = p.dens[ch][c];
            p.midA[c] = m * q + p.midA[sc] * o;
        }
    }
}

using DepositFn = void (*)(Dab const&, Deposit const&);

// The deposit loop of the variant, chosen once per dab.
DepositFn deposit_variant(bool wet, bool clean, bool bleed)
{
    static DepositFn const table[2][2][2] = {
        {{&deposit<false, false, false>, &deposit<false, false, true>},
         {&deposit<false, true, false>, &deposit<false, true, true>}},
        {{&deposit<true, false, false>, &deposit<true, false, true>},
         {&deposit<true, true, false>, &deposit<true, true, true>}},
    };
    // The Clean Brush is a rule of the wet media only.
    return table[wet][wet && clean][bleed];
}

// The push of the wet paint along the pointer's last move, where Prerend2
// holds a weight.
void push(Dab const& d, float const* prerend2, MousePosBuffer const& buffer, int borderLeft, int borderTop,
          float force, float spread)
{
    if (buffer.Size() < 4)
        return;
    Coord2d<float> const p3 = buffer[3];
    Coord2d<float> const p2 = buffer[2];
    float const bl = float(borderLeft), bt = float(borderTop);
    float const mx = float(truncated(bl + p3.x) - truncated(bl + p2.x));
    float const my = float(truncated(bt + p3.y) - truncated(bt + p2.y));
    float len = std::sqrt(mx * mx + my * my);
    if (len < 0.00001f)
        len = 0.00001f;
    float const fx = force * mx / len;
    float const fy = force * my / len;
    PaintPlanes const& p = *d.p;
    for (int cy = d.box.y0; cy <= d.box.y1; ++cy) {
        int const dy = cy - d.y;
        int const k0 = footprint_index(-d.x, dy);
        for (int cx = d.box.x0; cx <= d.box.x1; ++cx) {
            if (!(prerend2[k0 + cx] > 0.0004f))
                continue;
            int const dx = cx - d.x;
            int const c = cy * d.stride + cx;
            float const r = std::max(std::sqrt(float(dx * dx + dy * dy)), 0.00001f);
            p.u[c] += fx + float(dx) * spread / r;
            p.v[c] += fy + float(dy) * spread / r;
        }
    }
}

// An extent offset kept where the footprint index of the offset stays
// inside the maps.
int within_maps(int v)
{
    return std::min(std::max(v, -kFootprintMaxReach), kFootprintMaxReach);
}

} // namespace

BrushAquarellePaintEngineCPP::BrushAquarellePaintEngineCPP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend)
    : BrushAquarellePaintEngine(fluid, prerend, 4)
{
}

void BrushAquarellePaintEngineCPP::Draw(int x, int y, ColorA8P color, MousePosBuffer const& buffer, float size,
                                        bool first, float, float, float opacity, float addWater, float force,
                                        float spread, LoadingType::Enum loading)
{
    auto* const brush = dynamic_cast<BrushAquarellePaintInterface*>(mpBrush);
    if (!brush || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();

    // The stroke's dab count, whichever engine of the family dabs.
    std::uint32_t& dabs = mpBrush->Stroke().mDabCounter;
    dabs = first ? 0 : dabs + 1;
    ToolId::Enum const tool = brush->mToolId;
    Medium const m = medium_of(tool, size, opacity);
    if (!m.loading)
        loading = LoadingType::NORMAL;
    float const u = refill_factor(tool, loading, opacity, dabs);

    BoundingBox<int> const inner = e.GetInnerBBox();
    int const* const ext = e.mDabExtents;
    BoundingBox<int> const box(
        std::max(x + within_maps(ext[0]), inner.x0), std::max(y + within_maps(ext[2]), inner.y0),
        std::min(x + within_maps(ext[1]), inner.x1), std::min(y + within_maps(ext[3]), inner.y1));
    grow_dab_box(e, box);

    float* const prerend = mpPrerendEngine->MapPrerend();
    float* const prerend2 = mpPrerendEngine->MapPrerend2();
    Load const load{{MapLayer(LOAD_R), MapLayer(LOAD_G), MapLayer(LOAD_B)}};
    PaintPlanes const planes(e);
    auto unmap = [&] {
        mpPrerendEngine->UnmapPrerend(prerend);
        mpPrerendEngine->UnmapPrerend2(prerend2);
        for (LayerType t : {LOAD_R, LOAD_G, LOAD_B})
            UnmapLayer(t, load.c[t]);
    };
    if (!prerend || !prerend2 || !load.c[0] || !load.c[1] || !load.c[2] || !planes.Valid()) {
        unmap();
        return;
    }

    Dab d{&planes, load, prerend, fluid_opacity_table(), e.GetStride(), x, y, box, inner,
          {float(color.r), float(color.g), float(color.b)}};
    float const step = brush->GetStep();
    int const paintStepMax = params.paintStepMax;

    if (first) {
        bool const changed =
            d.colour[0] != mPreviousColor[0] || d.colour[1] != mPreviousColor[1] || d.colour[2] != mPreviousColor[2];
        // The reach a stroke's first dab loads, kept inside the maps. It
        // covers the dab's own box too: a batched dab reaches as far as its
        // batch travelled, and a load cell never filled would lay black.
        float const reach = step * float(paintStepMax) + size;
        int rf = !(reach > -1.0f) ? -1 : int(std::min(reach, float(kFootprintMaxReach)));
        if (!box.IsEmpty())
            for (int v : {x - box.x0, box.x1 - x, y - box.y0, box.y1 - y})
                rf = std::max(rf, v);
        if (rf >= 0) {
            if (loading == LoadingType::DIRTY) {
                fill_load(load, d.colour, rf, true);
                if (mLoadMapsUnfilled || changed)
                    fill_load(load, d.colour, rf, false);
            } else if (loading == LoadingType::FULL || loading == LoadingType::NORMAL) {
                fill_load(load, d.colour, rf, false);
            }
        }
        if (loading == LoadingType::EMPTY && !box.IsEmpty())
            load_from_sheet(d);
        mLoadMapsUnfilled = false;
        for (int ch = 0; ch < 3; ++ch)
            mPreviousColor[ch] = d.colour[ch];
    }

    if (m.pickFloor < 1.0f && !box.IsEmpty()) {
        if (u > 0.0f)
            pick_up<true>(d, m.pickFloor, u);
        else
            pick_up<false>(d, m.pickFloor, u);
    }

    float const n = m.wet ? float(paintStepMax + 1) * step * m.subStepScale : 1.0f;
    if (n > 0.0f && !box.IsEmpty()) {
        DepositFn const pass = deposit_variant(m.wet, loading == LoadingType::EMPTY, m.bleed);
        Coord2d<int> const prev = brush->mPrevDab;
        float const px = float(prev.x), py = float(prev.y);
        float const mx = float(x) - px, my = float(y) - py;
        Deposit s{0, 0, 0, 0, 0.5f / m.subStepScale, m.settleLimit, opacity, addWater};
        for (float t = 0;;) {
            float const f = t / n;
            float const f2 = f + 1.0f / n;
            s.ix = nearest(px + mx * f);
            s.iy = nearest(py + my * f);
            s.jx = nearest(px + mx * f2);
            s.jy = nearest(py + my * f2);
            // The cells this sub-step may write.
            BoundingBox<int> const written(
                std::max(box.x0 - x + s.jx, inner.x0), std::max(box.y0 - y + s.jy, inner.y0),
                std::min(box.x1 - x + s.jx, inner.x1), std::min(box.y1 - y + s.jy, inner.y1));
            if (!written.IsEmpty()) {
                grow_dab_box(e, written);
                pass(d, s);
            }
            t += 1.0f;
            if (!(t < n))
                break;
        }
    }

    if ((force != 0.0f || spread != 0.0f) && !box.IsEmpty())
        push(d, prerend2, buffer, e.GetBorderLeft(), e.GetBorderTop(), force, spread);
    unmap();
}
