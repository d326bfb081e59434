#pragma once

#include <cstdint>
#include <memory>

// The 96-bit xorshift generator of the particle cloud.
struct RandomGenerator
{
    static constexpr std::uint32_t START_X = 123456789u;
    static constexpr std::uint32_t START_Y = 362436069u;
    static constexpr std::uint32_t START_Z = 521288629u;

    std::uint32_t Next()
    {
        x ^= x << 16;
        x ^= x >> 5;
        x ^= x << 1;
        std::uint32_t const t = x;
        x = y;
        y = z;
        z = t ^ x ^ y;
        return z;
    }

    // A float in [0, 1) from the draw's low 23 bits.
    float randomuf();

    void Reset()
    {
        x = START_X;
        y = START_Y;
        z = START_Z;
    }

    std::uint32_t x = START_X;
    std::uint32_t y = START_Y;
    std::uint32_t z = START_Z;
};

// The Corona particle cloud: up to MAX_COUNT particles in blocks of four, a
// block being four x then four y floats (32 bytes), in one 16-byte aligned
// allocation made once.
class CoronaParticles
{
public:
    static constexpr int MAX_COUNT = 500000;

    // All MAX_COUNT particles at 0; std::bad_alloc when there is no room.
    CoronaParticles();

    // A quarter of the pixels, a multiple of 4, at most MAX_COUNT.
    void SetSize(int width, int height);
    // n with its two low bits cleared, within 0 .. MAX_COUNT.
    void SetCount(int n);
    // Every particle uniformly in the disc of radius max(width, height)
    // around (cx, cy), continuing the generator.
    void Scatter(float cx, float cy);

    float& X(int i) { return mpData[(i >> 2) * 8 + (i & 3)]; }
    float& Y(int i) { return mpData[(i >> 2) * 8 + 4 + (i & 3)]; }

    float* mpData = nullptr;
    int mCount = MAX_COUNT;
    int mBlocks = MAX_COUNT / 4;
    int mWidth = 0;
    int mHeight = 0;
    RandomGenerator mRandom;

private:
    std::unique_ptr<float[]> mpStorage;
};
