#pragma once

// The plain engine's transport over N-cell vectors; included once per
// instruction set. Every lane repeats the operations of the cell loop
// (fluid_distribute_rows.cpp) in the same order; the four cells a lane
// traces back to are read by gathers of neighbouring pairs, and the branches
// are lane masks: unmarked lanes take their source values, and a lane with
// too little incoming pigment keeps the colour it had.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_distribute_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_distribute_rows {
inline namespace VELLORA_ISA {

// The four cells b, b + 1, b + stride, b + stride + 1 of every lane of a
// plane. Where the widest set has them and every lane's cells lie in the
// rows y - 1 .. y + 1 within a window of 2N columns from xb - N / 2 (the
// water moving less than a cell down or up and a few across), each row of
// the window is read whole and spread by lane permutes; elsewhere they are
// gathered. Both read the same floats.
template <int N>
struct CornerReads
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;

#if defined(__AVX512F__)
    bool window = false;
    std::ptrdiff_t base = 0;
    std::ptrdiff_t stride = 0;
    __m512i c{}, c1{};
    __mmask16 up = 0;

    VELLORA_PIXEL_INLINE CornerReads(DistributePlanes const& p, int y, int xb, I b)
    {
        if constexpr (N == 16) {
            stride = p.limits.stride;
            base = (std::ptrdiff_t(y) - 1) * stride + xb - N / 2;
            // yMax lies just below rows - 1.
            std::ptrdiff_t const cells = (std::ptrdiff_t(p.limits.yMax) + 2) * stride;
            if (base < 0 || base + 2 * stride + 2 * N > cells)
                return;
            __m512i const rel = _mm512_sub_epi32(reinterpret_cast<__m512i>(b), _mm512_set1_epi32(int(base)));
            __m512i const last = _mm512_set1_epi32(2 * N - 2);
            __mmask16 const low = _mm512_cmple_epu32_mask(rel, last);
            __m512i const relUp = _mm512_sub_epi32(rel, _mm512_set1_epi32(int(stride)));
            __mmask16 const high = _mm512_cmple_epu32_mask(relUp, last);
            if (__mmask16(low | high) != 0xFFFF)
                return;
            up = __mmask16(~low);
            c = _mm512_mask_mov_epi32(rel, up, relUp);
            c1 = _mm512_add_epi32(c, _mm512_set1_epi32(1));
            window = true;
        }
    }

    // The four cells from the window's rows: above (y - 1), middle and
    // below, each as its two halves; below is read only where a lane needs it.
    template <class Row>
    VELLORA_PIXEL_INLINE void Spread(Row const& row, F& f0, F& f1, F& f2, F& f3) const
    {
        __m512 a0, a1, m0, m1;
        row(0, a0, a1);
        row(1, m0, m1);
        __m512 const aC = _mm512_permutex2var_ps(a0, c, a1), aC1 = _mm512_permutex2var_ps(a0, c1, a1);
        __m512 const mC = _mm512_permutex2var_ps(m0, c, m1), mC1 = _mm512_permutex2var_ps(m0, c1, m1);
        f0 = reinterpret_cast<F>(_mm512_mask_mov_ps(aC, up, mC));
        f1 = reinterpret_cast<F>(_mm512_mask_mov_ps(aC1, up, mC1));
        if (up == 0) {
            f2 = reinterpret_cast<F>(mC);
            f3 = reinterpret_cast<F>(mC1);
            return;
        }
        __m512 z0, z1;
        row(2, z0, z1);
        __m512 const zC = _mm512_permutex2var_ps(z0, c, z1), zC1 = _mm512_permutex2var_ps(z0, c1, z1);
        f2 = reinterpret_cast<F>(_mm512_mask_mov_ps(mC, up, zC));
        f3 = reinterpret_cast<F>(_mm512_mask_mov_ps(mC1, up, zC1));
    }

    VELLORA_PIXEL_INLINE void Read(float const* plane, I b, I below, F& f0, F& f1, F& f2, F& f3) const
    {
        if constexpr (N == 16) {
            if (window) {
                Spread(
                    [&](int r, __m512& lo, __m512& hi) {
                        float const* const w = plane + base + r * stride;
                        lo = _mm512_loadu_ps(w);
                        hi = _mm512_loadu_ps(w + N);
                    },
                    f0, f1, f2, f3);
                return;
            }
        }
        V::gather_pairs(plane, b, f0, f1);
        V::gather_pairs(plane, below, f2, f3);
    }

    // The same for the three colours of the interleaved plane rgb: s0[c]
    // holds channel c of cell b, and so on.
    VELLORA_PIXEL_INLINE void ReadColours(float const* rgb, I b, I below, F s0[3], F s1[3], F s2[3], F s3[3]) const
    {
        if constexpr (N == 16) {
            if (window) {
                F rows[3][2][3];
                bool read[3] = {false, false, false};
                for (int c = 0; c < 3; ++c)
                    Spread(
                        [&](int r, __m512& lo, __m512& hi) {
                            if (!read[r]) {
                                float const* const w = rgb + 3 * (base + r * stride);
                                V::load_channels(w, rows[r][0]);
                                V::load_channels(w + 3 * N, rows[r][1]);
                                read[r] = true;
                            }
                            lo = reinterpret_cast<__m512>(rows[r][0][c]);
                            hi = reinterpret_cast<__m512>(rows[r][1][c]);
                        },
                        s0[c], s1[c], s2[c], s3[c]);
                return;
            }
        }
        gather_colours(rgb, b, below, s0, s1, s2, s3);
    }
#else
    VELLORA_PIXEL_INLINE CornerReads(DistributePlanes const&, int, int, I) {}

    VELLORA_PIXEL_INLINE void Read(float const* plane, I b, I below, F& f0, F& f1, F& f2, F& f3) const
    {
        V::gather_pairs(plane, b, f0, f1);
        V::gather_pairs(plane, below, f2, f3);
    }

    VELLORA_PIXEL_INLINE void ReadColours(float const* rgb, I b, I below, F s0[3], F s1[3], F s2[3], F s3[3]) const
    {
        gather_colours(rgb, b, below, s0, s1, s2, s3);
    }
#endif

    // Cell b's three floats and cell b + 1's lie side by side: three pairs.
    static VELLORA_PIXEL_INLINE void gather_colours(float const* rgb, I b, I below, F s0[3], F s1[3], F s2[3],
                                                    F s3[3])
    {
        I const at = b * V::splat(3);
        I const under = below * V::splat(3);
        V::gather_pairs(rgb, at, s0[0], s0[1]);
        V::gather_pairs(rgb, at + V::splat(2), s0[2], s1[0]);
        V::gather_pairs(rgb, at + V::splat(4), s1[1], s1[2]);
        V::gather_pairs(rgb, under, s2[0], s2[1]);
        V::gather_pairs(rgb, under + V::splat(2), s2[2], s3[0]);
        V::gather_pairs(rgb, under + V::splat(4), s3[1], s3[2]);
    }
};

// The planes the transport writes are far larger than the caches, and apart
// from those it reads: where the set has 512-bit vectors, a vector that
// covers a cache line goes to memory past the caches, without reading the
// line first. Not with 256-bit vectors: two blocks share a line, and where
// one streams its half while the other stores its own or writes nothing (an
// unmarked block, colours left as they are), the line is split between the
// two paths, slower than no streaming at all on a sheet of marked and
// unmarked blocks. The row loop ends with a fence, so that the next pass
// sees every line.
template <int N>
struct LineWrites
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;

#if defined(__AVX512F__)
    static constexpr bool kStreams = N == 16;
#else
    static constexpr bool kStreams = false;
#endif
    static constexpr std::uintptr_t kBytes = N * sizeof(float);

    static VELLORA_PIXEL_INLINE bool whole_line(float const* p)
    {
        return kStreams && (reinterpret_cast<std::uintptr_t>(p) & (kBytes - 1)) == 0;
    }
    static VELLORA_PIXEL_INLINE void stream(float* p, F v)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16)
            _mm512_stream_ps(p, reinterpret_cast<__m512>(v));
#endif
    }
    static VELLORA_PIXEL_INLINE void put(float* p, F v)
    {
        if constexpr (kStreams) {
            if (whole_line(p)) {
                stream(p, v);
                return;
            }
        }
        V::store(p, v);
    }
    static VELLORA_PIXEL_INLINE void put_channels(float* p, F const in[3])
    {
        if constexpr (kStreams) {
            if (whole_line(p)) {
                alignas(64) float words[3 * N];
                V::store_channels(words, in);
                for (int i = 0; i < 3; ++i)
                    stream(p + N * i, V::load(words + N * i));
                return;
            }
        }
        V::store_channels(p, in);
    }
    static VELLORA_PIXEL_INLINE void fence()
    {
        if constexpr (kStreams)
            _mm_sfence();
    }
};

// N cells from column xb of row y on.
template <int N>
VELLORA_PIXEL_INLINE void distribute_block(DistributePlanes const& p, int y, int xb)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    int const stride = p.limits.stride;
    std::ptrdiff_t const k = std::ptrdiff_t(y) * stride + xb;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked)) {
        std::memcpy(p.massDst + k, p.massSrc + k, N * sizeof(float));
        std::memcpy(p.densADst + k, p.densASrc + k, N * sizeof(float));
        std::memcpy(p.densRGBDst + 3 * k, p.densRGBSrc + 3 * k, 3 * N * sizeof(float));
        return;
    }
    F const one = V::splat(1.0f);
    F const keep = V::max(one - V::load(p.ratio + k), F{});

    F u, v;
    V::load_pairs(p.uv + 2 * k, u, v);
    auto const t = V::trace_back(xb, y, u, v, stride, p.limits.xMax, p.limits.yMax);
    I const b = t.b;
    I const below = b + V::splat(stride);

    CornerReads<N> const corners(p, y, xb, b);
    F r0, r1, r2, r3;
    corners.Read(p.ratio, b, below, r0, r1, r2, r3);
    // Over a sum of at most 1 the share is the weight itself (x / 1 is x),
    // so the divisions wait for a lane that needs one; not a number does.
    F w0 = t.w00, w1 = t.w10, w2 = t.w01, w3 = t.w11;
    if (V::any(~((r0 <= one) & (r1 <= one) & (r2 <= one) & (r3 <= one)))) {
        w0 = w0 / V::max(r0, one);
        w1 = w1 / V::max(r1, one);
        w2 = w2 / V::max(r2, one);
        w3 = w3 / V::max(r3, one);
    }

    F m0, m1, m2, m3;
    corners.Read(p.massSrc, b, below, m0, m1, m2, m3);
    F const massK = V::load(p.massSrc + k);
    F const mass = massK * keep + V::max(m0 * w0, F{}) + V::max(m1 * w1, F{}) + V::max(m2 * w2, F{}) +
                   V::max(m3 * w3, F{});
    LineWrites<N>::put(p.massDst + k, V::sel(marked, mass, massK));

    F a0, a1, a2, a3;
    corners.Read(p.densASrc, b, below, a0, a1, a2, a3);
    F const p0 = V::max(a0 * w0, F{});
    F const p1 = V::max(a1 * w1, F{});
    F const p2 = V::max(a2 * w2, F{});
    F const p3 = V::max(a3 * w3, F{});
    F const pulled = p0 + p1 + p2 + p3;
    F const densAK = V::load(p.densASrc + k);
    LineWrites<N>::put(p.densADst + k, V::sel(marked, densAK * keep + pulled, densAK));

    I const coloured = marked & (pulled > V::splat(0.001f));
    float* const out = p.densRGBDst + 3 * k;
    // Every lane keeps the colour it holds: nothing to read or write.
    if (!V::any(coloured | ~marked))
        return;
    F colour[3];
    V::load_channels(p.densRGBSrc + 3 * k, colour);
    if (V::any(marked & ~coloured)) {
        F kept[3];
        V::load_channels(out, kept);
        for (int c = 0; c < 3; ++c)
            colour[c] = V::sel(marked, kept[c], colour[c]);
    }
    if (V::any(coloured)) {
        F s0[3], s1[3], s2[3], s3[3];
        corners.ReadColours(p.densRGBSrc, b, below, s0, s1, s2, s3);
        F const inv = one / pulled;
        for (int c = 0; c < 3; ++c)
            colour[c] = V::sel(coloured, (s0[c] * p0 + s1[c] * p1 + s2[c] * p2 + s3[c] * p3) * inv, colour[c]);
    }
    LineWrites<N>::put_channels(out, colour);
}

// Whole blocks of cells x0 .. x1 of row y; the rest from the returned
// column on is left to the cell loop.
template <int N>
int distribute_blocks(DistributePlanes const& p, int y, int x0, int x1)
{
    int x = x0;
    // The blocks after the first start on the lines of the water's plane. A
    // cell's values come from the source planes alone, so the cells of the
    // first block that the next one covers again get the same bits twice.
    if (LineWrites<N>::kStreams && x + N - 1 <= x1) {
        distribute_block<N>(p, y, x);
        std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(p.massDst + std::ptrdiff_t(y) * p.limits.stride + x);
        x += N - int(at % LineWrites<N>::kBytes / sizeof(float));
    }
    for (; x + N - 1 <= x1; x += N)
        distribute_block<N>(p, y, x);
    LineWrites<N>::fence();
    return x;
}

// The pulls of N cells from column xb of row y on: the lanes traced at once,
// then added lane after lane, in the cells' order.
template <int N>
VELLORA_PIXEL_INLINE void pull_block(PullPlanes const& p, int y, int xb, int nearFirst, int nearLast, bool& far)
{
    using V = fluid_simdmp::CellVectors<N>;
    using I = typename V::I;
    int const stride = p.limits.stride;
    std::ptrdiff_t const k = std::ptrdiff_t(y) * stride + xb;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked))
        return;
    typename V::F u, v;
    V::load_pairs(p.uv + 2 * k, u, v);
    auto const t = V::trace_back(xb, y, u, v, stride, p.limits.xMax, p.limits.yMax);
    // The traced column lies in 0 .. stride - 2, so the row is b's range.
    I const near = marked & (t.b >= V::splat(nearFirst * stride)) & (t.b < V::splat((nearLast + 1) * stride));
    far = far || V::any(marked & ~near);
    std::int32_t b[N];
    float w00[N], w10[N], w01[N], w11[N];
    V::store(b, t.b);
    V::store(w00, t.w00);
    V::store(w10, t.w10);
    V::store(w01, t.w01);
    V::store(w11, t.w11);
    for (unsigned lanes = V::bits(near); lanes; lanes &= lanes - 1) {
        int const i = __builtin_ctz(lanes);
        float* const r = p.ratio + b[i];
        r[0] += w00[i];
        r[1] += w10[i];
        r[stride] += w01[i];
        r[stride + 1] += w11[i];
    }
}

template <int N>
int pull_blocks(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast, bool& far)
{
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        pull_block<N>(p, y, x, nearFirst, nearLast, far);
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_distribute_rows
