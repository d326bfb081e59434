#pragma once

#include <cstdint>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_slope.h"
#include "fluid/fluid_simdmp_velocity_rows.h"

// One cell of each velocity pass of the second engine, in the written order
// of the cell loop. Templates on the vector width only to keep each
// instruction set's copy apart; the body is the same for all. The row
// kernels repeat these operations lane by lane in the same order, so both
// give the same bits.
namespace fluid_simdmp {
inline namespace VELLORA_ISA {

// 2^-31: a draw of 0 .. 2^31 - 1 as a fraction of 1.
constexpr float kDrawScale = 4.656612873077392578125e-10f;
// 1 / 255 of a paper slope.
constexpr float kPaperSlopeScale = 0.003921569f;

// std::max and std::min of floats (a NaN first operand is kept), spelt as
// the row kernels spell them.
inline float max_of(float a, float b)
{
    return a < b ? b : a;
}
inline float min_of(float a, float b)
{
    return b < a ? b : a;
}

// A point is in range when its truncated corner lies on the canvas; the
// comparisons come before any conversion, so NaN and huge values fall out.
inline bool departure_in_range(float X, float Y, int width, int height)
{
    return X >= 16.0f && X < float(width + 16) && Y >= 1.0f && Y < float(height + 1);
}

template <int N>
inline void smooth_cell(VelocityPlanes const& p, float massLimit, std::int64_t c)
{
    if (!(p.mass[c] > massLimit))
        return;
    std::int64_t const s = p.stride;
    p.temp1[c] = ((((p.u[c - 1] + p.u[c]) + p.u[c + 1]) + p.u[c - s]) + p.u[c + s]) * 0.2f;
    p.temp2[c] = ((((p.v[c - 1] + p.v[c]) + p.v[c + 1]) + p.v[c - s]) + p.v[c + s]) * 0.2f;
}

// std::clamp of whole numbers, kept in this namespace (isa_namespace.h).
inline int clamp_int(int v, int lo, int hi)
{
    return v < lo ? lo : hi < v ? hi : v;
}

// The pull of the water around (x, y) within the radius, the neighbours
// clamped to the canvas.
template <int N>
inline void neighbour_force(VelocityPlanes const& p, ForceParams const& f, int x, int y, float m, float& u, float& v)
{
    int const r = f.neighbourRadius;
    for (int dy = -r; dy <= r; ++dy) {
        std::int64_t const row = std::int64_t(clamp_int(y + dy, 1, p.height)) * p.stride;
        for (int dx = -r; dx <= r; ++dx) {
            float const d = (p.mass[row + clamp_int(x + dx, 16, p.width + 15)] - m) * f.neighbourFactor;
            u += d * float(dx);
            v += d * float(dy);
        }
    }
}

// A changed cell of the forces; first and second are its two draws, used
// only while the kicks are on.
template <int N>
inline void force_cell(VelocityPlanes const& p, ForceParams const& f, std::int32_t first, std::int32_t second, int x,
                       int y, std::int64_t c)
{
    std::int64_t const s = p.stride;
    float const m = p.mass[c];
    float u = p.u[c];
    float v = p.v[c];
    if (m > f.massLimit) {
        u = p.temp1[c];
        v = p.temp2[c];
    }
    u += f.diffuseUV * (p.mass[c - 1] - p.mass[c + 1]);
    v += f.diffuseUV * (p.mass[c - s] - p.mass[c + s]);
    if (m > 0.0f && f.neighbourRadius >= 1)
        neighbour_force<N>(p, f, x, y, m, u, v);
    bool const plastered = f.plasterLimit <= p.densA[c] + p.midA[c];
    if (f.kickAmplitude > 0.0f && !plastered) {
        float const ku = float(first) * kDrawScale * f.kickAmplitude - f.kickOffset;
        float const kv = float(second) * kDrawScale * f.kickAmplitude - f.kickOffset;
        if (m > 0.2f) {
            u += ku;
            v += kv;
        } else {
            u += ku * 5.0f * m;
            v += kv * 5.0f * m;
        }
    }
    if (plastered && f.paintStruct > 0.0f) {
        float const e = f.paintStructClamp;
        float const* const midA = p.midA;
        u += min_of(max_of(f.paintStruct * fluid_slope(midA[c - 1], midA[c], midA[c + 1]), -e), e);
        v += min_of(max_of(f.paintStruct * fluid_slope(midA[c - s], midA[c], midA[c + s]), -e), e);
    } else if (f.paperStruct > 0.0f) {
        float const* const paper = p.paper;
        float const gx = fluid_slope(paper[c - 1], paper[c], paper[c + 1]) * kPaperSlopeScale;
        float const gy = fluid_slope(paper[c - s], paper[c], paper[c + s]) * kPaperSlopeScale;
        if (m > 0.2f) {
            u += gx * f.paperStruct;
            v += gy * f.paperStruct;
        } else {
            u += gx * f.paperStruct * 5.0f * m;
            v += gy * f.paperStruct * 5.0f * m;
        }
    }
    if (f.tiltSpeedX != 0.0f)
        u += f.tiltSpeedX * m;
    if (f.tiltSpeedY != 0.0f)
        v += f.tiltSpeedY * m;
    p.u[c] = u * p.flow[c];
    p.v[c] = v * p.flow[c];
}

template <int N>
inline void copy_cell(VelocityPlanes const& p, std::int64_t c)
{
    if (p.changeMap[c] == 0)
        return;
    p.temp1[c] = p.u[c];
    p.temp2[c] = p.v[c];
}

template <int N>
inline void advect_cell(VelocityPlanes const& p, int x, int y, std::int64_t c)
{
    if (p.changeMap[c] == 0) {
        p.u[c] = 0.0f;
        p.v[c] = 0.0f;
        return;
    }
    float const X = float(x) - p.temp1[c];
    float const Y = float(y) - p.temp2[c];
    if (!departure_in_range(X, Y, p.width, p.height))
        return;
    int const ix = int(X);
    int const iy = int(Y);
    float const fx = X - float(ix);
    float const fy = Y - float(iy);
    float const w00 = (1.0f - fx) * (1.0f - fy);
    float const w10 = fx * (1.0f - fy);
    float const w01 = (1.0f - fx) * fy;
    float const w11 = fx * fy;
    std::int64_t const k = std::int64_t(iy) * p.stride + ix;
    std::int64_t const s = p.stride;
    float const* const t1 = p.temp1;
    float const* const t2 = p.temp2;
    p.u[c] = w00 * t1[k] + w10 * t1[k + 1] + w01 * t1[k + s] + w11 * t1[k + s + 1];
    p.v[c] = w00 * t2[k] + w10 * t2[k + 1] + w01 * t2[k + s] + w11 * t2[k + s + 1];
}

template <int N, bool ZeroPressure>
inline void divergence_cell(VelocityPlanes const& p, std::int64_t c)
{
    if (p.changeMap[c] == 0)
        return;
    std::int64_t const s = p.stride;
    p.temp2[c] = p.v[c - s] - p.u[c + 1] + p.u[c - 1] - p.v[c + s];
    if (ZeroPressure)
        p.temp1[c] = 0.0f;
}

template <int N>
inline void pressure_cell(VelocityPlanes const& p, std::int64_t c)
{
    if (p.changeMap[c] == 0)
        return;
    std::int64_t const s = p.stride;
    float const* const t2 = p.temp2;
    p.temp1[c] = (t2[c] + 0.25f * (t2[c + 1] + t2[c - 1] + t2[c - s] + t2[c + s])) * 0.25f;
}

// One in-place relaxation of the pressure; reads the new values to the left
// and above.
template <int N>
inline void sweep_cell(VelocityPlanes const& p, std::int64_t c)
{
    if (p.changeMap[c] == 0)
        return;
    std::int64_t const s = p.stride;
    float* const t1 = p.temp1;
    t1[c] = (p.temp2[c] + t1[c - 1] + t1[c + 1] + t1[c - s] + t1[c + s]) * 0.25f;
}

template <int N>
inline void correct_cell(VelocityPlanes const& p, float projectForce, std::int64_t c)
{
    if (p.changeMap[c] == 0)
        return;
    std::int64_t const s = p.stride;
    double const k = 0.5 * double(projectForce) * double(p.flow[c]);
    float const* const t1 = p.temp1;
    p.u[c] = float(double(p.u[c]) - k * (double(t1[c + 1]) - double(t1[c - 1])));
    p.v[c] = float(double(p.v[c]) - k * (double(t1[c + s]) - double(t1[c - s])));
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
