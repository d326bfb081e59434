#include "common/painter/tools/corona_particles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

float RandomGenerator::randomuf()
{
    std::uint32_t const bits = 0x3F800000u | (Next() & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

CoronaParticles::CoronaParticles()
{
    std::size_t const floats = std::size_t(MAX_COUNT) * 2;
    mpStorage.reset(new float[floats + 8]());
    void* p = mpStorage.get();
    std::size_t space = (floats + 8) * sizeof(float);
    if (!std::align(16, floats * sizeof(float), p, space))
        throw std::bad_alloc();
    mpData = static_cast<float*>(p);
}

void CoronaParticles::SetSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    long long const pixels = std::max(0LL, static_cast<long long>(width) * static_cast<long long>(height));
    long long const count = std::min<long long>(4 * (pixels / 16), MAX_COUNT);
    mCount = int(count);
    mBlocks = mCount / 4;
}

void CoronaParticles::SetCount(int n)
{
    mCount = std::clamp(n & ~3, 0, MAX_COUNT);
    mBlocks = mCount / 4;
}

void CoronaParticles::Scatter(float cx, float cy)
{
    float const r = float(std::max(mWidth, mHeight));
    for (int i = 0; i < mCount; ++i) {
        float x, y;
        do {
            float const u1 = mRandom.randomuf();
            float const u2 = mRandom.randomuf();
            x = u1 * 2 * r - r;
            y = u2 * 2 * r - r;
        } while (x * x + y * y > r * r);
        X(i) = x + cx;
        Y(i) = y + cy;
    }
}
