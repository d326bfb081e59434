// The commit of a watercolour stroke on a 2048 x 2048 sheet wet all over, as
// the painter runs it: strokes of 18 moves with the default watercolour
// brush, each followed by two idle passes, driven pass by pass on the
// painter's own thread. Three sheets: "soaked" (water on every cell, the
// paper soaked, the water still), "washed" (the Water tool drawn over the
// whole sheet, as a painter washes it, so the water moves everywhere) and
// "random" (every cell's water, pigment and velocity random: a record
// that barely compresses); last "flowing", the sheet bench_fluid_step
// times (water 0.5 to 2.5 on every cell, pigment, a gentle flow), whose
// water step is the longest of them.
// Timed is the part of the pass that closes the stroke into its undo step
// ("timer_fluid_commit") and what the next pass then waits for the
// snapshot's copy of the sheet, which runs on a worker while the commit
// pass composites ("timer_fluid_capture_wait", the next pass copying the
// blocks left): their sum is the painter thread's share. Beside it, the
// copy's time from the commit to its end and its bound measured in the
// same run: copying the bytes of the step's box once (49 a cell, what the
// snapshot must take from the engine), with the painter's team (the better
// of plain and streamed stores) and with one thread.
// After each stroke, once its record is complete (compressed on the worker),
// the process's resident memory is read from /proc/self/statm, so the growth
// of the undo history per stroke shows; the first large commit also makes
// the snapshot's spare record. On the washed sheet the strokes go on past a
// full history, so that the resident memory once the history is full shows,
// and ten undos and ten redos follow.
//
// Targets: the painter thread's share of a commit <= 16 ms; the history <= 20 MB
// more per stroke on the soaked and washed sheets, <= 40 MB on the random one;
// once the history is full, resident memory within 10 % of what it was at the
// 30th stroke; undo and redo grow it by nothing; the first idle pass after a
// release (the water's step and the compositing of the whole changed sheet)
// within one painter tick, 33 ms. That pass is shown apart for the strokes
// whose record was compressed as now (behind the painter's threads, the
// lanes that look like noise stored) and as before (beside them, every lane
// compressed), alternating stroke by stroke, beside its peer: a full water
// step alone on the same sheet once the record is complete. After the
// strokes, idle passes with nothing drawn (the water moving everywhere),
// each followed by the water step alone, show the compositing's share of a
// pass and the step's own bound in the same run. A pass smaller than what
// the last one left outside it (most of the sheet, after the pass of the
// release drew all of it) copies its box back into the canvas as now, or
// puts the rest back and exchanges the pictures as before: strokes
// alternate the two two by two, and the idle passes pass by pass. The
// targets judge the passes in the program's own forms; with
// VELLORA_BENCH_PROGRAM_ONLY=1 every stroke and pass takes them.
// Last, on the washed and random sheets, what the last stroke's record is
// made of: each plane's bytes raw and as kept, beside what the same coder
// makes of the plane's state before the stroke XORed with its state after
// (the snapshot over the box), a form that would leave unchanged cells and
// kept sign and exponent bits as zeros, and the plane's order-0 entropy
// taken byte lane by byte lane: about what any coder of the lanes on their
// own comes to.

#include "bench_support.h"
#include "wet_sheets.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/tool_manager.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "parameters/exec_in_thread.h"
#include "parameters/float_mode.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_compressed.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QThread>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using L = FluidEngine_LayerType;

constexpr int kSize = 2048;
constexpr int kStrokes = 8;
constexpr int kMoves = 18;
constexpr int kIdlePasses = 2;
constexpr double kTargetMs = 16.0;
constexpr double kTargetMB = 20.0;
constexpr double kTargetRandomMB = 40.0;
// VELLORA_BENCH_PROGRAM_ONLY=1: every stroke and idle pass in the program's
// own forms, none of the earlier ones between them (whose compression beside
// the painter's threads also slows the strokes after them).
bool program_only()
{
    static bool const only = [] {
        char const* v = std::getenv("VELLORA_BENCH_PROGRAM_ONLY");
        return v && *v && std::string(v) != "0";
    }();
    return only;
}
// One painter tick: an idle pass that a new press never waits behind.
constexpr double kIdleTargetMs = 33.0;
// Past a full history, then undone and redone this often.
constexpr int kFullHistoryStrokes = 40;
constexpr int kUndos = 10;
// Idle passes after the strokes: four of the step's own cycles of twelve.
constexpr int kSteadyPasses = 48;

double resident_mb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

#if defined(__SSE2__)
// A copy whose stores skip the caches, as the commit's: the least traffic a
// copy of bytes that nothing reads soon can cost.
void streamed_copy(char* to, char const* from, std::size_t bytes)
{
    std::size_t const head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(to) & 15)) & 15);
    std::memcpy(to, from, head);
    std::size_t const vectors = (bytes - head) / 16;
    for (std::size_t i = 0; i < vectors; ++i)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + head) + i,
                         _mm_loadu_si128(reinterpret_cast<__m128i const*>(from + head) + i));
    std::size_t const done = head + vectors * 16;
    std::memcpy(to + done, from + done, bytes - done);
    _mm_sfence();
}
#else
void streamed_copy(char* to, char const* from, std::size_t bytes) { std::memcpy(to, from, bytes); }
#endif

// The best of three copies of bytes, on the team (the better of plain and
// streamed copies, blocks taken by whichever thread is free) or on one
// thread (plain).
double copy_ms(std::size_t bytes, bool team)
{
    static std::vector<char> from, to;
    if (from.size() < bytes) {
        from.assign(bytes, 1);
        to.assign(bytes, 2);
    }
    double best = 1e9;
    int const blocks = 256;
    std::size_t const block = (bytes + blocks - 1) / blocks;
    for (int round = 0; round < 6; ++round) {
        bool const streamed = round % 2 == 1;
        best = std::min(best, bench::timed_ms([&] {
            if (team) {
#pragma omp parallel for schedule(dynamic, 1)
                for (int b = 0; b < blocks; ++b) {
                    std::size_t const at = std::size_t(b) * block;
                    if (at >= bytes)
                        continue;
                    std::size_t const n = std::min(block, bytes - at);
                    if (streamed)
                        streamed_copy(to.data() + at, from.data() + at, n);
                    else
                        std::memcpy(to.data() + at, from.data() + at, n);
                }
            } else {
                std::memcpy(to.data(), from.data(), bytes);
            }
        }));
    }
    benchmark::DoNotOptimize(to.data());
    return best;
}

struct StrokeFigures
{
    double commitMs = 0, boundMs = 0, oneThreadMs = 0, recordMB = 0, residentMB = 0;
    // The next pass's wait for the worker's copy, and the copy's own time.
    double waitMs = 0, captureMs = 0;
    // The first idle pass after the release: its time, its wait for the
    // copy, the water's step and the compositing in it.
    double idleMs = 0, idleWaitMs = 0, idleStepMs = 0, idleCompositeMs = 0;
    // The compositing's start in it: the rest of the canvas put back and
    // the background of the box.
    double idleRestoreMs = 0;
    // The engine's timers over that pass.
    bench::StatisticsSnapshot idleTimers;
    // The record's compression as now (behind the painter's threads, noise
    // lanes stored) or as before (beside them, every lane compressed); the
    // peer: a full water step alone on the same sheet once the record is
    // complete.
    bool handOffNow = true;
    // A small pass's box copied back as now, or the rest put back as before.
    bool restoreNow = true;
    double aloneStepMs = 0;
    double PainterMs() const { return commitMs + waitMs; }
    BoundingBox<int> box;
};

// What the engine's timers gained from one snapshot to a later one.
bench::StatisticsSnapshot timers_since(bench::StatisticsSnapshot const& before, bench::StatisticsSnapshot const& after)
{
    bench::StatisticsSnapshot change;
    for (auto const& e : after) {
        auto const b = before.find(e.first);
        change[e.first] = {e.second.first - (b == before.end() ? 0.0 : b->second.first),
                           e.second.second - (b == before.end() ? 0 : b->second.second)};
    }
    return change;
}

// The engine's timers pass by pass, as mean milliseconds per call.
void print_timers(bench::StatisticsSnapshot const& timers)
{
    for (auto const& e : timers)
        if (e.second.second > 0)
            std::printf(" %s %.2f;", e.first.c_str(), e.second.first / e.second.second);
}

// One plane of the last stroke's record: raw, as kept, and as before ^ after.
struct PlaneFigures
{
    std::string name;
    double rawMB = 0, keptMB = 0, xorMB = 0, entropyMB = 0;
};

// The order-0 entropy of each byte lane of a plane of elements of size
// bytes, summed, in MB.
double lanes_entropy_mb(std::uint8_t const* plane, std::size_t cells, std::size_t size)
{
    double bits = 0;
    for (std::size_t lane = 0; lane < size; ++lane) {
        std::vector<double> counts(256, 0.0);
        for (std::size_t k = 0; k < cells; ++k)
            counts[plane[k * size + lane]] += 1.0;
        for (double c : counts)
            if (c > 0)
                bits -= c * std::log2(c / double(cells));
    }
    return bits / 8.0 / (1024.0 * 1024.0);
}

// The compositing passes' time so far outside their layers: the rest of the
// canvas put back (if it is) and the background filled, and the picture
// handed to the canvas.
double restore_ms(Painter& p)
{
    StatisticsBunch const& s = p.GetLayerManager()->GetStatistics();
    return double(s.Get("timer_canvas_temp_clear").mSum + s.Get("timer_DrawLayersOnCanvas_copy_tmp_to_canvas").mSum)
           * 1e3;
}

// One idle pass with nothing drawn, and the water step alone after it.
struct IdleFigures
{
    bool restoreNow = true;
    double passMs = 0, stepMs = 0, compositeMs = 0, restoreMs = 0, aloneStepMs = 0;
};

enum class Sheet
{
    Soaked,
    Washed,
    Random,
    Flowing,
};

char const* sheet_name(Sheet sheet)
{
    return sheet == Sheet::Soaked ? "soaked" : sheet == Sheet::Washed ? "washed" : sheet == Sheet::Random ? "random" : "flowing";
}

// Water on every canvas cell: the paper soaked and the water still.
void soak(Painter& p)
{
    FluidEngine& e = *p.GetFluid()->GetEngine();
    e.WetAllCanvas();
    FluidPlaneView const mass = e.Layer_GetView(L::LayerMass, 2);
    for (int y = 0; y < e.GetHeight(); ++y)
        for (int x = 0; x < e.GetWidth(); ++x)
            mass.At<float>(mass.CanvasCellIndex(x, y)) = 1.0f;
    e.mProcessBBox = e.GetBBox();
}

// The painter on its thread with the wet sheet.
class Rig
{
public:
    explicit Rig(Sheet sheet)
    {
        mThread.start();
        bench::run_on(&mThread, [this] { mPainter = new PainterAquarelle; });
        QObject::connect(mPainter, &PainterQtInterface::GuiPauseSignal, &mGuiSide,
                         [this] { mPainter->ParkGuiThread(); }, Qt::QueuedConnection);
        bench::run_on(&mThread, [this, sheet] {
            Painter& p = *mPainter;
            p.SetupPainterCore(kSize, kSize);
            p.StopPeriodicUpdate();
            if (sheet == Sheet::Soaked)
                soak(p);
            else if (sheet == Sheet::Washed)
                bench::wash_sheet(p);
            else if (sheet == Sheet::Random)
                bench::randomise_sheet(p);
            else
                bench::flow_sheet(p);
            for (int pass = 0; pass < 5; ++pass)
                p.MainLoop();
            // The wash's own steps are not what is measured.
            p.GetActions()->Clear();
            p.UpdateOldSnapPix();
            p.GetBrushManager()->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
            p.ProcessEventsBuffer(false);
        });
    }

    ~Rig()
    {
        bench::run_on(&mThread, [this] { delete mPainter; });
        mThread.quit();
        mThread.wait();
    }

    // Undoes (or redoes) one step, with an idle pass after it; the resident
    // memory once the step's record is complete.
    double UndoRedo(bool undo)
    {
        bench::run_on(&mThread, [&] {
            Painter& p = *mPainter;
            if (undo)
                p.Undo();
            else
                p.Redo();
            p.MainLoop();
            if (auto* action = dynamic_cast<ActionBrushStrokeFluid*>(undo ? p.GetActions()->GetNextAction()
                                                                           : p.GetActions()->GetCurrentAction()))
                action->GetRecordBytes();
        });
        return resident_mb();
    }

    StrokeFigures Stroke(int index)
    {
        StrokeFigures f;
        bench::run_on(&mThread, [&] {
            Painter& p = *mPainter;
            FluidUndoRecorder& recorder = *p.GetStrokeSession()->GetFluidUndoRecorder();
            Coord2d<float> at(150.0f + 37.0f * float(index % 5), 150.0f + 230.0f * float(index % 8));
            // Strokes alternate between the two, so both meet the same load.
            f.handOffNow = program_only() || index % 2 == 0;
            f.restoreNow = program_only() || index / 2 % 2 == 0;
            LayerManager::SetWholeStaleRestore(!f.restoreNow);
            ActionBrushStrokeFluid::SetCompressionGivesWay(f.handOffNow);
            ActionBrushStrokeFluid_Compressed::SetNoiseStored(f.handOffNow);
            bench::push_press(p, at);
            p.MainLoop();
            for (int i = 0; i < kMoves; ++i) {
                at = Coord2d<float>(at.x + 40.0f, at.y + 4.0f);
                bench::push_move(p, at);
                p.MainLoop();
            }
            bench::push_release(p, at);
            auto sum_ms = [&p](char const* name) { return double(p.GetStatistics()->Get(name).mSum) * 1e3; };
            double const commitBefore = sum_ms("timer_fluid_commit");
            double const waitBefore = sum_ms("timer_fluid_capture_wait");
            for (int pass = 0; pass < 400 && recorder.GetPendingAction(); ++pass) {
                if (!p.GetStrokeSession()->IsBrushDrawing() && !p.GetStrokeSession()->IsPointerPressed()) {
                    // The commit, as the pass runs it once the brush has stopped.
                    p.UpdateActionFluid();
                    break;
                }
                if (p.GetStrokeSession()->GetEventsBuffer().IsEmpty() && p.GetStrokeSession()->IsBrushDrawing())
                    bench::push_move(p, p.GetMouse()->mPos);
                p.MainLoop();
            }
            // The next pass comes at once, as after a pass longer than the
            // update timer's period; it waits for the copy first. It is the
            // first idle pass after the release: its time, the water's step
            // in it and the rest of the brush step (the compositing).
            StatisticsBunch& global = Singleton<StatisticsBunch>::GetInstance();
            double const stepBefore = double(global.Get("timer_fluid_update").mSum) * 1e3;
            double const brushBefore = sum_ms("timer_main_loop_part22");
            double const idleWaitBefore = sum_ms("timer_fluid_capture_wait");
            double const restoreBefore = restore_ms(p);
            bench::StatisticsSnapshot const timersBefore = bench::statistics_snapshot(*p.GetFluid()->GetEngine());
            f.idleMs = bench::timed_ms([&p] { p.MainLoop(); });
            f.idleTimers = timers_since(timersBefore, bench::statistics_snapshot(*p.GetFluid()->GetEngine()));
            f.idleRestoreMs = restore_ms(p) - restoreBefore;
            f.idleStepMs = double(global.Get("timer_fluid_update").mSum) * 1e3 - stepBefore;
            f.idleCompositeMs = sum_ms("timer_main_loop_part22") - brushBefore - f.idleStepMs;
            f.idleWaitMs = sum_ms("timer_fluid_capture_wait") - idleWaitBefore;
            f.commitMs = sum_ms("timer_fluid_commit") - commitBefore;
            f.waitMs = sum_ms("timer_fluid_capture_wait") - waitBefore;
            f.captureMs = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().GetLastCaptureMs();
            if (auto* action = dynamic_cast<ActionBrushStrokeFluid*>(p.GetActions()->GetCurrentAction())) {
                f.box = action->GetBBox();
                f.recordMB = double(action->GetRecordBytes()) / (1024.0 * 1024.0);
            }
            for (int pass = 1; pass < kIdlePasses; ++pass)
                p.MainLoop();
            if (auto* action = dynamic_cast<ActionBrushStrokeFluid*>(p.GetActions()->GetCurrentAction()))
                action->GetRecordBytes();
            f.aloneStepMs = bench::timed_ms([&p] { p.GetFluid()->Update(2); });
        });
        std::size_t const bytes = std::size_t(std::max(0, f.box.Width())) * std::size_t(std::max(0, f.box.Height())) * 49;
        f.boundMs = copy_ms(bytes, true);
        f.oneThreadMs = copy_ms(bytes, false);
        f.residentMB = resident_mb();
        return f;
    }

    // The last stroke's record plane by plane (decoding it: run last).
    std::vector<PlaneFigures> RecordPlanes()
    {
        std::vector<PlaneFigures> planes;
        bench::run_on(&mThread, [&] {
            Painter& p = *mPainter;
            auto* action = dynamic_cast<ActionBrushStrokeFluid*>(p.GetActions()->GetCurrentAction());
            if (!action || !action->IsValid())
                return;
            ActionBrushStrokeFluid_Compressed::SetNoiseStored(true);
            ActionBrushStrokeFluid_Layers const& before = action->GetLayers();
            BoundingBox<int> const box = action->GetBBox();
            if (before.GetWidth() != box.Width() || before.GetHeight() != box.Height())
                return;
            // The snapshot holds the state the last commit left.
            ActionBrushStrokeFluid_Layers exchanged;
            exchanged.Allocate(box.Width(), box.Height());
            exchanged.CopyBoxFrom(Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().GetLayers(), box);
            std::size_t const cells = std::size_t(box.Width()) * std::size_t(box.Height());
            for (int plane = 0; plane < ActionBrushStrokeFluid_Layers::kPlanes; ++plane) {
                std::size_t const bytes = cells * (plane == L::LayerChangeMap ? 1 : 4);
                auto* to = static_cast<std::uint8_t*>(exchanged.Plane(plane));
                auto const* from = static_cast<std::uint8_t const*>(before.Plane(plane));
                for (std::size_t k = 0; k < bytes; ++k)
                    to[k] ^= from[k];
            }
            int const threads = bench::all_threads();
            ActionBrushStrokeFluid_Compressed kept, exchangedKept;
            kept.Encode(before, 0, 0, box.Width(), box.Height(), threads);
            exchangedKept.Encode(exchanged, 0, 0, box.Width(), box.Height(), threads);
            for (int plane = 0; plane < ActionBrushStrokeFluid_Layers::kPlanes; ++plane) {
                PlaneFigures f;
                f.name = FluidEngine::Layer_GetName(L::Enum(plane));
                f.rawMB = double(cells * (plane == L::LayerChangeMap ? 1 : 4)) / (1024.0 * 1024.0);
                f.keptMB = double(kept.GetPlaneBytes(plane)) / (1024.0 * 1024.0);
                f.xorMB = double(exchangedKept.GetPlaneBytes(plane)) / (1024.0 * 1024.0);
                f.entropyMB = lanes_entropy_mb(static_cast<std::uint8_t const*>(before.Plane(plane)), cells,
                                               plane == L::LayerChangeMap ? 1 : 4);
                planes.push_back(f);
            }
        });
        return planes;
    }

    // Idle passes, each followed by the water step alone.
    // The idle passes, and in phases what their water steps and the steps
    // alone spent pass by pass (the engine's timers).
    std::vector<IdleFigures> IdlePasses(int count, bench::StatisticsSnapshot* phases)
    {
        std::vector<IdleFigures> figures;
        bench::run_on(&mThread, [&] {
            Painter& p = *mPainter;
            bench::StatisticsSnapshot const before = bench::statistics_snapshot(*p.GetFluid()->GetEngine());
            StatisticsBunch& global = Singleton<StatisticsBunch>::GetInstance();
            auto step_ms = [&global] { return double(global.Get("timer_fluid_update").mSum) * 1e3; };
            auto brush_ms = [&p] { return double(p.GetStatistics()->Get("timer_main_loop_part22").mSum) * 1e3; };
            for (int pass = 0; pass < count; ++pass) {
                IdleFigures f;
                f.restoreNow = program_only() || pass % 2 == 0;
                LayerManager::SetWholeStaleRestore(!f.restoreNow);
                double const stepBefore = step_ms();
                double const brushBefore = brush_ms();
                double const restoreBefore = restore_ms(p);
                f.passMs = bench::timed_ms([&p] { p.MainLoop(); });
                f.restoreMs = restore_ms(p) - restoreBefore;
                f.stepMs = step_ms() - stepBefore;
                f.compositeMs = brush_ms() - brushBefore - f.stepMs;
                f.aloneStepMs = bench::timed_ms([&p] { p.GetFluid()->Update(2); });
                figures.push_back(f);
            }
            *phases = timers_since(before, bench::statistics_snapshot(*p.GetFluid()->GetEngine()));
            LayerManager::SetWholeStaleRestore(false);
        });
        return figures;
    }

private:
    QThread mThread;
    QObject mGuiSide;
    PainterAquarelle* mPainter = nullptr;
};

// The strokes of one sheet, then (given undos) as many undos and redos.
struct SheetRun
{
    SheetRun(Sheet s, int n, int u) : sheet(s), strokes(n), undos(u) {}

    Sheet sheet;
    int strokes;
    int undos;
    double startMB = 0;
    std::vector<StrokeFigures> figures;
    std::vector<double> undoMB, redoMB;
    std::vector<IdleFigures> idle;
    bench::StatisticsSnapshot idlePhases;
    std::vector<PlaneFigures> planes;
};

double median_of(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print_sheet(SheetRun const& run)
{
    std::printf("\n%s sheet, %d x %d: %zu strokes of %d moves, %d idle passes between;\n", sheet_name(run.sheet), kSize,
                kSize, run.figures.size(), kMoves, kIdlePasses);
    std::printf("%-7s %-12s %10s %8s %10s %8s %10s %8s %10s %8s %10s %12s %10s\n", "stroke", "box (cells)",
                "commit ms", "wait ms", "painter ms", "copy ms", "bound ms", "x bound", "1 thread", "<= 16", "record MB",
                "resident MB", "growth MB");
    double previousMB = run.startMB;
    for (std::size_t i = 0; i < run.figures.size(); ++i) {
        StrokeFigures const& f = run.figures[i];
        char box[32];
        std::snprintf(box, sizeof box, "%d x %d", f.box.Width(), f.box.Height());
        std::printf("%-7zu %-12s %10.1f %8.1f %10.1f %8.1f %10.1f %8.2f %10.1f %8s %10.1f %12.0f %10.1f\n", i + 1, box,
                    f.commitMs, f.waitMs, f.PainterMs(), f.captureMs, f.boundMs,
                    f.boundMs > 0 ? f.captureMs / f.boundMs : 0.0, f.oneThreadMs, f.PainterMs() <= kTargetMs ? "met" : "miss",
                    f.recordMB, f.residentMB, f.residentMB - previousMB);
        previousMB = f.residentMB;
    }
    std::vector<StrokeFigures> const& strokes = run.figures;
    if (strokes.size() > 2) {
        // From the second stroke to the last one the history still grows:
        // the first one also makes the spare record.
        std::size_t const last = std::min<std::size_t>(strokes.size(), Actions::kMaxActions) - 1;
        double const perStroke = (strokes[last].residentMB - strokes[1].residentMB) / double(last - 1);
        double const target = run.sheet == Sheet::Random ? kTargetRandomMB : kTargetMB;
        std::vector<double> commits;
        for (std::size_t i = 1; i < strokes.size(); ++i)
            commits.push_back(strokes[i].PainterMs());
        std::sort(commits.begin(), commits.end());
        std::printf("%s: strokes 2..%zu commit + wait median %.1f ms, worst %.1f ms (target %.0f); resident growth %.1f"
                    " MB a stroke to stroke %zu (target %.0f, %s)\n",
                    sheet_name(run.sheet), strokes.size(), commits[commits.size() / 2], commits.back(), kTargetMs,
                    perStroke, last + 1, target, perStroke <= target ? "met" : "miss");
    }
    if (!strokes.empty()) {
        auto median = [&strokes](double StrokeFigures::*field) {
            std::vector<double> v;
            for (StrokeFigures const& f : strokes)
                v.push_back(f.*field);
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        double worst = 0;
        for (StrokeFigures const& f : strokes)
            worst = std::max(worst, f.idleMs);
        for (bool now : {false, true}) {
            std::vector<double> idle, step, alone, record;
            double worstOf = 0;
            for (std::size_t i = 1; i < strokes.size(); ++i) {
                StrokeFigures const& f = strokes[i];
                if (f.handOffNow != now)
                    continue;
                idle.push_back(f.idleMs);
                step.push_back(f.idleStepMs);
                alone.push_back(f.aloneStepMs);
                record.push_back(f.recordMB);
                worstOf = std::max(worstOf, f.idleMs);
            }
            if (idle.empty())
                continue;
            for (std::vector<double>* v : {&idle, &step, &alone, &record})
                std::sort(v->begin(), v->end());
            std::printf("%s: record hand-off %-10s %2zu first idle passes median %6.1f ms (water step %6.1f), worst"
                        " %6.1f; the step alone after them median %6.1f ms; record median %6.1f MB\n",
                        sheet_name(run.sheet), now ? "now:" : "as before:", idle.size(), idle[idle.size() / 2],
                        step[step.size() / 2], worstOf, alone[alone.size() / 2], record[record.size() / 2]);
        }
        for (bool now : {false, true}) {
            std::vector<double> idle, composite, restore;
            double worstOf = 0;
            for (std::size_t i = 1; i < strokes.size(); ++i) {
                StrokeFigures const& f = strokes[i];
                if (f.restoreNow != now)
                    continue;
                idle.push_back(f.idleMs);
                composite.push_back(f.idleCompositeMs);
                restore.push_back(f.idleRestoreMs);
                worstOf = std::max(worstOf, f.idleMs);
            }
            if (!idle.empty())
                std::printf("%s: %-34s %2zu first idle passes median %6.1f ms (compositing %5.1f, outside the layers"
                            " %4.2f), worst %6.1f\n",
                            sheet_name(run.sheet), now ? "small box copied back (now):" : "rest put back (before):", idle.size(),
                            median_of(idle), median_of(composite), median_of(restore), worstOf);
        }
        double const idle = median(&StrokeFigures::idleMs);
        std::printf("%s: first idle pass after the release median %.1f ms (wait for the copy %.1f, water step %.1f,"
                    " compositing %.1f), worst %.1f ms, every form\n",
                    sheet_name(run.sheet), idle, median(&StrokeFigures::idleWaitMs), median(&StrokeFigures::idleStepMs),
                    median(&StrokeFigures::idleCompositeMs), worst);
        // The target judges the program as it runs: both hand-overs as now.
        std::vector<StrokeFigures const*> program;
        for (std::size_t i = 1; i < strokes.size(); ++i)
            if (strokes[i].handOffNow && strokes[i].restoreNow)
                program.push_back(&strokes[i]);
        std::sort(program.begin(), program.end(),
                  [](StrokeFigures const* a, StrokeFigures const* b) { return a->idleMs < b->idleMs; });
        if (!program.empty()) {
            double const programWorst = program.back()->idleMs;
            std::printf("%s: first idle pass after the release as the program runs it, %zu passes (ms: pass = water step"
                        " + compositing):",
                        sheet_name(run.sheet), program.size());
            for (StrokeFigures const* f : program)
                std::printf(" %.1f = %.1f + %.1f", f->idleMs, f->idleStepMs, f->idleCompositeMs);
            std::printf("; median %.1f, worst %.1f (target %.0f, %s)\n", program[program.size() / 2]->idleMs,
                        programWorst, kIdleTargetMs, programWorst <= kIdleTargetMs ? "met" : "miss");
            // Where the slowest of them spent their steps, beside the median one.
            for (std::size_t i : {program.size() / 2, program.size() > 1 ? program.size() - 2 : 0, program.size() - 1}) {
                std::printf("%s:   its water step pass by pass at %.1f ms:", sheet_name(run.sheet), program[i]->idleMs);
                print_timers(program[i]->idleTimers);
                std::printf("\n");
            }
        }
    }
    if (!run.idle.empty()) {
        std::vector<double> alone;
        for (IdleFigures const& f : run.idle)
            alone.push_back(f.aloneStepMs);
        double const bound = median_of(alone);
        // The target judges the passes as the program composites them.
        std::vector<double> pass, step, composite;
        for (IdleFigures const& f : run.idle) {
            if (!f.restoreNow)
                continue;
            pass.push_back(f.passMs);
            step.push_back(f.stepMs);
            composite.push_back(f.compositeMs);
        }
        if (!pass.empty()) {
            std::vector<double> sorted = pass;
            std::sort(sorted.begin(), sorted.end());
            double const worst = sorted.back();
            std::printf("%s: %zu idle passes as the program runs them median %6.1f ms (water step %6.1f, compositing"
                        " %5.1f), the slowest",
                        sheet_name(run.sheet), pass.size(), median_of(pass), median_of(step), median_of(composite));
            for (std::size_t i = sorted.size() > 5 ? sorted.size() - 5 : 0; i < sorted.size(); ++i)
                std::printf(" %.1f", sorted[i]);
            std::printf(" (target %.0f, %s)\n", kIdleTargetMs, worst <= kIdleTargetMs ? "met" : "miss");
        }
        for (bool now : {false, true}) {
            std::vector<double> nowPass, nowComposite, nowRestore;
            double nowWorst = 0;
            for (IdleFigures const& f : run.idle)
                if (f.restoreNow == now) {
                    nowPass.push_back(f.passMs);
                    nowComposite.push_back(f.compositeMs);
                    nowRestore.push_back(f.restoreMs);
                    nowWorst = std::max(nowWorst, f.passMs);
                }
            if (!nowPass.empty())
                std::printf("%s: %-34s %2zu idle passes median %6.1f ms (compositing %5.1f, outside the layers"
                            " %4.2f), worst %6.1f\n",
                            sheet_name(run.sheet), now ? "small box copied back (now):" : "rest put back (before):",
                            nowPass.size(), median_of(nowPass), median_of(nowComposite), median_of(nowRestore),
                            nowWorst);
        }
        // Whole milliseconds cut short: each mean lies about half a millisecond low.
        std::printf("%s: their water steps pass by pass, mean ms per call (whole ms cut short):", sheet_name(run.sheet));
        print_timers(run.idlePhases);
        std::printf("\n");
        std::printf("%s: the water step alone after them median %.1f ms: %s\n", sheet_name(run.sheet), bound,
                    bound <= kIdleTargetMs ? "within the target"
                                           : "above the target by itself, so no idle pass can meet it");
    }
    if (strokes.size() > std::size_t(Actions::kMaxActions)) {
        double const full = strokes[Actions::kMaxActions - 1].residentMB;
        double const end = strokes.back().residentMB;
        double const change = full > 0 ? (end - full) / full : 0.0;
        std::printf("%s: history full at stroke %d: %.0f MB; at stroke %zu: %.0f MB (%+.1f %%, target within 10 %%, %s)\n",
                    sheet_name(run.sheet), Actions::kMaxActions, full, strokes.size(), end, change * 100.0,
                    std::abs(change) <= 0.1 ? "met" : "miss");
    }
    if (!run.planes.empty()) {
        std::printf("%s: the last stroke's record by plane (MB):\n%s:   %-14s %8s %8s %14s %10s\n", sheet_name(run.sheet),
                    sheet_name(run.sheet), "plane", "raw", "kept", "before^after", "order-0");
        PlaneFigures total;
        for (PlaneFigures const& f : run.planes) {
            std::printf("%s:   %-14s %8.2f %8.2f %14.2f %10.2f\n", sheet_name(run.sheet), f.name.c_str(), f.rawMB,
                        f.keptMB, f.xorMB, f.entropyMB);
            total.rawMB += f.rawMB;
            total.keptMB += f.keptMB;
            total.xorMB += f.xorMB;
            total.entropyMB += f.entropyMB;
        }
        std::printf("%s:   %-14s %8.2f %8.2f %14.2f %10.2f (before^after %+.1f %% of kept)\n", sheet_name(run.sheet), "all",
                    total.rawMB, total.keptMB, total.xorMB, total.entropyMB,
                    total.keptMB > 0 ? (total.xorMB / total.keptMB - 1.0) * 100.0 : 0.0);
    }
    if (!run.undoMB.empty()) {
        double const before = strokes.back().residentMB;
        std::printf("%s: %zu undos: %.0f -> %.0f MB (%+.0f, target <= 0, %s); %zu redos: -> %.0f MB (%+.0f, target <= 0,"
                    " %s)\n",
                    sheet_name(run.sheet), run.undoMB.size(), before, run.undoMB.back(), run.undoMB.back() - before,
                    run.undoMB.back() <= before ? "met" : "miss", run.redoMB.size(), run.redoMB.back(),
                    run.redoMB.back() - run.undoMB.back(), run.redoMB.back() <= run.undoMB.back() ? "met" : "miss");
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::openmp_idle_threads_sleep(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    enable_flush_to_zero();
    enable_flush_to_zero_in_openmp_workers();

    std::vector<SheetRun> runs = {{Sheet::Soaked, kStrokes, 0},
                                  {Sheet::Washed, kFullHistoryStrokes, kUndos},
                                  {Sheet::Random, kStrokes, 0},
                                  {Sheet::Flowing, kStrokes, 0}};
    for (SheetRun& run : runs) {
        std::string const name = std::string("commit_") + sheet_name(run.sheet) + "_2048";
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&run](benchmark::State& state) {
                                         Rig rig(run.sheet);
                                         run.startMB = resident_mb();
                                         for (auto _ : state) {
                                             StrokeFigures const f = rig.Stroke(int(run.figures.size()));
                                             run.figures.push_back(f);
                                             state.SetIterationTime(f.commitMs / 1000.0);
                                         }
                                         for (int i = 0; i < run.undos; ++i)
                                             run.undoMB.push_back(rig.UndoRedo(true));
                                         for (int i = 0; i < run.undos; ++i)
                                             run.redoMB.push_back(rig.UndoRedo(false));
                                         run.idle = rig.IdlePasses(kSteadyPasses, &run.idlePhases);
                                         if (run.sheet != Sheet::Soaked)
                                             run.planes = rig.RecordPlanes();
                                         double bound = 0;
                                         for (StrokeFigures const& f : run.figures)
                                             bound += f.boundMs;
                                         state.counters["bound_ms"] =
                                             run.figures.empty() ? 0 : bound / double(run.figures.size());
                                         if (!run.figures.empty())
                                             state.counters["record_MB"] = run.figures.back().recordMB;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(run.strokes);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nbound = one copy of the box's 49 bytes a cell on the team (%d threads, plain or streamed stores), and on"
                " one thread (plain)\n",
                bench::all_threads());
    std::printf("commit = the pass's part, wait = the next pass's wait for the copy (taking its last blocks), painter"
                " = their sum; copy = from the commit to the copy's end (beside the compositing), beside its bound\n");
    for (SheetRun const& run : runs)
        if (!run.figures.empty())
            print_sheet(run);
    bench::print_load_average();
    return 0;
}
