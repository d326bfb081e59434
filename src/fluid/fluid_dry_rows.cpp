#include "fluid/fluid_dry_rows.h"

#include <algorithm>
#include <cstring>

#include "fluid/opacity_tables.h"

namespace {

// Cells per vector: one SSE register on the baseline. The vector types and
// everything built on them have internal linkage.
constexpr int kLanes = 4;
typedef float F __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t I __attribute__((vector_size(4 * kLanes)));
typedef std::uint8_t B __attribute__((vector_size(kLanes)));

F load(float const* p)
{
    F v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, F v)
{
    std::memcpy(p, &v, sizeof v);
}

I load_bytes(std::uint8_t const* p)
{
    B v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, I);
}

F splat(float x)
{
    F v;
    for (int i = 0; i < kLanes; ++i)
        v[i] = x;
    return v;
}

// a where the mask (-1 or 0 per lane) holds, else b, bit for bit.
F sel(I m, F a, F b)
{
    return reinterpret_cast<F>((m & reinterpret_cast<I>(a)) | (~m & reinterpret_cast<I>(b)));
}

bool any(I m)
{
    for (int i = 0; i < kLanes; ++i)
        if (m[i])
            return true;
    return false;
}

// std::max(a, 0) and std::min(a, 1) lane by lane, NaN included.
F max0(F a)
{
    return sel(a < F{}, F{}, a);
}

F min1(F a, F one)
{
    return sel(one < a, one, a);
}

// The table lookups stay one lane at a time: the baseline has no gather.
F opacity(float const* table, F a)
{
    F out;
    for (int i = 0; i < kLanes; ++i)
        out[i] = fluid_opacity(table, a[i]);
    return out;
}

// Lane i takes p[3 i + c]: one channel of the interleaved colours.
F load_channel(float const* p, int c)
{
    F v;
    for (int i = 0; i < kLanes; ++i)
        v[i] = p[3 * i + c];
    return v;
}

void store_channel(float* p, int c, F v)
{
    for (int i = 0; i < kLanes; ++i)
        p[3 * i + c] = v[i];
}

inline void dry_cell(DryRowPlanes const& p, DryRowFactors const& f, std::ptrdiff_t k)
{
    float* const mass = p.mass;
    float* const midA = p.midA;
    float* const densA = p.densA;
    float const* const table = f.opacityTable;
    std::ptrdiff_t const stride = p.stride;
    float const m = mass[k];
    if (!(m > 0.0f))
        return;

    float e = 0.0f;
    if (f.plasterLimit > midA[k]) {
        std::uint8_t const* a = p.pigmentMask + k - stride;
        std::uint8_t const* b = p.pigmentMask + k;
        std::uint8_t const* c = p.pigmentMask + k + stride;
        int const n = a[-1] + a[0] + a[1] + b[-1] + b[0] + b[1] + c[-1] + c[0] + c[1];
        if (n != 9)
            e = (float(n) * 0.11111111f - 1.0f) * f.drymeEdge;
    }
    float const v = (e - f.drymeStruct) * f.dryme + f.drymeSub * m;
    float const m2 = v < 0.0001f ? 0.0f : v - 0.0001f;
    mass[k] = m2;

    float const r = std::min(std::max(m2 / m, 0.0f), 1.0f);
    float const d = (1.0f - r) * densA[k];
    float* const mid = p.midRGB + 3 * k;
    float* const dens = p.densRGB + 3 * k;
    float const tM = fluid_opacity(table, midA[k]);
    float const tD = fluid_opacity(table, d);
    if (tM > 0.0f) {
        float const wM = tM * (1.0f - tD);
        float const s = tD + wM;
        float const fm = wM / s;
        float const fd = tD / s;
        for (int i = 0; i < 3; ++i)
            mid[i] = mid[i] * fm + dens[i] * fd;
    } else {
        for (int i = 0; i < 3; ++i)
            mid[i] = dens[i];
    }
    midA[k] += d;
    densA[k] = std::max(densA[k] - d, 0.0f);

    // Standing water lifts some of the settled pigment back.
    if (mass[k] > 0.0f && midA[k] > 0.0f) {
        float const tD2 = fluid_opacity(table, densA[k]);
        float const tM2 = fluid_opacity(table, midA[k]);
        float const w = std::min(std::max((std::max(mass[k] - tD2, 0.0f) * f.wetWater + 1.0f) * f.wetme, 0.0f), 1.0f);
        float const lifted = midA[k] * w;
        float s = w * tM2;
        s = s < 0.0001f ? 0.0f : s - 0.0001f;
        if (tD2 > 0.0f) {
            float const q = tD2 * (1.0f - s);
            float const fd = q / (s + q);
            float const fm = s / (s + q);
            for (int i = 0; i < 3; ++i)
                dens[i] = dens[i] * fd + mid[i] * fm;
        } else {
            for (int i = 0; i < 3; ++i)
                dens[i] = mid[i];
        }
        densA[k] += lifted;
        midA[k] = std::max(midA[k] - lifted, 0.0f);
    }
}

// kLanes cells from k on, every branch of dry_cell taken as a lane mask;
// lanes without water are written back as they were.
void dry_block(DryRowPlanes const& p, DryRowFactors const& f, std::ptrdiff_t k)
{
    F const m = load(p.mass + k);
    I const wet = m > F{};
    if (!any(wet))
        return;
    F const one = splat(1.0f);
    F const tiny = splat(0.0001f);
    F const midA0 = load(p.midA + k);
    F const densA0 = load(p.densA + k);

    std::ptrdiff_t const stride = p.stride;
    I n = {};
    for (std::ptrdiff_t at : {k - stride, k, k + stride})
        n += load_bytes(p.pigmentMask + at - 1) + load_bytes(p.pigmentMask + at) + load_bytes(p.pigmentMask + at + 1);
    I const edge = (splat(f.plasterLimit) > midA0) & (n != 9);
    F const e = sel(edge, (__builtin_convertvector(n, F) * 0.11111111f - 1.0f) * f.drymeEdge, F{});
    F const v = (e - f.drymeStruct) * f.dryme + f.drymeSub * m;
    F const m2 = sel(v < tiny, F{}, v - tiny);

    F const r = min1(max0(m2 / m), one);
    F const d = (one - r) * densA0;
    float* const mid = p.midRGB + 3 * k;
    float* const dens = p.densRGB + 3 * k;
    F const tM = opacity(f.opacityTable, midA0);
    F const tD = opacity(f.opacityTable, d);
    I const mixes = tM > F{};
    F const wM = tM * (one - tD);
    F const s = tD + wM;
    F const fm = wM / s;
    F const fd = tD / s;
    F midC[3];
    F densC[3];
    for (int c = 0; c < 3; ++c) {
        F const m0 = load_channel(mid, c);
        densC[c] = load_channel(dens, c);
        midC[c] = sel(mixes, m0 * fm + densC[c] * fd, densC[c]);
    }
    F const midA1 = midA0 + d;
    F const densA1 = max0(densA0 - d);

    I const lifts = (m2 > F{}) & (midA1 > F{});
    F const tD2 = opacity(f.opacityTable, densA1);
    F const tM2 = opacity(f.opacityTable, midA1);
    F const w = min1(max0((max0(m2 - tD2) * f.wetWater + 1.0f) * f.wetme), one);
    F const lifted = midA1 * w;
    F s2 = w * tM2;
    s2 = sel(s2 < tiny, F{}, s2 - tiny);
    F const q = tD2 * (one - s2);
    F const fd2 = q / (s2 + q);
    F const fm2 = s2 / (s2 + q);
    I const mixes2 = tD2 > F{};
    for (int c = 0; c < 3; ++c) {
        F const lifted_colour = sel(mixes2, densC[c] * fd2 + midC[c] * fm2, midC[c]);
        F const old = load_channel(mid, c);
        store_channel(mid, c, sel(wet, midC[c], old));
        store_channel(dens, c, sel(wet & lifts, lifted_colour, densC[c]));
    }
    store(p.mass + k, sel(wet, m2, m));
    store(p.densA + k, sel(wet, sel(lifts, densA1 + lifted, densA1), densA0));
    store(p.midA + k, sel(wet, sel(lifts, max0(midA1 - lifted), midA1), midA0));
}

} // namespace

void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + kLanes - 1 <= x1; x += kLanes)
        dry_block(p, f, row + x);
    for (; x <= x1; ++x)
        dry_cell(p, f, row + x);
}

void fluid_dry_row_scalar(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        dry_cell(p, f, row + x);
}
