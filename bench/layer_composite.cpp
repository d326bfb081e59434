// A full composite of a 4000 x 3000 artwork (background, every layer mixed
// over the whole canvas, exchange and copy-back) with 5 and 20 layers, all
// NORMAL and in mixed blend modes, on all threads; beside it, as a bound,
// one plain read of every layer picture, which any composite must do; and
// the redraw after a change that covers the whole top layer. The table's
// figures come from rounds that take turns between the composites and the
// bound, so that a busy moment of the shared machine falls on all alike;
// the best round of each counts, and each composite prints as a ratio to
// the bound of the same layer count.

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

void record(std::string const& name, double ms)
{
    auto& best = gBestMs[name];
    best = best == 0.0 ? ms : std::min(best, ms);
}

template <class F>
double timed_ms(F&& f)
{
    auto const start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct ReadBound
{
    std::vector<Image> images;

    explicit ReadBound(int layers)
    {
        images.reserve(std::size_t(layers));
        for (int i = 0; i < layers; ++i) {
            images.emplace_back(kWidth, kHeight);
            images.back().Fill(ColorA8(1, 2, 3, 4));
        }
    }

    void Read() const
    {
        std::uint64_t sum = 0;
        for (Image const& image : images) {
            auto const* words = reinterpret_cast<std::uint64_t const*>(image.mpPixels);
            std::ptrdiff_t const n = std::ptrdiff_t(image.mCount) / 2;
#pragma omp parallel for schedule(static) reduction(+ : sum)
            for (std::ptrdiff_t i = 0; i < n; ++i)
                sum += words[i];
        }
        benchmark::DoNotOptimize(sum);
    }
};

// The redraw that follows a change covering the whole top layer.
void redraw_after_top_change(Artwork& artwork)
{
    LayerManager& m = *artwork.manager;
    Layer* const top = m.GetLayerAt(m.GetLayersCount() - 1);
    m.DrawLayer(top, m.GetCanvas()->GetBBox(), nullptr);
}

std::string config_name(int layers, bool mixed)
{
    return std::to_string(layers) + (mixed ? "_mixed_modes" : "_normal");
}

void composite(benchmark::State& state, Artwork& artwork)
{
    for (auto _ : state)
        state.SetIterationTime(timed_ms([&] { artwork.manager->RedrawCanvas(); }) / 1000.0);
}

void read_bound(benchmark::State& state, ReadBound const& bound)
{
    for (auto _ : state)
        state.SetIterationTime(timed_ms([&] { bound.Read(); }) / 1000.0);
}

// Every round: each composite, its top-layer redraw and the bound of its
// layer count, one after the other.
void compare_interleaved(std::map<std::string, std::unique_ptr<Artwork>>& artworks,
                         std::map<int, std::unique_ptr<ReadBound>>& bounds, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (int layers : {5, 20}) {
            for (bool mixed : {false, true}) {
                std::string const name = config_name(layers, mixed);
                Artwork& artwork = *artworks[name];
                record("composite_" + name, timed_ms([&] { artwork.manager->RedrawCanvas(); }));
                LayerManager::SetLayerByLayerCompositing(true);
                record("layer_by_layer_" + name, timed_ms([&] { artwork.manager->RedrawCanvas(); }));
                LayerManager::SetLayerByLayerCompositing(false);
                record("top_change_" + name, timed_ms([&] { redraw_after_top_change(artwork); }));
                record("read_bound_" + std::to_string(layers), timed_ms([&] { bounds[layers]->Read(); }));
            }
        }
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
    std::map<std::string, std::unique_ptr<Artwork>> artworks;
    std::map<int, std::unique_ptr<ReadBound>> bounds;
    for (int layers : {5, 20}) {
        bounds[layers] = std::make_unique<ReadBound>(layers);
        for (bool mixed : {false, true})
            artworks[config_name(layers, mixed)] = std::make_unique<Artwork>(layers, mixed);
    }
    for (int layers : {5, 20}) {
        for (bool mixed : {false, true}) {
            std::string const name = config_name(layers, mixed);
            Artwork* const artwork = artworks[name].get();
            benchmark::RegisterBenchmark(("composite_" + name).c_str(),
                                         [=](benchmark::State& s) { composite(s, *artwork); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
        }
        ReadBound const* const bound = bounds[layers].get();
        benchmark::RegisterBenchmark(("read_bound_" + std::to_string(layers)).c_str(),
                                     [=](benchmark::State& s) { read_bound(s, *bound); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(0.5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compare_interleaved(artworks, bounds, 9);

    std::printf("\nFull composite of %d x %d, best ms of interleaved rounds, %d threads;\n"
                "x bound: the composite over one plain read of every layer picture (targets: 1.5 NORMAL, 2 mixed);\n"
                "top change: the redraw after a change covering the top layer, over the full composite (target 0.25)\n",
                kWidth, kHeight, threads);
    std::printf("before: every layer over the whole canvas before the next, as compositing did before bands\n");
    std::printf("%-8s %-12s %10s %10s %10s %10s %10s %12s %12s\n", "layers", "modes", "composite", "read bound",
                "x bound", "before", "x bound", "top change", "x composite");
    for (int layers : {5, 20}) {
        for (bool mixed : {false, true}) {
            std::string const name = config_name(layers, mixed);
            double const full = gBestMs["composite_" + name];
            double const bound = gBestMs["read_bound_" + std::to_string(layers)];
            double const top = gBestMs["top_change_" + name];
            double const before = gBestMs["layer_by_layer_" + name];
            std::printf("%-8d %-12s %10.1f %10.1f %10.2f %10.1f %10.2f %12.1f %12.2f\n", layers,
                        mixed ? "mixed" : "NORMAL", full, bound, full / bound, before, before / bound, top,
                        top / full);
        }
    }
    return 0;
}
