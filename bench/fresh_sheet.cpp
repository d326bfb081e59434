// The first steps on a sheet just made (a new or opened artwork), water on
// every cell, against the steps after them on the same sheet: the planes
// that were all zero are written for the first time there, and each page
// the process touches first costs the system a fault. Two forms in
// alternated pairs, five of each: the sheet washed at once, as when the
// painter starts a stroke before the planes are in, and the sheet washed
// after they were brought in, as the painter's idle passes do. Each sheet
// is made as the painter's set-up makes one, new planes on the engine it
// has (SetDimensions and Init), whose paces keep what they found of the
// machine: as in the program, only a new engine's first sheet meets paces
// still making their first round. Prints, at
// 2048 x 2048 and 4096 x 4096 on all threads, each run with the machine's
// load beside it, then step by step the medians, each step of the first
// 24 as the step 24 later (the same place among the projections every
// third step) and the minor faults of the step; the figure to judge is the
// worst of those ratios.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/painter/images/image.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_params.h"
#include "parameters/float_mode.h"

namespace {

using L = FluidEngine_LayerType;
using bench::Clock;

// The first steps, and as many after them to set them against.
constexpr int kFirst = 24;
constexpr int kSteps = 2 * kFirst;
constexpr int kPairs = 5;

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return long(usage.ru_minflt);
}

// Step i of every run of one form: its times and the minor faults it took;
// per run the load as it began and the time the planes took to come in.
struct Figures
{
    std::vector<std::vector<double>> ms{kSteps};
    std::vector<std::vector<double>> faults{kSteps};
    std::vector<double> load;
    std::vector<double> bringInMs;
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

double load_now()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The worst of the first steps' medians, each as the median of the step
// kFirst later.
double worst_ratio(Figures const& f)
{
    double worst = 0;
    for (int k = 0; k < kFirst; ++k) {
        double const later = median(f.ms[std::size_t(k + kFirst)]);
        if (later > 0)
            worst = std::max(worst, median(f.ms[std::size_t(k)]) / later);
    }
    return worst;
}

// The painter's one engine and the parameters it reads.
struct Painter
{
    FluidParams params;
    std::unique_ptr<FluidEngineCPP> engine;
};

void first_steps(benchmark::State& state, Painter& painter, int size, bool broughtIn, Figures& figures)
{
    for (auto _ : state) {
        figures.load.push_back(load_now());
        painter.params.ResetToDefaults(false);
        if (!painter.engine)
            painter.engine = std::make_unique<FluidEngineCPP>(size, size, &painter.params);
        FluidEngineCPP* const engine = painter.engine.get();
        engine->SetDimensions(size, size);
        engine->Init();
        Image image(size, size);
        engine->Update(&image, 0, L::LayerNone);
        if (broughtIn) {
            // What the idle passes do a few milliseconds at a time, here at once.
            auto const t0 = Clock::now();
            engine->BringPlanesIn([] { return true; });
            figures.bringInMs.push_back(bench::seconds_since(t0) * 1e3);
        }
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

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    enable_flush_to_zero();
    bench::all_threads();
    enable_flush_to_zero_in_openmp_workers();
    int const sizes[] = {2048, 4096};
    char const* const forms[] = {"washed at once", "brought in while idle"};
    // [size][form]
    std::vector<std::vector<Figures>> figures(std::size(sizes), std::vector<Figures>(2));
    Painter painter;
    for (int pair = 0; pair < kPairs; ++pair)
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            for (int form = 0; form < 2; ++form) {
                int const size = sizes[i];
                std::string const name = "fresh_sheet_first_steps_" + std::to_string(size)
                                         + (form ? "_brought_in" : "_at_once") + "/" + std::to_string(pair + 1);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [size, form, &painter, &f = figures[i][std::size_t(form)]](
                                                 benchmark::State& s) { first_steps(s, painter, size, form, f); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        int const size = sizes[i];
        std::vector<Figures> const& f = figures[i];
        if (f[0].ms[0].empty() && f[1].ms[0].empty())
            continue;
        std::printf("%d x %d, run by run: load, steps 1-%d and %d-%d in ms (sums), first as later\n", size, size,
                    kFirst, kFirst + 1, kSteps);
        for (int form = 0; form < 2; ++form)
            for (std::size_t run = 0; run < f[std::size_t(form)].load.size(); ++run) {
                Figures const& g = f[std::size_t(form)];
                double first = 0, later = 0;
                for (int k = 0; k < kSteps; ++k)
                    (k < kFirst ? first : later) += g.ms[std::size_t(k)][run];
                std::printf("  %-22s pair %zu  load %5.2f  %8.1f %8.1f  %5.2f", forms[form], run + 1, g.load[run],
                            first, later, later > 0 ? first / later : 0.0);
                if (form)
                    std::printf("  (brought in in %.0f ms)", g.bringInMs[run]);
                std::printf("\n");
            }
        std::printf("%d x %d, medians by step: ms, as the step %d later, minor faults; %s | %s\n", size, size, kFirst,
                    forms[0], forms[1]);
        for (int k = 0; k < kSteps; ++k) {
            std::printf("  %2d", k + 1);
            for (int form = 0; form < 2; ++form) {
                Figures const& g = f[std::size_t(form)];
                double const ms = median(g.ms[std::size_t(k)]);
                double const later = k < kFirst ? median(g.ms[std::size_t(k + kFirst)]) : 0.0;
                std::printf("  %9.1f", ms);
                if (k < kFirst)
                    std::printf(" %5.2f", later > 0 ? ms / later : 0.0);
                else
                    std::printf("      ");
                std::printf(" %8.0f %s", median(g.faults[std::size_t(k)]), form ? "" : "|");
            }
            std::printf("\n");
        }
        std::printf("%d x %d: steps 1-%d as the steps after them, the worst step: %s %.2f, %s %.2f\n", size, size,
                    kFirst, forms[0], worst_ratio(f[0]), forms[1], worst_ratio(f[1]));
    }
    return 0;
}
