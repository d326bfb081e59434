#include "fluid/fluid_engine_cpp.h"

#include <cstddef>
#include <cstdint>

template <class T>
void FluidEngineCPP::SetBoundary(T* plane, T left, T right, T top, T bottom)
{
    int const bx0 = mBoundsBBox.x0;
    int const bx1 = mBoundsBBox.x1;
    int const by0 = mBoundsBBox.y0;
    int const by1 = mBoundsBBox.y1;
    for (int y = 0; y < mRows; ++y) {
        T* row = plane + std::size_t(y) * mStride;
        row[bx0 - 1] = left;
        row[bx0] = left;
        row[bx1] = right;
        row[bx1 + 1] = right;
    }
    for (int x = 0; x < mStride; ++x) {
        plane[std::size_t(by0 - 1) * mStride + x] = top;
        plane[std::size_t(by0) * mStride + x] = top;
        plane[std::size_t(by1) * mStride + x] = bottom;
        plane[std::size_t(by1 + 1) * mStride + x] = bottom;
    }
}

template void FluidEngineCPP::SetBoundary<float>(float*, float, float, float, float);
template void FluidEngineCPP::SetBoundary<std::int32_t>(std::int32_t*, std::int32_t, std::int32_t, std::int32_t,
                                                        std::int32_t);

void FluidEngineCPP::SetVelocityBoundary(float* uv)
{
    auto set = [uv, this](int x, int y, float u, float v) {
        std::size_t const k = std::size_t(y) * mStride + x;
        uv[2 * k] = u;
        uv[2 * k + 1] = v;
    };
    int const bx0 = mBoundsBBox.x0;
    int const bx1 = mBoundsBBox.x1;
    int const by0 = mBoundsBBox.y0;
    int const by1 = mBoundsBBox.y1;
    for (int y = 0; y < mRows; ++y) {
        set(bx0 - 1, y, -0.1f, 0.0f);
        set(bx0, y, -0.1f, 0.0f);
        set(bx1, y, 0.1f, 0.0f);
        set(bx1 + 1, y, 0.1f, 0.0f);
    }
    for (int x = 0; x < mStride; ++x) {
        set(x, by0 - 1, 0.0f, -0.1f);
        set(x, by0, 0.0f, -0.1f);
        set(x, by1, 0.0f, 0.1f);
        set(x, by1 + 1, 0.0f, 0.1f);
    }
}
