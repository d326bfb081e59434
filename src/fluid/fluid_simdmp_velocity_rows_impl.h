#pragma once

// The velocity passes over N-cell vectors; included once per instruction
// set. Every lane repeats the operations of its cell's scalar body
// (fluid_simdmp_velocity_cell.h) in the same order, and a lane whose cell
// takes no part keeps its old value, so the bits equal the cell loop's.

#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_simdmp_vectors.h"
#include "fluid/fluid_simdmp_velocity_cell.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

template <int N>
struct VelocityVectors : CellVectors<N>
{
    using Base = CellVectors<N>;
    using F = typename Base::F;
    using I = typename Base::I;
    using Base::sel;

    static F slope(F before, F at, F after)
    {
        I const down = before > at;
        I const up = after > at;
        return sel(down, sel(up, before - after, at - after), sel(up, before - at, before - after));
    }
};

// The row's blocks start on N-cell boundaries from column 16, so that every
// vector, and every neighbour vector, lies inside the plane; lanes outside
// x0 .. x1 are stored back unchanged.
template <int N>
inline int first_block(int x0)
{
    return 16 + (x0 - 16) / N * N;
}

template <int N>
void smooth_row(VelocityPlanes const& p, float massLimit, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float const* const u = p.u + row;
    float const* const v = p.v + row;
    float const* const mass = p.mass + row;
    float* const t1 = p.temp1 + row;
    float* const t2 = p.temp2 + row;
    F const limit = V::splat(massLimit);
    F const fifth = V::splat(0.2f);
    I const lane = V::iota();
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const take = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(mass + x) > limit);
        if (!V::any(take))
            continue;
        F const su = ((((V::load(u + x - 1) + V::load(u + x)) + V::load(u + x + 1)) + V::load(u + x - s)) +
                      V::load(u + x + s)) *
                     fifth;
        F const sv = ((((V::load(v + x - 1) + V::load(v + x)) + V::load(v + x + 1)) + V::load(v + x - s)) +
                      V::load(v + x + s)) *
                     fifth;
        V::store(t1 + x, V::sel(take, su, V::load(t1 + x)));
        V::store(t2 + x, V::sel(take, sv, V::load(t2 + x)));
    }
}

template <int N>
void force_row(VelocityPlanes const& p, ForceParams const& f, RowKicks kicks, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    using L = typename V::L;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float* const U = p.u + row;
    float* const Vv = p.v + row;
    float const* const mass = p.mass + row;
    float const* const midA = p.midA + row;
    float const* const paper = p.paper + row;
    std::int32_t const* const marks = p.changeMap + row;
    I const lane = V::iota();
    F const zero = {};
    F const massLimit = V::splat(f.massLimit);
    F const diffuse = V::splat(f.diffuseUV);
    F const plasterLimit = V::splat(f.plasterLimit);
    F const heavyLimit = V::splat(0.2f);
    F const five = V::splat(5.0f);
    F const drawScale = V::splat(kDrawScale);
    F const amplitude = V::splat(f.kickAmplitude);
    F const offset = V::splat(f.kickOffset);
    F const paintStruct = V::splat(f.paintStruct);
    F const lo = V::splat(-f.paintStructClamp);
    F const hi = V::splat(f.paintStructClamp);
    F const paperStruct = V::splat(f.paperStruct);
    F const paperScale = V::splat(kPaperSlopeScale);
    F const tiltX = V::splat(f.tiltSpeedX);
    F const tiltY = V::splat(f.tiltSpeedY);
    bool const kicksOn = f.kickAmplitude > 0.0f;
    bool const paintOn = f.paintStruct > 0.0f;
    bool const paperOn = f.paperStruct > 0.0f;

    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const changed = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(marks + x) != I{});
        if (!V::any(changed))
            continue;
        F const m = V::load(mass + x);
        I const smoothed = m > massLimit;
        F const oldU = V::load(U + x);
        F const oldV = V::load(Vv + x);
        F u = V::sel(smoothed, V::load(p.temp1 + row + x), oldU);
        F v = V::sel(smoothed, V::load(p.temp2 + row + x), oldV);
        u = u + diffuse * (V::load(mass + x - 1) - V::load(mass + x + 1));
        v = v + diffuse * (V::load(mass + x - s) - V::load(mass + x + s));
        if (f.neighbourRadius >= 1) {
            I const pulled = changed & (m > zero);
            for (int i = 0; i < N; ++i) {
                if (!pulled[i])
                    continue;
                float lu = u[i];
                float lv = v[i];
                neighbour_force<N>(p, f, x + i, y, m[i], lu, lv);
                u[i] = lu;
                v[i] = lv;
            }
        }
        I const plastered = plasterLimit <= V::load(p.densA + row + x) + V::load(midA + x);
        I const heavy = m > heavyLimit;
        if (kicksOn) {
            F const ku = L::to_float(V::load(kicks.first + x)) * drawScale * amplitude - offset;
            F const kv = L::to_float(V::load(kicks.second + x)) * drawScale * amplitude - offset;
            I const kicked = ~plastered;
            u = V::sel(kicked, V::sel(heavy, u + ku, u + ku * five * m), u);
            v = V::sel(kicked, V::sel(heavy, v + kv, v + kv * five * m), v);
        }
        I paint = {};
        if (paintOn) {
            paint = plastered;
            F const sx = V::slope(V::load(midA + x - 1), V::load(midA + x), V::load(midA + x + 1));
            F const sy = V::slope(V::load(midA + x - s), V::load(midA + x), V::load(midA + x + s));
            u = V::sel(paint, u + V::min(V::max(paintStruct * sx, lo), hi), u);
            v = V::sel(paint, v + V::min(V::max(paintStruct * sy, lo), hi), v);
        }
        if (paperOn) {
            F const gx = V::slope(V::load(paper + x - 1), V::load(paper + x), V::load(paper + x + 1)) * paperScale;
            F const gy = V::slope(V::load(paper + x - s), V::load(paper + x), V::load(paper + x + s)) * paperScale;
            I const rough = ~paint;
            u = V::sel(rough, V::sel(heavy, u + gx * paperStruct, u + gx * paperStruct * five * m), u);
            v = V::sel(rough, V::sel(heavy, v + gy * paperStruct, v + gy * paperStruct * five * m), v);
        }
        if (f.tiltSpeedX != 0.0f)
            u = u + tiltX * m;
        if (f.tiltSpeedY != 0.0f)
            v = v + tiltY * m;
        F const flow = V::load(p.flow + row + x);
        V::store(U + x, V::sel(changed, u * flow, oldU));
        V::store(Vv + x, V::sel(changed, v * flow, oldV));
    }
}

template <int N>
void copy_row(VelocityPlanes const& p, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using I = typename V::I;
    std::int64_t const row = std::int64_t(y) * p.stride;
    I const lane = V::iota();
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const changed = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(p.changeMap + row + x) != I{});
        float* const t1 = p.temp1 + row + x;
        float* const t2 = p.temp2 + row + x;
        V::store(t1, V::sel(changed, V::load(p.u + row + x), V::load(t1)));
        V::store(t2, V::sel(changed, V::load(p.v + row + x), V::load(t2)));
    }
}

template <int N>
void advect_row(VelocityPlanes const& p, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    using L = typename V::L;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float const* const t1 = p.temp1;
    float const* const t2 = p.temp2;
    I const lane = V::iota();
    F const zero = {};
    F const one = V::splat(1.0f);
    F const left = V::splat(16.0f);
    F const right = V::splat(float(p.width + 16));
    F const bottom = V::splat(float(p.height + 1));
    F const fy0 = V::splat(float(y));
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const inside = (xs >= V::splat(x0)) & (xs <= V::splat(x1));
        I const changed = inside & (V::load(p.changeMap + row + x) != I{});
        F const oldU = V::load(p.u + row + x);
        F const oldV = V::load(p.v + row + x);
        F const X = L::to_float(xs) - V::load(t1 + row + x);
        F const Y = fy0 - V::load(t2 + row + x);
        I const moved = changed & (X >= left) & (X < right) & (Y >= one) & (Y < bottom);
        // Lanes out of range convert a harmless point instead of theirs.
        F const Xs = V::sel(moved, X, left);
        F const Ys = V::sel(moved, Y, one);
        I const ix = L::trunc_to_int(Xs);
        I const iy = L::trunc_to_int(Ys);
        F const fx = Xs - L::to_float(ix);
        F const fy = Ys - L::to_float(iy);
        F const w00 = (one - fx) * (one - fy);
        F const w10 = fx * (one - fy);
        F const w01 = (one - fx) * fy;
        F const w11 = fx * fy;
        // The planes hold fewer than 2^31 cells (Init), so the corner
        // indices fit the lanes.
        I const k = iy * V::splat(int(s)) + ix;
        I const ks = k + V::splat(int(s));
        F u00, u10, u01, u11, v00, v10, v01, v11;
        V::gather_pairs(t1, k, u00, u10);
        V::gather_pairs(t1, ks, u01, u11);
        V::gather_pairs(t2, k, v00, v10);
        V::gather_pairs(t2, ks, v01, v11);
        F const nu = w00 * u00 + w10 * u10 + w01 * u01 + w11 * u11;
        F const nv = w00 * v00 + w10 * v10 + w01 * v01 + w11 * v11;
        I const stopped = inside & ~changed;
        V::store(p.u + row + x, V::sel(moved, nu, V::sel(stopped, zero, oldU)));
        V::store(p.v + row + x, V::sel(moved, nv, V::sel(stopped, zero, oldV)));
    }
}

template <int N, bool ZeroPressure>
void divergence_row(VelocityPlanes const& p, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float const* const u = p.u + row;
    float const* const v = p.v + row;
    I const lane = V::iota();
    F const zero = {};
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const changed = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(p.changeMap + row + x) != I{});
        F const d = V::load(v + x - s) - V::load(u + x + 1) + V::load(u + x - 1) - V::load(v + x + s);
        float* const t2 = p.temp2 + row + x;
        V::store(t2, V::sel(changed, d, V::load(t2)));
        if (ZeroPressure) {
            float* const t1 = p.temp1 + row + x;
            V::store(t1, V::sel(changed, zero, V::load(t1)));
        }
    }
}

template <int N>
void pressure_row(VelocityPlanes const& p, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float const* const t2 = p.temp2 + row;
    I const lane = V::iota();
    F const quarter = V::splat(0.25f);
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const changed = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(p.changeMap + row + x) != I{});
        F const around = ((V::load(t2 + x + 1) + V::load(t2 + x - 1)) + V::load(t2 + x - s)) + V::load(t2 + x + s);
        F const q = (V::load(t2 + x) + quarter * around) * quarter;
        float* const t1 = p.temp1 + row + x;
        V::store(t1, V::sel(changed, q, V::load(t1)));
    }
}

template <int N>
void correct_row(VelocityPlanes const& p, float projectForce, int y, int x0, int x1)
{
    using V = VelocityVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    using D = typename V::D;
    using L = typename V::L;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float const* const t1 = p.temp1 + row;
    I const lane = V::iota();
    D const half = V::splat(0.5 * double(projectForce));
    for (int x = first_block<N>(x0); x <= x1; x += N) {
        I const xs = lane + V::splat(x);
        I const changed = (xs >= V::splat(x0)) & (xs <= V::splat(x1)) & (V::load(p.changeMap + row + x) != I{});
        if (!V::any(changed))
            continue;
        D const k = half * L::widen(V::load(p.flow + row + x));
        F const oldU = V::load(p.u + row + x);
        F const oldV = V::load(p.v + row + x);
        D const dx = L::widen(V::load(t1 + x + 1)) - L::widen(V::load(t1 + x - 1));
        D const dy = L::widen(V::load(t1 + x + s)) - L::widen(V::load(t1 + x - s));
        F const nu = L::narrow(L::widen(oldU) - k * dx);
        F const nv = L::narrow(L::widen(oldV) - k * dy);
        V::store(p.u + row + x, V::sel(changed, nu, oldU));
        V::store(p.v + row + x, V::sel(changed, nv, oldV));
    }
}

template <int N>
VelocityRows make_velocity_rows()
{
    VelocityRows rows{};
    rows.smooth = &smooth_row<N>;
    rows.force = &force_row<N>;
    rows.copy = &copy_row<N>;
    rows.advect = &advect_row<N>;
    rows.divergence[0] = &divergence_row<N, false>;
    rows.divergence[1] = &divergence_row<N, true>;
    rows.pressure = &pressure_row<N>;
    rows.correct = &correct_row<N>;
    return rows;
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
