// A full composite of a 4000 x 3000 artwork (background, every layer mixed
// over the whole canvas, exchange and copy-back) with 5 and 20 layers: all
// NORMAL, in mixed blend modes, and 20 in mixed modes of which most hold a
// few strokes and are transparent elsewhere. Beside it, as a bound, one
// plain read of every layer picture, which a composite of full layers must
// do. Then painting: a frame after a change that covers the whole painted
// layer, the top one and the middle one, composited over the kept composite
// of the layers below, beside the full composite. Last, a pass over the
// middle quarter after one over the whole canvas, its box copied back as now
// beside the rest put back and the pictures exchanged as before.
//
// The table's figures come from rounds that take turns between the
// composites, the frames and the bound, so that a busy moment of the shared
// machine falls on all alike; the best round of each counts. The rounds run
// on one thread and then on all, and each figure prints as a ratio to the
// bound (or the full composite) of the same run and thread count.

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

enum class Stack
{
    NORMAL,
    MIXED,
    // Mixed modes; every layer but one in four holds only a few strokes.
    SPARSE,
};

char const* stack_name(Stack stack)
{
    switch (stack) {
    case Stack::NORMAL:
        return "NORMAL";
    case Stack::MIXED:
        return "mixed";
    case Stack::SPARSE:
        return "sparse";
    }
    return "";
}

ColorA8 random_pixel(std::mt19937& rng)
{
    int const a = int(rng() & 255u);
    return ColorA8(rng() % (a + 1), rng() % (a + 1), rng() % (a + 1), a);
}

// Strokes of overlapping discs along random walks, about 2 % of the picture.
void paint_strokes(Image* image, std::mt19937& rng)
{
    for (int stroke = 0; stroke < 30; ++stroke) {
        float x = float(rng() % unsigned(kWidth));
        float y = float(rng() % unsigned(kHeight));
        int const radius = 6 + int(rng() % 15u);
        float dx = float(int(rng() % 17u) - 8);
        float dy = float(int(rng() % 17u) - 8);
        for (int dab = 0; dab < 40; ++dab) {
            for (int j = -radius; j <= radius; ++j) {
                for (int i = -radius; i <= radius; ++i) {
                    int const px = int(x) + i, py = int(y) + j;
                    if (i * i + j * j > radius * radius || px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                        continue;
                    ColorA8 c = random_pixel(rng);
                    c.a = std::max<unsigned char>(c.a, 1);
                    image->mpPixels[std::ptrdiff_t(py) * kWidth + px] = c;
                }
            }
            x += dx;
            y += dy;
            dx = std::clamp(dx + float(int(rng() % 5u) - 2), -8.0f, 8.0f);
            dy = std::clamp(dy + float(int(rng() % 5u) - 2), -8.0f, 8.0f);
        }
    }
}

struct Artwork
{
    Host host;
    std::unique_ptr<LayerManager> manager;

    Artwork(int layers, Stack stack)
        : manager(std::make_unique<LayerManager>(&host))
    {
        std::mt19937 rng(1);
        manager->SetReversedOrder(true);
        manager->SetBackgroundColor(ColorA8(240, 240, 240, 255));
        for (int i = 0; i < layers; ++i) {
            LayerBitmap* const layer = manager->AddNewLayerBitmap(ColorA8());
            Image* const image = layer->mpImage;
            if (stack == Stack::SPARSE && i % 4 != 0) {
                paint_strokes(image, rng);
            } else {
                for (int p = 0; p < image->mCount; ++p)
                    image->mpPixels[p] = random_pixel(rng);
            }
            if (stack != Stack::NORMAL)
                layer->SetBlendingMode(ColorMixMode::Enum(i % ColorMixMode::COUNT));
            layer->SetOpacity(i % 3 == 0 ? 1.0f : 0.7f);
        }
        manager->Update(true);
    }
};

struct Config
{
    int layers;
    Stack stack;

    std::string Name() const { return std::to_string(layers) + "_" + stack_name(stack); }
};

Config const kConfigs[] = {
    {5, Stack::NORMAL}, {5, Stack::MIXED}, {20, Stack::NORMAL}, {20, Stack::MIXED}, {20, Stack::SPARSE},
};

std::map<std::string, double> gBestMs;

void record(std::string const& name, double ms)
{
    auto& best = gBestMs[name];
    best = best == 0.0 ? ms : std::min(best, ms);
}

double best(std::string const& name)
{
    return gBestMs[name];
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

    // One team for all pictures, as a composite has: a team per picture
    // would wait at every picture's end for a thread the shared machine
    // happened to put aside.
    void Read() const
    {
        std::uint64_t sum = 0;
#pragma omp parallel reduction(+ : sum)
        for (Image const& image : images) {
            auto const* words = reinterpret_cast<std::uint64_t const*>(image.mpPixels);
            std::ptrdiff_t const n = std::ptrdiff_t(image.mCount) / 2;
#pragma omp for schedule(static) nowait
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

// Every round, for each stack: the full composite as painting leaves the
// manager (a full-redraw request, so the transparent tiles are learned
// again); the same without skipping transparent tiles, and layer by layer
// (as compositing went before bands); a whole-canvas pass with the tiles
// known and no kept composite; the painting frames; a pass over the middle
// quarter after one over the whole canvas, as now and as before; the bound.
void compare_interleaved(std::map<std::string, std::unique_ptr<Artwork>>& artworks,
                         std::map<int, std::unique_ptr<ReadBound>>& bounds, int threads, int rounds)
{
    std::string const t = "@" + std::to_string(threads);
    for (int round = 0; round < rounds; ++round) {
        for (Config const& config : kConfigs) {
            std::string const name = config.Name();
            Artwork& artwork = *artworks[name];
            LayerManager& m = *artwork.manager;
            auto full = [&] { record("full_" + name + t, timed_ms([&] { m.RedrawCanvas(); })); };
            auto unskipped = [&] {
                m.SetTransparentTileSkipping(false);
                record("unskipped_" + name + t, timed_ms([&] { m.RedrawCanvas(); }));
                m.SetTransparentTileSkipping(true);
            };
            // Either first in turn, as the first meets the caches the others left.
            if (round % 2 == 0) {
                full();
                unskipped();
            } else {
                unskipped();
                full();
            }
            LayerManager::SetLayerByLayerCompositing(true);
            record("layer_by_layer_" + name + t, timed_ms([&] { m.RedrawCanvas(); }));
            LayerManager::SetLayerByLayerCompositing(false);
            m.SetCompositeCacheEnabled(false);
            // Learned in a pass, then timed in one that finds them known.
            m.DrawLayersOnCanvas(m.GetCanvas()->GetBBox(), nullptr);
            record("known_" + name + t, timed_ms([&] { m.DrawLayersOnCanvas(m.GetCanvas()->GetBBox(), nullptr); }));
            m.SetCompositeCacheEnabled(true);
            for (int fromTop : {0, config.layers / 2}) {
                select_painted(artwork, fromTop);
                record("paint_" + std::to_string(fromTop) + "_" + name + t,
                       timed_ms([&] { paint_frame(artwork, fromTop); }));
            }
            // A layer below the painted one hidden and shown again, each
            // change followed by a pass, as the layers panel makes it; the
            // panel used to ask for a full redraw as well, which forgets what
            // the passes learned of the unchanged pixels.
            Layer* const toggled = m.GetLayerAt(config.layers * 3 / 4);
            auto toggle = [&](bool request) {
                std::string const key = request ? "toggle_request_" : "toggle_";
                record(key + name + t, timed_ms([&] {
                           for (bool visible : {false, true}) {
                               toggled->SetVisible(visible);
                               if (request)
                                   m.RequestFullRedraw();
                               m.Update(true);
                           }
                       }) / 2.0);
            };
            toggle(round % 2 == 0);
            toggle(round % 2 != 0);
            // A pass over the middle quarter after one over the whole canvas,
            // as the first after a stroke's release: its box copied back into
            // the canvas (now), or the rest put back first and the pictures
            // exchanged (before).
            BoundingBox<int> const quarter(kWidth / 4, kHeight / 4, kWidth * 3 / 4 - 1, kHeight * 3 / 4 - 1);
            for (bool before : {round % 2 == 0, round % 2 != 0}) {
                LayerManager::SetWholeStaleRestore(before);
                m.RedrawCanvas();
                record((before ? "quarter_before_" : "quarter_now_") + name + t,
                       timed_ms([&] { m.DrawLayersOnCanvas(quarter, nullptr); }));
            }
            LayerManager::SetWholeStaleRestore(false);
            record("read_bound_" + std::to_string(config.layers) + t,
                   timed_ms([&] { bounds[config.layers]->Read(); }));
        }
    }
}

void print_table(int threads)
{
    std::string const t = "@" + std::to_string(threads);
    std::printf("\n%d thread%s: best ms of interleaved rounds, and ratios\n", threads, threads == 1 ? "" : "s");
    std::printf("%-6s %-7s %8s %8s %7s %9s %7s %9s %9s %7s %8s %7s %8s %7s %8s %7s %8s %7s\n", "layers", "stack",
                "bound", "full", "x bound", "unskipped", "x bound", "lay-by-lay", "known", "x bound", "top", "x full",
                "middle", "x full", "hide", "x full", "hide was", "x full");
    for (Config const& config : kConfigs) {
        std::string const name = config.Name() + t;
        double const bound = best("read_bound_" + std::to_string(config.layers) + t);
        double const full = best("full_" + name);
        double const unskipped = best("unskipped_" + name);
        double const layerByLayer = best("layer_by_layer_" + name);
        double const known = best("known_" + name);
        double const top = best("paint_0_" + name);
        double const middle = best("paint_" + std::to_string(config.layers / 2) + "_" + name);
        double const hide = best("toggle_" + name);
        double const hideWas = best("toggle_request_" + name);
        std::printf("%-6d %-7s %8.1f %8.1f %7.2f %9.1f %7.2f %9.2fx %9.1f %7.2f %8.1f %7.3f %8.1f %7.3f %8.1f %7.3f"
                    " %8.1f %7.3f\n",
                    config.layers, stack_name(config.stack), bound, full, full / bound, unskipped,
                    unskipped / bound, layerByLayer / bound, known, known / bound, top, top / full, middle,
                    middle / full, hide, hide / full, hideWas, hideWas / full);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    QCoreApplication app(argc, argv);
    enable_flush_to_zero();
    enable_flush_to_zero_in_openmp_workers();
    int const threads = bench::all_threads();
    bench::print_load_average();
    std::map<std::string, std::unique_ptr<Artwork>> artworks;
    std::map<int, std::unique_ptr<ReadBound>> bounds;
    for (Config const& config : kConfigs) {
        if (!bounds[config.layers])
            bounds[config.layers] = std::make_unique<ReadBound>(config.layers);
        artworks[config.Name()] = std::make_unique<Artwork>(config.layers, config.stack);
    }
    for (Config const& config : kConfigs) {
        Artwork* const artwork = artworks[config.Name()].get();
        benchmark::RegisterBenchmark(("composite_" + config.Name()).c_str(),
                                     [=](benchmark::State& s) { composite(s, *artwork); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(0.5);
    }
    for (auto const& [layers, bound] : bounds) {
        ReadBound const* const b = bound.get();
        benchmark::RegisterBenchmark(("read_bound_" + std::to_string(layers)).c_str(),
                                     [=](benchmark::State& s) { read_bound(s, *b); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(0.5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // One thread takes several times as long a round: fewer rounds.
    bench::set_threads(1);
    compare_interleaved(artworks, bounds, 1, 5);
    bench::set_threads(threads);
    compare_interleaved(artworks, bounds, threads, 9);

    std::printf("\nComposite of %d x %d. bound: one plain read of every layer picture;\n"
                "full: the whole canvas after a full-redraw request, as painting leaves the manager (its\n"
                "transparent tiles learned again); x bound targets: 1.5 NORMAL, 2 mixed;\n"
                "unskipped: the same mixing every layer whole; lay-by-lay: every layer over the whole canvas\n"
                "before the next, over the bound; known: the whole canvas with the tiles known and no kept\n"
                "composite; top / middle: the frame after a change covering the painted layer, over the kept\n"
                "composite, beside the full composite (target for the top of 20: 0.25); hide: a layer below\n"
                "the middle one hidden or shown, as the layers panel does it, and as it did with a full-redraw\n"
                "request (was)\n",
                kWidth, kHeight);
    print_table(1);
    print_table(threads);
    for (int n : {1, threads}) {
        std::string const t = "@" + std::to_string(n);
        std::printf("\nA pass over the middle quarter after one over the whole canvas, %d thread%s: best ms\n", n,
                    n == 1 ? "" : "s");
        std::printf("%-6s %-7s %10s %14s %8s\n", "layers", "stack", "copied back", "rest put back", "x before");
        for (Config const& config : kConfigs) {
            double const now = best("quarter_now_" + config.Name() + t);
            double const before = best("quarter_before_" + config.Name() + t);
            std::printf("%-6d %-7s %10.2f %14.2f %8.2f\n", config.layers, stack_name(config.stack), now, before,
                        before > 0 ? now / before : 0.0);
        }
    }
    bench::print_load_average();
    return 0;
}
