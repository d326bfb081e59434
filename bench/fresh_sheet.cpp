// The first steps on a sheet just made (a new or opened artwork), water on
// every cell, against the steps after them on the same sheet: the planes
// that were all zero are written for the first time there, and each page
// the process touches first costs the system a fault. Prints the first
// step, the median of the later ones, their ratio and the minor faults of
// the first step, at 2048 x 2048 and 4096 x 4096 on all threads.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "common/painter/images/image.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_params.h"
#include "parameters/float_mode.h"

namespace {

using L = FluidEngine_LayerType;
using bench::Clock;

constexpr int kSteps = 24;

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return long(usage.ru_minflt);
}

// Step i of every iteration: its times and the minor faults it took.
struct Figures
{
    std::vector<std::vector<double>> ms{kSteps};
    std::vector<std::vector<double>> faults{kSteps};
};

// Water and a little pigment on every cell, as after a wash.
void wet_all_over(FluidEngineCPP& engine)
{
    int const stride = engine.GetStride();
    BoundingBox<int> const inner = engine.GetInnerBBox();
    float* const mass = engine.GetMassBuffer().Current();
    float* const densA = engine.GetDensABuffer().Current();
    for (int y = inner.y0; y <= inner.y1; ++y)
        for (int x = inner.x0; x <= inner.x1; ++x) {
            std::size_t const k = std::size_t(y) * stride + x;
            mass[k] = 1.5f + float((x * 7 + y * 13) % 97) * 0.01f;
            densA[k] = float((x * 3 + y * 5) % 31);
        }
    engine.mProcessBBox = engine.GetBBox();
    engine.mDabBBox = BoundingBox<int>(engine.GetBBox().x1, engine.GetBBox().y1, engine.GetBBox().x0,
                                       engine.GetBBox().y0);
}

void first_steps(benchmark::State& state, int size, Figures& figures)
{
    for (auto _ : state) {
        FluidParams params;
        auto engine = std::make_unique<FluidEngineCPP>(size, size, &params);
        engine->Init();
        Image image(size, size);
        engine->Update(&image, 0, L::LayerNone);
        wet_all_over(*engine);
        double total = 0;
        for (int i = 0; i < kSteps; ++i) {
            long const faults0 = minor_faults();
            auto const t0 = Clock::now();
            engine->Update(&image, 2, L::LayerNone);
            double const s = bench::seconds_since(t0);
            figures.faults[std::size_t(i)].push_back(double(minor_faults() - faults0));
            figures.ms[std::size_t(i)].push_back(s * 1e3);
            total += s;
        }
        state.SetIterationTime(total);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    enable_flush_to_zero();
    bench::all_threads();
    enable_flush_to_zero_in_openmp_workers();
    int const sizes[] = {2048, 4096};
    std::vector<Figures> figures(std::size(sizes));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        int const size = sizes[i];
        benchmark::RegisterBenchmark(("fresh_sheet_first_steps_" + std::to_string(size)).c_str(),
                                     [size, &f = figures[i]](benchmark::State& s) { first_steps(s, size, f); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Medians over the iterations, step by step; the last step stands for
    // the steady ones.
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        Figures const& f = figures[i];
        if (f.ms[0].empty())
            continue;
        double const steady = median(f.ms[kSteps - 1]);
        std::printf("%d x %d, on a fresh sheet: step, ms, as the last step, minor faults\n", sizes[i], sizes[i]);
        for (int k = 0; k < kSteps; ++k)
            std::printf("  %d %9.1f %6.2f %9.0f\n", k + 1, median(f.ms[std::size_t(k)]),
                        steady > 0 ? median(f.ms[std::size_t(k)]) / steady : 0.0, median(f.faults[std::size_t(k)]));
    }
    return 0;
}
