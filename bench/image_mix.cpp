// Mixing a 2048 x 2048 image into another with each of the 23 blend modes,
// on one thread and on all, beside pixman doing the same with its operator
// for the mode (Porter-Duff OVER for NORMAL, ADD for ADDITIVE, the PDF
// separable and HSL operators for the others it has). Ends with a table of
// Mpixel/s and the ratio to pixman on one thread, and a second one for a
// 256 x 256 pair, which stays in the cache: where the large pair is bound
// by memory, the small one shows the arithmetic. Each table ends with the
// bound of a pass over its pair: both pictures read and the destination
// written with nothing computed between, in the widest vectors the
// processor has. No mode can beat it; pixman's ADD all but reaches it.

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/image.h"
#include "common/painter/images/mix_rows.h"
#include "parameters/float_mode.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr int kSize = 2048;
constexpr int kSmallSize = 256;
constexpr double kPixels = double(kSize) * kSize;

struct Pair
{
    Image src;
    Image dst;
    Image dst0;

    explicit Pair(int size)
        : src(size, size)
        , dst(size, size)
        , dst0(size, size)
    {
        std::mt19937 rng(1);
        auto fill = [&](Image& image) {
            for (int i = 0; i < image.mCount; ++i) {
                int const a = int(rng() & 255u);
                std::uniform_int_distribution<int> channel(0, a);
                image.mpPixels[i] = ColorA8(channel(rng), channel(rng), channel(rng), a);
            }
        };
        fill(src);
        fill(dst0);
    }
};

Pair& pair()
{
    static Pair p(kSize);
    return p;
}

Pair& small_pair()
{
    static Pair p(kSmallSize);
    return p;
}

int pixman_op(int mode)
{
    switch (mode) {
    case ColorMixMode::NORMAL: return PIXMAN_OP_OVER;
    case ColorMixMode::ADDITIVE: return PIXMAN_OP_ADD;
    case ColorMixMode::DARKEN: return PIXMAN_OP_DARKEN;
    case ColorMixMode::LIGHTEN: return PIXMAN_OP_LIGHTEN;
    case ColorMixMode::MULTIPLY: return PIXMAN_OP_MULTIPLY;
    case ColorMixMode::SCREEN: return PIXMAN_OP_SCREEN;
    case ColorMixMode::COLOR_DODGE: return PIXMAN_OP_COLOR_DODGE;
    case ColorMixMode::COLOR_BURN: return PIXMAN_OP_COLOR_BURN;
    case ColorMixMode::OVERLAY: return PIXMAN_OP_OVERLAY;
    case ColorMixMode::HARD_LIGHT: return PIXMAN_OP_HARD_LIGHT;
    case ColorMixMode::SOFT_LIGHT: return PIXMAN_OP_SOFT_LIGHT;
    case ColorMixMode::DIFFERENCE: return PIXMAN_OP_DIFFERENCE;
    case ColorMixMode::EXCLUSION: return PIXMAN_OP_EXCLUSION;
    case ColorMixMode::HUE: return PIXMAN_OP_HSL_HUE;
    case ColorMixMode::SATURATION: return PIXMAN_OP_HSL_SATURATION;
    case ColorMixMode::COLOR: return PIXMAN_OP_HSL_COLOR;
    case ColorMixMode::LUMINOSITY: return PIXMAN_OP_HSL_LUMINOSITY;
    default: return -1;
    }
}

// Best Mpixel/s of every benchmark, by name.
std::map<std::string, double> gBest;

void record(std::string const& name, double seconds, double pixels = kPixels)
{
    double const rate = pixels / seconds / 1e6;
    double& best = gBest[name];
    best = std::max(best, rate);
}

// Every iteration starts from the same destination; the copy is not timed.
template <class Mix>
void run(benchmark::State& state, std::string const& name, Mix mix)
{
    Pair& p = pair();
    for (auto _ : state) {
        state.PauseTiming();
        p.dst.CopyFrom(p.dst0);
        state.ResumeTiming();
        auto const t0 = std::chrono::steady_clock::now();
        mix(p);
        auto const t1 = std::chrono::steady_clock::now();
        benchmark::ClobberMemory();
        record(name, std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["Mpix/s"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

int gAllThreads = 1;

// The modes measured; all unless --modes names some.
bool gMeasured[ColorMixMode::COUNT];

// The bound's pass: every destination word gets itself xor the source word,
// the traffic of a mixing pass without its arithmetic.
template <int Bytes>
void stream_words(std::uint32_t* dst, std::uint32_t const* src, int count)
{
    typedef std::uint32_t V __attribute__((vector_size(Bytes)));
    constexpr int n = Bytes / 4;
    int i = 0;
    for (; i + n <= count; i += n) {
        V d, s;
        std::memcpy(&d, dst + i, sizeof d);
        std::memcpy(&s, src + i, sizeof s);
        d ^= s;
        std::memcpy(dst + i, &d, sizeof d);
    }
    for (; i < count; ++i)
        dst[i] ^= src[i];
}

#if defined(__x86_64__)
__attribute__((target("avx512f"))) void stream_avx512(std::uint32_t* d, std::uint32_t const* s, int count)
{
    stream_words<64>(d, s, count);
}
__attribute__((target("avx2"))) void stream_avx2(std::uint32_t* d, std::uint32_t const* s, int count)
{
    stream_words<32>(d, s, count);
}
#endif

void stream(Image& dst, Image const& src)
{
    auto* const d = reinterpret_cast<std::uint32_t*>(dst.mpPixels);
    auto const* const s = reinterpret_cast<std::uint32_t const*>(src.mpPixels);
    int const count = std::min(dst.mCount, src.mCount);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f"))
        return stream_avx512(d, s, count);
    if (__builtin_cpu_supports("avx2"))
        return stream_avx2(d, s, count);
#endif
    stream_words<16>(d, s, count);
}

void set_threads(int n)
{
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

void ours(benchmark::State& state, int mode, int threads, std::string const& name)
{
    set_threads(threads);
    BoundingBox<int> const box(0, 0, kSize - 1, kSize - 1);
    run(state, name, [&](Pair& p) { p.dst.Mix_BBox(&p.src, ColorMixMode::Enum(mode), box); });
    set_threads(gAllThreads);
}

void peer(benchmark::State& state, int op, std::string const& name)
{
    Pair& p = pair();
    pixman_image_t* const src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize,
                                                         reinterpret_cast<uint32_t*>(p.src.mpPixels), kSize * 4);
    pixman_image_t* const dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize,
                                                         reinterpret_cast<uint32_t*>(p.dst.mpPixels), kSize * 4);
    run(state, name, [&](Pair&) {
        pixman_image_composite32(pixman_op_t(op), src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSize, kSize);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

std::string key(char const* what, int mode)
{
    return std::string(what) + "/" + ColorMixMode::ToString(ColorMixMode::Enum(mode));
}

// The tables' figures: every mode measured in rounds that alternate our
// mixing on one thread, on all threads, pixman's and the bound's pass, so
// that the load of a shared machine falls on all alike; the best round of
// each counts.
// A round of the small pair mixes it 32 times over.
void compare_interleaved(Pair& p, int size, char const* prefix, int rounds, int repeats)
{
    pixman_image_t* const src = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size,
                                                         reinterpret_cast<uint32_t*>(p.src.mpPixels), size * 4);
    pixman_image_t* const dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size,
                                                         reinterpret_cast<uint32_t*>(p.dst.mpPixels), size * 4);
    BoundingBox<int> const box(0, 0, size - 1, size - 1);
    double const pixels = double(size) * size * repeats;
    auto timed = [&](std::string const& name, auto mix) {
        p.dst.CopyFrom(p.dst0);
        auto const t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            mix();
        auto const t1 = std::chrono::steady_clock::now();
        record(prefix + name, std::chrono::duration<double>(t1 - t0).count(), pixels);
    };
    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
        if (!gMeasured[mode])
            continue;
        int const op = pixman_op(mode);
        auto const m = ColorMixMode::Enum(mode);
        for (int round = 0; round < rounds; ++round) {
            set_threads(1);
            timed(key("mix_1_thread", mode), [&] { p.dst.Mix_BBox(&p.src, m, box); });
            set_threads(gAllThreads);
            timed(key("mix_all_threads", mode), [&] { p.dst.Mix_BBox(&p.src, m, box); });
            if (op >= 0) {
                timed(key("pixman", mode), [&] {
                    pixman_image_composite32(pixman_op_t(op), src, nullptr, dst, 0, 0, 0, 0, 0, 0, size, size);
                });
            }
            timed("stream", [&] { stream(p.dst, p.src); });
        }
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

double best(std::string const& k)
{
    auto const it = gBest.find(k);
    return it == gBest.end() ? 0.0 : it->second;
}

void print_table(char const* prefix, bool allThreads)
{
    if (allThreads)
        std::printf("%-14s %10s %12s %10s %8s\n", "mode", "1 thread", "all threads", "pixman", "ratio");
    else
        std::printf("%-14s %10s %10s %8s\n", "mode", "1 thread", "pixman", "ratio");
    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
        if (!gMeasured[mode])
            continue;
        std::string const name = ColorMixMode::ToString(ColorMixMode::Enum(mode));
        double const one = best(prefix + key("mix_1_thread", mode));
        double const all = best(prefix + key("mix_all_threads", mode));
        double const px = best(prefix + key("pixman", mode));
        if (allThreads)
            std::printf("%-14s %10.1f %12.1f", name.c_str(), one, all);
        else
            std::printf("%-14s %10.1f", name.c_str(), one);
        if (px > 0.0)
            std::printf(" %10.1f %8.2f\n", px, one / px);
        else
            std::printf(" %10s %8s\n", "-", "-");
    }
    std::printf("%-14s %10.1f  (read both, write the destination, nothing computed)\n", "bound",
                best(prefix + std::string("stream")));
}

// --isa=baseline|avx2|avx512 runs the row loops of that instruction set.
void choose_instruction_set(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg.rfind("--isa=", 0) != 0)
            continue;
        std::string const name = arg.substr(6);
        for (auto set : {mix_rows::InstructionSet::BASELINE, mix_rows::InstructionSet::AVX2, mix_rows::InstructionSet::AVX512}) {
            if (name == mix_rows::to_string(set) && !mix_rows::set_instruction_set(set))
                std::fprintf(stderr, "The processor lacks %s.\n", name.c_str());
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        --i;
    }
}

// --modes=NORMAL,ADDITIVE measures only the modes named.
void choose_modes(int& argc, char** argv)
{
    std::fill(std::begin(gMeasured), std::end(gMeasured), true);
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg.rfind("--modes=", 0) != 0)
            continue;
        std::fill(std::begin(gMeasured), std::end(gMeasured), false);
        std::string const list = arg.substr(8) + ",";
        for (std::size_t start = 0, end; (end = list.find(',', start)) != std::string::npos; start = end + 1) {
            std::string const name = list.substr(start, end - start);
            bool known = false;
            for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
                if (name == ColorMixMode::ToString(ColorMixMode::Enum(mode))) {
                    gMeasured[mode] = true;
                    known = true;
                }
            }
            if (!known)
                std::fprintf(stderr, "No blend mode is called %s.\n", name.c_str());
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        --i;
    }
}

} // namespace

int main(int argc, char** argv)
{
    choose_instruction_set(argc, argv);
    choose_modes(argc, argv);
    enable_flush_to_zero();
#ifdef _OPENMP
    gAllThreads = omp_get_max_threads();
#endif
    enable_flush_to_zero_in_openmp_workers();
    pair();

    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
        if (!gMeasured[mode])
            continue;
        std::string const one = key("mix_1_thread", mode);
        std::string const all = key("mix_all_threads", mode);
        benchmark::RegisterBenchmark(one.c_str(), [=](benchmark::State& s) { ours(s, mode, 1, one); })
            ->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark(all.c_str(), [=](benchmark::State& s) { ours(s, mode, gAllThreads, all); })
            ->Unit(benchmark::kMillisecond)->MinTime(0.3);
        int const op = pixman_op(mode);
        if (op >= 0) {
            std::string const px = key("pixman", mode);
            benchmark::RegisterBenchmark(px.c_str(), [=](benchmark::State& s) { peer(s, op, px); })
                ->Unit(benchmark::kMillisecond)->MinTime(0.3);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compare_interleaved(pair(), kSize, "", 15, 1);
    compare_interleaved(small_pair(), kSmallSize, "small/", 15, 32);

    std::printf("\nMixing %d x %d, best Mpixel/s; row loops: %s, all threads = %d\n", kSize, kSize,
                mix_rows::to_string(mix_rows::current_instruction_set()), gAllThreads);
    print_table("", true);
    std::printf("\nMixing %d x %d (in cache), best Mpixel/s, one thread\n", kSmallSize, kSmallSize);
    print_table("small/", false);
    return 0;
}
