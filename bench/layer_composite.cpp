// A full composite of a 4000 x 3000 artwork (background, every layer mixed
// over the whole canvas, exchange and copy-back) with 5 and 20 layers, all
// NORMAL and in mixed blend modes, on all threads; beside it, as a bound,
// one plain read of every layer picture, which any composite must do. Ends
// with a table of the best ms per composite.

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "parameters/float_mode.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

class Host : public LayerManagerHost
{
public:
    Canvas* GetCanvas() override { return &mCanvas; }
    Canvas mCanvas{"", float(kWidth), float(kHeight)};
};

struct Artwork
{
    Host host;
    std::unique_ptr<LayerManager> manager;

    Artwork(int layers, bool mixedModes)
        : manager(std::make_unique<LayerManager>(&host))
    {
        std::mt19937 rng(1);
        manager->SetReversedOrder(true);
        manager->SetBackgroundColor(ColorA8(240, 240, 240, 255));
        for (int i = 0; i < layers; ++i) {
            LayerBitmap* const layer = manager->AddNewLayerBitmap(ColorA8());
            Image* const image = layer->mpImage;
            for (int p = 0; p < image->mCount; ++p) {
                int const a = int(rng() & 255u);
                image->mpPixels[p] = ColorA8(rng() % (a + 1), rng() % (a + 1), rng() % (a + 1), a);
            }
            if (mixedModes)
                layer->SetBlendingMode(ColorMixMode::Enum(i % ColorMixMode::COUNT));
            layer->SetOpacity(i % 3 == 0 ? 1.0f : 0.7f);
        }
        manager->Update(true);
    }
};

std::map<std::string, double> gBestMs;

void composite(benchmark::State& state, int layers, bool mixedModes, std::string const& name)
{
    Artwork artwork(layers, mixedModes);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        artwork.manager->RedrawCanvas();
        double const ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        auto& best = gBestMs[name];
        best = best == 0.0 ? ms : std::min(best, ms);
    }
}

void read_bound(benchmark::State& state, int layers, std::string const& name)
{
    std::vector<Image> images;
    images.reserve(std::size_t(layers));
    for (int i = 0; i < layers; ++i) {
        images.emplace_back(kWidth, kHeight);
        images.back().Fill(ColorA8(1, 2, 3, 4));
    }
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        std::uint64_t sum = 0;
        for (Image const& image : images) {
            auto const* words = reinterpret_cast<std::uint64_t const*>(image.mpPixels);
            std::ptrdiff_t const n = std::ptrdiff_t(image.mCount) / 2;
#pragma omp parallel for schedule(static) reduction(+ : sum)
            for (std::ptrdiff_t i = 0; i < n; ++i)
                sum += words[i];
        }
        benchmark::DoNotOptimize(sum);
        double const ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        auto& best = gBestMs[name];
        best = best == 0.0 ? ms : std::min(best, ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    enable_flush_to_zero();
    enable_flush_to_zero_in_openmp_workers();
    int threads = 1;
#ifdef _OPENMP
    threads = omp_get_max_threads();
#endif
    for (int layers : {5, 20}) {
        for (bool mixed : {false, true}) {
            std::string const name = "composite_" + std::to_string(layers) + (mixed ? "_mixed_modes" : "_normal");
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { composite(s, layers, mixed, name); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(1.0);
        }
        std::string const bound = "read_bound_" + std::to_string(layers);
        benchmark::RegisterBenchmark(bound.c_str(), [=](benchmark::State& s) { read_bound(s, layers, bound); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nFull composite of %d x %d, best ms, %d threads\n", kWidth, kHeight, threads);
    std::printf("%-8s %10s %12s %12s\n", "layers", "NORMAL", "mixed modes", "read bound");
    for (int layers : {5, 20}) {
        std::string const n = std::to_string(layers);
        std::printf("%-8d %10.1f %12.1f %12.1f\n", layers, gBestMs["composite_" + n + "_normal"],
                    gBestMs["composite_" + n + "_mixed_modes"], gBestMs["read_bound_" + n]);
    }
    return 0;
}
