// Full steps of the plain fluid engine on a fully wet 2048 x 2048 sheet, one
// cycle of twelve step counters (light and full diffusion, ordinary and split
// advection, projection on every third) per iteration, on 1, 2, 4 threads and
// all. Reports canvas cells per second and the effective memory throughput
// from the bytes each phase reads and writes per processed cell, then the
// per-phase breakdown the engine's statistics collect. Every iteration starts
// from the same sheet; refilling it is not timed.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/painter/images/image.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_params.h"
#include "parameters/float_mode.h"
#include "settings/application_info.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using L = FluidEngine_LayerType;

constexpr int kSize = 2048;
constexpr int kCycle = 12;

// Bytes a phase reads and writes per processed cell, neighbours taken from
// the cache: the model behind the effective GB/s.
struct PhaseBytes
{
    char const* label;
    double bytes;
};
PhaseBytes const kPhaseBytes[] = {
    {"#1 ComputeBoundingBox", 8},  // mass; marks cleared, set, edge-checked
    {"#2 DryDensity", 78},         // pigment mask; mass, both amounts, both colours in and out
    {"#3 diffusion", 0},           // counted by variant below
    {"#4 AddVectVelocity", 25},    // marks, diffused pair, mass in; pair (or split) and pull out
    {"#5 ProjectVelocity", 43},    // split planes, divergence, pressure, velocity pair in and out
    {"#6 AddVectDensity", 70},     // pull sums (velocity, marks, pull in and out); shares (17 in, 20 out + 16)
    {"#7 UpdateFrameSteps", 0},
    {"#8 RenderBlend", 36},        // settled and carried colour and amount in, pixel out
};
constexpr double kLightDiffusionBytes = 21; // marks, mass, velocity pair in; diffused pair out
constexpr double kFullDiffusionBytes = 42;  // plus paper, both amounts, wetness; second pass marks, mass

int gAllThreads = 1;

void set_threads(int n)
{
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

// A well-mixed 32-bit value for cell k of plane p.
inline std::uint32_t hash(std::uint64_t k, std::uint64_t p)
{
    std::uint64_t z = k * 0x9E3779B97F4A7C15ull + p * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

inline float uniform(std::uint64_t k, std::uint64_t p, float lo, float hi)
{
    return lo + (hi - lo) * float(hash(k, p) >> 8) * (1.0f / 16777216.0f);
}

struct Sheet
{
    FluidParams params;
    FluidEngineCPP engine;
    Image image;

    Sheet() : engine(kSize, kSize, &params), image(kSize, kSize)
    {
        engine.Init();
        // Step 0 renders everything and takes the region Init asked for.
        engine.Update(&image, 0, L::LayerNone);
    }

    // Water everywhere on the canvas, pigment in most cells, a gentle flow.
    void Fill()
    {
        params.ResetToDefaults(false);
        int const stride = engine.GetStride();
        int const rows = engine.GetRows();
        BoundingBox<int> const inner = engine.GetInnerBBox();
        float* const mass = engine.GetMassBuffer().Current();
        float* const densA = engine.GetDensABuffer().Current();
        float* const densRGB = engine.GetDensRGBBuffer().Current();
        float* const uv = engine.GetVelocity();
        float* const midA = static_cast<float*>(engine.Layer_GetData(L::LayerMidA, 0));
        float* const midRGB = static_cast<float*>(engine.Layer_GetData(L::LayerMidR, 0));
        std::int32_t* const flow = static_cast<std::int32_t*>(engine.Layer_GetData(L::LayerFlow, 0));
#pragma omp parallel for schedule(static)
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < stride; ++x) {
                std::uint64_t const k = std::uint64_t(y) * stride + x;
                bool const canvas = inner.Contains(x, y);
                mass[k] = canvas ? uniform(k, 0, 0.5f, 2.5f) : 0.0f;
                densA[k] = canvas && (hash(k, 1) & 3) ? uniform(k, 2, 0.0f, 1500.0f) : 0.0f;
                midA[k] = canvas ? uniform(k, 3, 0.0f, 1500.0f) : 0.0f;
                flow[k] = canvas ? std::int32_t(hash(k, 4) & 255) : 0;
                uv[2 * k] = canvas ? uniform(k, 5, -0.3f, 0.3f) : 0.0f;
                uv[2 * k + 1] = canvas ? uniform(k, 6, -0.3f, 0.3f) : 0.0f;
                for (int i = 0; i < 3; ++i) {
                    densRGB[3 * k + i] = uniform(k, 7 + i, 0.0f, 255.0f);
                    midRGB[3 * k + i] = uniform(k, 10 + i, 0.0f, 255.0f);
                }
            }
        }
        engine.mProcessBBox = engine.GetBBox();
        engine.mDabBBox = BoundingBox<int>(engine.GetBBox().x1, engine.GetBBox().y1, engine.GetBBox().x0,
                                           engine.GetBBox().y0);
    }

    // One cycle of full steps as the controller runs them (the counters go
    // on from cycle to cycle; every twelve in a row hold the same phases).
    double Cycle()
    {
        auto const t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCycle; ++i)
            engine.Update(&image, 2, L::LayerNone);
        auto const t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(t1 - t0).count();
    }
};

Sheet& sheet()
{
    static Sheet s;
    return s;
}

// Sum and count of every statistics entry, to take differences.
std::map<std::string, std::pair<double, int>> statistics_snapshot()
{
    std::map<std::string, std::pair<double, int>> m;
    for (auto const& e : sheet().engine.GetStatistics())
        m[e.first] = {double(e.second.mSum), e.second.mCount};
    return m;
}

struct Result
{
    double bestSeconds = 1e30;
    double bytesPerCycle = 0;
    // Phase label -> (milliseconds, calls) over every measured cycle.
    std::map<std::string, std::pair<double, int>> phases;
};
std::map<int, Result> gResults;

// Bytes the phases of one cycle move, from what ran: drying and the
// diffusion variants as the statistics counted them.
double cycle_bytes(std::map<std::string, std::pair<double, int>> const& before,
                   std::map<std::string, std::pair<double, int>> const& after)
{
    auto calls = [&](char const* label) {
        auto a = after.find(label);
        auto b = before.find(label);
        return (a == after.end() ? 0 : a->second.second) - (b == before.end() ? 0 : b->second.second);
    };
    BoundingBox<int> const box = sheet().engine.GetBBox();
    double const cells = double(box.Width()) * box.Height();
    double bytes = 0;
    for (PhaseBytes const& p : kPhaseBytes)
        bytes += calls(p.label) * p.bytes * cells;
    int const full = kCycle / 4;
    bytes += (full * kFullDiffusionBytes + (kCycle - full) * kLightDiffusionBytes) * cells;
    return bytes;
}

void step_cycle(benchmark::State& state, int threads)
{
    set_threads(threads);
    Sheet& s = sheet();
    Result& r = gResults[threads];
    for (auto _ : state) {
        s.Fill();
        auto const before = statistics_snapshot();
        double const seconds = s.Cycle();
        auto const after = statistics_snapshot();
        state.SetIterationTime(seconds);
        r.bestSeconds = std::min(r.bestSeconds, seconds);
        r.bytesPerCycle = cycle_bytes(before, after);
        for (auto const& e : after) {
            auto b = before.find(e.first);
            double const ms = e.second.first - (b == before.end() ? 0.0 : b->second.first);
            int const n = e.second.second - (b == before.end() ? 0 : b->second.second);
            r.phases[e.first].first += ms;
            r.phases[e.first].second += n;
        }
    }
    double const cells = double(kSize) * kSize * kCycle;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["GB/s"] =
        benchmark::Counter(r.bytesPerCycle / 1e9, benchmark::Counter::kIsIterationInvariantRate);
    set_threads(gAllThreads);
}

void print_tables(std::vector<int> const& counts)
{
    double const cells = double(kSize) * kSize * kCycle;
    std::printf("\nPlain engine, full steps on a wet %d x %d sheet, %d counters per cycle, best cycle of each\n",
                kSize, kSize, kCycle);
    std::printf("%-8s %12s %12s %14s %10s %8s\n", "threads", "ms/step", "Mcells/s", "bytes/cell/step", "GB/s",
                "speed-up");
    double const one = gResults[counts.front()].bestSeconds;
    for (int t : counts) {
        Result const& r = gResults[t];
        std::printf("%-8d %12.1f %12.1f %14.0f %10.2f %8.2f\n", t, r.bestSeconds / kCycle * 1e3,
                    cells / r.bestSeconds / 1e6, r.bytesPerCycle / cells, r.bytesPerCycle / r.bestSeconds / 1e9,
                    one / r.bestSeconds);
    }

    std::printf("\nPer phase, mean ms per call from the step's statistics (whole ms per call)\n%-36s", "phase");
    for (int t : counts)
        std::printf(" %9d", t);
    std::printf("\n");
    std::vector<std::string> labels;
    for (auto const& e : gResults[counts.front()].phases)
        labels.push_back(e.first);
    for (std::string const& label : labels) {
        std::printf("%-36s", label.c_str());
        for (int t : counts) {
            auto const& p = gResults[t].phases[label];
            std::printf(" %9.1f", p.second ? p.first / p.second : 0.0);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The parameters read and write their paper values in the settings:
    // keep them away from the user's.
    QTemporaryDir settingsDir;
    apply_application_identity();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());

    enable_flush_to_zero();
#ifdef _OPENMP
    gAllThreads = omp_get_max_threads();
#endif
    enable_flush_to_zero_in_openmp_workers();

    std::vector<int> counts;
    for (int t : {1, 2, 4, gAllThreads})
        if (t <= gAllThreads && std::find(counts.begin(), counts.end(), t) == counts.end())
            counts.push_back(t);
    sheet();
    for (int t : counts) {
        std::string const name = "fluid_step_cycle/threads:" + std::to_string(t);
        benchmark::RegisterBenchmark(name.c_str(), [t](benchmark::State& s) { step_cycle(s, t); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gResults.empty()) {
        std::vector<int> ran;
        for (int t : counts)
            if (gResults.count(t))
                ran.push_back(t);
        print_tables(ran);
    }
    return 0;
}
