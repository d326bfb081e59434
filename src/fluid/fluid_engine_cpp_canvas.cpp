#include "fluid/fluid.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"

#include <algorithm>
#include <cstring>

namespace {

void announce(Fluid* owner, FluidActionType::Enum type)
{
    if (owner)
        emit owner->ActionFluidEnd(type);
}

} // namespace

void FluidEngineCPP::WetAllCanvas()
{
    UpdateAll();
    BoundingBox<int> const b = mBoundsBBox;
    std::int32_t* const flow = mArrays.flow.get();
    float const* const paper = mArrays.paper.get();
    int const flowMax = mpParams->flowMax;
    int const stride = mStride;
    fluid_parallel_rows(b.y0, b.y1, [&](int y) {
        for (int x = b.x0; x <= b.x1; ++x) {
            std::size_t const k = std::size_t(y) * stride + x;
            int const w = int((1.0f - paper[k]) * 510.0f);
            std::int32_t f = flow[k];
            if (f < w)
                f = w;
            if (f < 0)
                f = 0;
            if (f > flowMax)
                f = flowMax;
            flow[k] = f;
        }
    });
    announce(mpOwner, FluidActionType::WET_ALL_CANVAS);
}

void FluidEngineCPP::DryAllCanvas()
{
    UpdateAll();
    mpParams->dryAllRequest = true;
    BoundingBox<int> const b = mBoundsBBox;
    std::int32_t* const flow = mArrays.flow.get();
    float* const uv = mArrays.uv.get();
    int const stride = mStride;
    fluid_parallel_rows(b.y0, b.y1, [&](int y) {
        std::size_t const row = std::size_t(y) * stride;
        std::fill(flow + row + b.x0, flow + row + b.x1 + 1, 0);
        std::fill(uv + 2 * (row + b.x0), uv + 2 * (row + b.x1 + 1), 0.0f);
    });
    if (mpOwner)
        mpOwner->Update(2);
    announce(mpOwner, FluidActionType::DRY_ALL_CANVAS);
}

void FluidEngineCPP::DryFastAllCanvas()
{
    mpParams->dryAllRequest = true;
    UpdateAll();
    std::size_t const n = std::size_t(std::max(mSize, 0));
    std::memset(mArrays.splitU.get(), 0, n * sizeof(float));
    std::memset(mArrays.splitV.get(), 0, n * sizeof(float));
    if (mpOwner)
        mpOwner->Update(2);
    announce(mpOwner, FluidActionType::DRY_FAST_ALL_CANVAS);
}
