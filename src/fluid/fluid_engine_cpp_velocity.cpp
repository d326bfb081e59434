#include "fluid/fluid_engine_cpp.h"

#include <cstdint>

#include "fluid/fluid_advect_rows.h"
#include "fluid/fluid_diffuse_rows.h"
#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_float_ops.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_project_rows.h"
#include "fluid/fluid_params.h"

using fluid_cpp::clamped_to;
using fluid_cpp::TraceLimits;

void FluidEngineCPP::DiffusionLight(float const* uv, float* uvDiffused, float const* mass,
                                    std::uint8_t const* changeMap)
{
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    if (box.IsEmpty())
        return;
    DiffuseRowPlanes const planes{uv, uvDiffused, nullptr, nullptr, mass, nullptr, nullptr, changeMap, mStride, mSize};
    DiffuseRowFactors const factors = DiffusionFactors();
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        if (scalar)
            fluid_diffuse_light_row_scalar(planes, factors, y, box.x0, box.x1);
        else
            fluid_diffuse_light_row(planes, factors, y, box.x0, box.x1, set);
    });
}

DiffuseRowFactors FluidEngineCPP::DiffusionFactors() const
{
    FluidParams const& p = *mpParams;
    return {p.diffuseUV,        p.maxDiffuseUV, p.paperStruct, p.paintStruct, p.paintStructLimit,
            p.plasterFlowLimit, p.massLimit,    p.massLimit2,  p.flowMax,     p.waterSpeed,
            p.maxLimitUV};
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
    DiffuseRowFactors const factors = DiffusionFactors();
    int const flowMax = p.flowMax;

    // The look-ahead reads the paper wetness as it stood before the pass
    // (a cell's own new value excepted), and only once every thread is done
    // is the wetness under deep water rewritten: no cell reads a value
    // another thread is writing.
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        if (scalar)
            fluid_diffuse_row_scalar(planes, factors, y, box.x0, box.x1);
        else
            fluid_diffuse_row(planes, factors, y, box.x0, box.x1, set);
    });

    fluid_parallel_rows(box.y0, box.y1, [&](int y) { fluid_deep_flow_row(planes, flow, flowMax, y, box.x0, box.x1); });
}

// Rows of cells, vector blocks or cell by cell: see fluid_advect_rows.h.
float FluidEngineCPP::AdvectVelocity(AdvectRowPlanes const& planes, BoundingBox<int> const& box) const
{
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    return fluid_parallel_rows_max(box.y0, box.y1, [&](int y) {
        return scalar ? fluid_advect_row_scalar(planes, y, box.x0, box.x1)
                      : fluid_advect_row(planes, y, box.x0, box.x1, set);
    });
}

void FluidEngineCPP::AddVectVelocity(float const* uvDiffused, float* uv, float* ratio, float const* mass,
                                     std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = AdvectVelocity(AdvectRowPlanes{uvDiffused, uv, uv + 1, 2, ratio, mass, changeMap,
                                                       TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY},
                                       box);
    SetVelocityBoundary(uv);
}

void FluidEngineCPP::AddVectVelocitySplit(float const* uvDiffused, float* splitU, float* splitV, float* ratio,
                                          float const* mass, std::uint8_t const* changeMap)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    mPeakVelocity = 0.0f;
    if (!box.IsEmpty())
        mPeakVelocity = AdvectVelocity(AdvectRowPlanes{uvDiffused, splitU, splitV, 1, ratio, mass, changeMap,
                                                       TraceLimits(mStride, mRows), p.tiltSpeedX, p.tiltSpeedY},
                                       box);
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
        ProjectRowPlanes const planes{uv,
                                      temp1,
                                      temp2,
                                      splitU,
                                      splitV,
                                      changeMap,
                                      mStride,
                                      p.projectForce * 0.5f,
                                      float(mBoundsBBox.x0),
                                      float(mBoundsBBox.x1),
                                      float(mBoundsBBox.y0),
                                      float(mBoundsBBox.y1)};
        bool const scalar = !VectorRows();
        InstructionSet const set = mRowInstructionSet;
        for (ProjectPass pass : {ProjectPass::Divergence, ProjectPass::Smoothing, ProjectPass::Velocity}) {
            fluid_parallel_rows(box.y0, box.y1, [&](int y) {
                if (scalar)
                    fluid_project_row_scalar(pass, planes, y, box.x0, box.x1);
                else
                    fluid_project_row(pass, planes, y, box.x0, box.x1, set);
            });
        }
    }
    SetVelocityBoundary(uv);
}
