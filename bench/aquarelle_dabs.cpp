// Watercolour dabs of both engine families on a wet 1024 x 1024 sheet: the
// engine dabs of the eraser, blend, blow, dry, smudge and wet tools and the footprint
// preparation a dab position may ask for (mask, then textured look), at
// sizes 25 and 100, and the paint dab of every medium at its own default
// size and values. All run on the
// painter thread alone. Each figure is printed beside the bound its bytes per
// dab imply at the single-thread copy bandwidth measured in the same run: the
// time those bytes need to stream through memory, so "x bound" is how far
// above pure streaming a dab is. Memory moves whole lines, so the bytes
// count the ends of the lines a dab's rows reach beside its cells.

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

#include "bench_support.h"
#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_paint_engine.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_smudge_engine.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_aquarelle_wet_engine.h"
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
using bench::all_threads;
using bench::Clock;
using bench::copy_bandwidth;
using bench::seconds_since;
using bench::set_threads;

constexpr int kSheet = 1024;
constexpr int kDabsPerRound = 64;

enum class Family
{
    Plain,
    Second,
};

// The tools whose engine dabs are measured.
enum class DabTool
{
    Eraser,
    Blend,
    Blow,
    Dry,
    Smudge,
    Wet,
};

char const* tool_name(DabTool t)
{
    static char const* const names[] = {"eraser", "blend", "blow", "dry", "smudge", "wet"};
    return names[int(t)];
}

// A tool bound to its engine of the rig's family, as the brush manager binds them.
template <class Brush, class Engine>
void bind(std::unique_ptr<Brush>& tool, std::unique_ptr<Engine>& engine, FluidEngine* fluid,
          BrushAquarellePrerendEngine* prerend, Mouse* mouse, Palette* palette)
{
    tool = std::make_unique<Brush>(mouse, kSheet, kSheet, palette);
    tool->mpEngine = engine.get();
    engine->mpBrush = tool.get();
    tool->mpFluidEngine = fluid;
    tool->mpPrerendEngine = prerend;
}

// One family on the wet sheet, with the tools bound to their engines.
struct Rig
{
    FluidParams params;
    std::unique_ptr<FluidEngine> fluid;
    std::unique_ptr<BrushAquarellePrerendEngine> prerend;
    std::unique_ptr<BrushAquarelleEraserEngine> engine;
    std::unique_ptr<BrushAquarelleBlendEngine> blendEngine;
    std::unique_ptr<BrushAquarelleBlowEngine> blowEngine;
    std::unique_ptr<BrushAquarelleDryEngine> dryEngine;
    std::unique_ptr<BrushAquarelleSmudgeEngine> smudgeEngine;
    std::unique_ptr<BrushAquarelleWetEngine> wetEngine;
    Mouse mouse;
    Palette palette;
    std::unique_ptr<BrushAquarelleEraser> eraser;
    std::unique_ptr<BrushAquarelleBlend> blend;
    std::unique_ptr<BrushAquarelleBlow> blow;
    std::unique_ptr<BrushAquarelleDry> dry;
    // The seven media bound to their paint engines, watercolour first.
    std::vector<std::unique_ptr<BrushAquarellePaintEngine>> paintEngines;
    std::vector<std::unique_ptr<BrushAquarellePaintInterface>> media;
    std::unique_ptr<BrushAquarelleSmudge> smudge;
    std::unique_ptr<BrushAquarelleWet> wet;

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
        if (f == Family::Plain) {
            blendEngine = std::make_unique<BrushAquarelleBlendEngineCPP>(fluid.get(), prerend.get());
            blowEngine = std::make_unique<BrushAquarelleBlowEngineCPP>(fluid.get(), prerend.get());
            dryEngine = std::make_unique<BrushAquarelleDryEngineCPP>(fluid.get(), prerend.get());
        } else {
            blendEngine = std::make_unique<BrushAquarelleBlendEngineSimdMP>(fluid.get(), prerend.get());
            blowEngine = std::make_unique<BrushAquarelleBlowEngineSimdMP>(fluid.get(), prerend.get());
            dryEngine = std::make_unique<BrushAquarelleDryEngineSimdMP>(fluid.get(), prerend.get());
        }
        bind(blend, blendEngine, fluid.get(), prerend.get(), &mouse, &palette);
        bind(blow, blowEngine, fluid.get(), prerend.get(), &mouse, &palette);
        bind(dry, dryEngine, fluid.get(), prerend.get(), &mouse, &palette);
        palette.mColor = ColorA8(50, 100, 200, 255);
        for (int i = 0; i < 7; ++i) {
            if (f == Family::Plain)
                paintEngines.push_back(std::make_unique<BrushAquarellePaintEngineCPP>(fluid.get(), prerend.get()));
            else
                paintEngines.push_back(std::make_unique<BrushAquarellePaintEngineSimdMP>(fluid.get(), prerend.get()));
            media.push_back(make_medium(ToolId::Enum(ToolId::AQUARELLE_PAINT_WATERCOLOR + i)));
            media.back()->mpPaintEngine = paintEngines.back().get();
            paintEngines.back()->mpBrush = media.back().get();
            media.back()->mpFluidEngine = fluid.get();
            media.back()->mpPrerendEngine = prerend.get();
        }
        if (f == Family::Plain) {
            smudgeEngine = std::make_unique<BrushAquarelleSmudgeEngineCPP>(fluid.get(), prerend.get());
            wetEngine = std::make_unique<BrushAquarelleWetEngineCPP>(fluid.get(), prerend.get());
        } else {
            smudgeEngine = std::make_unique<BrushAquarelleSmudgeEngineSimdMP>(fluid.get(), prerend.get());
            wetEngine = std::make_unique<BrushAquarelleWetEngineSimdMP>(fluid.get(), prerend.get());
        }
        bind(smudge, smudgeEngine, fluid.get(), prerend.get(), &mouse, &palette);
        bind(wet, wetEngine, fluid.get(), prerend.get(), &mouse, &palette);
    }

    std::unique_ptr<BrushAquarellePaintInterface> make_medium(ToolId::Enum tool)
    {
        switch (tool) {
        case ToolId::AQUARELLE_PAINT_WATERCOLOR:
            return std::make_unique<BrushAquarellePaintWatercolor>(&mouse, kSheet, kSheet, &palette);
        case ToolId::AQUARELLE_PAINT_ACRYLIC:
            return std::make_unique<BrushAquarellePaintAcrylic>(&mouse, kSheet, kSheet, &palette);
        case ToolId::AQUARELLE_PAINT_INK:
            return std::make_unique<BrushAquarellePaintInk>(&mouse, kSheet, kSheet, &palette);
        case ToolId::AQUARELLE_PAINT_PENCIL:
            return std::make_unique<BrushAquarellePaintPencil>(&mouse, kSheet, kSheet, &palette);
        case ToolId::AQUARELLE_PAINT_PASTEL:
            return std::make_unique<BrushAquarellePaintPastel>(&mouse, kSheet, kSheet, &palette);
        case ToolId::AQUARELLE_PAINT_MARKER:
            return std::make_unique<BrushAquarellePaintMarker>(&mouse, kSheet, kSheet, &palette);
        default:
            return std::make_unique<BrushAquarellePaintAirbrush>(&mouse, kSheet, kSheet, &palette);
        }
    }

    // A paint dab of medium i with its own values, at round position n; the
    // plain engine's box is the dab's square, as the stroke step leaves it
    // for an unbatched dab, and the previous dab is the dab itself.
    void PaintAt(int i, int n, bool first)
    {
        BrushAquarellePaintInterface& m = *media[std::size_t(i)];
        int const x = fluid->GetBorderLeft() + 120 + (n * 197) % (kSheet - 240);
        int const y = fluid->GetBorderTop() + 120 + (n * 331) % (kSheet - 240);
        int const r = int(m.mSize);
        int* ext = fluid->mDabExtents;
        ext[0] = -r;
        ext[1] = r;
        ext[2] = -r;
        ext[3] = r;
        m.mPrevDab = Coord2d<int>(x, y);
        paintEngines[std::size_t(i)]->Draw(x, y, premultiply(palette.mColor), *m.mpPosBuffer, m.mSize, first,
                                           m.mMixRatio, m.mPickRatio, m.mOpacity, m.mAddWater, m.mForce,
                                           m.mSpread, m.mLoadingType);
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
    void DabAt(int i, float size, DabTool tool = DabTool::Eraser)
    {
        int const x = fluid->GetBorderLeft() + 120 + (i * 197) % (kSheet - 240);
        int const y = fluid->GetBorderTop() + 120 + (i * 331) % (kSheet - 240);
        MousePosBuffer const& buffer = *eraser->mpPosBuffer;
        switch (tool) {
        case DabTool::Eraser:
            engine->Draw(x, y, buffer, 0.5f, size);
            break;
        case DabTool::Blend: {
            // The extent the stroke step leaves for the plain engine.
            int const r = int(size);
            int* ext = fluid->mDabExtents;
            ext[0] = -r;
            ext[1] = r;
            ext[2] = -r;
            ext[3] = r;
            blendEngine->Draw(x, y, buffer, 0.4f, size);
            break;
        }
        case DabTool::Blow:
            blowEngine->Draw(x, y, x - 3, y - 2, buffer, 0.025f, size);
            break;
        case DabTool::Dry:
            dryEngine->Draw(x, y, ColorA8P(), buffer, 0.5f, size);
            break;
        case DabTool::Smudge:
            smudgeEngine->Draw(x, y, x - 3, y - 2, false, 0.9f, size, 0.9f, 1.0f);
            break;
        case DabTool::Wet:
            wetEngine->Draw(x, y, ColorA8P(), buffer, 0.125f, size);
            break;
        }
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

// What a dab moves: the bytes of its cells, and the rest of the memory
// lines its rows reach.
struct Bytes
{
    double cells = 0;
    double ends = 0;
    double Total() const { return cells + ends; }
};

// Memory moves whole lines of 64 bytes. A row of B bytes of one plane that
// starts anywhere on a 4-byte boundary brings (B + 60) / 64 lines on
// average, one of a byte plane (B + 63) / 64: each row of each plane a
// pass reaches costs 60 (63) bytes beyond its cells. Paint dabs are a few
// cells wide (ink 7, pencil 5), where those ends weigh as much as the cells
// themselves; the bound counts them for every dab, by the rows reaching wide
// planes (4 bytes a cell or more) and byte planes.
double line_ends(int rows, int widePlaneRows, int bytePlaneRows)
{
    return double(rows) * (widePlaneRows * 60.0 + bytePlaneRows * 63.0);
}

// The rows of the open disc of radius trunc(size): |dy| < r.
int disc_rows(float size)
{
    return std::max(2 * int(size) - 1, 0);
}

// Bytes read plus written per dab.
Bytes eraser_bytes(Family f, float size)
{
    int const r = int(size);
    if (f == Family::Plain) {
        // Read: DensA, MidA, Paper, Mass, Flow, weight; written: mark (1 byte),
        // DensA, MidA, Mass, Flow.
        double const cells = double(2 * r + 1) * (2 * r + 1);
        return {cells * (6 * 4 + 1 + 4 * 4), line_ends(2 * r + 1, 10, 1)};
    }
    // The open disc: read DensA, MidA, Paper, weight, Mass; written: mark,
    // DensA, Mass, MidA, all 32-bit.
    double cells = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            cells += float(r * r) - float(dx * dx + dy * dy) > 0.0f;
    return {cells * (5 * 4 + 4 * 4), line_ends(disc_rows(size), 9, 0)};
}

// The cells of the open disc of radius trunc(size).
double disc_cells(float size)
{
    int const r = int(size);
    double cells = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            cells += float(r * r) - float(dx * dx + dy * dy) > 0.0f;
    return cells;
}

// Bytes read plus written per dab of the tool.
Bytes tool_bytes(DabTool tool, Family f, float size)
{
    if (tool == DabTool::Eraser)
        return eraser_bytes(f, size);
    int const r = int(size);
    int const rows = 2 * r + 1;
    int const discRows = disc_rows(size);
    double const square = double(2 * r + 1) * (2 * r + 1);
    bool const plain = f == Family::Plain;
    // The plane rows each pass reaches: a colour triple of the plain
    // layout is one plane of 12-byte cells, a velocity pair one of 8.
    switch (tool) {
    case DabTool::Blend:
        if (plain) {
            // Gather, one cell wider: weight, both amounts, six colours,
            // flow, water read, a byte of mark. Each pass: weight, amount,
            // three colours and water or flow read, the last five written.
            double const gathered = double(2 * r + 3) * (2 * r + 3);
            return {gathered * (11 * 4 + 1) + square * 2 * (6 * 4 + 5 * 4),
                    line_ends(2 * r + 3, 7, 1) + line_ends(rows, 2 * 7, 0)};
        }
        // Each pass gathers (mark, amount, colours; flow and water in the
        // Dens pass) and writes back (mark, paper term, colours, amount;
        // water and flow in the Dens pass).
        return {square * ((4 + 4 * 4 + 2 * 4) + (4 + 4 * 4 + 6 * 4 + 2 * 4 + 4 * 4) + (4 + 4 * 4) +
                          (4 + 4 * 4 + 6 * 4 + 2 * 4)),
                line_ends(rows, 7 + 17 + 5 + 13, 0)};
    case DabTool::Blow:
        if (plain) // weight, water, paper, two flows read, velocity both ways, mark, scratch, flow; then weight, scratch, flow
            return {square * (5 * 4 + 2 * 8 + 1 + 4 + 4 + 3 * 4), line_ends(rows, 5 + 2 + 2 + 3, 1)};
        return {disc_cells(size) * (3 * 4 + 2 * 8 + 4 + 4), line_ends(discRows, 3 + 4 + 2, 0)};
    case DabTool::Dry:
        if (plain) // mark, weight, water both ways, flow both ways
            return {square * (1 + 4 + 2 * 4 + 2 * 4), line_ends(rows, 5, 1)};
        return {disc_cells(size) * (4 + 4 + 2 * 4 + 2 * 4), line_ends(discRows, 6, 0)};
    case DabTool::Smudge:
        // Clearing four carried maps; the pick-up reads ten planes and
        // writes ten carried maps. Each pass: mark, weight, the carried
        // amount and colours read, the amount and colours both ways; the
        // Dens pass also the water both ways and the carried water, the Mid
        // pass the flow both ways and the carried flow.
        if (plain)
            return {square * (4 * 4 + 10 * 4 * 2 + 2 * (1 + 4 + 4 * 4 + 4 * 4 * 2 + 2 * 4 + 4)),
                    line_ends(rows, 4 + 6 + 10 + 2 * 12, 2)};
        // Marking the square not picked up; the same pick-up over the disc;
        // each pass also reads the carried flow, marks are 32-bit; the Dens
        // pass carries water and flow, the Mid pass nothing more.
        return {square * 4 + disc_cells(size) * (10 * 4 * 2 + (4 + 4 + 4 + 4 * 4 + 4 * 4 * 2 + 2 * 4 + 4 + 2 * 4) +
                                                 (4 + 4 + 4 + 4 * 4 + 4 * 4 * 2)),
                line_ends(rows, 1, 0) + line_ends(discRows, 20 + 20 + 15, 0)};
    case DabTool::Wet:
        if (plain) // mark, weight, paper, water both ways, flow both ways
            return {square * (1 + 4 + 4 + 2 * 4 + 2 * 4), line_ends(rows, 6, 1)};
        // mark, weight, paper, water both ways, flow written
        return {disc_cells(size) * (4 + 4 + 4 + 2 * 4 + 4), line_ends(discRows, 6, 0)};
    default:
        return {};
    }
}

// Bytes read plus written by a paint dab of the medium with its defaults,
// not the first of its stroke, over the wet sheet (no flow level is
// written by the plain dry media, every cell of the footprint has weight),
// with the ends of the lines its rows reach.
Bytes paint_bytes(int medium, Family f, float size, float addWater)
{
    int const r = int(size);
    int const rows = 2 * r + 1;
    double const square = double(2 * r + 1) * (2 * r + 1);
    bool const wet = medium <= 2; // watercolour, acrylic, ink
    if (f == Family::Plain) {
        // Pick-up: both amounts, six colours, weight and three loads read,
        // the loads written.
        double const pick = wet ? (2 + 6 + 1 + 3 + 3) * 4 : 0;
        // Deposit, one sub-step at the defaults: weight, loads, amount and
        // colours read; mark, colours and amount written, then for the wet
        // media the source amounts, water and flow read and written.
        double const deposit = wet ? (1 + 3 + 1 + 3 + 6 + 1) * 4 + 1 + (3 + 4 + 3) * 4
                                   : (1 + 3 + 1 + 3 + 1 + 3) * 4 + 1 + 7 * 4;
        // The rows each reach: a colour triple is one plane of 12-byte
        // cells. Pick-up: two amounts, two triples, weight, three loads
        // both ways. Deposit: weight, three loads, the amount, the triple
        // both ways, the amount written, ten terms of source, water and
        // flow, or (dry) weight, three loads, both amounts, both triples
        // read, both triples and an amount written; and the marks.
        int const pickRows = wet ? 2 + 2 + 1 + 3 + 3 : 0;
        int const depositRows = wet ? 1 + 3 + 1 + 2 + 1 + 10 : 1 + 3 + 2 + 2 + 3;
        return {square * (pick + deposit), line_ends(rows, pickRows + depositRows, 1)};
    }
    // Pass 1 over the square widened to a group of four on the left (loads
    // both ways), pass 2 (amounts, six colours, three loads read, loads
    // written), pass 3 (mark; amounts, paper, weight, loads, colours and
    // water read; amount, colours and water written, flow both ways when
    // water is added).
    double const widened = double(2 * r + 1) * (r + (r + 3) / 4 * 4 + 1);
    double const deposit = 4 + (2 + 1 + 1 + 3 + 3 + 1) * 4 + (1 + 3 + 1) * 4 + (addWater > 0 ? 2 * 4 : 0);
    // One plane a value, 32-bit marks: 6 in pass 1, 14 in pass 2, 17 in
    // pass 3 and the flow both ways when water is added.
    int const planeRows = 6 + 14 + 17 + (addWater > 0 ? 2 : 0);
    return {widened * 6 * 4 + square * ((2 + 6 + 3 + 3) * 4 + deposit), line_ends(rows, planeRows, 0)};
}

char const* const kMediumNames[] = {"watercolor", "acrylic", "ink", "pencil", "pastel", "marker", "airbrush"};

// ComputeMask writes the square of reach trunc(r + 1); ComputeLook reads
// mask and texture and writes the look over it.
Bytes footprint_bytes(float size)
{
    int const n = int(size + 1.0f);
    double const cells = double(2 * n + 1) * (2 * n + 1);
    return {cells * (4 + 3 * 4), line_ends(2 * n + 1, 4, 0)};
}

struct Result
{
    double seconds = 1e30; // best per dab
    Bytes bytes;
};
std::map<std::string, Result> gResults;
std::map<int, double> gCopyBandwidth;

std::string key(char const* what, Family f, float size, int threads)
{
    return std::string(what) + "/" + family_name(f) + "/size:" + std::to_string(int(size)) + "/threads:"
           + std::to_string(threads);
}

void tool_dabs(benchmark::State& state, DabTool tool, Family f, float size, int threads)
{
    Rig& r = rig(f);
    r.prerend->ComputeMask(size, 3.0f);
    r.prerend->ComputeLook(ToolId::AQUARELLE_ERASER, size, 0.9f);
    // The plain blend reads the batched footprint the stroke step builds in Prerend.
    if (f == Family::Plain && tool == DabTool::Blend)
        std::copy(r.prerend->MapBrushOne(), r.prerend->MapBrushOne() + kFootprintSize, r.prerend->MapPrerend());
    set_threads(threads);
    Result& res = gResults[key(tool_name(tool), f, size, threads)];
    res.bytes = tool_bytes(tool, f, size);
    for (auto _ : state) {
        r.Wet();
        auto const t0 = Clock::now();
        for (int i = 0; i < kDabsPerRound; ++i)
            r.DabAt(i, size, tool);
        double const s = seconds_since(t0);
        state.SetIterationTime(s);
        res.seconds = std::min(res.seconds, s / kDabsPerRound);
    }
    set_threads(all_threads());
    state.counters["dabs/s"] = benchmark::Counter(kDabsPerRound, benchmark::Counter::kIsIterationInvariantRate);
}

void paint_dabs(benchmark::State& state, int medium, Family f, int threads)
{
    Rig& r = rig(f);
    BrushAquarellePaintInterface& m = *r.media[std::size_t(medium)];
    float const size = m.mSize;
    ToolId::Enum const tool = m.mToolId;
    r.prerend->ComputeMask(size, 1.0f);
    r.prerend->ComputeLook(tool, size, 0.6f);
    // The plain media deposit with the batched footprint the stroke step
    // builds from BrushOne.
    if (f == Family::Plain)
        std::copy(r.prerend->MapBrushOne(), r.prerend->MapBrushOne() + kFootprintSize, r.prerend->MapPrerend());
    r.fluid->GetParams()->paintStepMax = medium <= 2 ? 0 : 1;
    set_threads(threads);
    Result& res = gResults[key(kMediumNames[medium], f, size, threads)];
    res.bytes = paint_bytes(medium, f, size, m.mAddWater);
    for (auto _ : state) {
        r.Wet();
        r.PaintAt(medium, 0, true);
        auto const t0 = Clock::now();
        for (int i = 0; i < kDabsPerRound; ++i)
            r.PaintAt(medium, i, false);
        double const s = seconds_since(t0);
        state.SetIterationTime(s);
        res.seconds = std::min(res.seconds, s / kDabsPerRound);
    }
    set_threads(all_threads());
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
    set_threads(all_threads());
    state.counters["dabs/s"] = benchmark::Counter(kDabsPerRound, benchmark::Counter::kIsIterationInvariantRate);
}

void print_table(std::vector<int> const& counts)
{
    std::printf("\nWatercolour dabs on a wet %d x %d sheet, best of the runs.\n"
                "Bound: the dab's bytes (read + written) at the copy bandwidth measured with as many threads.\n",
                kSheet, kSheet);
    bench::print_load_average();
    std::printf("Beside it \"x cells\": the same for the bytes of the cells alone, without the ends of\n"
                "the memory lines their rows reach.\n");
    std::printf("%-10s %-7s %5s %7s %12s %10s %10s %12s %8s %8s\n", "work", "family", "size", "threads", "dabs/s",
                "KB/dab", "copy GB/s", "bound dabs/s", "x bound", "x cells");
    for (char const* what : {"eraser", "blend", "blow", "dry", "smudge", "wet", "footprint"}) {
        for (Family f : {Family::Plain, Family::Second}) {
            for (float size : {25.0f, 100.0f}) {
                for (int t : counts) {
                    auto it = gResults.find(key(what, f, size, t));
                    if (it == gResults.end() || it->second.seconds >= 1e30)
                        continue;
                    Result const& res = it->second;
                    double const bandwidth = gCopyBandwidth[t];
                    double const boundSeconds = res.bytes.Total() / bandwidth;
                    std::printf("%-10s %-7s %5d %7d %12.0f %10.1f %10.2f %12.0f %8.2f %8.2f\n", what,
                                family_name(f), int(size), t, 1.0 / res.seconds, res.bytes.Total() / 1024.0,
                                bandwidth / 1e9, 1.0 / boundSeconds, res.seconds / boundSeconds,
                                res.seconds * bandwidth / res.bytes.cells);
                }
            }
        }
    }
    for (int medium = 0; medium < 7; ++medium) {
        for (Family f : {Family::Plain, Family::Second}) {
            float const size = rig(f).media[std::size_t(medium)]->mSize;
            for (int t : counts) {
                auto it = gResults.find(key(kMediumNames[medium], f, size, t));
                if (it == gResults.end() || it->second.seconds >= 1e30)
                    continue;
                Result const& res = it->second;
                double const bandwidth = gCopyBandwidth[t];
                double const boundSeconds = res.bytes.Total() / bandwidth;
                std::printf("%-10s %-7s %5.1f %7d %12.0f %10.1f %10.2f %12.0f %8.2f %8.2f\n", kMediumNames[medium],
                            family_name(f), size, t, 1.0 / res.seconds, res.bytes.Total() / 1024.0,
                            bandwidth / 1e9, 1.0 / boundSeconds, res.seconds / boundSeconds,
                            res.seconds * bandwidth / res.bytes.cells);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    // The fluid parameters read and write their paper values in the settings.
    QTemporaryDir settingsDir;
    apply_application_identity();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());

    enable_flush_to_zero();
    all_threads();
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
            for (DabTool tool : {DabTool::Eraser, DabTool::Blend, DabTool::Blow, DabTool::Dry, DabTool::Smudge,
                                 DabTool::Wet})
                for (int t : counts)
                    add(key(tool_name(tool), f, size, t),
                        [tool, f, size, t](benchmark::State& s) { tool_dabs(s, tool, f, size, t); });
            add(key("footprint", f, size, 1), [f, size](benchmark::State& s) { footprint(s, f, size); });
        }
        for (int medium = 0; medium < 7; ++medium)
            for (int t : counts)
                add(key(kMediumNames[medium], f, rig(f).media[std::size_t(medium)]->mSize, t),
                    [medium, f, t](benchmark::State& s) { paint_dabs(s, medium, f, t); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print_table(counts);
    return 0;
}
