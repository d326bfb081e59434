// Watercolour dabs of both engine families on a wet 1024 x 1024 sheet: the
// eraser's engine dab and the footprint preparation a dab position may ask
// for (mask, then textured look), at sizes 25 and 100. Both run on the
// painter thread alone. Each figure is printed beside the bound its bytes per
// dab imply at the single-thread copy bandwidth measured in the same run: the
// time those bytes need to stream through memory, so "x bound" is how far
// above pure streaming a dab is.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/mouse.h"
#include "fluid/aligned_array.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_params.h"
#include "parameters/float_mode.h"
#include "parameters/parameter_string.h"
#include "settings/application_info.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using L = FluidEngine_LayerType;
using Clock = std::chrono::steady_clock;

constexpr int kSheet = 1024;
constexpr int kDabsPerRound = 64;

int gAllThreads = 1;

void set_threads(int n)
{
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

double seconds_since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Best copy bandwidth (bytes read plus bytes written per second) of threads
// threads over buffers far larger than the caches.
double copy_bandwidth(int threads)
{
    std::size_t const n = std::size_t(64) << 20; // floats: 256 MiB a buffer
    static AlignedArray<float> a(n);
    static AlignedArray<float> b(n);
    std::memset(a.get(), 1, n * sizeof(float));
    set_threads(threads);
    double best = 1e30;
    for (int round = 0; round < 4; ++round) {
        auto const t0 = Clock::now();
#pragma omp parallel
        {
#ifdef _OPENMP
            int const t = omp_get_thread_num();
            int const count = omp_get_num_threads();
#else
            int const t = 0;
            int const count = 1;
#endif
            std::size_t const begin = n * t / count;
            std::size_t const end = n * (t + 1) / count;
            std::memcpy(b.get() + begin, a.get() + begin, (end - begin) * sizeof(float));
        }
        best = std::min(best, seconds_since(t0));
        benchmark::DoNotOptimize(b.get());
    }
    set_threads(gAllThreads);
    return 2.0 * double(n) * sizeof(float) / best;
}

enum class Family
{
    Plain,
    Second,
};

// One family on the wet sheet, with an eraser bound to its engine.
struct Rig
{
    FluidParams params;
    std::unique_ptr<FluidEngine> fluid;
    std::unique_ptr<BrushAquarellePrerendEngine> prerend;
    std::unique_ptr<BrushAquarelleEraserEngine> engine;
    Mouse mouse;
    Palette palette;
    std::unique_ptr<BrushAquarelleEraser> eraser;

    explicit Rig(Family f)
    {
        params.mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue = "/nonexistent/paper.png";
        params.mParameters->UpdateTargetVars();
        if (f == Family::Plain) {
            fluid = std::make_unique<FluidEngineCPP>(kSheet, kSheet, &params);
            prerend = std::make_unique<BrushAquarellePrerendEngineCPP>();
        } else {
            fluid = std::make_unique<FluidEngineSimdMP>(kSheet, kSheet, &params);
            prerend = std::make_unique<BrushAquarellePrerendEngineSimdMP>();
        }
        fluid->Init();
        prerend->Reset();
        if (f == Family::Plain)
            engine = std::make_unique<BrushAquarelleEraserEngineCPP>(fluid.get(), prerend.get());
        else
            engine = std::make_unique<BrushAquarelleEraserEngineSimdMP>(fluid.get(), prerend.get());
        eraser = std::make_unique<BrushAquarelleEraser>(&mouse, kSheet, kSheet, &palette);
        eraser->mpEngine = engine.get();
        engine->mpBrush = eraser.get();
        eraser->mpFluidEngine = fluid.get();
        eraser->mpPrerendEngine = prerend.get();
    }

    // Amounts far above what a round of dabs can erase, so every dab works.
    void Wet()
    {
        std::size_t const n = std::size_t(fluid->GetSize());
        for (auto [type, v] : {std::pair{L::LayerMass, 5.0f}, std::pair{L::LayerDensA, 5000.0f},
                               std::pair{L::LayerMidA, 5000.0f}, std::pair{L::LayerPaper, 0.5f}}) {
            float* p = static_cast<float*>(fluid->Layer_GetData(type, 2));
            std::fill(p, p + n, v);
        }
    }

    // The dab cells of round position i: spread over the sheet.
    void DabAt(int i, float size)
    {
        int const x = fluid->GetBorderLeft() + 120 + (i * 197) % (kSheet - 240);
        int const y = fluid->GetBorderTop() + 120 + (i * 331) % (kSheet - 240);
        engine->Draw(x, y, *eraser->mpPosBuffer, 0.5f, size);
    }
};

Rig& rig(Family f)
{
    static Rig plain(Family::Plain);
    static Rig second(Family::Second);
    return f == Family::Plain ? plain : second;
}

char const* family_name(Family f)
{
    return f == Family::Plain ? "plain" : "second";
}

// Bytes read plus written per dab.
double eraser_bytes(Family f, float size)
{
    int const r = int(size);
    if (f == Family::Plain) {
        // Read: DensA, MidA, Paper, Mass, Flow, weight; written: mark (1 byte),
        // DensA, MidA, Mass, Flow.
        double const cells = double(2 * r + 1) * (2 * r + 1);
        return cells * (6 * 4 + 1 + 4 * 4);
    }
    // The open disc: read DensA, MidA, Paper, weight, Mass; written: mark,
    // DensA, Mass, MidA, all 32-bit.
    double cells = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            cells += float(r * r) - float(dx * dx + dy * dy) > 0.0f;
    return cells * (5 * 4 + 4 * 4);
}

// ComputeMask writes the square of reach trunc(r + 1); ComputeLook reads
// mask and texture and writes the look over it.
double footprint_bytes(float size)
{
    int const n = int(size + 1.0f);
    double const cells = double(2 * n + 1) * (2 * n + 1);
    return cells * (4 + 3 * 4);
}

struct Result
{
    double seconds = 1e30; // best per dab
    double bytes = 0;
};
std::map<std::string, Result> gResults;
std::map<int, double> gCopyBandwidth;

std::string key(char const* what, Family f, float size, int threads)
{
    return std::string(what) + "/" + family_name(f) + "/size:" + std::to_string(int(size)) + "/threads:"
           + std::to_string(threads);
}

void eraser_dabs(benchmark::State& state, Family f, float size, int threads)
{
    Rig& r = rig(f);
    r.prerend->ComputeMask(size, 3.0f);
    r.prerend->ComputeLook(ToolId::AQUARELLE_ERASER, size, 0.9f);
    set_threads(threads);
    Result& res = gResults[key("eraser", f, size, threads)];
    res.bytes = eraser_bytes(f, size);
    for (auto _ : state) {
        r.Wet();
        auto const t0 = Clock::now();
        for (int i = 0; i < kDabsPerRound; ++i)
            r.DabAt(i, size);
        double const s = seconds_since(t0);
        state.SetIterationTime(s);
        res.seconds = std::min(res.seconds, s / kDabsPerRound);
    }
    set_threads(gAllThreads);
    state.counters["dabs/s"] = benchmark::Counter(kDabsPerRound, benchmark::Counter::kIsIterationInvariantRate);
}

void footprint(benchmark::State& state, Family f, float size)
{
    Rig& r = rig(f);
    Result& res = gResults[key("footprint", f, size, 1)];
    res.bytes = footprint_bytes(size);
    set_threads(1);
    for (auto _ : state) {
        auto const t0 = Clock::now();
        for (int i = 0; i < kDabsPerRound; ++i) {
            r.prerend->ComputeMask(size, 0.5f + 0.01f * float(i));
            r.prerend->ComputeLook(ToolId::AQUARELLE_ERASER, size, 0.9f);
        }
        double const s = seconds_since(t0);
        state.SetIterationTime(s);
        res.seconds = std::min(res.seconds, s / kDabsPerRound);
    }
    set_threads(gAllThreads);
    state.counters["dabs/s"] = benchmark::Counter(kDabsPerRound, benchmark::Counter::kIsIterationInvariantRate);
}

void print_table(std::vector<int> const& counts)
{
    std::printf("\nWatercolour dabs on a wet %d x %d sheet, best of the runs.\n"
                "Bound: the dab's bytes (read + written) at the copy bandwidth measured with as many threads.\n",
                kSheet, kSheet);
    std::printf("%-10s %-7s %5s %7s %12s %10s %10s %12s %8s\n", "work", "family", "size", "threads", "dabs/s",
                "KB/dab", "copy GB/s", "bound dabs/s", "x bound");
    for (char const* what : {"eraser", "footprint"}) {
        for (Family f : {Family::Plain, Family::Second}) {
            for (float size : {25.0f, 100.0f}) {
                for (int t : counts) {
                    auto it = gResults.find(key(what, f, size, t));
                    if (it == gResults.end() || it->second.seconds >= 1e30)
                        continue;
                    Result const& res = it->second;
                    double const bandwidth = gCopyBandwidth[t];
                    double const boundSeconds = res.bytes / bandwidth;
                    std::printf("%-10s %-7s %5d %7d %12.0f %10.1f %10.2f %12.0f %8.2f\n", what, family_name(f),
                                int(size), t, 1.0 / res.seconds, res.bytes / 1024.0, bandwidth / 1e9,
                                1.0 / boundSeconds, res.seconds / boundSeconds);
                }
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The fluid parameters read and write their paper values in the settings.
    QTemporaryDir settingsDir;
    apply_application_identity();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());

    enable_flush_to_zero();
#ifdef _OPENMP
    gAllThreads = omp_get_max_threads();
#endif
    enable_flush_to_zero_in_openmp_workers();

    std::vector<int> const counts{1};
    for (int t : counts)
        gCopyBandwidth[t] = copy_bandwidth(t);
    rig(Family::Plain);
    rig(Family::Second);

    auto add = [](std::string const& name, auto&& f) {
        benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);
    };
    for (Family f : {Family::Plain, Family::Second}) {
        for (float size : {25.0f, 100.0f}) {
            for (int t : counts)
                add(key("eraser", f, size, t), [f, size, t](benchmark::State& s) { eraser_dabs(s, f, size, t); });
            add(key("footprint", f, size, 1), [f, size](benchmark::State& s) { footprint(s, f, size); });
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print_table(counts);
    return 0;
}
