// The second family's paint dab: five passes, the pick-up and the deposit
// over the OpenMP team.

#include "brushes/brush_aquarelle_paint_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/dab_planes.h"
#include "brushes/dab_prefetch.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"

namespace {

using L = FluidEngine_LayerType;
using Layout = SecondDabLayout;

// The planes a paint dab works on, one array each.
struct PaintPlanes
{
    DabPlane<Layout::Mark> change;
    DabPlane<float> u, v;
    DabPlane<float> mass;
    DabPlane<Layout::Flow> flow;
    DabPlane<float> dens[3];
    DabPlane<float> densA;
    DabPlane<float> mid[3];
    DabPlane<float> midA;
    DabPlane<float> paper;

    explicit PaintPlanes(FluidEngine& e)
        : change(dab_plane<Layout::Mark>(e, L::LayerChangeMap))
        , u(dab_plane<float>(e, L::LayerU))
        , v(dab_plane<float>(e, L::LayerV))
        , mass(dab_plane<float>(e, L::LayerMass))
        , flow(dab_plane<Layout::Flow>(e, L::LayerFlow))
        , dens{dab_plane<float>(e, L::LayerDensR), dab_plane<float>(e, L::LayerDensG),
               dab_plane<float>(e, L::LayerDensB)}
        , densA(dab_plane<float>(e, L::LayerDensA))
        , mid{dab_plane<float>(e, L::LayerMidR), dab_plane<float>(e, L::LayerMidG), dab_plane<float>(e, L::LayerMidB)}
        , midA(dab_plane<float>(e, L::LayerMidA))
        , paper(dab_plane<float>(e, L::LayerPaper))
    {
    }

    bool Valid() const
    {
        return change && u && v && mass && flow && dens[0] && dens[1] && dens[2] && densA && mid[0] && mid[1]
               && mid[2] && midA && paper;
    }
};

// The widest radius whose boxes, with their columns rounded out to groups
// of four, stay inside the footprint maps.
constexpr int kMaxRadius = kFootprintMaxReach - 4;

// Passes over fewer cells stay on the painter thread: waking the OpenMP team
// costs more than their rows save, and far more when the machine is busy.
constexpr int kParallelCells = 8192;

// Calls f(y) for the rows y0 .. y1 of a box cells wide: over the team in
// fixed row blocks when the box is large, in order on this thread otherwise.
// Each row writes only its own cells, so both give the same bits.
template <class Fn>
void for_rows(int y0, int y1, int cells, Fn&& f)
{
    if (y1 >= y0 && (y1 - y0 + 1) * cells >= kParallelCells) {
        fluid_parallel_rows(y0, y1, f);
        return;
    }
    for (int y = y0; y <= y1; ++y)
        f(y);
}

// Multiples of four toward +infinity and -infinity.
int round_up4(int v)
{
    return v >= 0 ? (v + 3) / 4 * 4 : -(-v / 4 * 4);
}
int round_down4(int v)
{
    return v >= 0 ? v / 4 * 4 : -((-v + 3) / 4 * 4);
}

// The amount whose saturation is s; s = 1 asks for the entry one past the
// table's end, which the last entry stands for.
inline float inverse_amount(float const* inv, float s)
{
    float const i = 3000.0f * s;
    if (!(i > 0.0f))
        return inv[0];
    return inv[i < float(kFluidOpacityTableSize - 1) ? int(i) : kFluidOpacityTableSize - 1];
}

// Mixes a colour cell with the load by weights b (the cell) and a (the
// load). Weights that are both zero leave the cell as it is: an amount
// below 1 saturates to nothing, and a dry deposit of strength 0 adds
// nothing either.
inline void mix_into(DabPlane<float> const* colour, int c, float const load[3], float b, float a)
{
    float const sum = b + a;
    if (!(sum > 0.0f))
        return;
    float const inv = 1.0f / sum;
    for (int ch = 0; ch < 3; ++ch)
        colour[ch][c] = (colour[ch][c] * b + load[ch] * a) * inv;
}

// Pass 3, one row: the load laid down where the footprint beats the paper.
// Water tells wet cells from dry ones before looking at the paint.
template <bool Water>
void deposit_row(PaintPlanes const& p, float const* const load[3], float const* prerend, float const* sat,
                 float const* inv, int row, int k0, int c0, int c1, double thick, float structToBrush, float opacity,
                 float addWater, float massMax, float flowScale, float flowOffset)
{
    for (int cx = c0; cx <= c1; ++cx) {
        int const c = row + cx;
        int const k = k0 + cx;
        p.change[c] = 1;
        float const densA = p.densA[c];
        float const midA = p.midA[c];
        float const e = thick > double(densA + midA) ? (p.paper[c] + 128.0f) * (1.0f / 255.0f) : 0.5f;
        float const P = prerend[k] - structToBrush * e;
        bool const wet = Water || densA > 0.0f;
        float const a = P > 0.0f ? std::min(P, 1.0f) * opacity : 0.0f;
        float const l[3] = {load[0][k], load[1][k], load[2][k]};
        if (!wet) {
            if (midA > 0.0f) {
                float const b = fluid_opacity(sat, midA) * (1.0f - a);
                p.midA[c] = midA + inverse_amount(inv, a);
                mix_into(p.mid, c, l, b, a);
            } else {
                p.midA[c] = inverse_amount(inv, a);
                for (int ch = 0; ch < 3; ++ch)
                    p.mid[ch][c] = l[ch];
            }
            continue;
        }
        if (!(a > 0.0f))
            continue;
        if (densA > 0.0f) {
            float const b = fluid_opacity(sat, densA) * (1.0f - a);
            p.densA[c] = densA + inverse_amount(inv, a);
            mix_into(p.dens, c, l, b, a);
        } else {
            p.densA[c] = inverse_amount(inv, a);
            for (int ch = 0; ch < 3; ++ch)
                p.dens[ch][c] = l[ch];
        }
        float const mass = std::min(p.mass[c] + addWater * prerend[k], massMax);
        p.mass[c] = mass;
        if (Water) {
            // The flow here is a wetness: whole units, at most 1, unless
            // the paper soaks more.
            float f = p.flow[c];
            float const z = float(0.1 * double(mass) + 1.0 - 0.2 * double(e));
            if (z > f)
                f = std::trunc(z);
            f = std::min(std::max(f, 0.0f), 1.0f);
            float const soak = e * flowScale + flowOffset;
            if (soak > f)
                f = std::trunc(soak);
            p.flow[c] = f;
        }
    }
}

} // namespace

BrushAquarellePaintEngineSimdMP::BrushAquarellePaintEngineSimdMP(FluidEngine* fluid,
                                                                 BrushAquarellePrerendEngine* prerend)
    : BrushAquarellePaintEngine(fluid, prerend, 3)
{
}

void BrushAquarellePaintEngineSimdMP::Draw(int x, int y, ColorA8P color, MousePosBuffer const& buffer, float size,
                                           bool first, float mixRatio, float pickRatio, float opacity,
                                           float addWater, float force, float spread, LoadingType::Enum)
{
    auto* const brush = dynamic_cast<BrushAquarellePaintInterface*>(mpBrush);
    if (!brush || !mpFluidEngine || !mpPrerendEngine)
        return;
    FluidEngine& e = *mpFluidEngine;
    FluidParams const& params = *e.GetParams();
    int const r = std::min(footprint_radius(size), kMaxRadius);
    int const r4 = round_up4(r);
    float const colour[3] = {float(color.r), float(color.g), float(color.b)};
    float* const load[3] = {MapLayer(LOAD_R), MapLayer(LOAD_G), MapLayer(LOAD_B)};
    float* const prerend = mpPrerendEngine->MapPrerend();
    PaintPlanes const p(e);
    auto unmap = [&] {
        mpPrerendEngine->UnmapPrerend(prerend);
        for (LayerType t : {LOAD_R, LOAD_G, LOAD_B})
            UnmapLayer(t, load[t]);
    };
    if (!load[0] || !load[1] || !load[2] || !prerend || !p.Valid()) {
        unmap();
        return;
    }
    int const stride = e.GetStride();
    int const left = e.GetBorderLeft();
    int const top = e.GetBorderTop();
    int const lastColumn = stride - e.GetBorderRight() - 1;
    int const lastRow = e.GetRows() - e.GetBorderBottom() - 1;
    float const* const sat = fluid_opacity_table();

    // Pass 0: a stroke starts with the brush colour over its square.
    if (first) {
        for (float* m : load)
            std::memset(m, 0, sizeof(float) * kFootprintSize);
        if (r >= 0)
            for (int dy = -r; dy <= r; ++dy) {
                int const k0 = footprint_index(0, dy);
                for (int ch = 0; ch < 3; ++ch)
                    std::fill(load[ch] + k0 - r4, load[ch] + k0 + r + 1, colour[ch]);
            }
        mLoadMapsUnfilled = false;
    }

    // Pass 1: the brush colour flows back into the load.
    if (pickRatio > 0.0f && mixRatio < 1.0f && r >= 0) {
        float const keep = 1.0f - pickRatio;
        for (int dy = -r; dy <= r; ++dy) {
            int const k0 = footprint_index(0, dy);
            for (int ch = 0; ch < 3; ++ch) {
                float* const m = load[ch] + k0;
                float const add = colour[ch] * pickRatio;
                for (int dx = -r4; dx <= r; ++dx)
                    m[dx] = m[dx] * keep + add;
            }
        }
    }

    // The square clipped to the canvas cells.
    int const y0 = std::max(y - r, top), y1 = std::min(y + r, lastRow);
    int const x1 = std::min(x + r, lastColumn);

    // Every plane passes 2 and 3 reach, asked for ahead of the first of them.
    DabPrefetch ahead(stride, round_down4(std::max(x - r, left)), x1);
    for (DabPlane<float> const* q : {&p.densA, &p.midA, &p.dens[0], &p.dens[1], &p.dens[2], &p.mid[0], &p.mid[1],
                                     &p.mid[2], &p.paper, &p.mass})
        ahead.Add(*q);
    ahead.Add(p.change);
    if (addWater > 0.0f)
        ahead.Add(p.flow);
    if (r >= 0)
        ahead.Start(y0, y1);

    // Pass 2: the load takes up the paint under the whole square.
    if (mixRatio < 1.0f && r >= 0) {
        float const midRatio = brush->mParameters.GetFloat(BrushAquarellePaintParameterIds::MID_RATIO)->mValue;
        int const x0 = x + round_up4(std::max(x - r, left) - x);
        float const mix = mixRatio;
        for_rows(y0, y1, x1 - x0 + 1, [&](int cy) {
            ahead.Ahead(cy);
            int const row = cy * stride;
            int const k0 = footprint_index(-x, cy - y);
            for (int cx = x0; cx <= x1; ++cx) {
                int const c = row + cx;
                int const k = k0 + cx;
                float const ws = fluid_opacity(sat, p.densA[c]);
                float const wm = midRatio * fluid_opacity(sat, p.midA[c]);
                float const v = ws + wm + 0.000001f;
                float const keep = mix + (1.0f - mix) * (1.0f - std::min(v, 1.0f));
                float const take = (1.0f - keep) / v;
                for (int ch = 0; ch < 3; ++ch)
                    load[ch][k] = (ws * p.dens[ch][c] + wm * p.mid[ch][c]) * take + load[ch][k] * keep;
            }
        });
    }

    // Pass 3: the deposit.
    if (r >= 0) {
        int const x0 = round_down4(std::max(x - r, left));
        double const thick = 0.1 * double(params.plasterLimit);
        float const* const* const l = load;
        auto row = addWater > 0.0f ? &deposit_row<true> : &deposit_row<false>;
        float const* const inv = fluid_inverse_opacity_table();
        for_rows(y0, y1, x1 - x0 + 1, [&](int cy) {
            ahead.Ahead(cy);
            row(p, l, prerend, sat, inv, cy * stride, footprint_index(-x, cy - y), x0, x1, thick,
                params.structToBrush, opacity, addWater, params.massMax, params.paperDryFactor,
                params.paperDryOffset);
        });
    }

    // Pass 4: the push along the pointer's last move.
    if ((force != 0.0f || spread != 0.0f) && r >= 0 && buffer.Size() >= 4) {
        auto cell = [](float v) { return int(std::min(std::max(v, -1.0e8f), 1.0e8f)); };
        float const bl = float(left), bt = float(top);
        float const mx = float(cell(bl + buffer[3].x) - cell(bl + buffer[2].x));
        float const my = float(cell(bt + buffer[3].y) - cell(bt + buffer[2].y));
        float len = std::sqrt(mx * mx + my * my);
        if (double(len) < 0.00001)
            len = 0.00001f;
        float const fx = force * mx / len;
        float const fy = force * my / len;
        int const x0 = std::max(x - r, left);
        for (int cy = y0; cy <= y1; ++cy) {
            int const dy = cy - y;
            int const k0 = footprint_index(-x, dy);
            for (int cx = x0; cx <= x1; ++cx) {
                if (!(prerend[k0 + cx] > 0.0f))
                    continue;
                int const dx = cx - x;
                int const c = cy * stride + cx;
                float const d = std::max(std::sqrt(float(dx * dx + dy * dy)), 0.00001f);
                p.u[c] += float(dx) * spread / d + fx;
                p.v[c] += fy + float(dy) * spread / d;
            }
        }
    }
    unmap();
}
