#pragma once

// Wet sheets as painters make them, for the benchmarks that measure the
// painter on one, built on the painter's own thread pass by pass: "washed"
// (the Water tool drawn over the whole sheet, so the water moves
// everywhere) and "random" (every cell's water, pigment and velocity
// random: a sheet whose records barely compress).

#include "brushes/brush_aquarelle.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/painter.h"
#include "common/painter/stroke_session.h"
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
        for (int pass = 0; pass < 400 && (p.IsBrushDrawing() || p.GetStrokeSession()->IsPointerPressed()); ++pass) {
            if (p.mEventsBuffer.IsEmpty() && p.IsBrushDrawing())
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

// The washed or the random sheet, then a few idle passes: the sheet as the
// painter leaves it. On the painter's thread.
inline void paint_sheet(Painter& p, bool random)
{
    if (random)
        randomise_sheet(p);
    else
        wash_sheet(p);
    for (int pass = 0; pass < 5; ++pass)
        p.MainLoop();
}

} // namespace bench
