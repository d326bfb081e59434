#pragma once

// The drying pass over N-cell vectors; included once per instruction set.
// Every lane repeats the operations of dry_cell (fluid_simdmp_dry_cell.h) in
// the same order, each branch a lane mask; a lane outside the span keeps its
// values. The one thing a lane cannot know beforehand is whether the cell to
// its left ends the pass with more than 10 of carried pigment, which its edge
// count reads: each block first takes the old amount for it, then compares
// with what the lane to the left came to, and in the rare block where one
// differs works the block out again with the amounts it came to, until none
// differs. Lane 0 reads the finished cell before the block, so each round
// settles at least one more lane.

#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_simdmp_dry_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

// Half of N lanes as doubles: one register of the set.
template <int N>
struct HalfDoubles;
template <>
struct HalfDoubles<4>
{
    typedef double T __attribute__((vector_size(16)));
};
template <>
struct HalfDoubles<8>
{
    typedef double T __attribute__((vector_size(32)));
};
template <>
struct HalfDoubles<16>
{
    typedef double T __attribute__((vector_size(64)));
};

template <int N>
struct DryVectors : CellVectors<N>
{
    using Base = CellVectors<N>;
    using L = typename Base::L;
    using F = typename Base::F;
    using I = typename Base::I;
    using D = typename Base::D;
    using H = typename HalfDoubles<N>::T;
    using Base::sel;
    using Base::splat;

    // std::max(x, 0.0) and std::clamp(x, 0.0, 1.0) of the double lanes, a
    // register at a time: compared whole, the compiler takes the lanes
    // apart one by one.
    static D max0(D x)
    {
        H h[2];
        std::memcpy(h, &x, sizeof x);
        for (H& v : h)
            v = v < H{} ? H{} : v;
        std::memcpy(&x, h, sizeof x);
        return x;
    }
    static D clamp01(D x)
    {
        H h[2];
        std::memcpy(h, &x, sizeof x);
        H one;
        for (int i = 0; i < N / 2; ++i)
            one[i] = 1.0;
        for (H& v : h)
            v = v < H{} ? H{} : (one < v ? one : v);
        std::memcpy(&x, h, sizeof x);
        return x;
    }
};

template <int N, bool kEvaporate>
void dry_row_of(DryPlanes const& p, DryFactors const& f, int y, int x0, int x1)
{
    using V = DryVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    using D = typename V::D;
    std::int64_t const s = p.stride;
    std::int64_t const row = std::int64_t(y) * s;
    float* const mass = p.mass + row;
    float* const flow = p.flow + row;
    float* const densA = p.densA + row;
    float* const midA = p.midA + row;
    float const* const paper = p.paper + row;
    float* dens[3];
    float* mid[3];
    for (int i = 0; i < 3; ++i) {
        dens[i] = p.dens[i] + row;
        mid[i] = p.mid[i] + row;
    }

    F const zero = {};
    F const one = V::splat(1.0f);
    F const ten = V::splat(10.0f);
    F const full = V::splat(3000.0f);
    F const waterTiny = V::splat(dry_water_threshold());
    F const flowTiny = V::splat(dry_flow_threshold());
    F const flowDry = V::splat(f.flowDry);
    F const fifth = V::splat(0.2f);
    F const ninth = V::splat(0.11111111f);
    F const liftTiny = V::splat(1e-4f);
    I const nine = V::splat(9);
    D const done = V::splat(1.0);
    D const d128 = V::splat(128.0);
    D const d255 = V::splat(255.0);
    D const d2 = V::splat(2.0);
    D const dryme = V::splat(f.dryme);
    D const drymeEdge = V::splat(f.drymeEdge);
    D const drymeStruct = V::splat(f.drymeStruct);
    D const drymeSub = V::splat(f.drymeSub);
    D const paperFactor = V::splat(f.paperDryFactor);
    D const paperOffset = V::splat(f.paperDryOffset);
    D const wetme = V::splat(f.wetme);
    D const wetWater = V::splat(f.wetWater);
    // Lane i of the left neighbours: lane i - 1 of the block, lane 0 from
    // the second vector's lane 0.
    I shiftIn;
    for (int i = 0; i < N; ++i)
        shiftIn[i] = i == 0 ? N : i - 1;

    for (int x = x0 & ~(N - 1); x <= x1; x += N) {
        I const act = V::in_span(x, x0, x1);
        F const m0 = V::load(mass + x);
        F const flow0 = V::load(flow + x);
        F const densA0 = V::load(densA + x);
        F const midA0 = V::load(midA + x);
        F dens0[3];
        F mid0[3];
        for (int i = 0; i < 3; ++i) {
            dens0[i] = V::load(dens[i] + x);
            mid0[i] = V::load(mid[i] + x);
        }

        // What does not depend on the cell to the left.
        I const low = act & (m0 < waterTiny);
        F const midAStart = V::sel(low, midA0 + densA0, midA0);
        F const mStart = V::sel(low, zero, m0);
        F const densAStart = V::sel(low, zero, densA0);
        F fl = flow0 * flowDry;
        fl = V::sel(fl < flowTiny, zero, fl);
        I const wet = act & (mStart > zero);
        F const flowOut = V::sel(act, V::sel(wet, V::min(V::max(fl, fifth * mStart), one), fl), flow0);
        V::store(flow + x, flowOut);
        if (!V::any(wet)) {
            // Neither evaporation nor lifting: only the nearly dry cells change.
            V::store(mass + x, mStart);
            V::store(densA + x, densAStart);
            V::store(midA + x, midAStart);
            continue;
        }
        // The edge count but for the cell to the left, as minus the count,
        // and the parts of the water left that do not depend on it.
        I others = {};
        D paperPart = {};
        D waterPart = {};
        if (kEvaporate) {
            others = (V::load(densA + x - s - 1) > ten) + (V::load(densA + x - s) > ten) +
                     (V::load(densA + x - s + 1) > ten) + (densA0 > ten) + (V::load(densA + x + 1) > ten) +
                     (V::load(densA + x + s - 1) > ten) + (V::load(densA + x + s) > ten) +
                     (V::load(densA + x + s + 1) > ten);
            D const paperTerm = paperFactor * (L::widen(V::load(paper + x)) + d128) / d255 + paperOffset - d2;
            paperPart = paperTerm * drymeStruct;
            waterPart = drymeSub * L::widen(mStart);
        }

        I leftFull = V::load(densA + x - 1) > ten;
        F m, densAOut, midAOut, densOut[3], midOut[3];
        for (;;) {
            F dA = densAStart;
            F mA = midAStart;
            m = mStart;
            F md[3] = {mid0[0], mid0[1], mid0[2]};
            if (kEvaporate) {
                I const k = -(others + leftFull);
                F const e = V::sel(k < nine, L::to_float(k) * ninth - one, zero);
                D const left = (drymeEdge * L::widen(e) + paperPart) * dryme + waterPart;
                F const mLeft = L::narrow(left);
                // max(0.0, left) taken after the narrowing: the same float.
                F const mN = V::sel(zero < mLeft, mLeft, zero);
                F r = mN / m;
                r = V::sel(r < zero, zero, r);
                r = V::sel(one < r, one, r);
                F const q = (one - r) * dA;
                I const midFull = ~(mA < full);
                F const a = V::opacity(p.table, mA);
                F const b = V::opacity(p.table, q);
                I const direct = (midFull & (q >= full)) | (a <= zero);
                F const v = (one - b) * a;
                F const sc = one / (b + v);
                for (int i = 0; i < 3; ++i)
                    md[i] = V::sel(wet, V::sel(direct, dens0[i], (md[i] * v + dens0[i] * b) * sc), md[i]);
                mA = V::sel(wet, mA + q, mA);
                F const dq = dA - q;
                dA = V::sel(wet, V::sel(dq < zero, zero, dq), dA);
                m = V::sel(wet, mN, m);
            }

            // Standing water lifts some of the settled pigment back.
            I const lifts = act & (m > zero) & (mA > zero);
            F ds[3] = {dens0[0], dens0[1], dens0[2]};
            if (V::any(lifts)) {
                F const j = V::opacity(p.table, dA);
                F const kk = V::opacity(p.table, mA);
                D const w = V::max0(L::widen(m) - L::widen(j));
                F const lift = L::narrow(V::clamp01((w * wetWater + done) * wetme));
                F M = lift * kk;
                M = V::sel(M < liftTiny, zero, M);
                F const g = mA * lift;
                I const mixes = j > zero;
                F const jj = j * (one - M);
                F const sc = one / (M + jj);
                for (int i = 0; i < 3; ++i)
                    ds[i] = V::sel(lifts, V::sel(mixes, (dens0[i] * jj + md[i] * M) * sc, md[i]), dens0[i]);
                dA = V::sel(lifts, dA + g, dA);
                F const mg = mA - g;
                mA = V::sel(lifts, V::sel(mg < zero, zero, mg), mA);
            }
            densAOut = dA;
            midAOut = mA;
            for (int i = 0; i < 3; ++i) {
                densOut[i] = ds[i];
                midOut[i] = md[i];
            }
            if (!kEvaporate)
                break;
            // Lane i's left neighbour as it came out: lane i - 1, and lane 0's
            // as read.
            I const cameTo = V::shuffle(densAOut > ten, leftFull, shiftIn);
            if (!V::any((cameTo ^ leftFull) & wet))
                break;
            leftFull = cameTo;
        }
        V::store(mass + x, m);
        V::store(densA + x, densAOut);
        V::store(midA + x, midAOut);
        for (int i = 0; i < 3; ++i) {
            V::store(dens[i] + x, densOut[i]);
            V::store(mid[i] + x, midOut[i]);
        }
    }
}

template <int N>
void dry_row(DryPlanes const& p, DryFactors const& f, int y, int x0, int x1)
{
    if (f.evaporate)
        dry_row_of<N, true>(p, f, y, x0, x1);
    else
        dry_row_of<N, false>(p, f, y, x0, x1);
}

template <int N>
DryRows make_dry_rows()
{
    DryRows rows{};
    rows.dry = &dry_row<N>;
    return rows;
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
