#include "fluid/fluid_engine_cpp.h"

#include <cmath>
#include <cstdint>

#include "fluid/fluid_diffuse_rows.h"
#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_float_ops.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"

using fluid_cpp::clamped_to;
using fluid_cpp::Trace;
using fluid_cpp::TraceLimits;
using fluid_cpp::trace_back;

namespace {

// The velocity advection into interleaved pairs (kOutStep 2, out v = out u + 1)
// or into two planes (kOutStep 1). Returns the largest velocity component read.
template <int kOutStep>
float advect_velocity(float const* uvDiffused, float* outU, float* outV, float* ratio, float const* mass,
                      std::uint8_t const* changeMap, BoundingBox<int> const& box, TraceLimits const& lim,
                      float tiltX, float tiltY)
{
    int const stride = lim.stride;
    return fluid_parallel_rows_max(box.y0, box.y1, [&](int y) {
        float peak = 0.0f;
        std::ptrdiff_t const row = std::ptrdiff_t(y) * stride;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::ptrdiff_t const k = row + x;
            if (!changeMap[k])
                continue;
            float const u = uvDiffused[2 * k];
            float const v = uvDiffused[2 * k + 1];
            peak = fluid_max(peak, std::fabs(u));
            peak = fluid_max(peak, std::fabs(v));
            Trace const t = trace_back(x, y, u, v, lim);
            float const* const s00 = uvDiffused + 2 * t.b;
            float const* const s01 = s00 + 2 * stride;
            float const su = t.w00 * s00[0] + t.w10 * s00[2] + t.w01 * s01[0] + t.w11 * s01[2];
            float const sv = t.w00 * s00[1] + t.w10 * s00[3] + t.w01 * s01[1] + t.w11 * s01[3];
            float const m = mass[k];
            outU[kOutStep * k] = su + m * tiltX;
            outV[kOutStep * k] = sv + m * tiltY;
            ratio[k] = 0.0f;
        }
        return peak;
    });
}

} // namespace

void FluidEngineCPP::DiffusionLight(float const* uv, float* uvDiffused, float const* mass,
                                    std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (box.IsEmpty())
        return;
    float const massLimit2 = p.massLimit2;
    float const limit = p.maxLimitUV;
    std::ptrdiff_t const stride = mStride;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        std::ptrdiff_t const row = y * stride;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::ptrdiff_t const k = row + x;
            if (!changeMap[k])
                continue;
            float const* const c = uv + 2 * k;
            float u = c[0];
            float v = c[1];
            if (mass[k] > massLimit2) {
                float const* const up = c - 2 * stride;
                float const* const down = c + 2 * stride;
                u = 0.2f * (up[0] + down[0] + c[0] + c[-2] + c[2]);
                v = 0.2f * (up[1] + down[1] + c[1] + c[-1] + c[3]);
            }
            uvDiffused[2 * k] = fluid_clamp(u, -limit, limit);
            uvDiffused[2 * k + 1] = fluid_clamp(v, -limit, limit);
        }
    });
}

void FluidEngineCPP::Diffusion(float const* uv, float* uvDiffused, std::int32_t* flow, float const* paper,
                               float const* mass, float const* densA, float const* midA,
                               std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (box.IsEmpty())
        return;
    DiffuseRowPlanes const planes{uv, uvDiffused, flow, paper, mass, densA, midA, changeMap, mStride, mSize};
    DiffuseRowFactors const factors{p.diffuseUV,        p.maxDiffuseUV, p.paperStruct,
                                    p.paintStruct,      p.paintStructLimit, p.plasterFlowLimit,
                                    p.massLimit,        p.flowMax,      p.waterSpeed,
                                    p.maxLimitUV};
    std::ptrdiff_t const stride = mStride;
    int const flowMax = p.flowMax;

    // The look-ahead reads the paper wetness as it stood before the pass
    // (a cell's own new value excepted), and only once every thread is done
    // is the wetness under deep water rewritten: no cell reads a value
    // another thread is writing.
    bool const scalar = mRowLoop == RowLoop::Scalar;
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        if (scalar)
            fluid_diffuse_row_scalar(planes, factors, y, box.x0, box.x1);
        else
            fluid_diffuse_row(planes, factors, y, box.x0, box.x1, set);
    });

    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        std::ptrdiff_t const row = y * stride;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::ptrdiff_t const k = row + x;
            if (changeMap[k] && mass[k] > 3.0f)
                flow[k] = fluid_deep_flow(flowMax, paper[k]);
        }
    });
}

void FluidEngineCPP::AddVectVelocity(float const* uvDiffused, float* uv, float* ratio, float const* mass,
                                     std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = advect_velocity<2>(uvDiffused, uv, uv + 1, ratio, mass, changeMap, box,
                                           TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY);
    SetVelocityBoundary(uv);
}

void FluidEngineCPP::AddVectVelocitySplit(float const* uvDiffused, float* splitU, float* splitV, float* ratio,
                                          float const* mass, std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = advect_velocity<1>(uvDiffused, splitU, splitV, ratio, mass, changeMap, box,
                                           TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY);
    SetBoundary(splitU, -0.1f, 0.1f, 0.0f, 0.0f);
    SetBoundary(splitV, 0.0f, 0.0f, -0.1f, 0.1f);
}

void FluidEngineCPP::ProjectVelocity(float* uv, float* temp1, float* temp2, float const* splitU,
                                     float const* splitV, std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    if (p.projectCycles < 1)
        return;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (!box.IsEmpty()) {
        float const f = p.projectForce * 0.5f;
        float const bx0 = float(mBoundsBBox.x0);
        float const bx1 = float(mBoundsBBox.x1);
        float const by0 = float(mBoundsBBox.y0);
        float const by1 = float(mBoundsBBox.y1);
        std::ptrdiff_t const stride = mStride;
        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (changeMap[k])
                    temp2[k] = splitV[k - stride] - splitU[k + 1] + splitU[k - 1] - splitV[k + stride];
            }
        });

        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            std::ptrdiff_t const row = y * stride;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (changeMap[k])
                    temp1[k] =
                        ((temp2[k + 1] + temp2[k - 1] + temp2[k - stride] + temp2[k + stride]) * 0.25f + temp2[k]) *
                        0.25f;
            }
        });

        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            std::ptrdiff_t const row = y * stride;
            float const fy = float(y);
            for (int x = box.x0; x <= box.x1; ++x) {
                std::ptrdiff_t const k = row + x;
                if (!changeMap[k])
                    continue;
                float const fx = float(x);
                float u = uv[2 * k] + (temp1[k - 1] - temp1[k + 1]) * f;
                if (fx - u < bx0 || fx - u > bx1)
                    u = 0.0f;
                uv[2 * k] = u;
                float v = uv[2 * k + 1] + (temp1[k - stride] - temp1[k + stride]) * f;
                if (fy - v < by0 || fy - v > by1)
                    v = 0.0f;
                uv[2 * k + 1] = v;
            }
        });
    }
    SetVelocityBoundary(uv);
}
