// Full steps of both fluid engines side by side on the same fully wet
// 2048 x 2048 sheet, one cycle of twelve step counters per iteration (every
// phase of either engine's rhythm), on 1, 2, 4 threads and all, plus a step
// of each on a dry sheet. Reports canvas cells per second and the effective
// memory throughput from the bytes each pass reads and writes per processed
// cell and, beside it, the time those bytes need at the copy bandwidth
// measured in the same run with as many threads: the bandwidth bound, and
// beside it a STREAM-style triad on initialised arrays. Then the per-phase
// breakdown the engines' statistics collect; the drying pass of each engine
// with its vector row loops beside the cell loop; the second engine's ratio
// sums gathered and scattered at growing reaches; its passes one by one on
// one thread and on all; and the figures the targets name. Every iteration
// starts from the same sheet; refilling it is not timed. With --busy=N, N
// processes keep cores busy for the whole run (the bandwidth included), as a
// painter's other programs do: pin the bench to the cores to share.
// The plain engine's drying, picture and region search and one of its step
// rows also run on the washed sheet (bench/wet_sheets.h), and a table sets
// its mean step beside the sum of its timed passes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QThread>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_support.h"
#include "wet_sheets.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/images/image.h"
#include "common/painter/painter_aquarelle.h"
#include "fluid/aligned_array.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_random.h"
#include "fluid/fluid_simdmp_transport_rows.h"
#include "parameters/exec_in_thread.h"
#include "parameters/float_mode.h"
#include "settings/application_info.h"
#include "wet_sheets.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using L = FluidEngine_LayerType;
using bench::all_threads;
using bench::Bandwidth;
using bench::Clock;
using bench::memory_bandwidth;
using bench::seconds_since;
using bench::set_threads;
using bench::StatisticsSnapshot;
using bench::statistics_snapshot;

constexpr int kSize = 2048;
constexpr int kCycle = 12;

// A well-mixed 32-bit value for cell k of plane p.
inline std::uint32_t hash(std::uint64_t k, std::uint64_t p)
{
    std::uint64_t z = k * 0x9E3779B97F4A7C15ull + p * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

inline float uniform(std::uint64_t k, std::uint64_t p, float lo, float hi)
{
    return lo + (hi - lo) * float(hash(k, p) >> 8) * (1.0f / 16777216.0f);
}

// The sheet of canvas pixel (x, y), the same for both engines: water
// everywhere, pigment in most cells, a gentle flow.
struct CellValues
{
    float mass, densA, midA, flowLevel, u, v, dens[3], mid[3], paper;
};

inline CellValues cell_values(int x, int y)
{
    std::uint64_t const k = std::uint64_t(y) * kSize + x;
    CellValues c;
    c.mass = uniform(k, 0, 0.5f, 2.5f);
    c.densA = (hash(k, 1) & 3) ? uniform(k, 2, 0.0f, 1500.0f) : 0.0f;
    c.midA = uniform(k, 3, 0.0f, 1500.0f);
    c.flowLevel = float(hash(k, 4) & 255);
    c.u = uniform(k, 5, -0.3f, 0.3f);
    c.v = uniform(k, 6, -0.3f, 0.3f);
    for (int i = 0; i < 3; ++i) {
        c.dens[i] = uniform(k, 7 + i, 0.0f, 255.0f);
        c.mid[i] = uniform(k, 10 + i, 0.0f, 255.0f);
    }
    c.paper = uniform(k, 13, 0.0f, 1.0f);
    return c;
}

// Bytes a pass reads and writes per processed cell, neighbours taken from
// the cache, and how often it runs: the model behind the effective GB/s.
struct PassBytes
{
    char const* label;
    double bytes;
    int period; // every n-th step
};

// The plain engine, by the labels its statistics use.
PassBytes const kPlainBytes[] = {
    {"#1 ComputeBoundingBox", 8, 1},  // mass; marks cleared, set, edge-checked
    {"#2 DryDensity", 78, 1},         // pigment mask; mass, both amounts, both colours in and out
    {"#4 AddVectVelocity", 25, 1},    // marks, diffused pair, mass in; pair (or split) and pull out
    {"#5 ProjectVelocity", 43, 1},    // split planes, divergence, pressure, velocity pair in and out
    {"#6 AddVectDensity", 70, 1},     // pull sums (velocity, marks, pull in and out); shares (17 in, 20 out + 16)
    {"#8 RenderBlend", 44, 1},        // settled and carried colour and amount, pixel and shown amount in; pixel out
};
constexpr double kLightDiffusionBytes = 21; // marks, mass, velocity pair in; diffused pair out
constexpr double kFullDiffusionBytes = 42;  // plus paper, both amounts, wetness; second pass marks, mass

// The second engine, every pass over the whole wet sheet.
PassBytes const kSimdBytes[] = {
    {"region search", 16, 1},     // mass, flow in; marks in and out
    {"drying", 84, 4},            // mass, flow, both amounts and colours, paper in; all but paper out
    {"forces", 68, 4},            // velocity, mass in, smoothed out; marks, smoothed, mass, amounts, paper, flow in, velocity out
    {"velocity copy", 20, 1},     // marks, velocity in; copies out
    {"velocity advection", 20, 1},// marks, copies in; velocity out
    {"projection", 56, 1},        // divergence (marks, velocity), pressure (marks, divergence), correction
    {"transport 1", 64, 1},       // marks, velocity in; sums, displacement out; scatter
    {"transport 2", 60, 1},       // marks, sums, amounts, colours in; ratios, five copies out
    {"transport 3", 60, 1},       // marks, velocity, copies, ratios in; colours, amounts out
    {"rendering", 88, 1},         // relief (two passes), colours, amounts, paper, flow in; pixel, marks, scratch out
};

double step_bytes_per_cell(PassBytes const* passes, int count)
{
    double bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += passes[i].bytes / passes[i].period;
    return bytes;
}

struct PlainSheet
{
    FluidParams params;
    FluidEngineCPP engine;
    Image image;

    PlainSheet() : engine(kSize, kSize, &params), image(kSize, kSize)
    {
        engine.Init();
        engine.Update(&image, 0, L::LayerNone);
    }

    void Fill(bool wet)
    {
        params.ResetToDefaults(false);
        int const stride = engine.GetStride();
        int const rows = engine.GetRows();
        BoundingBox<int> const inner = engine.GetInnerBBox();
        int const border = engine.GetBorderLeft();
        float* const mass = engine.GetMassBuffer().Current();
        float* const densA = engine.GetDensABuffer().Current();
        float* const densRGB = engine.GetDensRGBBuffer().Current();
        float* const uv = engine.GetVelocity();
        float* const midA = static_cast<float*>(engine.Layer_GetData(L::LayerMidA, 0));
        float* const midRGB = static_cast<float*>(engine.Layer_GetData(L::LayerMidR, 0));
        std::int32_t* const flow = static_cast<std::int32_t*>(engine.Layer_GetData(L::LayerFlow, 0));
#pragma omp parallel for schedule(static)
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < stride; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                bool const canvas = wet && inner.Contains(x, y);
                CellValues const c = canvas ? cell_values(x - border, y - border) : CellValues{};
                mass[k] = c.mass;
                densA[k] = c.densA;
                midA[k] = c.midA;
                flow[k] = std::int32_t(c.flowLevel);
                uv[2 * k] = c.u;
                uv[2 * k + 1] = c.v;
                for (int i = 0; i < 3; ++i) {
                    densRGB[3 * k + i] = c.dens[i];
                    midRGB[3 * k + i] = c.mid[i];
                }
            }
        }
        engine.mProcessBBox = engine.GetBBox();
        engine.mDabBBox = BoundingBox<int>(engine.GetBBox().x1, engine.GetBBox().y1, engine.GetBBox().x0,
                                           engine.GetBBox().y0);
    }

    // The washed sheet in place of the random one.
    void FillWashed();

    // Bytes one cycle moved, from the phases that ran as the statistics count them.
    double CycleBytes(StatisticsSnapshot const& before, StatisticsSnapshot const& after) const
    {
        auto calls = [&](char const* label) {
            auto a = after.find(label);
            auto b = before.find(label);
            return (a == after.end() ? 0 : a->second.second) - (b == before.end() ? 0 : b->second.second);
        };
        BoundingBox<int> const box = engine.GetBBox();
        double const cells = double(box.Width()) * box.Height();
        double bytes = 0;
        for (PassBytes const& p : kPlainBytes)
            bytes += calls(p.label) * p.bytes * cells;
        int const full = kCycle / 4;
        bytes += (full * kFullDiffusionBytes + (kCycle - full) * kLightDiffusionBytes) * cells;
        return bytes;
    }
};

struct SimdSheet
{
    FluidParams params;
    FluidRandom random{7};
    FluidEngineSimdMP engine;
    Image image;

    SimdSheet() : engine(kSize, kSize, &params), image(kSize, kSize)
    {
        engine.Init();
        engine.SetRandom(&random);
        engine.Update(&image, 0, L::LayerNone);
    }

    void Fill(bool wet)
    {
        params.ResetToDefaults(false);
        random.Seed(7);
        int const stride = engine.GetStride();
        int const rows = engine.GetRows();
        BoundingBox<int> const canvas = engine.GetCanvasBBox();
        float* plane[L::LayerPaper + 1];
        for (int t = 0; t <= L::LayerPaper; ++t)
            plane[t] = engine.Plane(L::Enum(t));
        std::int32_t* const marks = engine.GetChangeMap();
#pragma omp parallel for schedule(static)
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < stride; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                bool const inside = canvas.Contains(x, y);
                CellValues const c = inside && wet ? cell_values(x - 16, y - 1) : CellValues{};
                plane[L::LayerMass][k] = c.mass;
                plane[L::LayerDensA][k] = c.densA;
                plane[L::LayerMidA][k] = c.midA;
                plane[L::LayerFlow][k] = c.flowLevel / 255.0f;
                plane[L::LayerU][k] = c.u;
                plane[L::LayerV][k] = c.v;
                for (int i = 0; i < 3; ++i) {
                    plane[L::LayerDensR + i][k] = c.dens[i];
                    plane[L::LayerMidR + i][k] = c.mid[i];
                }
                plane[L::LayerPaper][k] = inside ? cell_values(x - 16, y - 1).paper : 0.0f;
                marks[k] = inside && wet ? 1 : 0;
            }
        }
        engine.mProcessBBox = BoundingBox<int>(kSize, kSize, 1, 1);
    }

    double CycleBytes(StatisticsSnapshot const&, StatisticsSnapshot const&) const
    {
        return step_bytes_per_cell(kSimdBytes, int(std::size(kSimdBytes))) * double(kSize) * kSize * kCycle;
    }
};

PlainSheet& plain_sheet()
{
    static PlainSheet s;
    return s;
}

// The washed and the random sheet as the painter leaves them (wet_sheets.h,
// then a few idle passes), each made once on a painter thread.
FluidEngineCPP& painted_sheet(bool random)
{
    static std::map<bool, std::unique_ptr<FluidEngineCPP>> sheets;
    static FluidParams params;
    std::unique_ptr<FluidEngineCPP>& sheet = sheets[random];
    if (sheet)
        return *sheet;
    sheet = std::make_unique<FluidEngineCPP>(kSize, kSize, &params);
    sheet->Init();
    QThread thread;
    thread.start();
    PainterAquarelle* painter = nullptr;
    bench::run_on(&thread, [&] { painter = new PainterAquarelle; });
    QObject guiSide;
    QObject::connect(painter, &PainterQtInterface::GuiPauseSignal, &guiSide, [&] { painter->ParkGuiThread(); },
                     Qt::QueuedConnection);
    bench::run_on(&thread, [&] {
        painter->SetupPainterCore(kSize, kSize);
        painter->StopPeriodicUpdate();
        bench::paint_sheet(*painter, random);
        sheet->CopyStateFrom(*painter->GetFluid()->GetEngine());
        delete painter;
    });
    thread.quit();
    thread.wait();
    return *sheet;
}

void PlainSheet::FillWashed()
{
    Fill(false);
    engine.CopyStateFrom(painted_sheet(false));
    engine.mProcessBBox = engine.GetBBox();
    engine.mDabBBox = BoundingBox<int>(engine.GetBBox().x1, engine.GetBBox().y1, engine.GetBBox().x0,
                                       engine.GetBBox().y0);
}

SimdSheet& simd_sheet()
{
    static SimdSheet s;
    return s;
}

struct Result
{
    double bestSeconds = 1e30;
    double bytesPerCycle = 0;
    double drySeconds = 1e30;
    // Over the best cycle: the cores the program's threads ran on, and how
    // many of them on average were ready but waited for a core, which shows
    // a team the other programs keep off the cores.
    double bestCores = 0;
    double bestQueued = 0;
    // Every measured cycle, for the share of the steps outside their passes.
    double totalSeconds = 0;
    int cycles = 0;
    // Phase label -> (total, calls) over every measured cycle.
    StatisticsSnapshot phases;
};
std::map<std::string, Result> gResults;
std::map<int, Bandwidth> gBandwidth;

std::string result_key(char const* engine, int threads)
{
    return std::string(engine) + "/" + std::to_string(threads);
}

template <class Sheet>
void step_cycle(benchmark::State& state, Sheet& s, char const* name, int threads, bool washed = false)
{
    set_threads(threads);
    Result& r = gResults[result_key(name, threads)];
    for (auto _ : state) {
        if constexpr (std::is_same_v<Sheet, PlainSheet>) {
            if (washed)
                s.FillWashed();
            else
                s.Fill(true);
        } else {
            s.Fill(true);
        }
        auto const before = statistics_snapshot(s.engine);
        bench::ThreadTimes const times0 = bench::thread_times();
        auto const t0 = Clock::now();
        for (int i = 0; i < kCycle; ++i)
            s.engine.Update(&s.image, 2, L::LayerNone);
        double const seconds = seconds_since(t0);
        bench::ThreadTimes const times = bench::thread_times();
        auto const after = statistics_snapshot(s.engine);
        state.SetIterationTime(seconds);
        if (seconds < r.bestSeconds) {
            r.bestCores = (times.running - times0.running) / seconds;
            r.bestQueued = (times.queued - times0.queued) / seconds;
        }
        r.bestSeconds = std::min(r.bestSeconds, seconds);
        r.totalSeconds += seconds;
        ++r.cycles;
        r.bytesPerCycle = s.CycleBytes(before, after);
        for (auto const& e : after) {
            auto b = before.find(e.first);
            r.phases[e.first].first += e.second.first - (b == before.end() ? 0.0 : b->second.first);
            r.phases[e.first].second += e.second.second - (b == before.end() ? 0 : b->second.second);
        }
    }
    double const cells = double(kSize) * kSize * kCycle;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["GB/s"] = benchmark::Counter(r.bytesPerCycle / 1e9, benchmark::Counter::kIsIterationInvariantRate);
    set_threads(all_threads());
}

// A step on a sheet without water: what the engine pays when nothing is wet.
void forget_water(FluidEngineSimdMP& e)
{
    e.GetChangeMap();
}
void forget_water(FluidEngineCPP&) {}

// With wholeCanvas the sheet is handed out before every step, as a stroke
// would, so that the region search looks at the whole canvas again, as it
// did on every step before it knew where the water was.
template <class Sheet>
void dry_step(benchmark::State& state, Sheet& s, char const* name, int threads, bool wholeCanvas = false)
{
    set_threads(threads);
    Result& r = gResults[result_key(name, threads)];
    s.Fill(false);
    // The first steps settle the boxes left from the wet cycles.
    for (int i = 0; i < 4; ++i)
        s.engine.Update(&s.image, 2, L::LayerNone);
    for (auto _ : state) {
        if (wholeCanvas)
            forget_water(s.engine);
        auto const t0 = Clock::now();
        s.engine.Update(&s.image, 2, L::LayerNone);
        double const seconds = seconds_since(t0);
        state.SetIterationTime(seconds);
        r.drySeconds = std::min(r.drySeconds, seconds);
    }
    set_threads(all_threads());
}

// One step of the second engine pass by pass (a drying and force step),
// on a freshly filled sheet: where its time goes. The thread counts take
// turns round by round, so that a busy moment of the machine falls on all.
std::map<int, std::vector<std::pair<std::string, double>>> gSimdPasses;
// Pass label -> the threads each paced round ran it on, round by round.
std::map<std::string, std::string> gPacedThreads;

void simd_pass_breakdown(std::vector<int> const& threadCounts, int rounds)
{
    SimdSheet& s = simd_sheet();
    FluidEngineSimdMP& e = s.engine;
    std::map<int, std::map<std::string, double>> best;
    std::vector<std::string> order;
    for (int round = 0; round < rounds; ++round) {
        for (int threads : threadCounts) {
            // Column 0: the whole team on every pass, as before the pace.
            bool const alwaysTeam = threads == 0;
            FluidPace::SetAlwaysTeam(alwaysTeam);
            set_threads(alwaysTeam ? all_threads() : threads);
            s.Fill(true);
            auto timed = [&](char const* name, auto&& pass) {
                auto const t0 = Clock::now();
                pass();
                double const ms = seconds_since(t0) * 1e3;
                if (threads == all_threads() && !alwaysTeam) {
                    std::string& used = gPacedThreads[name];
                    used += (used.empty() ? "" : " ") + std::to_string(FluidPacedPass::LastThreads());
                }
                if (std::find(order.begin(), order.end(), name) == order.end())
                    order.push_back(name);
                auto const it = best[threads].find(name);
                best[threads][name] = it == best[threads].end() ? ms : std::min(it->second, ms);
            };
            timed("region search", [&] { e.ComputeBoundingBox(); });
            timed("drying", [&] { e.DryDensity(); });
            timed("forces", [&] { e.AddVectVelocity(); });
            timed("velocity copy", [&] { e.CopyVelocity(); });
            timed("velocity advection", [&] { e.AdvectVelocity(); });
            timed("projection", [&] { e.ProjectVelocity(); });
            timed("transport 1", [&] { e.AddVectDensity_Impl<1>(); });
            timed("transport 2", [&] { e.AddVectDensity_Impl<2>(); });
            timed("transport 3", [&] { e.AddVectDensity_Impl<3>(); });
            timed("transport 4", [&] { e.AddVectDensity_Impl<4>(); });
            timed("rendering", [&] { e.RenderBlend(&s.image); });
            e.mProcessBBox = BoundingBox<int>(kSize, kSize, 1, 1);
            FluidPace::SetAlwaysTeam(false);
        }
    }
    for (int threads : threadCounts) {
        auto& out = gSimdPasses[threads];
        out.clear();
        for (auto const& name : order)
            out.emplace_back(name, best[threads][name]);
    }
    set_threads(all_threads());
}

// A pass of the plain engine on the wet sheet: the cell loop beside the row
// loop of every instruction set the processor offers, rounds interleaved;
// best ms of each, by thread count and loop name. prepare runs untimed
// before each pass.
using LoopTimes = std::map<int, std::vector<std::pair<std::string, double>>>;
LoopTimes gPlainDrying;
LoopTimes gPlainTransport;
LoopTimes gPlainRender;
LoopTimes gPlainDiffusion;
LoopTimes gPlainAdvection;
LoopTimes gPlainProjection;

template <class Prepare, class Pass>
void plain_row_loops(LoopTimes& out, std::vector<int> const& threadCounts, int rounds, Prepare prepare, Pass pass,
                     bool washed = false)
{
    PlainSheet& s = plain_sheet();
    FluidEngineCPP& e = s.engine;
    struct Choice
    {
        std::string name;
        FluidEngineCPP::RowLoop loop;
        InstructionSet set;
    };
    std::vector<Choice> choices{{"cell loop", FluidEngineCPP::RowLoop::Scalar, InstructionSet::BASELINE}};
    for (InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2, InstructionSet::AVX512})
        if (cpu_supports(set))
            choices.push_back({instruction_set_name(set), FluidEngineCPP::RowLoop::Vector, set});
    std::map<int, std::map<std::string, double>> best;
    for (int round = 0; round < rounds; ++round) {
        for (int threads : threadCounts) {
            set_threads(threads);
            for (Choice const& c : choices) {
                if (washed)
                    s.FillWashed();
                else
                    s.Fill(true);
                prepare(e);
                e.SetRowLoop(c.loop);
                e.SetRowInstructionSet(c.set);
                double const ms = bench::timed_ms([&] { pass(e); });
                auto const it = best[threads].find(c.name);
                best[threads][c.name] = it == best[threads].end() ? ms : std::min(it->second, ms);
            }
        }
    }
    e.SetRowLoop(FluidEngineCPP::RowLoop::Vector);
    e.SetRowInstructionSet(best_instruction_set());
    for (int threads : threadCounts) {
        auto& times = out[threads];
        times.clear();
        for (Choice const& c : choices)
            times.emplace_back(c.name, best[threads][c.name]);
    }
    set_threads(all_threads());
}

LoopTimes gPlainDryingWashed;
LoopTimes gPlainRenderWashed;

void plain_drying_loops(std::vector<int> const& threadCounts, int rounds)
{
    for (bool washed : {false, true})
        plain_row_loops(
            washed ? gPlainDryingWashed : gPlainDrying, threadCounts, rounds, [](FluidEngineCPP&) {},
            [](FluidEngineCPP& e) {
                e.DryDensity(e.GetMassBuffer().Current(), static_cast<float*>(e.Layer_GetData(L::LayerMidR, 0)),
                             static_cast<float*>(e.Layer_GetData(L::LayerMidA, 0)), e.GetDensRGBBuffer().Current(),
                             e.GetDensABuffer().Current());
            },
            washed);
}

// The region search of a step on the wet and the washed sheet, from the
// whole box the sheet was handed out with: best ms of interleaved rounds by
// sheet and thread count.
std::map<std::string, std::map<int, double>> gPlainSearch;

void plain_search_times(std::vector<int> const& threadCounts, int rounds)
{
    PlainSheet& s = plain_sheet();
    FluidEngineCPP& e = s.engine;
    auto* const changeMap = static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
    for (int round = 0; round < rounds; ++round) {
        for (bool washed : {false, true}) {
            for (int threads : threadCounts) {
                set_threads(threads);
                if (washed)
                    s.FillWashed();
                else
                    s.Fill(true);
                double const ms =
                    bench::timed_ms([&] { e.ComputeBoundingBox(changeMap, e.GetMassBuffer().Current()); });
                auto& best = gPlainSearch[washed ? "washed" : "wet"];
                auto const it = best.find(threads);
                best[threads] = it == best.end() ? ms : std::min(it->second, ms);
            }
        }
    }
    set_threads(all_threads());
}

// The transport (ratio sums, then the shares) after the region search and
// the forces that mark the cells and zero the sums, as in a step.
void plain_transport_loops(std::vector<int> const& threadCounts, int rounds)
{
    auto const changeMap = [](FluidEngineCPP& e) {
        return static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
    };
    plain_row_loops(
        gPlainTransport, threadCounts, rounds,
        [&](FluidEngineCPP& e) {
            e.ComputeBoundingBox(changeMap(e), e.GetMassBuffer().Current());
            e.AddVectVelocity(e.GetDiffusedVelocity(), e.GetVelocity(), e.GetRatio(), e.GetMassBuffer().Current(),
                              changeMap(e));
        },
        [&](FluidEngineCPP& e) {
            auto const& mass = e.GetMassBuffer();
            auto const& densRGB = e.GetDensRGBBuffer();
            auto const& densA = e.GetDensABuffer();
            e.AddVectDensity(static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 0)), e.GetRatio(),
                             mass.Other(), densRGB.Other(), densA.Other(), mass.Current(), densRGB.Current(),
                             densA.Current(), e.GetVelocity(), changeMap(e));
        });
}

// The transport on the sheets painters make (painted_sheet): washed with the
// Water tool and random in every cell. The
// same loops, rounds interleaved, best ms; the pass reads the sheet and
// writes only the other side of its pairs and the sums, so the sheet holds
// from one round to the next.
std::map<std::string, LoopTimes> gPlainTransportPainted;

void plain_transport_painted_sheets(std::vector<int> const& threadCounts, int rounds)
{
    for (char const* sheet : {"washed", "random"}) {
        // A copy: the velocity pass before each round writes the sheet.
        FluidParams params;
        FluidEngineCPP e(kSize, kSize, &params);
        e.Init();
        e.CopyStateFrom(painted_sheet(std::string(sheet) == "random"));
        auto* const changeMap = static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
        std::vector<std::pair<std::string, std::pair<FluidEngineCPP::RowLoop, InstructionSet>>> choices{
            {"cell loop", {FluidEngineCPP::RowLoop::Scalar, InstructionSet::BASELINE}}};
        for (InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2, InstructionSet::AVX512})
            if (cpu_supports(set))
                choices.push_back({instruction_set_name(set), {FluidEngineCPP::RowLoop::Vector, set}});
        std::map<int, std::map<std::string, double>> best;
        for (int round = 0; round < rounds; ++round) {
            for (int threads : threadCounts) {
                set_threads(threads);
                for (auto const& c : choices) {
                    e.ComputeBoundingBox(changeMap, e.GetMassBuffer().Current());
                    e.AddVectVelocity(e.GetDiffusedVelocity(), e.GetVelocity(), e.GetRatio(),
                                      e.GetMassBuffer().Current(), changeMap);
                    e.SetRowLoop(c.second.first);
                    e.SetRowInstructionSet(c.second.second);
                    auto const& mass = e.GetMassBuffer();
                    auto const& densRGB = e.GetDensRGBBuffer();
                    auto const& densA = e.GetDensABuffer();
                    double const ms = bench::timed_ms([&] {
                        e.AddVectDensity(static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 0)), e.GetRatio(),
                                         mass.Other(), densRGB.Other(), densA.Other(), mass.Current(),
                                         densRGB.Current(), densA.Current(), e.GetVelocity(), changeMap);
                    });
                    auto const it = best[threads].find(c.first);
                    best[threads][c.first] = it == best[threads].end() ? ms : std::min(it->second, ms);
                }
            }
        }
        e.SetRowLoop(FluidEngineCPP::RowLoop::Vector);
        e.SetRowInstructionSet(best_instruction_set());
        for (int threads : threadCounts)
            for (auto const& c : choices)
                gPlainTransportPainted[sheet][threads].emplace_back(c.first, best[threads][c.first]);
    }
    set_threads(all_threads());
}

// The second engine's drying pass on the wet sheet: the cell loop beside the
// row kernel of every instruction set the processor offers, rounds
// interleaved; best ms of each, by thread count and loop name. Beside them
// the pass as the program runs it on the whole team: on the threads its
// pace chooses (the wavefront's members wait on each other, so a member
// that loses its core holds up every row after it).
LoopTimes gSimdDrying;
LoopTimes gSimdDryingPaced;

void simd_drying_loops(std::vector<int> const& threadCounts, int rounds)
{
    SimdSheet& s = simd_sheet();
    FluidEngineSimdMP& e = s.engine;
    struct Choice
    {
        std::string name;
        FluidEngineSimdMP::CellLoop loop;
        InstructionSet set;
    };
    std::vector<Choice> choices{{"cell loop", FluidEngineSimdMP::CellLoop::Scalar, InstructionSet::BASELINE}};
    for (InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2, InstructionSet::AVX512})
        if (cpu_supports(set))
            choices.push_back({instruction_set_name(set), FluidEngineSimdMP::CellLoop::Blocked, set});
    std::map<int, std::map<std::string, double>> best;
    std::map<int, std::map<std::string, double>> paced;
    for (int round = 0; round < rounds; ++round) {
        for (int threads : threadCounts) {
            for (Choice const& c : choices) {
                // The wavefront on the whole team, as the pace would choose it
                // on an idle machine.
                FluidPace::SetAlwaysTeam(true);
                set_threads(threads);
                s.Fill(true);
                e.SetCellLoop(c.loop, c.set);
                e.mProcessBBox = e.GetCanvasBBox();
                double const ms = bench::timed_ms([&] { e.DryDensity(); });
                FluidPace::SetAlwaysTeam(false);
                auto const it = best[threads].find(c.name);
                best[threads][c.name] = it == best[threads].end() ? ms : std::min(it->second, ms);
            }
        }
        if (threadCounts.back() <= 1)
            continue;
        for (Choice const& c : choices) {
            e.SetCellLoop(c.loop, c.set);
            // A pass on a team of another size makes the paces start over;
            // then each of the pace's choices is timed once before the
            // pass runs on the fastest: the best of those runs counts.
            int const team = threadCounts.back();
            for (int run = 0; run < 8; ++run) {
                set_threads(run == 0 ? 2 : team);
                s.Fill(true);
                e.mProcessBBox = e.GetCanvasBBox();
                double const ms = bench::timed_ms([&] { e.DryDensity(); });
                if (run < 5)
                    continue;
                auto& out = paced[team];
                auto const it = out.find(c.name);
                out[c.name] = it == out.end() ? ms : std::min(it->second, ms);
            }
        }
    }
    e.SetCellLoop(FluidEngineSimdMP::CellLoop::Blocked);
    e.mProcessBBox = BoundingBox<int>(kSize, kSize, 1, 1);
    for (int threads : threadCounts) {
        auto& out = gSimdDrying[threads];
        out.clear();
        for (Choice const& c : choices)
            out.emplace_back(c.name, best[threads][c.name]);
    }
    for (auto const& entry : paced) {
        auto& out = gSimdDryingPaced[entry.first];
        out.clear();
        for (Choice const& c : choices)
            out.emplace_back(c.name, entry.second.at(c.name));
    }
    set_threads(all_threads());
}

// The ratio sums (transport stage 1) of the second engine on the wet sheet
// with velocities up to a reach, gathered per corner cell and scattered,
// rounds interleaved; best ms by reach, thread count and form.
struct RatioSumForms
{
    double gatherMs = 1e30;
    double scatterMs = 1e30;
    int window = 0;
};
std::map<float, std::map<int, RatioSumForms>> gRatioSums;
int gBusy = 0;

void simd_ratio_sums(std::vector<int> const& threadCounts, int rounds)
{
    SimdSheet& s = simd_sheet();
    FluidEngineSimdMP& e = s.engine;
    float* const u = e.Plane(L::LayerU);
    float* const v = e.Plane(L::LayerV);
    BoundingBox<int> const canvas = e.GetCanvasBBox();
    int const stride = e.GetStride();
    for (float reach : {0.3f, 0.8f, 1.5f, 2.5f, 3.5f}) {
        s.Fill(true);
        float const scale = reach / e.GetParams()->force;
#pragma omp parallel for schedule(static)
        for (int y = canvas.y0; y <= canvas.y1; ++y) {
            for (int x = canvas.x0; x <= canvas.x1; ++x) {
                std::uint64_t const k = std::uint64_t(y) * stride + x;
                u[k] = scale * uniform(k, 20, -1.0f, 1.0f);
                v[k] = scale * uniform(k, 21, -1.0f, 1.0f);
            }
        }
        for (int round = 0; round < rounds; ++round) {
            for (int threads : threadCounts) {
                // On the whole team, as the pace would choose it on an idle machine.
                FluidPace::SetAlwaysTeam(true);
                set_threads(threads);
                RatioSumForms& best = gRatioSums[reach][threads];
                for (int window : {99, 0}) {
                    e.SetGatherWindow(window);
                    e.mProcessBBox = canvas;
                    double const ms = bench::timed_ms([&] { e.AddVectDensity_Impl<1>(); });
                    double& slot = window ? best.gatherMs : best.scatterMs;
                    slot = std::min(slot, ms);
                }
                FluidPace::SetAlwaysTeam(false);
            }
        }
        fluid_simdmp::GatherReach const r = fluid_simdmp::gather_reach(reach, kSize, kSize);
        for (int threads : threadCounts)
            gRatioSums[reach][threads].window = r.before + r.after + 1;
    }
    e.SetGatherWindow(FluidEngineSimdMP::kDefaultGatherWindow);
    e.mProcessBBox = BoundingBox<int>(kSize, kSize, 1, 1);
    set_threads(all_threads());
}

// The sheets painters make (bench/wet_sheets.h), each made once by a
// painter on its own thread and kept in an engine of the bench's size; a
// pass on one starts from a copy of it.
struct PaintedSheet
{
    char const* name;
    bool random;
};
constexpr PaintedSheet kPaintedSheets[] = {{"washed", false}, {"random", true}};


// The plain engine's passes on the painted sheets, as plain_row_loops times
// them on the wet one: by sheet name, thread count and loop name.
std::map<std::string, LoopTimes> gPaintedDiffusion, gPaintedLightDiffusion, gPaintedAdvection, gPaintedProjection;

template <class Prepare, class Pass>
void painted_row_loops(std::map<std::string, LoopTimes>& out, std::vector<int> const& threadCounts, int rounds,
                       Prepare prepare, Pass pass)
{
    for (PaintedSheet const& sheet : kPaintedSheets) {
        FluidEngineCPP& painted = painted_sheet(sheet.random);
        plain_row_loops(
            out[sheet.name], threadCounts, rounds,
            [&](FluidEngineCPP& e) {
                e.CopyStateFrom(painted);
                e.mProcessBBox = e.GetBBox();
                prepare(e);
            },
            pass);
    }
}

// The thread counts a pass of ours is timed on: those asked for and 8, the
// team a painter's step runs on.
std::vector<int> with_eight(std::vector<int> counts)
{
    if (all_threads() >= 8 && std::find(counts.begin(), counts.end(), 8) == counts.end())
        counts.push_back(8);
    std::sort(counts.begin(), counts.end());
    return counts;
}

std::uint8_t* change_map_of(FluidEngineCPP& e)
{
    return static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
}

void full_diffusion(FluidEngineCPP& e)
{
    e.Diffusion(e.GetVelocity(), e.GetDiffusedVelocity(), static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 0)),
                static_cast<float*>(e.Layer_GetData(L::LayerPaper, 0)), e.GetMassBuffer().Current(),
                e.GetDensABuffer().Current(), static_cast<float*>(e.Layer_GetData(L::LayerMidA, 0)), change_map_of(e));
}

// Our passes on the painted sheets: the diffusions after the region search,
// the advection after the light diffusion, and the projection after the
// advection into the split velocity, as in a step.
void plain_painted_loops(std::vector<int> const& threadCounts, int rounds)
{
    std::vector<int> const counts = with_eight(threadCounts);
    auto const search = [](FluidEngineCPP& e) { e.ComputeBoundingBox(change_map_of(e), e.GetMassBuffer().Current()); };
    auto const light = [](FluidEngineCPP& e) {
        e.DiffusionLight(e.GetVelocity(), e.GetDiffusedVelocity(), e.GetMassBuffer().Current(), change_map_of(e));
    };
    painted_row_loops(gPaintedDiffusion, counts, rounds, search, full_diffusion);
    painted_row_loops(gPaintedLightDiffusion, counts, rounds, search, light);
    painted_row_loops(
        gPaintedAdvection, counts, rounds,
        [&](FluidEngineCPP& e) {
            search(e);
            light(e);
        },
        [](FluidEngineCPP& e) {
            e.AddVectVelocity(e.GetDiffusedVelocity(), e.GetVelocity(), e.GetRatio(), e.GetMassBuffer().Current(),
                              change_map_of(e));
        });
    painted_row_loops(
        gPaintedProjection, counts, rounds,
        [&](FluidEngineCPP& e) {
            search(e);
            light(e);
            e.AddVectVelocitySplit(e.GetDiffusedVelocity(), e.GetSplitU(), e.GetSplitV(), e.GetRatio(),
                                   e.GetMassBuffer().Current(), change_map_of(e));
        },
        [](FluidEngineCPP& e) {
            e.ProjectVelocity(e.GetVelocity(), e.GetTemp1(), e.GetTemp2(), e.GetSplitU(), e.GetSplitV(),
                              change_map_of(e));
        });
}

// A drying table: the cell loop and each instruction set's row loop by
// thread count, each with its ratio to the cell loop.
// The full diffusion (every fourth step) after the region search that marks
// the cells.
void plain_diffusion_loops(std::vector<int> const& threadCounts, int rounds)
{
    auto const changeMap = [](FluidEngineCPP& e) {
        return static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
    };
    plain_row_loops(
        gPlainDiffusion, with_eight(threadCounts), rounds,
        [&](FluidEngineCPP& e) { e.ComputeBoundingBox(changeMap(e), e.GetMassBuffer().Current()); },
        [&](FluidEngineCPP& e) {
            e.Diffusion(e.GetVelocity(), e.GetDiffusedVelocity(),
                        static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 0)),
                        static_cast<float*>(e.Layer_GetData(L::LayerPaper, 0)), e.GetMassBuffer().Current(),
                        e.GetDensABuffer().Current(), static_cast<float*>(e.Layer_GetData(L::LayerMidA, 0)),
                        changeMap(e));
        });
}

// The advection of the velocity into pairs, after the region search.
void plain_advection_loops(std::vector<int> const& threadCounts, int rounds)
{
    auto const changeMap = [](FluidEngineCPP& e) {
        return static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
    };
    plain_row_loops(
        gPlainAdvection, with_eight(threadCounts), rounds,
        [&](FluidEngineCPP& e) { e.ComputeBoundingBox(changeMap(e), e.GetMassBuffer().Current()); },
        [&](FluidEngineCPP& e) {
            e.AddVectVelocity(e.GetDiffusedVelocity(), e.GetVelocity(), e.GetRatio(), e.GetMassBuffer().Current(),
                              changeMap(e));
        });
}

// The projection (every third step), after the region search and the
// advection into the split velocity it reads.
void plain_projection_loops(std::vector<int> const& threadCounts, int rounds)
{
    auto const changeMap = [](FluidEngineCPP& e) {
        return static_cast<std::uint8_t*>(e.Layer_GetData(L::LayerChangeMap, 0));
    };
    plain_row_loops(
        gPlainProjection, with_eight(threadCounts), rounds,
        [&](FluidEngineCPP& e) {
            e.ComputeBoundingBox(changeMap(e), e.GetMassBuffer().Current());
            e.AddVectVelocitySplit(e.GetDiffusedVelocity(), e.GetSplitU(), e.GetSplitV(), e.GetRatio(),
                                   e.GetMassBuffer().Current(), changeMap(e));
        },
        [&](FluidEngineCPP& e) {
            e.ProjectVelocity(e.GetVelocity(), e.GetTemp1(), e.GetTemp2(), e.GetSplitU(), e.GetSplitV(),
                              changeMap(e));
        });
}

// The picture of the wet sheet's whole processing box, as a step draws it.
void plain_render_loops(std::vector<int> const& threadCounts, int rounds)
{
    for (bool washed : {false, true})
        plain_row_loops(
            washed ? gPlainRenderWashed : gPlainRender, threadCounts, rounds, [](FluidEngineCPP&) {},
            [](FluidEngineCPP& e) {
                e.RenderBlend(&plain_sheet().image, 2, static_cast<float*>(e.Layer_GetData(L::LayerMidR, 0)),
                              static_cast<float*>(e.Layer_GetData(L::LayerMidA, 0)), e.GetDensRGBBuffer().Current(),
                              e.GetDensABuffer().Current(),
                              static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 0)),
                              e.GetMassBuffer().Current());
            },
            washed);
}

void print_row_loops(char const* pass, LoopTimes const& loops, LoopTimes const& paced = {},
                     char const* sheet = "wet")
{
    if (loops.empty())
        return;
    std::printf("\n%s on the %s sheet: the cell loop beside the row loop of each\n"
                "instruction set, same sheet, same run (best ms of interleaved rounds; ratio to the cell loop)\n",
                pass, sheet);
    std::printf("%7s", "threads");
    for (auto const& entry : loops.begin()->second)
        std::printf(" %12s %6s", entry.first.c_str(), "x");
    std::printf("\n");
    for (auto const& entry : loops) {
        std::printf("%7d", entry.first);
        double const cellLoop = entry.second.front().second;
        for (auto const& loop : entry.second)
            std::printf(" %12.2f %6.2f", loop.second, loop.second / cellLoop);
        std::printf("\n");
    }
    for (auto const& entry : paced) {
        std::printf("%7s", (std::to_string(entry.first) + " paced").c_str());
        double const cellLoop = entry.second.front().second;
        for (auto const& loop : entry.second)
            std::printf(" %12.2f %6.2f", loop.second, loop.second / cellLoop);
        std::printf("\n");
    }
    if (!paced.empty())
        std::printf("paced: on the threads the pass's pace chose out of the team, as the program runs it\n");
}

// The peer of the loaded full steps: the same copy on the fluid threads in
// many short passes and in one long one. A step is about a dozen passes,
// each ending when its last chunk does; beside busy processes a member that
// loses its core inside a chunk holds the end of its pass until it is back,
// which a long pass hides and short ones pay again and again. Best and
// median of rounds, ms, per thread count.
constexpr int kPeerPasses = 12;

struct PeerTimes
{
    double manyBest = 1e30, manyMedian = 0, oneBest = 1e30, oneMedian = 0;
};
std::map<int, PeerTimes> gPassEndPeer;

void pass_end_peer(std::vector<int> const& threadCounts, int rounds)
{
    std::size_t const plane = std::size_t(kSize) * kSize;
    std::vector<AlignedArray<float>> planes;
    for (int k = 0; k <= kPeerPasses; ++k) {
        planes.emplace_back(plane);
        std::fill(planes.back().get(), planes.back().get() + plane, 1.0f + float(k));
    }
    // Plane k + 1 from plane k, row y: 8 bytes a cell.
    auto const row = [&](int k, int y) {
        float const* const a = planes[std::size_t(k)].get() + std::size_t(y) * kSize;
        float* const b = planes[std::size_t(k + 1)].get() + std::size_t(y) * kSize;
        for (int x = 0; x < kSize; ++x)
            b[x] = a[x] * 0.5f + 1.0f;
    };
    for (int t : threadCounts) {
        set_threads(t);
        std::vector<double> many, one;
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            for (int k = 0; k < kPeerPasses; ++k)
                fluid_parallel_rows(0, kSize - 1, [&](int y) { row(k, y); });
            many.push_back(seconds_since(t0) * 1e3);
            t0 = Clock::now();
            fluid_parallel_rows(0, kSize - 1, [&](int y) {
                for (int k = 0; k < kPeerPasses; ++k)
                    row(k, y);
            });
            one.push_back(seconds_since(t0) * 1e3);
        }
        std::sort(many.begin(), many.end());
        std::sort(one.begin(), one.end());
        gPassEndPeer[t] = PeerTimes{many.front(), many[many.size() / 2], one.front(), one[one.size() / 2]};
    }
    set_threads(all_threads());
}

void print_tables(std::vector<int> const& counts)
{
    double const cells = double(kSize) * kSize * kCycle;
    if (!gResults.empty()) {
    std::printf("\nFull steps on a wet %d x %d sheet, %d counters per cycle, best cycle of each.\n"
                "Bound: the step's bytes at the copy bandwidth measured with as many threads;\n"
                "beside it the triad's bandwidth and the step's ratio to the bound at that rate.\n",
                kSize, kSize, kCycle);
    std::printf("%-16s %7s %9s %9s %10s %7s %10s %11s %9s %8s %8s %6s %7s %9s\n", "engine", "threads", "ms/step",
                "Mcells/s", "bytes/cell", "GB/s", "copy GB/s", "triad GB/s", "bound ms", "x bound", "x triad", "cores",
                "queued", "dry ms");
    std::printf("plain, simdmp: each pass on the team, half, a quarter or one thread, whichever ran fastest lately; -team:\n"
                "always the team, as before. simdmp-whole-search: the dry step with a region search over the whole canvas.\n"
                "cores: the cores the bench's threads ran on; queued: its threads ready to run that waited for one.\n");
    for (char const* engine :
         {"plain", "plain-washed", "plain-team", "simdmp", "simdmp-team", "simdmp-whole-search", "simdmp-scalar"}) {
        for (int t : counts) {
            auto it = gResults.find(result_key(engine, t));
            if (it == gResults.end())
                continue;
            Result const& r = it->second;
            if (r.bestSeconds >= 1e30) {
                if (r.drySeconds < 1e30)
                    std::printf("%-16s %7d %118.3f\n", engine, t, r.drySeconds * 1e3);
                continue;
            }
            Bandwidth const bandwidth = gBandwidth[t];
            double const boundSeconds = r.bytesPerCycle / bandwidth.copy;
            double const triadSeconds = r.bytesPerCycle / bandwidth.triad;
            std::printf("%-16s %7d %9.1f %9.1f %10.0f %7.2f %10.2f %11.2f %9.1f %8.2f %8.2f %6.2f %7.2f", engine, t,
                        r.bestSeconds / kCycle * 1e3, cells / r.bestSeconds / 1e6, r.bytesPerCycle / cells,
                        r.bytesPerCycle / r.bestSeconds / 1e9, bandwidth.copy / 1e9, bandwidth.triad / 1e9,
                        boundSeconds / kCycle * 1e3, r.bestSeconds / boundSeconds, r.bestSeconds / triadSeconds,
                        r.bestCores, r.bestQueued);
            if (r.drySeconds < 1e30)
                std::printf(" %9.3f", r.drySeconds * 1e3);
            std::printf("\n");
        }
    }

    }

    if (!gPassEndPeer.empty()) {
        std::printf("\nPass ends: a copy of %d planes of %d x %d floats on the fluid threads, in %d passes (a\n"
                    "step's pass ends) and in one pass (ms, best and median of rounds)\n",
                    kPeerPasses, kSize, kSize, kPeerPasses);
        std::printf("%7s %12s %12s %12s %12s\n", "threads", "many best", "many median", "one best", "one median");
        for (auto const& [t, p] : gPassEndPeer)
            std::printf("%7d %12.2f %12.2f %12.2f %12.2f\n", t, p.manyBest, p.manyMedian, p.oneBest, p.oneMedian);
    }

    print_row_loops("Plain engine, drying pass", gPlainDrying);
    print_row_loops("Plain engine, transport pass (ratio sums and shares)", gPlainTransport);
    for (auto const& [sheet, loops] : gPlainTransportPainted)
        print_row_loops("Plain engine, transport pass (ratio sums and shares)", loops, {}, sheet.c_str());
    print_row_loops("Plain engine, full diffusion", gPlainDiffusion);
    print_row_loops("Plain engine, velocity advection", gPlainAdvection);
    print_row_loops("Plain engine, projection", gPlainProjection);
    for (PaintedSheet const& sheet : kPaintedSheets) {
        print_row_loops("Plain engine, full diffusion", gPaintedDiffusion[sheet.name], {}, sheet.name);
        print_row_loops("Plain engine, light diffusion", gPaintedLightDiffusion[sheet.name], {}, sheet.name);
        print_row_loops("Plain engine, velocity advection", gPaintedAdvection[sheet.name], {}, sheet.name);
        print_row_loops("Plain engine, projection", gPaintedProjection[sheet.name], {}, sheet.name);
    }
    print_row_loops("Plain engine, picture of the processing box", gPlainRender);
    print_row_loops("Plain engine, drying pass", gPlainDryingWashed, {}, "washed");
    print_row_loops("Plain engine, picture of the processing box", gPlainRenderWashed, {}, "washed");
    if (!gPlainSearch.empty()) {
        std::printf("\nPlain engine, region search from the whole box (best ms of interleaved rounds)\n%7s", "threads");
        for (auto const& sheet : gPlainSearch)
            std::printf(" %10s", sheet.first.c_str());
        std::printf("\n");
        for (auto const& entry : gPlainSearch.begin()->second) {
            std::printf("%7d", entry.first);
            for (auto const& sheet : gPlainSearch)
                std::printf(" %10.2f", sheet.second.at(entry.first));
            std::printf("\n");
        }
    }
    print_row_loops("Second engine, drying pass", gSimdDrying, gSimdDryingPaced);

    if (!gRatioSums.empty()) {
        std::printf("\nSecond engine, ratio sums (transport 1) on the wet sheet with velocities up to a reach:\n"
                    "gathered per corner cell from a window of cells, and scattered (best ms of interleaved rounds;\n"
                    "the engine gathers up to a window of %d)\n",
                    FluidEngineSimdMP::kDefaultGatherWindow);
        std::printf("%6s %7s %7s %10s %11s %15s\n", "reach", "window", "threads", "gather ms", "scatter ms",
                    "gather/scatter");
        for (auto const& byReach : gRatioSums)
            for (auto const& entry : byReach.second)
                std::printf("%6.1f %7d %7d %10.2f %11.2f %15.2f\n", byReach.first, entry.second.window, entry.first,
                            entry.second.gatherMs, entry.second.scatterMs,
                            entry.second.gatherMs / entry.second.scatterMs);
    }

    if (gSimdPasses.count(1) && gSimdPasses.count(all_threads()) && gSimdPasses.count(0)) {
        std::printf("\nSecond engine, one drying and force step pass by pass on the wet sheet (best ms of interleaved\n"
                    "rounds). team: every pass on all %d threads, as before; paced: the team, half of it, a quarter\n"
                    "or one thread, whichever ran fastest lately (its first run on each counts among the rounds);\n"
                    "paced on: the threads of each paced round\n",
                    all_threads());
        std::printf("%-22s %9s %9s %9s %11s %8s %8s  %s\n", "pass", "1 thread", "team", "paced", "bytes/cell",
                    "team/1", "paced/1", "paced on");
        auto const& one = gSimdPasses[1];
        auto const& team = gSimdPasses[0];
        auto const& paced = gSimdPasses[all_threads()];
        for (std::size_t i = 0; i < one.size(); ++i) {
            double bytes = 0;
            for (PassBytes const& p : kSimdBytes)
                if (one[i].first == p.label)
                    bytes = p.bytes;
            double const teamRatio = one[i].second > 0 ? team[i].second / one[i].second : 0.0;
            double const pacedRatio = one[i].second > 0 ? paced[i].second / one[i].second : 0.0;
            // A pass slower on N threads than on one is the cliff to watch for.
            std::printf("%-22s %9.2f %9.2f %9.2f %11.0f %8.2f %8.2f  %s%s\n", one[i].first.c_str(), one[i].second,
                        team[i].second, paced[i].second, bytes, teamRatio, pacedRatio,
                        gPacedThreads[one[i].first].c_str(), pacedRatio > 1.0 ? "  paced slower on N threads" : "");
        }
    }

    // The figures the targets name, from this run, and how busy the machine was.
    std::printf("\n");
    bench::print_load_average();
    std::printf("busy processes beside the bench: %d\n", gBusy);
    int const all = all_threads();
    // Between strokes the painter steps the plain engine once a pass.
    for (int t : {8, all}) {
        auto plain = gResults.find(result_key("plain", t));
        if (plain == gResults.end() || plain->second.bestSeconds >= 1e30 || !gBandwidth.count(t))
            continue;
        Result const& r = plain->second;
        double const bound = r.bytesPerCycle / gBandwidth[t].copy;
        std::printf("Plain engine on %d threads: idle full step on the wet sheet %.1f ms, %.2f x its bound (target 2)\n",
                    t, r.bestSeconds / kCycle * 1e3, r.bestSeconds / bound);
        if (t == all)
            break;
    }
    auto simd = gResults.find(result_key("simdmp", all));
    if (simd != gResults.end() && simd->second.bestSeconds < 1e30 && gBandwidth.count(all)) {
        Result const& r = simd->second;
        double const bound = r.bytesPerCycle / gBandwidth[all].copy;
        std::printf("Second engine on %d threads: full step on the wet sheet %.1f ms, %.2f x its bound (target 2),"
                    " %.2f x at the triad's rate\n",
                    all, r.bestSeconds / kCycle * 1e3, r.bestSeconds / bound,
                    r.bestSeconds / (r.bytesPerCycle / gBandwidth[all].triad));
        if (r.drySeconds < 1e30)
            std::printf("Second engine on %d threads: dry-sheet step %.3f ms (target below 0.5 ms)\n", all,
                        r.drySeconds * 1e3);
    }
    if (gSimdPasses.count(1) && gSimdPasses.count(all)) {
        std::string slower;
        auto const& one = gSimdPasses[1];
        auto const& paced = gSimdPasses[all];
        for (std::size_t i = 0; i < one.size(); ++i)
            if (paced[i].second > one[i].second * 1.1)
                slower += (slower.empty() ? "" : ", ") + one[i].first;
        std::printf("Passes more than 10%% slower on %d threads than on one: %s\n", all,
                    slower.empty() ? "none" : slower.c_str());
    }

    if (counts.empty())
        return;
    std::printf("\nPer phase, mean per call from the engines' statistics (plain: whole ms; second engine: ms)\n");
    for (char const* engine : {"plain", "plain-washed", "simdmp"}) {
        std::vector<std::string> labels;
        for (auto const& e : gResults[result_key(engine, counts.front())].phases)
            labels.push_back(e.first);
        if (labels.empty())
            continue;
        std::printf("%-36s", engine);
        for (int t : counts)
            std::printf(" %9d", t);
        std::printf("\n");
        // The second engine times its stages in seconds.
        double const scale = std::string(engine).rfind("plain", 0) == 0 ? 1.0 : 1e3;
        for (std::string const& label : labels) {
            std::printf("  %-34s", label.c_str());
            for (int t : counts) {
                auto const& p = gResults[result_key(engine, t)].phases[label];
                std::printf(" %9.2f", p.second ? p.first / p.second * scale : 0.0);
            }
            std::printf("\n");
        }
    }

    // What a step costs beyond its timed passes: set-up, pacing, the team's
    // start and end between passes.
    std::printf("\nPlain engine, mean step beside the sum of its timed passes (ms per step, every measured cycle).\n"
                "The engine keeps whole milliseconds of each pass, cut short: a pass's mean lies about half a\n"
                "millisecond below its time, so beside the sum stands the sum with half a millisecond a pass\n");
    std::printf("%-14s %7s %9s %11s %9s %13s %14s\n", "sheet", "threads", "step", "passes", "outside", "passes+0.5",
                "outside-0.5");
    for (char const* engine : {"plain", "plain-washed"}) {
        for (int t : counts) {
            auto const it = gResults.find(result_key(engine, t));
            if (it == gResults.end() || it->second.cycles == 0)
                continue;
            Result const& r = it->second;
            double const steps = double(r.cycles) * kCycle;
            double passes = 0, calls = 0;
            // The parts of a pass carry a second mark and are inside it.
            for (auto const& phase : r.phases)
                if (phase.first.find('#', 1) == std::string::npos) {
                    passes += phase.second.first;
                    calls += phase.second.second;
                }
            double const step = r.totalSeconds * 1e3 / steps;
            double const half = 0.5 * calls / steps;
            std::printf("%-14s %7d %9.2f %11.2f %9.2f %13.2f %14.2f\n", engine, t, step, passes / steps,
                        step - passes / steps, passes / steps + half, step - passes / steps - half);
        }
    }
}


} // namespace

int main(int argc, char** argv)
{
    // The engines run on the fluid pool, not OpenMP; only the sheet's refill
    // and the bandwidth runs use OpenMP teams.
    bench::openmp_idle_threads_sleep(argv);

    // The parameters read and write their paper values in the settings:
    // keep them away from the user's.
    // The painted sheets are made by a painter, which needs the application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir settingsDir;
    apply_application_identity();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());

    enable_flush_to_zero();
    all_threads();
    enable_flush_to_zero_in_openmp_workers();
    int const busyCount = bench::take_busy_argument(argc, argv);
    bench::BusyProcesses const busy(busyCount);
    gBusy = busy.Count();

    std::vector<int> counts;
    for (int t : {1, 2, 4, 8, all_threads()})
        if (t <= all_threads() && std::find(counts.begin(), counts.end(), t) == counts.end())
            counts.push_back(t);
    for (int t : counts)
        gBandwidth[t] = memory_bandwidth(t);
    simd_pass_breakdown(all_threads() > 1 ? std::vector<int>{1, 0, all_threads()} : std::vector<int>{1}, 7);
    plain_sheet();
    simd_sheet();
    plain_drying_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_transport_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_transport_painted_sheets(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_diffusion_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_advection_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_projection_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_painted_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_render_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    plain_search_times(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 7);
    simd_drying_loops(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 5);
    simd_ratio_sums(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 9);
    pass_end_peer(all_threads() > 1 ? std::vector<int>{1, all_threads()} : std::vector<int>{1}, 9);

    auto add = [](std::string const& name, auto&& f) {
        benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    };
    for (int t : counts) {
        std::string const n = std::to_string(t);
        add("plain_step_cycle/threads:" + n, [t](benchmark::State& s) { step_cycle(s, plain_sheet(), "plain", t); });
        add("plain_washed_step_cycle/threads:" + n,
            [t](benchmark::State& s) { step_cycle(s, plain_sheet(), "plain-washed", t, true); });
        add("simdmp_step_cycle/threads:" + n, [t](benchmark::State& s) {
            simd_sheet().engine.SetCellLoop(FluidEngineSimdMP::CellLoop::Blocked);
            step_cycle(s, simd_sheet(), "simdmp", t);
        });
        if (t > 1) {
            add("plain_step_cycle_always_team/threads:" + n, [t](benchmark::State& s) {
                FluidPace::SetAlwaysTeam(true);
                step_cycle(s, plain_sheet(), "plain-team", t);
                FluidPace::SetAlwaysTeam(false);
            });
            add("simdmp_step_cycle_always_team/threads:" + n, [t](benchmark::State& s) {
                FluidPace::SetAlwaysTeam(true);
                step_cycle(s, simd_sheet(), "simdmp-team", t);
                FluidPace::SetAlwaysTeam(false);
            });
        }
    }
    for (int t : {1, all_threads()}) {
        std::string const n = std::to_string(t);
        add("plain_dry_step/threads:" + n, [t](benchmark::State& s) { dry_step(s, plain_sheet(), "plain", t); });
        add("simdmp_dry_step/threads:" + n, [t](benchmark::State& s) { dry_step(s, simd_sheet(), "simdmp", t); });
        add("simdmp_dry_step_whole_canvas/threads:" + n,
            [t](benchmark::State& s) { dry_step(s, simd_sheet(), "simdmp-whole-search", t, true); });
    }
    add("simdmp_scalar_step_cycle/threads:" + std::to_string(all_threads()), [](benchmark::State& s) {
        simd_sheet().engine.SetCellLoop(FluidEngineSimdMP::CellLoop::Scalar);
        step_cycle(s, simd_sheet(), "simdmp-scalar", all_threads());
        simd_sheet().engine.SetCellLoop(FluidEngineSimdMP::CellLoop::Blocked);
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The tables of what ran; the per-pass tables are made before the
    // registered benchmarks, so they show with any filter.
    std::vector<int> ran;
    for (int t : counts)
        if (gResults.count(result_key("plain", t)) || gResults.count(result_key("simdmp", t)))
            ran.push_back(t);
    print_tables(ran);
    return 0;
}
