// A full render of a 4000 x 3000 artwork into a 1920 x 1080 view, centred,
// at scales 0.25, 1 and 3 (and, for reference, rotated by 30 degrees at
// scale 1), on all threads and on one; beside it, as the bound, a plain
// copy of the view's bytes out of the render image. Ends with a table of
// frames per second from the best time of each.

#include "bench_support.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/float_mode.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCanvasWidth = 4000;
constexpr int kCanvasHeight = 3000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

std::map<std::string, double> gBestMs;

void record(std::string const& name, double ms)
{
    double& best = gBestMs[name];
    best = best == 0.0 ? ms : std::min(best, ms);
}

struct View
{
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Viewport> viewport;

    View(float scale, float angle)
        : canvas(std::make_unique<Canvas>("", float(kCanvasWidth), float(kCanvasHeight)))
    {
        std::mt19937 rng(1);
        Image* const image = canvas->GetImage();
        for (int i = 0; i < image->mCount; ++i)
            image->mpPixels[i] = ColorA8(rng() & 255u, rng() & 255u, rng() & 255u, 255);
        image->mFillColor = ColorA8(255, 255, 255, 255);
        viewport = std::make_unique<Viewport>(canvas.get(), nullptr);
        viewport->Resize(kViewWidth, kViewHeight, 0, 0);
        viewport->SetScale(scale);
        viewport->SetRotation(angle);
        viewport->FitToCenter();
        viewport->Update();
    }

    // What every view change costs: the whole canvas rendered anew.
    void RenderAll()
    {
        viewport->mDirtyBox = BoundingBox<int>(0, 0, kCanvasWidth - 1, kCanvasHeight - 1);
        viewport->Update();
    }
};

void render(benchmark::State& state, float scale, float angle, int threads, std::string const& name)
{
    if (threads > 0)
        bench::set_threads(threads);
    View view(scale, angle);
    for (auto _ : state) {
        double const ms = bench::timed_ms([&] { view.RenderAll(); });
        state.SetIterationTime(ms / 1000.0);
        record(name, ms);
    }
    bench::set_threads(bench::all_threads());
}

void copy_bound(benchmark::State& state, std::string const& name)
{
    Image source(2048, 1280);
    source.Fill(ColorA8(1, 2, 3, 255));
    std::vector<ColorA8> target(std::size_t(kViewWidth) * kViewHeight);
    for (auto _ : state) {
        double const ms = bench::timed_ms([&] {
            for (int y = 0; y < kViewHeight; ++y)
                std::memcpy(&target[std::size_t(y) * kViewWidth], &source.mpPixels[std::size_t(y) * source.mWidth],
                            std::size_t(kViewWidth) * sizeof(ColorA8));
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        });
        state.SetIterationTime(ms / 1000.0);
        record(name, ms);
    }
}

struct Case
{
    char const* label;
    float scale;
    float angle;
};

Case const kCases[] = {{"0.25", 0.25f, 0.0f}, {"1", 1.0f, 0.0f}, {"3", 3.0f, 0.0f}, {"1 turned 30", 1.0f, 30.0f}};

std::string key(Case const& c, int threads)
{
    return std::string("render_") + c.label + (threads == 1 ? "_1_thread" : "_all_threads");
}

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    QCoreApplication app(argc, argv);
    enable_flush_to_zero();
    enable_flush_to_zero_in_openmp_workers();
    int const threads = bench::all_threads();
    for (Case const& c : kCases) {
        for (int t : {0, 1}) {
            std::string const name = key(c, t);
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { render(s, c.scale, c.angle, t, name); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(1.0);
        }
    }
    benchmark::RegisterBenchmark("copy_view_bytes", [](benchmark::State& s) { copy_bound(s, "copy_view_bytes"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double const copyMs = gBestMs["copy_view_bytes"];
    std::printf("\nFull render of %d x %d into %d x %d, frames per second from the best time\n", kCanvasWidth,
                kCanvasHeight, kViewWidth, kViewHeight);
    std::printf("bound: plain copy of the view's bytes %.2f ms = %.0f fps\n", copyMs, copyMs > 0 ? 1000.0 / copyMs : 0);
    std::printf("%-12s %16s %12s %22s\n", "scale", "fps all threads",
                "fps 1 thr", "render / copy (all)");
    for (Case const& c : kCases) {
        double const all = gBestMs[key(c, 0)];
        double const one = gBestMs[key(c, 1)];
        std::printf("%-12s %16.0f %12.0f %22.1f\n", c.label, all > 0 ? 1000.0 / all : 0, one > 0 ? 1000.0 / one : 0,
                    copyMs > 0 ? all / copyMs : 0);
    }
    std::printf("(%d threads)\n", threads);
    return 0;
}
