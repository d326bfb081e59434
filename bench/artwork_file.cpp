// Saving and opening an artwork document of 8000 x 6000 with three wet layers
// (VELLORA_BENCH_ARTWORK="w h layers" for another one), painted with smooth
// colour, partly transparent and partly wet, as a painting leaves its layers.
// Open is what the open flow does: the artwork information, a fresh artwork
// of that size, the load. Beside each figure, the same run's bound: a copy of
// the artwork's bytes at the memory bandwidth of all threads. The peak memory
// of a save is given beside the memory the open artwork holds, and the peak
// of an open, per canvas pixel, beside the memory it leaves held.
//
// VELLORA_BENCH_ARTWORK_ENGINE=1 adds the second fluid engine, =plain the
// plain one, so that the open also hands the current layer to it; the open
// then also takes one main-loop pass of the engine and the undo snapshot of
// its planes, as the painter does once a wet layer is current, and what each
// of the two leaves held is printed per canvas pixel.
//
// VELLORA_BENCH_ARTWORK_KEEP=FILE keeps a copy of the saved artwork there,
// for timing the program's own open of it.

#include "bench_support.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/file_format.h"
#include "fileformats/file_format_aquarelle.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid/layer_fluid.h"
#include "fluid/zero_pages.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Size
{
    int width = 8000;
    int height = 6000;
    int layers = 3;
};

Size bench_size()
{
    Size size;
    if (char const* text = std::getenv("VELLORA_BENCH_ARTWORK")) {
        std::istringstream in(text);
        in >> size.width >> size.height >> size.layers;
    }
    return size;
}

bool with_engine()
{
    char const* text = std::getenv("VELLORA_BENCH_ARTWORK_ENGINE");
    return text && (text[0] == '1' || std::string(text) == "plain");
}

bool plain_engine()
{
    char const* text = std::getenv("VELLORA_BENCH_ARTWORK_ENGINE");
    return text && std::string(text) == "plain";
}

// kB from /proc/self/status ("VmRSS", "VmHWM").
long status_kb(char const* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string const prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

// Resident bytes of [data, data + bytes), by whole pages; 0 when unknown.
std::size_t resident_bytes(void const* data, std::size_t bytes)
{
    std::size_t const pages = resident_pages(data, bytes);
    return pages == std::size_t(-1) ? 0 : pages * std::size_t(sysconf(_SC_PAGESIZE));
}

// VELLORA_BENCH_ARTWORK_PLANES=1: each array of the plain engine and each
// plane of the snapshot, as bytes it holds resident per canvas pixel.
bool print_planes()
{
    char const* text = std::getenv("VELLORA_BENCH_ARTWORK_PLANES");
    return text && text[0] == '1';
}

void print_resident(char const* what, void const* data, std::size_t bytes, double pixels)
{
    std::printf("  %-22s %6.2f of %6.2f bytes a canvas pixel resident\n", what,
                double(resident_bytes(data, bytes)) / pixels, double(bytes) / pixels);
}

void print_engine_planes(FluidEngineCPP& engine, double pixels)
{
    using L = FluidEngine_LayerType;
    std::size_t const n = std::size_t(engine.GetSize());
    std::printf("the plain engine's arrays (%d x %d cells):\n", engine.GetStride(), engine.GetRows());
    print_resident("velocity pairs", engine.GetVelocity(), 8 * n, pixels);
    print_resident("diffused velocity", engine.GetDiffusedVelocity(), 8 * n, pixels);
    print_resident("split U", engine.GetSplitU(), 4 * n, pixels);
    print_resident("split V", engine.GetSplitV(), 4 * n, pixels);
    print_resident("ratio", engine.GetRatio(), 4 * n, pixels);
    print_resident("temp 1", engine.GetTemp1(), 4 * n, pixels);
    print_resident("temp 2", engine.GetTemp2(), 4 * n, pixels);
    print_resident("flow", engine.Layer_GetData(L::LayerFlow, 0), 4 * n, pixels);
    print_resident("mid RGB", engine.Layer_GetData(L::LayerMidR, 0), 12 * n, pixels);
    print_resident("mid A", engine.Layer_GetData(L::LayerMidA, 0), 4 * n, pixels);
    print_resident("change marks", engine.Layer_GetData(L::LayerChangeMap, 0), n, pixels);
    print_resident("other layers' mid A", engine.Layer_GetData(L::LayerMidAWholeCanvas, 0), 4 * n, pixels);
    print_resident("paper", engine.Layer_GetData(L::LayerPaper, 0), 4 * n, pixels);
    for (int side = 0; side < 2; ++side) {
        print_resident(side ? "dens RGB, side 1" : "dens RGB, side 0", engine.GetDensRGBBuffer().Side(side), 12 * n,
                       pixels);
        print_resident(side ? "dens A, side 1" : "dens A, side 0", engine.GetDensABuffer().Side(side), 4 * n, pixels);
        print_resident(side ? "mass, side 1" : "mass, side 0", engine.GetMassBuffer().Side(side), 4 * n, pixels);
    }
}

void print_snapshot_planes(ActionBrushStrokeFluid_Layers const& layers, double pixels)
{
    static char const* const names[] = {"U", "V", "flow", "mass", "dens R", "dens G", "dens B",
                                        "dens A", "mid R", "mid G", "mid B", "mid A", "change marks"};
    std::size_t const n = std::size_t(layers.GetWidth()) * std::size_t(layers.GetHeight());
    std::printf("the undo snapshot's planes:\n");
    for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p)
        print_resident(names[p], layers.Plane(p), p == FluidEngine_LayerType::LayerChangeMap ? n : 4 * n, pixels);
}

// Starts the peak anew at the present resident size.
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Host : public LayerManagerHost
{
public:
    Host(int width, int height) : mCanvas("", float(width), float(height)) {}
    Canvas* GetCanvas() override { return &mCanvas; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return type == LayerType::FLUID ? new LayerFluid(width, height, id) : nullptr;
    }
    Canvas mCanvas;
};

// An artwork as the painter holds it, behind the interface the document uses.
class Artwork : public PainterInterface
{
public:
    Artwork(int width, int height, QString const& paper)
        : mHost(width, height), mManager(std::make_unique<LayerManager>(&mHost)), mFluid(std::make_unique<Fluid>())
    {
        ParameterString* const file = mFluid->mParams.mParameters->GetString(FluidParameterIds::mPaperFilename);
        file->mValue = paper.toStdString();
        if (with_engine()) {
            if (plain_engine())
                mEngine = std::make_unique<FluidEngineCPP>(width, height, &mFluid->mParams);
            else
                mEngine = std::make_unique<FluidEngineSimdMP>(width, height, &mFluid->mParams);
            mEngine->Init();
            mFluid->SetEngine(mEngine.get());
        }
        mFluid->SetLayerManager(mManager.get());
        mFluid->mpOutputImage = mHost.mCanvas.GetImage();
    }
    ~Artwork() override
    {
        mManager.reset();
        mEngine.reset();
        mFluid.reset();
    }

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return mFluid.get(); }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mHost.mCanvas; }
    LayerManager* GetLayerManager() override { return mManager.get(); }
    bool IsArtworkInitialized() const override { return true; }

    // The bytes the layers and the canvas hold.
    std::size_t Bytes()
    {
        std::size_t bytes = std::size_t(mHost.mCanvas.GetImage()->mCount) * 4;
        for (int i = 0; i < mManager->GetLayersCount(); ++i) {
            if (auto* const layer = dynamic_cast<LayerFluid*>(mManager->GetLayerAt(i)))
                bytes += std::size_t(layer->mpImage->mCount) * 4 + std::size_t(layer->GetWidth()) * layer->GetHeight() * 8;
        }
        return bytes;
    }

    Host mHost;
    std::unique_ptr<LayerManager> mManager;
    std::unique_ptr<Fluid> mFluid;
    std::unique_ptr<FluidEngine> mEngine;
    Palette mPalette;
};

// Soft strokes of colour over a bare sheet: about a third of every layer
// painted, a tenth still wet, the rest transparent, with a little grain.
void paint(Artwork& artwork, int layers)
{
    for (int l = 0; l < layers; ++l) {
        auto* const layer = static_cast<LayerFluid*>(artwork.mManager->AddNewLayerFluid());
        int const w = layer->GetWidth(), h = layer->GetHeight();
        double const fx = 0.0011 * (l + 1), fy = 0.0017 * (l + 2);
#pragma omp parallel for schedule(static)
        for (int y = 0; y < h; ++y) {
            std::uint32_t grain = 2654435761u * std::uint32_t(y + 1) + std::uint32_t(l);
            for (int x = 0; x < w; ++x) {
                grain = grain * 1664525u + 1013904223u;
                int const i = y * w + x;
                double const s = std::sin(fx * x + 0.7 * l) * std::cos(fy * y);
                if (s < 0.35) {
                    layer->mpImage->mpPixels[i] = ColorA8(0, 0, 0, 0);
                    layer->mpMidA[i] = 0.0f;
                    layer->mpFlow[i] = 0;
                    continue;
                }
                double const amount = (s - 0.35) / 0.65;
                int const alpha = std::min(255, int(amount * 300.0) + int(grain >> 30));
                layer->mpImage->mpPixels[i] = ColorA8(std::uint8_t(90 + 60 * l + int(40 * s)),
                                                      std::uint8_t(120 + int(50 * std::sin(0.003 * y))),
                                                      std::uint8_t(200 - 50 * l), std::uint8_t(alpha));
                layer->mpMidA[i] = float(amount * 2400.0) + float(grain >> 24) * 0.25f;
                layer->mpFlow[i] = s > 0.9 ? int(amount * 40000.0) + int(grain >> 28) : 0;
            }
        }
    }
    Image* const canvas = artwork.mHost.mCanvas.GetImage();
    auto* const top = static_cast<LayerFluid*>(artwork.mManager->GetLayerAt(0));
    std::copy(top->mpImage->mpPixels, top->mpImage->mpPixels + canvas->mCount, canvas->mpPixels);
}

struct Figures
{
    double saveS = 1e30;
    double openS = 1e30;
    double peakRatio = 0;
    long artworkKb = 0;
    long peakKb = 0;
    // The open's peak and what the opened artwork holds, over the resident
    // size before it.
    long openPeakKb = 0;
    long openHeldKb = 0;
    // With the engine: what its first pass and the snapshot add.
    long passKb = 0;
    long snapshotKb = 0;
    qint64 fileBytes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    QCoreApplication app(argc, argv);
    Size const size = bench_size();
    int const threads = bench::all_threads();
    bench::print_load_average();
    QTemporaryDir dir;
    QString const paperPath = dir.path() + "/paper.png";
    {
        QImage paper(256, 256, QImage::Format_ARGB32);
        paper.fill(QColor(230, 225, 210));
        paper.save(paperPath, "PNG");
    }
    QString const path = dir.path() + "/artwork.vel";

    Figures figures;
    std::size_t artworkBytes = 0;
    int const rounds = 2;
    for (int round = 0; round < rounds; ++round) {
        {
            auto artwork = std::make_unique<Artwork>(size.width, size.height, paperPath);
            paint(*artwork, size.layers);
            artworkBytes = artwork->Bytes();
            QImage scratch(size.width, size.height, QImage::Format_ARGB32);
            scratch.fill(0);
            long const before = status_kb("VmRSS");
            reset_peak();
            bench::Clock::time_point const t0 = bench::Clock::now();
            FileFormatAquarelle(artwork.get()).Save(path, &scratch);
            double const saveS = bench::seconds_since(t0);
            long const peak = status_kb("VmHWM");
            if (saveS < figures.saveS) {
                figures.saveS = saveS;
                figures.artworkKb = before;
                figures.peakKb = peak;
                figures.peakRatio = double(peak) / double(before);
            }
            std::printf("round %d: save %.2f s, memory %ld MB open, %ld MB peak\n", round, saveS, before / 1024,
                        peak / 1024);
            std::fflush(stdout);
        }
        figures.fileBytes = QFileInfo(path).size();
        if (char const* keep = std::getenv("VELLORA_BENCH_ARTWORK_KEEP"); keep && round == 0) {
            QFile::remove(QString::fromLocal8Bit(keep));
            if (!QFile::copy(path, QString::fromLocal8Bit(keep)))
                std::fprintf(stderr, "the artwork could not be kept at %s\n", keep);
        }
        {
            long const before = status_kb("VmRSS");
            reset_peak();
            bench::Clock::time_point const t0 = bench::Clock::now();
            float info[2] = {0, 0};
            int layerCount = 0, boundary = 0, units = 0;
            float sampling = 1;
            if (!FileFormat::ReadArtworkInfo(path, info, &layerCount, &boundary, &units, &sampling)) {
                std::fprintf(stderr, "the artwork information does not read\n");
                return 1;
            }
            auto artwork = std::make_unique<Artwork>(int(info[0]), int(info[1]), paperPath);
            if (!FileFormatAquarelle(artwork.get()).Load(path)) {
                std::fprintf(stderr, "the artwork does not load\n");
                return 1;
            }
            double const openS = bench::seconds_since(t0);
            figures.openS = std::min(figures.openS, openS);
            long const held = status_kb("VmRSS") - before;
            long const peak = status_kb("VmHWM") - before;
            if (round == 0 || peak < figures.openPeakKb) {
                figures.openPeakKb = peak;
                figures.openHeldKb = held;
            }
            if (artwork->mEngine) {
                long const loaded = status_kb("VmRSS");
                artwork->mEngine->Update(artwork->mHost.mCanvas.GetImage(), 0, FluidEngine_LayerType::LayerNone);
                long const passed = status_kb("VmRSS");
                auto& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
                snapshot.Resize(artwork->mEngine->GetStride(), artwork->mEngine->GetRows());
                snapshot.CopyAllFrom(artwork->mEngine.get());
                long const snapped = status_kb("VmRSS");
                if (print_planes() && round == 0) {
                    double const pixels = double(size.width) * double(size.height);
                    if (auto* const plain = dynamic_cast<FluidEngineCPP*>(artwork->mEngine.get()))
                        print_engine_planes(*plain, pixels);
                    print_snapshot_planes(snapshot.GetLayers(), pixels);
                }
                figures.passKb = passed - loaded;
                figures.snapshotKb = snapped - passed;
                snapshot.Resize(0, 0);
            }
            std::printf("round %d: open %.2f s, %d layers\n", round, openS, artwork->mManager->GetLayersCount());
            std::fflush(stdout);
        }
    }

    double const bandwidth = bench::copy_bandwidth(threads);
    double const copyS = 2.0 * double(artworkBytes) / bandwidth;
    std::printf("\nArtwork of %d x %d with %d wet layers%s: %.0f MB in its layers and canvas, %.0f MB on disk.\n",
                size.width, size.height, size.layers, with_engine() ? " and the fluid engine" : "",
                double(artworkBytes) / 1e6, double(figures.fileBytes) / 1e6);
    std::printf("bound: a copy of those bytes at %.1f GB/s (%d threads) takes %.3f s\n", bandwidth / 1e9, threads,
                copyS);
    std::printf("%-28s %9s %11s %8s\n", "", "best s", "x bound", "target");
    std::printf("%-28s %9.2f %11.0f %8s\n", "save", figures.saveS, figures.saveS / copyS, "8 s");
    std::printf("%-28s %9.2f %11.0f %8s\n", "open", figures.openS, figures.openS / copyS, "10 s");
    std::printf("peak memory of the save: %ld MB beside %ld MB held before it: %.3f (target 1.2)\n",
                figures.peakKb / 1024, figures.artworkKb / 1024, figures.peakRatio);
    // Per canvas pixel, whatever the size: what the open needs beyond what
    // it leaves open is its own decoding and copies.
    double const pixels = double(size.width) * double(size.height);
    std::printf("open: %.1f bytes a canvas pixel at its peak beside %.1f held after it: %.3f (target 1.1)\n",
                double(figures.openPeakKb) * 1024.0 / pixels, double(figures.openHeldKb) * 1024.0 / pixels,
                double(figures.openPeakKb) / double(std::max(figures.openHeldKb, 1L)));
    if (with_engine())
        std::printf("held after the engine's first pass: %.1f bytes a canvas pixel more, after the undo snapshot "
                    "%.1f more\n",
                    double(figures.passKb) * 1024.0 / pixels, double(figures.snapshotKb) * 1024.0 / pixels);
    bench::print_load_average();
    return 0;
}
