#pragma once

// The transport and rendering rows over N-cell vectors; included once per
// instruction set. Each row is walked in blocks that start on a multiple of
// N, so a block never leaves its row (rows are padded to 16 cells); lanes
// outside the box or unmarked keep their values by selection. The
// arithmetic is that of the cell loop, operation for operation.

#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_simdmp_transport_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

template <int N>
struct TransportVectors : CellVectors<N>
{
    using Base = CellVectors<N>;
    using L = typename Base::L;
    using F = typename Base::F;
    using I = typename Base::I;
    using Base::sel;
    using Base::splat;

    static F clamp(F v, F lo, F hi) { return sel(v < lo, lo, sel(hi < v, hi, v)); }
    // clamp(tint + trunc(v), 0, 255); a value beyond +-1000 gives the same
    // byte as 1000, and not a number gives 0.
    static I to_byte(F v, I tint)
    {
        F c = sel(v > splat(-1000.0f), v, splat(-1000.0f));
        c = sel(c < splat(1000.0f), c, splat(1000.0f));
        I const i = L::trunc_to_int(c) + tint;
        return sel(i < I{}, I{}, sel(i > splat(255), splat(255), i));
    }
    // The private table's value of each lane whose amount lies in (0, 3000).
    static F table_at(float const* table, F amount)
    {
        I const inside = (amount > F{}) & (amount < splat(3000.0f));
        return sel(inside, Base::gather(table, L::trunc_to_int(sel(inside, amount, F{}))), F{});
    }
};

template <int N>
float prepare_row(TransportPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    using L = typename V::L;
    std::int64_t const row = std::int64_t(y) * p.stride;
    F const force = V::splat(p.force);
    I const magnitude = V::splat(0x7FFFFFFF);
    I const none = V::splat(kNoCorner);
    I const ys = V::splat(y);
    I const centre = V::splat(128 + 256 * 128);
    F const yf = V::splat(float(y));
    F const left = V::splat(16.0f);
    F const right = V::splat(float(p.width + 16));
    F const top = V::splat(1.0f);
    F const bottom = V::splat(float(p.height + 1));
    F reach{};
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (!V::any(m)) {
            V::store(p.corners + c, none);
            continue;
        }
        F const dx = V::load(p.u + c) * force;
        F const dy = V::load(p.v + c) * force;
        // Where the departure point draws, as the scatter finds it.
        I const xs = V::iota() + V::splat(xb);
        F const X = L::to_float(xs) - dx;
        F const Y = yf - dy;
        I const on = m & (X >= left) & (X < right) & (Y >= top) & (Y < bottom);
        I const ix = L::trunc_to_int(V::sel(on, X, left));
        I const iy = L::trunc_to_int(V::sel(on, Y, top));
        V::store(p.corners + c, V::sel(on, centre + (ix - xs) + (iy - ys) * V::splat(256), none));
        V::store(p.temp1 + c, V::sel(m, F{}, V::load(p.temp1 + c)));
        V::store(p.temp2 + c, V::sel(m, F{}, V::load(p.temp2 + c)));
        V::store(p.work[0] + c, V::sel(m, dx, V::load(p.work[0] + c)));
        V::store(p.work[1] + c, V::sel(m, dy, V::load(p.work[1] + c)));
        // A comparison with not a number fails, so it never enters.
        F const across = reinterpret_cast<F>(reinterpret_cast<I>(dx) & magnitude);
        F const down = reinterpret_cast<F>(reinterpret_cast<I>(dy) & magnitude);
        reach = V::sel(m & (across > reach), across, reach);
        reach = V::sel(m & (down > reach), down, reach);
    }
    float most = 0.0f;
    for (int i = 0; i < N; ++i)
        most = reach[i] > most ? reach[i] : most;
    return most;
}

// The scatter's additions, gathered per corner cell. The cells that add
// into a corner cell lie within the reach around it; taken row by row, left
// to right, they add in the scatter's order, with the scatter's weights.
template <int N>
void gather_row(TransportPlanes const& p, int bx0, int by0, int bx1, int by1, GatherReach reach, int y, int cx0,
                int cx1)
{
    using V = TransportVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    F const one = V::splat(1.0f);
    using U = typename L::U;
    U const zero = U{};
    U const column = L::as_uint(V::splat(1));
    U const line = L::as_uint(V::splat(256));
    U const apart = L::as_uint(V::splat(~0x101));
    // The code of column x - 1 and row y - 1 of the cell itself.
    U const base = L::as_uint(V::splat(127 + 256 * 127));
    for (int xb = cx0 & ~(N - 1); xb <= cx1; xb += N) {
        std::int64_t const c = row + xb;
        I const xs = V::iota() + V::splat(xb);
        I const span = V::in_span(xb, cx0, cx1);
        F const amount = V::load(p.dens[3] + c);
        F const water = V::load(p.mass + c);
        F t1 = V::load(p.temp1 + c);
        F t2 = V::load(p.temp2 + c);
        for (int ey = -reach.before; ey <= reach.after; ++ey) {
            int const yd = y + ey;
            if (yd < by0 || yd > by1)
                continue;
            F const yf = V::splat(float(yd));
            for (int ex = -reach.before; ex <= reach.after; ++ex) {
                std::int64_t const d = std::int64_t(yd) * s + xb + ex;
                I const xd = xs + V::splat(ex);
                // The departure cell (xd, yd) draws on this corner when its
                // corner column is x - 1 or x and its row y - 1 or y: its
                // code less that of column x - 1 and row y - 1 is then 0 or 1
                // plus 0 or 256, bit 0 set where this is the point's own
                // column, bit 8 where it is its own row.
                U const rel = L::as_uint(V::load(p.corners + d)) - base + L::as_uint(V::splat(ex + 256 * ey));
                I const hit = span & (xd >= V::splat(bx0)) & (xd <= V::splat(bx1)) & ((rel & apart) == zero);
                // No test whether any lane hits: where the points scatter
                // every way, that branch goes wrong every other time and
                // costs more than the lanes' work.
                F const X = L::to_float(xd) - V::load(p.work[0] + d);
                F const Y = yf - V::load(p.work[1] + d);
                F const Xs = V::sel(hit, X, one);
                F const Ys = V::sel(hit, Y, one);
                F const fx = Xs - L::to_float(L::trunc_to_int(Xs));
                F const fy = Ys - L::to_float(L::trunc_to_int(Ys));
                F const w = V::sel((rel & column) != zero, one - fx, fx) * V::sel((rel & line) != zero, one - fy, fy);
                t1 = V::sel(hit, t1 + w * amount, t1);
                t2 = V::sel(hit, t2 + w * water, t2);
            }
        }
        V::store(p.temp1 + c, t1);
        V::store(p.temp2 + c, t2);
    }
}

// The departure points of a block found with vectors, their additions made
// one point at a time in lane order.
template <int N>
void scatter_row(TransportPlanes const& p, int y, int x0, int x1, int rowLo, int rowHi)
{
    using V = TransportVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    int const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    F const one = V::splat(1.0f);
    F const left = V::splat(16.0f);
    F const right = V::splat(float(p.width + 16));
    F const top = V::splat(1.0f);
    F const bottom = V::splat(float(p.height + 1));
    F const yf = V::splat(float(y));
    I const lo = V::splat(rowLo);
    I const hi = V::splat(rowHi);
    float* const t1 = p.temp1;
    float* const t2 = p.temp2;
    float const* const amount = p.dens[3];
    float const* const water = p.mass;
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (!V::any(m))
            continue;
        F const X = L::to_float(V::iota() + V::splat(xb)) - V::load(p.work[0] + c);
        F const Y = yf - V::load(p.work[1] + c);
        I const on = m & (X >= left) & (X < right) & (Y >= top) & (Y < bottom);
        F const Xs = V::sel(on, X, left);
        F const Ys = V::sel(on, Y, top);
        I const ix = L::trunc_to_int(Xs);
        I const iy = L::trunc_to_int(Ys);
        F const fx = Xs - L::to_float(ix);
        F const fy = Ys - L::to_float(iy);
        F const w[4] = {(one - fx) * (one - fy), fx * (one - fy), (one - fx) * fy, fx * fy};
        I const at = iy * V::splat(s) + ix;
        unsigned const upper = V::bits(on & (iy >= lo) & (iy <= hi));
        I const below = iy + V::splat(1);
        unsigned const lower = V::bits(on & (below >= lo) & (below <= hi));
        for (unsigned todo = upper | lower; todo != 0; todo &= todo - 1) {
            int const i = __builtin_ctz(todo);
            std::int64_t const k = at[i];
            if (upper >> i & 1u) {
                t1[k] += w[0][i] * amount[k];
                t2[k] += w[0][i] * water[k];
                t1[k + 1] += w[1][i] * amount[k + 1];
                t2[k + 1] += w[1][i] * water[k + 1];
            }
            if (lower >> i & 1u) {
                std::int64_t const b = k + s;
                t1[b] += w[2][i] * amount[b];
                t2[b] += w[2][i] * water[b];
                t1[b + 1] += w[3][i] * amount[b + 1];
                t2[b + 1] += w[3][i] * water[b + 1];
            }
        }
    }
}

template <int N>
void ratios_row(TransportPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const row = std::int64_t(y) * p.stride;
    F const one = V::splat(1.0f);
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (!V::any(m))
            continue;
        F const a = V::load(p.dens[3] + c);
        F const mass = V::load(p.mass + c);
        F const t1 = V::load(p.temp1 + c);
        F const t2 = V::load(p.temp2 + c);
        I const r1 = m & (t1 > F{});
        I const r2 = m & (t2 > F{});
        V::store(p.temp1 + c, V::sel(r1, a / V::sel(r1, t1, one), t1));
        V::store(p.temp2 + c, V::sel(r2, mass / V::sel(r2, t2, one), t2));
        for (int k = 0; k < 3; ++k)
            V::store(p.work[k] + c, V::sel(m, V::load(p.dens[k] + c), V::load(p.work[k] + c)));
        V::store(p.work[3] + c, V::sel(m, a, V::load(p.work[3] + c)));
        V::store(p.work[4] + c, V::sel(m, mass, V::load(p.work[4] + c)));
    }
}

template <int N>
void distribute_row(TransportPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    int const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    F const force = V::splat(p.force);
    F const one = V::splat(1.0f);
    F const left = V::splat(16.0f);
    F const right = V::splat(float(p.width + 16));
    F const top = V::splat(1.0f);
    F const bottom = V::splat(float(p.height + 1));
    F const threshold = V::splat(colour_threshold());
    F const yf = V::splat(float(y));
    // Corner values of the departure points: the three colours, DensA and
    // Mass copies, then the two ratios; corners in the order (ix, iy),
    // (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1).
    enum
    {
        kR,
        kG,
        kB,
        kA,
        kM,
        kT1,
        kT2,
        kPlanes
    };
    float const* const src[kPlanes] = {p.work[0], p.work[1], p.work[2], p.work[3], p.work[4], p.temp1, p.temp2};
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (!V::any(m))
            continue;
        F const xf = L::to_float(V::iota() + xb);
        F const X = xf - V::load(p.u + c) * force;
        F const Y = yf - V::load(p.v + c) * force;
        I const on = m & (X >= left) & (X < right) & (Y >= top) & (Y < bottom);
        if (!V::any(on))
            continue;
        // Lanes that stay put read the corners of the canvas's first cell.
        F const Xs = V::sel(on, X, left);
        F const Ys = V::sel(on, Y, top);
        I const ix = L::trunc_to_int(Xs);
        I const iy = L::trunc_to_int(Ys);
        F const fx = Xs - L::to_float(ix);
        F const fy = Ys - L::to_float(iy);
        F const gx = one - fx;
        F const gy = one - fy;
        F const w[4] = {gx * gy, fx * gy, gx * fy, fx * fy};
        I const at = iy * s + ix;

        F corner[kPlanes][4];
        // Displacements below one cell put every corner in the 3 x 3 block
        // around the cell: whole-vector loads picked per lane, the same
        // values the loads lane by lane would give, without gathering.
        I const dx = V::sel(on, ix - (V::iota() + xb), I{});
        I const dy = V::sel(on, iy - V::splat(y), I{});
        I const far = (dx < V::splat(-1)) | (dx > I{}) | (dy < V::splat(-1)) | (dy > I{});
        if (!V::any(far) && c + s + 1 + N <= std::int64_t(s) * (p.height + 2)) {
            I const west = dx < I{};
            I const north = dy < I{};
            for (int q = 0; q < kPlanes; ++q) {
                float const* const b = src[q] + c;
                F const top0 = V::sel(west, V::load(b - s - 1), V::load(b - s));
                F const top1 = V::sel(west, V::load(b - s), V::load(b - s + 1));
                F const mid0 = V::sel(west, V::load(b - 1), V::load(b));
                F const mid1 = V::sel(west, V::load(b), V::load(b + 1));
                F const bot0 = V::sel(west, V::load(b + s - 1), V::load(b + s));
                F const bot1 = V::sel(west, V::load(b + s), V::load(b + s + 1));
                corner[q][0] = V::sel(north, top0, mid0);
                corner[q][1] = V::sel(north, top1, mid1);
                corner[q][2] = V::sel(north, mid0, bot0);
                corner[q][3] = V::sel(north, mid1, bot1);
            }
        } else {
            I const below = at + s;
            for (int q = 0; q < kPlanes; ++q) {
                V::gather_pairs(src[q], at, corner[q][0], corner[q][1]);
                V::gather_pairs(src[q], below, corner[q][2], corner[q][3]);
            }
        }

        F qa[4];
        F qm[4];
        for (int j = 0; j < 4; ++j) {
            qa[j] = w[j] * corner[kA][j];
            qm[j] = w[j] * corner[kM][j];
        }
        F const h = ((qa[0] + qa[1]) + qa[2]) + qa[3];
        I const colour = on & (h >= threshold);
        F const hs = V::sel(colour, h, one);
        for (int k = 0; k < 3; ++k) {
            F const sum =
                ((qa[0] * corner[k][0] + qa[1] * corner[k][1]) + qa[2] * corner[k][2]) + qa[3] * corner[k][3];
            V::store(p.dens[k] + c, V::sel(colour, sum / hs, V::load(p.dens[k] + c)));
        }

        F const ownA = V::load(p.work[3] + c);
        F const ownM = V::load(p.work[4] + c);
        F const ownT1 = V::load(p.temp1 + c);
        F const ownT2 = V::load(p.temp2 + c);
        I const partA = ownT1 > one;
        I const partM = ownT2 > one;
        F const keepA =
            V::sel(partA, ownA - ownA / V::sel(partA, ownT1, one), V::sel(ownT1 == F{}, ownA, F{}));
        F const keepM =
            V::sel(partM, ownM - ownM / V::sel(partM, ownT2, one), V::sel(ownT2 == F{}, ownM, F{}));
        F const sumA = (((qa[0] * V::min(corner[kT1][0], one) + qa[1] * V::min(corner[kT1][1], one)) +
                         qa[2] * V::min(corner[kT1][2], one)) +
                        qa[3] * V::min(corner[kT1][3], one)) +
                       keepA;
        F const sumM = (((qm[0] * V::min(corner[kT2][0], one) + qm[1] * V::min(corner[kT2][1], one)) +
                         qm[2] * V::min(corner[kT2][2], one)) +
                        qm[3] * V::min(corner[kT2][3], one)) +
                       keepM;
        V::store(p.dens[3] + c, V::sel(on, sumA, V::load(p.dens[3] + c)));
        V::store(p.mass + c, V::sel(on, sumM, V::load(p.mass + c)));
    }
}

// DensA + MidA at cell c.
template <int N>
typename TransportVectors<N>::F pigment(RenderPlanes const& p, std::int64_t c)
{
    using V = TransportVectors<N>;
    return V::load(p.dens[3] + c) + V::load(p.mid[3] + c);
}

// S(right) - S(left) + S(down) - S(up).
template <int N>
typename TransportVectors<N>::F raw_relief(RenderPlanes const& p, std::int64_t c)
{
    return ((pigment<N>(p, c + 1) - pigment<N>(p, c - 1)) + pigment<N>(p, c + p.stride)) - pigment<N>(p, c - p.stride);
}

template <int N>
void relief_row(RenderPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using I = typename V::I;
    std::int64_t const row = std::int64_t(y) * p.stride;
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (V::any(m))
            V::store(p.work1 + c, V::sel(m, raw_relief<N>(p, c), V::load(p.work1 + c)));
    }
}

template <int N>
void smooth_row(RenderPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    int const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    F const c0 = V::splat(p.smoothing);
    F const c1 = V::splat(1.0f - p.smoothing);
    float const* const w1 = p.work1;
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const m = V::in_span(xb, x0, x1) & (V::load(p.changeMap + c) != 0);
        if (!V::any(m))
            continue;
        F const around = ((V::load(w1 + c + 1) + V::load(w1 + c - 1)) + V::load(w1 + c - s)) + V::load(w1 + c + s);
        V::store(p.work5 + c, V::sel(m, V::load(w1 + c) * c0 + around * c1, V::load(p.work5 + c)));
    }
}

template <int N, int kPlaster>
void render_row(RenderPlanes const& p, int y, int x0, int x1)
{
    using V = TransportVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const row = std::int64_t(y) * p.stride;
    bool const draws = p.image && y - 1 < p.imageHeight;
    std::uint8_t* const pixels = draws ? p.image + 4 * std::int64_t(y - 1) * p.imageWidth : nullptr;
    F const one = V::splat(1.0f);
    F const limit = V::splat(p.limit);
    I const tint = V::splat(p.tint);
    for (int xb = x0 & ~(N - 1); xb <= x1; xb += N) {
        std::int64_t const c = row + xb;
        I const inside = V::in_span(xb, x0, x1);
        I const marks = V::load(p.changeMap + c);
        // Every cell of the box ends unmarked with Temp1 0.
        V::store(p.changeMap + c, V::sel(inside, I{}, marks));
        V::store(p.temp1 + c, V::sel(inside, F{}, V::load(p.temp1 + c)));
        I const drawn = inside & (marks != 0) & (V::iota() + (xb - 16) < p.imageWidth);
        if (!draws || !V::any(drawn))
            continue;

        F const t = (V::load(p.paper + c) + V::splat(128.0f)) * V::splat(0.003921569f);
        F light = t * V::splat(100.0f) - V::splat(40.0f);
        F const base = (t - one) * V::splat(50.0f) + V::splat(255.0f);
        F const densA = V::load(p.dens[3] + c);
        F const midA = V::load(p.mid[3] + c);
        if (kPlaster != kPlasterOff) {
            F const S = densA + midA;
            F const relief = kPlaster == kPlasterSmoothed ? V::load(p.work5 + c) : raw_relief<N>(p, c);
            F const k = V::min((S - limit) * V::splat(p.blendSpeed), one);
            light = V::sel(limit < S, light * (one - k) + k * V::min(S, V::splat(p.lightCap)), light);
            light = light + V::clamp(relief * V::splat(p.shiness), V::splat(-40.0f), V::splat(40.0f));
        }

        F colour[3] = {base, base, base};
        F const o = V::sel(midA < V::splat(3000.0f), V::min(V::table_at(p.table, midA), one), one);
        I const settled = (midA > F{}) & (o > F{});
        if (V::any(settled)) {
            for (int k = 0; k < 3; ++k)
                colour[k] = V::sel(settled,
                                   o * (V::splat(0.9f) * V::load(p.mid[k] + c) + light) + (one - o) * base, colour[k]);
        }
        F const a = V::sel(densA < V::splat(3000.0f), V::min(V::table_at(p.table, densA), one), one);
        I const carried = (densA > F{}) & (a > F{});
        if (V::any(carried)) {
            for (int k = 0; k < 3; ++k)
                colour[k] =
                    V::sel(carried, colour[k] * (one - a) + (V::load(p.dens[k] + c) + light) * a, colour[k]);
        }
        I const wet = tint & (V::load(p.flow + c) > F{});
        I const word = V::to_byte(colour[2], wet) | (V::to_byte(colour[1], wet) << 8) |
                       (V::to_byte(colour[0], I{}) << 16) | V::splat(int(0xFF000000u));

        std::uint8_t* const out = pixels + 4 * std::int64_t(xb - 16);
        if (xb - 16 + N <= p.imageWidth) {
            I old;
            std::memcpy(&old, out, sizeof old);
            I const merged = V::sel(drawn, word, old);
            std::memcpy(out, &merged, sizeof merged);
        } else {
            for (int i = 0; i < N; ++i) {
                if (drawn[i]) {
                    std::int32_t const w = word[i];
                    std::memcpy(out + 4 * i, &w, 4);
                }
            }
        }
    }
}

template <int N>
void paper_row(float const* paper, std::uint8_t* out, int count)
{
    using V = TransportVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    for (int x = 0; x < count; x += N) {
        F const g = (V::load(paper + x) + V::splat(128.0f)) * V::splat(0.19607845f);
        F const lifted = g + V::splat(205.0f);
        I const grey = V::sel(g > V::splat(50.0f), V::splat(255), L::trunc_to_int(V::sel(lifted > F{}, lifted, F{})));
        I const word = grey | (grey << 8) | (grey << 16) | V::splat(int(0xFF000000u));
        if (x + N <= count) {
            std::memcpy(out + 4 * std::int64_t(x), &word, sizeof word);
        } else {
            for (int i = 0; x + i < count; ++i) {
                std::int32_t const w = word[i];
                std::memcpy(out + 4 * std::int64_t(x + i), &w, 4);
            }
        }
    }
}

template <int N>
TransportRows make_transport_rows()
{
    return TransportRows{&prepare_row<N>,
                         &gather_row<N>,
                         &scatter_row<N>,
                         &ratios_row<N>,
                         &distribute_row<N>,
                         &relief_row<N>,
                         &smooth_row<N>,
                         {&render_row<N, kPlasterOff>, &render_row<N, kPlasterRaw>, &render_row<N, kPlasterSmoothed>},
                         &paper_row<N>};
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
