// Dabs per second of the simple brush at sizes 25 and 100 in the NORMAL,
// MULTIPLY and HUE modes, and of the raster eraser, on a 512 x 512 image
// with a random half-transparent background, on the painter thread alone.
// Beside each brush figure: the same count of pixels put through the bare
// per-pixel blend at a fixed coverage, and the vector row loop of the image
// mixers over the same count of pixels, the bound the dab loop (mask lookup,
// dither, clipping) works against. Last, one step of the spline alone: 1000
// samples and no dab. The closing table times dabs and row loops at radius
// 100 in rounds that take turns, so that the load of a shared machine falls
// on both alike, and prints their ratio.
// Where libmypaint is installed, its dab is the peer: a round dab of the
// same radius, a soft edge and the same opacity on a 512 x 512 RGBA surface
// of its own, the same dabs at the same centres, timed up to the end of its
// atomic pass (where it renders what it queued), beside ours in rounds that
// take turns. For the one-thread figures run with OMP_NUM_THREADS=1 under
// taskset: libmypaint spreads its pass over OpenMP threads.

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/color_blending.h"
#include "common/painter/tools/raster_dab.h"
#include "common/painter/images/image.h"
#include "common/painter/images/mix_rows.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/mouse.h"
#include "parameters/float_mode.h"

#include <benchmark/benchmark.h>

#ifdef VELLORA_HAVE_LIBMYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 512;

void fill_background(Image& image)
{
    std::mt19937 rng(7);
    for (int i = 0; i < image.mCount; ++i) {
        int const a = 64 + int(rng() % 192u);
        std::uniform_int_distribution<int> channel(0, a);
        image.mpPixels[i] = ColorA8(channel(rng), channel(rng), channel(rng), a);
    }
}

// Dab centres spread over the image so that no dab repeats the last one's pixels.
Coord2d<float> centre(int i)
{
    return Coord2d<float>(130.5f + float((i * 37) % 250), 140.25f + float((i * 53) % 230));
}

// The pixels a dab of this brush covers.
template <class B>
int covered(B const& brush, bool eraser)
{
    int n = 0;
    int const e = int(brush.mSize + 1);
    for (int k = -e; k <= e; ++k)
        for (int j = -e; j <= e; ++j)
            n += eraser ? brush.mDab.At(j, k) < 1.0f : brush.mDab.At(j, k) > 0.0f;
    return n;
}

void set_rates(benchmark::State& state, int pixelsPerDab)
{
    state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * pixelsPerDab * 1e-6,
                                                  benchmark::Counter::kIsRate);
    state.counters["pix/dab"] = double(pixelsPerDab);
}

template <ColorMixMode::Enum M>
void BM_SimpleDab(benchmark::State& state)
{
    enable_flush_to_zero();
    Palette palette;
    palette.mColor = ColorA8(40, 90, 230, 220);
    Image image(kSide, kSide);
    fill_background(image);
    BrushSimple brush(nullptr, kSide, kSide, &palette);
    brush.SetImage(&image);
    brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(float(state.range(0)));
    brush.mParameters.GetFloat(BrushSimpleParameterIds::OPACITY)->SetOutputValue(0.8f);
    brush.mParameters.GetEnum(BrushSimpleParameterIds::BLENDING_MODE)->mValue = M;
    brush.UpdateParams();
    int i = 0;
    for (auto _ : state) {
        brush.mSamplePos = centre(i++);
        BrushSimple::Render_Impl<M>::f(&brush);
    }
    benchmark::DoNotOptimize(image.mpPixels[kSide * kSide / 2]);
    set_rates(state, covered(brush, false));
}

// The bound: the blend alone over as many pixels as one dab covers.
template <ColorMixMode::Enum M>
void BM_BlendOnly(benchmark::State& state)
{
    enable_flush_to_zero();
    Image image(kSide, kSide);
    fill_background(image);
    Palette palette;
    BrushSimple brush(nullptr, kSide, kSide, &palette);
    brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(float(state.range(0)));
    brush.mParameters.GetFloat(BrushSimpleParameterIds::OPACITY)->SetOutputValue(0.8f);
    brush.UpdateParams();
    int const n = covered(brush, false);
    ColorA8P const c = premultiply(ColorA8(40, 90, 230, 220));
    int offset = 0;
    for (auto _ : state) {
        for (int p = 0; p < n; ++p) {
            ColorA8& pixel = image.mpPixels[(offset + p) % image.mCount];
            ColorA8P q = word_to_color<premultiplied>(color_to_word(pixel));
            ColorBlending::Mix_Functor<M>::f(&q, c, 0.6f);
            pixel = word_to_color<straight>(color_to_word(q));
        }
        offset = (offset + 7919) % image.mCount;
    }
    benchmark::DoNotOptimize(image.mpPixels[0]);
    set_rates(state, n);
}

// The vector row loop of the image mixers over as many pixels as one dab
// covers, in rows as wide as the dab, from a row of the brush colour.
template <ColorMixMode::Enum M>
struct RowLoopBlend
{
    Image image{kSide, kSide};
    std::vector<ColorA8> colour;
    int width = 0;
    int pixels = 0;
    int offset = 0;

    explicit RowLoopBlend(int size)
    {
        fill_background(image);
        Palette palette;
        BrushSimple brush(nullptr, kSide, kSide, &palette);
        brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(float(size));
        brush.UpdateParams();
        pixels = covered(brush, false);
        width = 2 * size + 1;
        colour.assign(std::size_t(width), word_to_color(color_to_word(premultiply(ColorA8(40, 90, 230, 220)))));
    }

    void Run()
    {
        mix_rows::DirectRow const row = mix_rows::table().direct[M][1];
        for (int done = 0; done < pixels; done += width) {
            int const y = (offset + done / width) % (kSide - 1);
            row(image.mpPixels + std::ptrdiff_t(y) * kSide + 3, colour.data(), std::min(width, pixels - done), 0.6f);
        }
        offset = (offset + 7) % kSide;
    }
};

template <ColorMixMode::Enum M>
void BM_RowLoopBlend(benchmark::State& state)
{
    enable_flush_to_zero();
    RowLoopBlend<M> blend(int(state.range(0)));
    for (auto _ : state)
        blend.Run();
    benchmark::DoNotOptimize(blend.image.mpPixels[0]);
    set_rates(state, blend.pixels);
}

void BM_EraserDab(benchmark::State& state)
{
    enable_flush_to_zero();
    Image image(kSide, kSide);
    fill_background(image);
    BrushEraser brush(nullptr, kSide, kSide);
    brush.SetImage(&image);
    brush.mParameters.GetFloat(BrushEraserParameterIds::SIZE)->SetOutputValue(float(state.range(0)));
    brush.mParameters.GetFloat(BrushEraserParameterIds::OPACITY)->SetOutputValue(0.8f);
    brush.UpdateParams();
    int i = 0;
    for (auto _ : state) {
        brush.mSamplePos = centre(i++);
        brush.EraseDab();
        // The background wears away; restore it now and then, untimed.
        if ((i & 1023) == 0) {
            state.PauseTiming();
            fill_background(image);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(image.mpPixels[kSide * kSide / 2]);
    set_rates(state, covered(brush, true));
}

#ifdef VELLORA_HAVE_LIBMYPAINT
// The peer's dab: the brush colour of BM_SimpleDab, its alpha folded into
// the opacity, since the peer's colour has none. Our default edge is the
// softest, falling from the centre to the rim; the peer draws no dab at
// hardness 0, so it gets its softest that draws.
constexpr float kPeerHardness = 0.05f;

struct PeerDabs
{
    MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
    float radius;

    // A half-transparent background over the whole surface, as ours has:
    // one hard dab reaching the corners.
    explicit PeerDabs(int size)
        : radius(float(size))
    {
        MyPaintSurface* const s = mypaint_fixed_tiled_surface_interface(surface);
        mypaint_surface_begin_atomic(s);
        mypaint_surface_draw_dab(s, kSide / 2.0f, kSide / 2.0f, kSide * 0.75f, 0.3f, 0.5f, 0.4f, 0.6f, 1.0f, 1.0f,
                                 1.0f, 0.0f, 0.0f, 0.0f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(s, &roi);
    }
    ~PeerDabs() { mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(surface)); }
    PeerDabs(PeerDabs const&) = delete;
    PeerDabs& operator=(PeerDabs const&) = delete;

    // Dabs first .. first + count - 1, rendered.
    void Run(int first, int count)
    {
        MyPaintSurface* const s = mypaint_fixed_tiled_surface_interface(surface);
        mypaint_surface_begin_atomic(s);
        for (int i = first; i < first + count; ++i) {
            Coord2d<float> const c = centre(i);
            mypaint_surface_draw_dab(s, c.x, c.y, radius, 230.0f / 255.0f, 90.0f / 255.0f, 40.0f / 255.0f,
                                     0.8f * 220.0f / 255.0f, kPeerHardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        }
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(s, &roi);
    }
};

// Batches of 64 dabs, each batch one atomic pass.
void BM_LibmypaintDab(benchmark::State& state)
{
    constexpr int kBatch = 64;
    PeerDabs peer(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        peer.Run(i, kBatch);
        i += kBatch;
    }
    state.counters["dabs/s"] =
        benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
#endif

// One step whose segment is too short for a dab: the 1000 spline samples.
void BM_SplineStep(benchmark::State& state)
{
    enable_flush_to_zero();
    Palette palette;
    palette.mColor = ColorA8(40, 90, 230, 220);
    Image image(kSide, kSide);
    Mouse mouse;
    BrushSimple brush(&mouse, kSide, kSide, &palette);
    brush.SetImage(&image);
    brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(100);
    brush.mParameters.GetFloat(BrushSimpleParameterIds::STEP)->SetOutputValue(100);
    brush.UpdateParams();
    AffineTransformMapper const view;
    mouse.Move(200, 200);
    brush.StartDrawing();
    brush.StartDrawingInternal(view);
    brush.Update(view);
    float x = 200;
    for (auto _ : state) {
        x += 0.01f;
        mouse.Move(x, 200);
        brush.UpdateInternal(view);
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_TEMPLATE(BM_SimpleDab, ColorMixMode::NORMAL)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_BlendOnly, ColorMixMode::NORMAL)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_RowLoopBlend, ColorMixMode::NORMAL)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_SimpleDab, ColorMixMode::MULTIPLY)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_BlendOnly, ColorMixMode::MULTIPLY)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_RowLoopBlend, ColorMixMode::MULTIPLY)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_SimpleDab, ColorMixMode::HUE)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_BlendOnly, ColorMixMode::HUE)->Arg(25)->Arg(100);
BENCHMARK_TEMPLATE(BM_RowLoopBlend, ColorMixMode::HUE)->Arg(25)->Arg(100);
BENCHMARK(BM_EraserDab)->Arg(25)->Arg(100);
#ifdef VELLORA_HAVE_LIBMYPAINT
BENCHMARK(BM_LibmypaintDab)->Arg(25)->Arg(100);
#endif
BENCHMARK(BM_SplineStep);

namespace {

// Dabs per second of a brush and of the row loop over its pixels, best of
// rounds that take turns, each round a fixed count of dabs.
struct Rates
{
    double dab = 0;
    double perPixel = 0;
    double rows = 0;
    int pixels = 0;
};

template <class F>
double per_second(int count, F&& f)
{
    auto const t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        f(i);
    return count / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The simple brush of the comparisons on a background, at 80 % opacity.
struct SimpleBrushRig
{
    Palette palette;
    Image image{kSide, kSide};
    BrushSimple brush{nullptr, kSide, kSide, &palette};

    SimpleBrushRig(int size, ColorMixMode::Enum mode)
    {
        palette.mColor = ColorA8(40, 90, 230, 220);
        fill_background(image);
        brush.SetImage(&image);
        brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(float(size));
        brush.mParameters.GetFloat(BrushSimpleParameterIds::OPACITY)->SetOutputValue(0.8f);
        brush.mParameters.GetEnum(BrushSimpleParameterIds::BLENDING_MODE)->mValue = mode;
        brush.UpdateParams();
    }
};

template <ColorMixMode::Enum M>
Rates compare_simple(int size, int rounds, int dabs)
{
    SimpleBrushRig rig(size, M);
    Palette& palette = rig.palette;
    Image& image = rig.image;
    BrushSimple& brush = rig.brush;
    RowLoopBlend<M> blend(size);
    Rates r;
    r.pixels = covered(brush, false);
    ColorA8P const c = premultiply(palette.mColor);
    for (int round = 0; round < rounds; ++round) {
        r.dab = std::max(r.dab, per_second(dabs, [&](int i) {
            brush.mSamplePos = centre(i);
            BrushSimple::Render_Impl<M>::f(&brush);
        }));
        // The dab loop before it went a row at a time: the blend pixel by pixel.
        r.perPixel = std::max(r.perPixel, per_second(dabs, [&](int i) {
            raster_dab::stamp_dab(
                image.mpPixels, kSide, kSide, brush.mDab, centre(i), raster_dab::dab_radius(brush.mSize), brush.mNoise,
                [](float a) { return a > 0.0f; },
                [c](ColorA8& pixel, float v) {
                    ColorA8P p = word_to_color<premultiplied>(color_to_word(pixel));
                    ColorBlending::Mix_Functor<M>::f(&p, c, v);
                    pixel = word_to_color<straight>(color_to_word(p));
                });
        }));
        r.rows = std::max(r.rows, per_second(dabs, [&](int) { blend.Run(); }));
    }
    benchmark::DoNotOptimize(image.mpPixels[kSide * kSide / 2]);
    return r;
}

Rates compare_eraser(int size, int rounds, int dabs)
{
    Image image(kSide, kSide);
    BrushEraser brush(nullptr, kSide, kSide);
    brush.SetImage(&image);
    brush.mParameters.GetFloat(BrushEraserParameterIds::SIZE)->SetOutputValue(float(size));
    brush.mParameters.GetFloat(BrushEraserParameterIds::OPACITY)->SetOutputValue(0.8f);
    brush.UpdateParams();
    RowLoopBlend<ColorMixMode::NORMAL> blend(size);
    Rates r;
    r.pixels = covered(brush, true);
    for (int round = 0; round < rounds; ++round) {
        fill_background(image);
        r.dab = std::max(r.dab, per_second(dabs, [&](int i) {
            brush.mSamplePos = centre(i);
            brush.EraseDab();
        }));
        fill_background(image);
        r.perPixel = std::max(r.perPixel, per_second(dabs, [&](int i) {
            raster_dab::stamp_dab(image.mpPixels, kSide, kSide, brush.mDab, centre(i),
                                  raster_dab::dab_radius(brush.mSize), brush.mNoise, [](float g) { return g < 1.0f; },
                                  [](ColorA8& pixel, float v) {
                                      int const alpha = std::min(int(float(pixel.a) * v), 255);
                                      auto keep = [&](unsigned char ch) {
                                          return (unsigned char)std::min(int(float(ch) * v), alpha);
                                      };
                                      pixel = ColorA8(keep(pixel.b), keep(pixel.g), keep(pixel.r), (unsigned char)alpha);
                                  });
        }));
        r.rows = std::max(r.rows, per_second(dabs, [&](int) { blend.Run(); }));
    }
    benchmark::DoNotOptimize(image.mpPixels[kSide * kSide / 2]);
    return r;
}

#ifdef VELLORA_HAVE_LIBMYPAINT
// Dabs per second of the simple brush in NORMAL and of the peer's dab, the
// same dabs, best of rounds that take turns.
void compare_peer(int size, int rounds, int dabs)
{
    SimpleBrushRig rig(size, ColorMixMode::NORMAL);
    Image& image = rig.image;
    BrushSimple& brush = rig.brush;
    PeerDabs peer(size);
    double ours = 0, theirs = 0;
    for (int round = 0; round < rounds; ++round) {
        ours = std::max(ours, per_second(dabs, [&](int i) {
            brush.mSamplePos = centre(i);
            BrushSimple::Render_Impl<ColorMixMode::NORMAL>::f(&brush);
        }));
        auto const t0 = std::chrono::steady_clock::now();
        peer.Run(0, dabs);
        theirs = std::max(theirs, dabs / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(image.mpPixels[kSide * kSide / 2]);
    std::printf("%-8d %12.0f %12.0f %8.2f\n", size, ours, theirs, ours / theirs);
}
#endif

void print_row(char const* name, double target, Rates const& r)
{
    std::printf("%-10s %8d %10.0f %10s %10.0f %12.0f %10.0f %10.0f %8.3f\n", name, r.pixels, r.dab,
                target > 0 ? std::to_string(int(target)).c_str() : "-", r.perPixel, r.rows, r.dab * r.pixels * 1e-6,
                r.rows * r.pixels * 1e-6, r.dab / r.rows);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    enable_flush_to_zero();
    int const rounds = 7;
    int const dabs = 200;
    std::printf("\nRadius 100 on one thread, best of %d interleaved rounds of %d dabs (row loops: %s)\n"
                "row loop: the image mixers' vector row loop over the same count of pixels\n",
                rounds, dabs, mix_rows::to_string(mix_rows::current_instruction_set()));
    std::printf("before: the same dabs blended pixel by pixel, as the dab loop did before it went a row at a time\n");
    std::printf("%-10s %8s %10s %10s %10s %12s %10s %10s %8s\n", "brush", "pix/dab", "dabs/s", "target", "before/s",
                "row loop/s", "dab Mpix/s", "row Mpix/s", "ratio");
    print_row("NORMAL", 5000, compare_simple<ColorMixMode::NORMAL>(100, rounds, dabs));
    print_row("MULTIPLY", 0, compare_simple<ColorMixMode::MULTIPLY>(100, rounds, dabs));
    print_row("HUE", 1000, compare_simple<ColorMixMode::HUE>(100, rounds, dabs / 4));
    print_row("eraser", 0, compare_eraser(100, rounds, dabs));
#ifdef VELLORA_HAVE_LIBMYPAINT
    std::printf("\nThe simple brush (NORMAL) beside libmypaint's dab, one thread, best of %d interleaved rounds of %d dabs\n",
                rounds, dabs);
    std::printf("%-8s %12s %12s %8s\n", "radius", "ours dabs/s", "peer dabs/s", "ratio");
    compare_peer(25, rounds, dabs);
    compare_peer(100, rounds, dabs);
#endif
    return 0;
}
