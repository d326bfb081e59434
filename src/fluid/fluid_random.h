#pragma once

#include <cstdint>

// Pseudo-random integers spread evenly over 0 .. 2^31 - 1, for the velocity
// kicks of the second engine. Seedable, so that a run can be repeated; the
// shared instance stands for the program's one generator and lives on the
// painter thread. A test may install a generator of its own.
class FluidRandom
{
public:
    static constexpr std::int32_t kMax = 0x7fffffff;

    explicit FluidRandom(std::uint64_t seed = 1) { Seed(seed); }
    virtual ~FluidRandom() = default;

    void Seed(std::uint64_t seed) { mState = seed; }
    virtual std::int32_t Next()
    {
        // splitmix64: every seed gives a full-period, well-mixed sequence.
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return std::int32_t(z >> 33);
    }

    static FluidRandom& Shared()
    {
        static FluidRandom shared;
        return shared;
    }

private:
    std::uint64_t mState = 0;
};
