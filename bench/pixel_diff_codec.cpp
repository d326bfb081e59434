// Undo codec throughput on a 2048 x 2048 box with 1%, 10% and 100% of its
// pixels changed at random (the worst spread for runs), beside a plain copy of
// the box, the bound any pass over both buffers meets.
//
// "encode" is what the bitmap undo action does when a stroke ends: the sign
// plane and the run stream, and the magnitude plane instead of the stream when
// the stream comes out larger than 4 bytes a pixel. "apply" is its undo.
// Throughput counts the bytes of one side of the box (16 MiB); "encoded" is
// the bytes the action keeps, "of_raw" their share of one copy of the box.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "common/painter/images/pixel_diff_codec.h"

namespace {

constexpr int kSide = 2048;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;
unsigned char const kZero[4] = {0, 0, 0, 0};

struct Pair
{
    ByteVector before;
    ByteVector after;
};

Pair const& pair_for(int changed_percent)
{
    static Pair pairs[101];
    Pair& p = pairs[changed_percent];
    if (p.before.empty()) {
        std::mt19937 rng(42);
        p.before.resize(kBytes);
        for (auto& b : p.before)
            b = static_cast<unsigned char>(rng());
        p.after = p.before;
        std::uniform_int_distribution<int> percent(0, 99);
        for (std::size_t i = 0; i < kBytes / 4; ++i)
            if (percent(rng) < changed_percent)
                p.after[4 * i + (rng() & 3)] ^= static_cast<unsigned char>(1 + rng() % 255);
    }
    return p;
}

struct Encoded
{
    ByteVector signs;
    ByteVector runs;
    ByteVector magnitudes;
    bool plain = false;
};

void encode_like_the_undo_action(Pair const& p, Encoded& e)
{
    BoundingBox<int> const box(0, 0, kSide - 1, kSide - 1);
    int const raw = kSide * kSide * 4;
    encode_pixels_diff_signs(p.before.data(), p.after.data(), kSide, box, e.signs);
    encode_pixels_runs(kZero, raw, e.runs, p.before.data(), p.after.data(), kSide, &box);
    e.plain = e.runs.size() > std::size_t(raw);
    if (e.plain) {
        ByteVector().swap(e.runs);
        encode_pixels_diff(p.before.data(), p.after.data(), kSide, box, e.magnitudes, e.signs);
    } else {
        ByteVector().swap(e.magnitudes);
    }
}

void report(benchmark::State& state, Encoded const& e)
{
    std::size_t const kept = e.signs.size() + (e.plain ? e.magnitudes.size() : e.runs.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
    state.counters["encoded"] = double(kept);
    state.counters["of_raw"] = double(kept) / double(kBytes);
    state.counters["plain"] = e.plain ? 1 : 0;
}

void BM_Encode(benchmark::State& state)
{
    Pair const& p = pair_for(int(state.range(0)));
    Encoded e;
    for (auto _ : state) {
        encode_like_the_undo_action(p, e);
        benchmark::DoNotOptimize(e.signs.data());
    }
    report(state, e);
}

void BM_Apply(benchmark::State& state)
{
    Pair const& p = pair_for(int(state.range(0)));
    Encoded e;
    encode_like_the_undo_action(p, e);
    ByteVector pixels = p.after;
    BoundingBox<int> const box(0, 0, kSide - 1, kSide - 1);
    bool towards_before = true;
    for (auto _ : state) {
        // Undo and redo in turn, so every pass starts from a real side.
        apply_pixels_diff(pixels.data(), kSide, box, e.signs, e.plain ? e.magnitudes : e.runs, !e.plain,
                          towards_before ? PixelsDiffDirection::TowardsBefore : PixelsDiffDirection::TowardsAfter);
        towards_before = !towards_before;
        benchmark::ClobberMemory();
    }
    report(state, e);
}

void BM_CopyBox(benchmark::State& state)
{
    Pair const& p = pair_for(1);
    ByteVector copy(kBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), p.after.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}

BENCHMARK(BM_Encode)->ArgName("changed_percent")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply)->ArgName("changed_percent")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBox)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
