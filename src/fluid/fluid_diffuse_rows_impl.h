#pragma once

// The plain engine's full velocity diffusion over N-cell vectors; included
// once per instruction set. Every lane repeats the operations of the cell
// loop (fluid_diffuse_rows.cpp) in the same order, each branch a lane mask;
// the damping cell is read by gathers (by loads where every lane looks the
// same way), and unmarked lanes keep what the
// diffused plane held. A block where a velocity is not a number (its damping
// cell lies anywhere) is left to the cell loop.

#include <cstddef>
#include <cstdint>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_diffuse_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_diffuse_rows {
inline namespace VELLORA_ISA {

template <int N>
struct DiffuseVectors : fluid_simdmp::CellVectors<N>
{
    using Base = fluid_simdmp::CellVectors<N>;
    using F = typename Base::F;
    using Base::sel;
    using Base::splat;

    static F clamp(F a, float lo, float hi) { return Base::min(Base::max(a, splat(lo)), splat(hi)); }
    // The velocity pairs of N cells from c on and of their four neighbours.
    struct Cross
    {
        F u, v, leftU, leftV, rightU, rightV, upU, upV, downU, downV;
    };
    static Cross cross(float const* c, std::ptrdiff_t stride)
    {
        Cross x;
        Base::load_pairs(c, x.u, x.v);
        Base::load_pairs(c - 2, x.leftU, x.leftV);
        Base::load_pairs(c + 2, x.rightU, x.rightV);
        Base::load_pairs(c - 2 * stride, x.upU, x.upV);
        Base::load_pairs(c + 2 * stride, x.downU, x.downV);
        return x;
    }
    // fluid_slope lane by lane.
    static F slope(F before, F at, F after)
    {
        return sel(before > at, sel(after > at, before - after, at - after),
                   sel(after > at, before - at, before - after));
    }
};

// N cells from k on; false, with nothing written, for a block the cell loop
// must take.
template <int N>
VELLORA_PIXEL_INLINE bool diffuse_block(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, std::ptrdiff_t k)
{
    using V = DiffuseVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked))
        return true;
    std::ptrdiff_t const stride = p.stride;
    float const* const mass = p.mass;
    float const* const paper = p.paper;
    float const* const midA = p.midA;
    float const* const c = p.uv + 2 * k;
    auto const [cu, cv, leftU, leftV, rightU, rightV, upU, upV, downU, downV] = V::cross(c, stride);
    F const m = V::load(mass + k);

    F const gx = V::clamp((V::load(mass + k - 1) - V::load(mass + k + 1)) * f.diffuseUV, -f.maxDiffuseUV,
                          f.maxDiffuseUV);
    F const gy = V::clamp((V::load(mass + k - stride) - V::load(mass + k + stride)) * f.diffuseUV,
                          -f.maxDiffuseUV, f.maxDiffuseUV);
    F u = cu + gx;
    F v = cv + gy;

    F const midAK = V::load(midA + k);
    I const plaster = V::splat(f.plasterFlowLimit) > V::load(p.densA + k) + midAK;
    F const paperK = V::load(paper + k);
    F const paperU = V::slope(V::load(paper + k - 1), paperK, V::load(paper + k + 1)) * f.paperStruct;
    F const paperV = V::slope(V::load(paper + k - stride), paperK, V::load(paper + k + stride)) * f.paperStruct;
    F paintU = F{}, paintV = F{};
    if (f.paintStruct > 0.0f) {
        paintU = V::clamp(V::slope(V::load(midA + k - 1), midAK, V::load(midA + k + 1)) * f.paintStruct,
                          -f.paintStructLimit, f.paintStructLimit);
        paintV = V::clamp(V::slope(V::load(midA + k - stride), midAK, V::load(midA + k + stride)) * f.paintStruct,
                          -f.paintStructLimit, f.paintStructLimit);
    }
    if (f.paintStruct > 0.0f) {
        u = V::sel(plaster, u + paperU, u + paintU);
        v = V::sel(plaster, v + paperV, v + paintV);
    } else {
        u = V::sel(plaster, u + paperU, u);
        v = V::sel(plaster, v + paperV, v);
    }

    I const deep = m > V::splat(f.massLimit);
    u = V::sel(deep, (u + leftU + rightU + upU + downU) * 0.2f, u);
    v = V::sel(deep, (v + leftV + rightV + upV + downV) * 0.2f, v);

    F const q = u * u + v * v;
    F const s = L::narrow(4.0 / (V::sqrt(L::widen(q)) + 0.1));
    I const dx = L::trunc_to_int(u * s);
    I const dy = L::trunc_to_int(v * s);
    // Finite velocities step at most 4 cells.
    I const far = (dx < V::splat(-1000)) | (dx > V::splat(1000)) | (dy < V::splat(-1000)) | (dy > V::splat(1000));
    if (V::any(marked & far))
        return false;
    // Unmarked lanes may hold anything: their steps are put to 0.
    I const kk = V::iota() + V::splat(int(k));
    I const t = kk + V::sel(far, I{}, dx) + V::sel(far, I{}, dy) * V::splat(int(stride));
    I const inside = (t > I{}) & (t < V::splat(int(p.size)));
    I const at = V::sel(inside, t, kk);
    I const own = (t == kk) & (m > V::splat(3.0f));
    I const flowOfPaper = L::trunc_to_int((1.0f - paperK) * 510.0f);
    I const deepFlow = V::sel(flowOfPaper < V::splat(f.flowMax), flowOfPaper, V::splat(f.flowMax));
    // Still or evenly moving water looks ahead by one step for the whole
    // block: its damping cells lie side by side, and plain loads read them
    // for a fraction of the gathers' time.
    int const step = at[0] - int(k);
    I flowT;
    F massT;
    if (!V::any(at - kk != V::splat(step))) {
        flowT = V::load(p.flow + k + step);
        massT = V::load(mass + k + step);
    } else {
        flowT = reinterpret_cast<I>(V::gather(reinterpret_cast<float const*>(p.flow), at));
        massT = V::gather(mass, at);
    }
    I const fl = V::sel(own, deepFlow, flowT);
    F const damp = V::clamp(massT - f.waterSpeed + L::to_float(fl) * 0.011764707f, 0.05f, 1.0f);
    u = V::sel(inside, u * damp, u);
    v = V::sel(inside, v * damp, v);

    float* const out = p.uvDiffused + 2 * k;
    F oldU, oldV;
    V::load_pairs(out, oldU, oldV);
    V::store_pairs(out, V::sel(marked, V::clamp(u, -f.limit, f.limit), oldU),
                   V::sel(marked, V::clamp(v, -f.limit, f.limit), oldV));
    return true;
}

// The light diffusion of N cells from k on.
template <int N>
VELLORA_PIXEL_INLINE void diffuse_light_block(DiffuseRowPlanes const& p, DiffuseRowFactors const& f,
                                              std::ptrdiff_t k)
{
    using V = DiffuseVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked))
        return;
    std::ptrdiff_t const stride = p.stride;
    float const* const c = p.uv + 2 * k;
    auto const [cu, cv, leftU, leftV, rightU, rightV, upU, upV, downU, downV] = V::cross(c, stride);
    I const blurred = V::load(p.mass + k) > V::splat(f.massLimit2);
    F const u = V::sel(blurred, 0.2f * (upU + downU + cu + leftU + rightU), cu);
    F const v = V::sel(blurred, 0.2f * (upV + downV + cv + leftV + rightV), cv);
    float* const out = p.uvDiffused + 2 * k;
    F oldU, oldV;
    V::load_pairs(out, oldU, oldV);
    V::store_pairs(out, V::sel(marked, V::clamp(u, -f.limit, f.limit), oldU),
                   V::sel(marked, V::clamp(v, -f.limit, f.limit), oldV));
}

template <int N>
int diffuse_light_blocks(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        diffuse_light_block<N>(p, f, row + x);
    return x;
}

// Whole blocks of cells x0 .. x1 of row y, up to the first the cell loop
// must take; returns the column after them.
template <int N>
int diffuse_blocks(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        if (!diffuse_block<N>(p, f, row + x))
            break;
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_diffuse_rows
