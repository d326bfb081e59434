// A full composite of a 4000 x 3000 artwork (background, every layer mixed
// over the whole canvas, exchange and copy-back) with 5 and 20 layers, all
// NORMAL and in mixed blend modes, on all threads; beside it, as a bound,
// one plain read of every layer picture, which any composite must do. Then
// painting: a frame after a change that covers the whole painted layer,
// the top one and the middle one, composited over the kept composite of
// the layers below. The table's figures come from rounds that take turns
// between the composites, the frames and the bound, so that a busy moment
// of the shared machine falls on all alike; the best round of each counts,
// and each prints as a ratio to the bound of the same layer count.

#include "bench_support.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "parameters/float_mode.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

using bench::timed_ms;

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

// A painting frame: the painted layer (at a position, 0 the top) reports a
// change over all of it, and the pass that follows redraws the canvas.
void paint_frame(Artwork& artwork, int fromTop)
{
    LayerManager& m = *artwork.manager;
    // Reversed order: position 0 is drawn last.
    auto* const layer = dynamic_cast<LayerBitmap*>(m.GetLayerAt(fromTop));
    layer->UpdateAll();
    m.Update(true);
}

void select_painted(Artwork& artwork, int fromTop)
{
    LayerManager& m = *artwork.manager;
    m.SelectLayerAt(fromTop, true);
    // The first frame builds the kept composite.
    paint_frame(artwork, fromTop);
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

// Every round: each composite (with the kept composite on, as painting
// leaves it; without; and layer by layer), its painting frames and the
// bound of its layer count, one after the other.
void compare_interleaved(std::map<std::string, std::unique_ptr<Artwork>>& artworks,
                         std::map<int, std::unique_ptr<ReadBound>>& bounds, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (int layers : {5, 20}) {
            for (bool mixed : {false, true}) {
                std::string const name = config_name(layers, mixed);
                Artwork& artwork = *artworks[name];
                LayerManager& m = *artwork.manager;
                record("composite_" + name, timed_ms([&] { m.RedrawCanvas(); }));
                m.SetCompositeCacheEnabled(false);
                record("uncached_" + name, timed_ms([&] { m.RedrawCanvas(); }));
                m.SetCompositeCacheEnabled(true);
                LayerManager::SetLayerByLayerCompositing(true);
                record("layer_by_layer_" + name, timed_ms([&] { m.RedrawCanvas(); }));
                LayerManager::SetLayerByLayerCompositing(false);
                for (int fromTop : {0, layers / 2}) {
                    select_painted(artwork, fromTop);
                    record("paint_" + std::to_string(fromTop) + "_" + name,
                           timed_ms([&] { paint_frame(artwork, fromTop); }));
                }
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
    int const threads = bench::all_threads();
    bench::print_load_average();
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
                "x bound: over one plain read of every layer picture (targets: 1.5 NORMAL, 2 mixed);\n"
                "kept: as painting leaves it, the composite below the current layer kept on the way;\n"
                "plain: without the kept composite; before: every layer over the whole canvas before the next;\n"
                "paint top / middle: the frame after a change covering the painted layer, over the kept composite\n",
                kWidth, kHeight, threads);
    std::printf("%-7s %-7s %9s %8s %8s %8s %8s %8s %10s %8s %10s %8s\n", "layers", "modes", "bound ms", "kept ms",
                "x bound", "plain ms", "x bound", "before x", "paint top", "x bound", "paint mid", "x bound");
    for (int layers : {5, 20}) {
        for (bool mixed : {false, true}) {
            std::string const name = config_name(layers, mixed);
            double const bound = gBestMs["read_bound_" + std::to_string(layers)];
            double const kept = gBestMs["composite_" + name];
            double const plain = gBestMs["uncached_" + name];
            double const before = gBestMs["layer_by_layer_" + name];
            double const top = gBestMs["paint_0_" + name];
            double const middle = gBestMs["paint_" + std::to_string(layers / 2) + "_" + name];
            std::printf("%-7d %-7s %9.1f %8.1f %8.2f %8.1f %8.2f %8.2f %10.1f %8.2f %10.1f %8.2f\n", layers,
                        mixed ? "mixed" : "NORMAL", bound, kept, kept / bound, plain, plain / bound, before / bound,
                        top, top / bound, middle, middle / bound);
        }
    }
    bench::print_load_average();
    return 0;
}
