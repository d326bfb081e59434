#pragma once

// Wet sheets as painters make them, for the benchmarks that measure the
// painter on one, built on the painter's own thread pass by pass: "washed"
// (the Water tool drawn over the whole sheet, so the water moves
// everywhere), "random" (every cell's water, pigment and velocity
// random: a sheet whose records barely compress) and "flowing" (the sheet
// bench_fluid_step times: water on every cell, pigment, a gentle flow).

#include "brushes/brush_aquarelle.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/painter.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_plane_view.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_number.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace bench {

// An engine's pass timers: label -> (total, calls).
using StatisticsSnapshot = std::map<std::string, std::pair<double, int>>;

inline StatisticsSnapshot statistics_snapshot(FluidEngine const& engine)
{
    StatisticsSnapshot m;
    for (auto const& e : engine.GetStatistics())
        m[e.first] = {double(e.second.mSum), e.second.mCount};
    return m;
}

// Runs the function on the (painter's) thread and returns once it ended;
// this thread's events keep going meanwhile, asleep between them as the
// program's GUI thread is: a polling loop here took a core from the water
// step's team and slowed every pass it timed.
inline void run_on(QThread* thread, std::function<void()> const& function)
{
    std::atomic<bool> done{false};
    QAbstractEventDispatcher* const here = QAbstractEventDispatcher::instance();
    exec_in_thread(thread, [&done, &function, here] {
        function();
        done = true;
        // A wake-up that comes before this thread sleeps keeps its next
        // wait from blocking.
        if (here)
            here->wakeUp();
    }, false, "");
    while (!done)
        QCoreApplication::processEvents(here ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                             : QEventLoop::AllEvents);
}

inline void push_press(Painter& p, Coord2d<float> at)
{
    Mouse m;
    m.Press(int(at.x), int(at.y));
    m.SetButtons(Mouse::LEFT_BUTTON);
    p.PushToEventsBuffer(EventsBuffer::Event(2, [&p, m] { p.MousePress(m); }));
}

inline void push_move(Painter& p, Coord2d<float> to)
{
    p.PushToEventsBuffer(EventsBuffer::Event(1, [&p, to] { p.MouseMove(to, Mouse::Clock::now()); }));
}

inline void push_release(Painter& p, Coord2d<float> at)
{
    p.PushToEventsBuffer(EventsBuffer::Event(3, [&p, at] { p.MouseRelease(at, Mouse::LEFT_BUTTON); }));
}

// The Water tool at its widest drawn over the whole sheet in rows, as a
// painter washes a sheet before painting into it. Leaves the Water tool
// chosen.
inline void wash_sheet(Painter& p)
{
    FluidEngine const& e = *p.GetFluid()->GetEngine();
    float const width = float(e.GetWidth()), height = float(e.GetHeight());
    p.GetBrushManager()->SelectBrush(ToolId::AQUARELLE_WET);
    p.ProcessEventsBuffer(false);
    if (ParameterFloat* size = p.GetAquarelleTool(ToolId::AQUARELLE_WET)->GetBrushSizeParam())
        size->SetOutputValue(150);
    for (float y = 60.0f; y < height; y += 180.0f) {
        Coord2d<float> at(20.0f, y);
        push_press(p, at);
        p.MainLoop();
        while (at.x < width - 20.0f) {
            at = Coord2d<float>(at.x + 60.0f, at.y + 3.0f);
            push_move(p, at);
            p.MainLoop();
        }
        push_release(p, at);
        StrokeSession& session = *p.GetStrokeSession();
        for (int pass = 0; pass < 400 && (session.IsBrushDrawing() || session.IsPointerPressed()); ++pass) {
            if (session.GetEventsBuffer().IsEmpty() && session.IsBrushDrawing())
                push_move(p, p.GetMouse()->mPos);
            p.MainLoop();
        }
        p.MainLoop();
    }
}

// Every canvas cell's water, pigment and velocity random.
inline void randomise_sheet(Painter& p)
{
    using L = FluidEngine_LayerType;
    FluidEngine& e = *p.GetFluid()->GetEngine();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int plane = L::LayerU; plane < L::LayerChangeMap; ++plane) {
        FluidPlaneView const v = e.Layer_GetView(L::Enum(plane), 2);
        for (int y = 0; y < e.GetHeight(); ++y)
            for (int x = 0; x < e.GetWidth(); ++x) {
                int const cell = v.CanvasCellIndex(x, y);
                float const r = unit(rng);
                if (v.element == FluidPlaneElement::Int)
                    v.At<std::int32_t>(cell) = std::int32_t(r * 255.0f);
                else if (plane == L::LayerU || plane == L::LayerV)
                    v.At<float>(cell) = r - 0.5f;
                else
                    v.At<float>(cell) = r;
            }
    }
    fill_plane(e.Layer_GetView(L::LayerChangeMap, 2), 1);
    e.mProcessBBox = e.GetBBox();
}

// A well-mixed value for cell k of plane p, from lo to hi.
inline float flow_sheet_uniform(std::uint64_t k, std::uint64_t p, float lo, float hi)
{
    std::uint64_t z = k * 0x9E3779B97F4A7C15ull + p * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    std::uint32_t const h = std::uint32_t((z ^ (z >> 31)) >> 32);
    return lo + (hi - lo) * float(h >> 8) * (1.0f / 16777216.0f);
}

// The sheet the water step is timed on (bench_fluid_step): water 0.5 to 2.5
// on every canvas cell, pigment in most cells, a gentle flow everywhere.
inline void flow_sheet(Painter& p)
{
    using L = FluidEngine_LayerType;
    FluidEngine& e = *p.GetFluid()->GetEngine();
    FluidPlaneView views[L::LayerChangeMap];
    for (int plane = L::LayerU; plane < L::LayerChangeMap; ++plane)
        views[plane] = e.Layer_GetView(L::Enum(plane), 2);
    int const width = e.GetWidth();
    for (int y = 0; y < e.GetHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            std::uint64_t const k = std::uint64_t(y) * std::uint64_t(width) + std::uint64_t(x);
            auto const set = [&](int plane, float value) {
                FluidPlaneView const& v = views[plane];
                if (v.element == FluidPlaneElement::Int)
                    v.At<std::int32_t>(v.CanvasCellIndex(x, y)) = std::int32_t(value);
                else
                    v.At<float>(v.CanvasCellIndex(x, y)) = value;
            };
            set(L::LayerMass, flow_sheet_uniform(k, 0, 0.5f, 2.5f));
            set(L::LayerDensA, flow_sheet_uniform(k, 1, 0.0f, 1.0f) < 0.75f ? flow_sheet_uniform(k, 2, 0.0f, 1500.0f) : 0.0f);
            set(L::LayerMidA, flow_sheet_uniform(k, 3, 0.0f, 1500.0f));
            float const level = float(int(flow_sheet_uniform(k, 4, 0.0f, 255.99f)));
            set(L::LayerFlow, views[L::LayerFlow].element == FluidPlaneElement::Int ? level : level / 255.0f);
            set(L::LayerU, flow_sheet_uniform(k, 5, -0.3f, 0.3f));
            set(L::LayerV, flow_sheet_uniform(k, 6, -0.3f, 0.3f));
            for (int i = 0; i < 3; ++i) {
                set(L::LayerDensR + i, flow_sheet_uniform(k, 7 + i, 0.0f, 255.0f));
                set(L::LayerMidR + i, flow_sheet_uniform(k, 10 + i, 0.0f, 255.0f));
            }
        }
    fill_plane(e.Layer_GetView(L::LayerChangeMap, 2), 1);
    e.mProcessBBox = e.GetBBox();
}

// The washed, the random or the flowing sheet, then a few idle passes: the
// sheet as the painter leaves it. On the painter's thread.
inline void paint_sheet(Painter& p, bool random, bool flowing = false)
{
    if (flowing)
        flow_sheet(p);
    else if (random)
        randomise_sheet(p);
    else
        wash_sheet(p);
    for (int pass = 0; pass < 5; ++pass)
        p.MainLoop();
}

} // namespace bench
