#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fluid/wet_artwork.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_temp.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/memory_manager.h"

// While it lives, every commit's copy of the sheet on its worker is held
// back a while first, so that what comes right after a commit comes while
// the copy still runs.
struct HeldBackCapture
{
    HeldBackCapture()
    {
        ActionBrushStrokeFluid_Snapshot::sBeforeCapture = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        };
    }
    ~HeldBackCapture()
    {
        Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().WaitForCapture();
        ActionBrushStrokeFluid_Snapshot::sBeforeCapture = nullptr;
    }
};

// The 13 undo planes of a box of an engine, bit for bit.
struct PlaneRecord
{
    BoundingBox<int> box;
    std::vector<std::vector<std::uint32_t>> words;

    bool operator==(PlaneRecord const& o) const { return box == o.box && words == o.words; }
};

inline PlaneRecord capture(FluidEngine& engine, BoundingBox<int> const& box, int planes = 13)
{
    PlaneRecord r;
    r.box = box;
    int const w = box.Width();
    for (int p = 0; p < planes; ++p) {
        std::vector<std::uint32_t> words(std::size_t(w) * box.Height());
        if (p == FluidEngine_LayerType::LayerChangeMap) {
            std::vector<std::uint8_t> bytes(words.size());
            copy_plane_box_to_array(engine.Layer_GetView(FluidEngine_LayerType::Enum(p), 0), bytes.data(), true, w,
                                    box.x0, box.y0, box);
            words.assign(bytes.begin(), bytes.end());
        } else {
            copy_plane_box_to_array(engine.Layer_GetView(FluidEngine_LayerType::Enum(p), 0), words.data(), false, w,
                                    box.x0, box.y0, box);
        }
        r.words.push_back(std::move(words));
    }
    return r;
}

inline BoundingBox<int> grid_of(FluidEngine& engine)
{
    return BoundingBox<int>(0, 0, engine.GetStride() - 1, engine.GetRows() - 1);
}

// Random values in the 13 planes over a box, NaN and negative zero included
// in the float planes, so that a copy that is not bit for bit shows. A
// wetness plane gets values in [0, 1], an integer change map marks 0 or 1.
inline void scribble(FluidEngine& engine, BoundingBox<int> const& box, std::mt19937& rng, bool specials = true)
{
    using L = FluidEngine_LayerType;
    for (int p = 0; p <= L::LayerChangeMap; ++p) {
        FluidPlaneView const v = engine.Layer_GetView(L::Enum(p), 2);
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) {
                int const cell = v.CellIndex(x, y);
                std::uint32_t const r = std::uint32_t(rng());
                if (v.element == FluidPlaneElement::Byte) {
                    v.At<std::uint8_t>(cell) = std::uint8_t(r);
                } else if (v.element == FluidPlaneElement::Int) {
                    v.At<std::int32_t>(cell) = p == L::LayerChangeMap ? std::int32_t(r & 1u) : std::int32_t(r % 600u) - 50;
                } else {
                    float f = v.wetness ? float(r % 100001u) * 1.0e-5f : float(r % 100000u) * 0.01f;
                    if (specials && r % 97u == 0)
                        f = std::nanf("");
                    if (specials && r % 89u == 0)
                        f = -0.0f;
                    v.At<float>(cell) = f;
                }
            }
    }
}

// The region search of a step that had processed the whole sheet. The plain
// engine's changed box grows around every cell with water; the second
// engine keeps no changed box.
inline void find_water(FluidEngine& engine)
{
    if (auto* plain = dynamic_cast<FluidEngineCPP*>(&engine)) {
        plain->mProcessBBox = plain->GetBBox();
        plain->SetChangedBBox(BoundingBox<int>());
        plain->ComputeBoundingBox(static_cast<std::uint8_t*>(plain->Layer_GetData(FluidEngine_LayerType::LayerChangeMap, 2)),
                                  plain->GetMassBuffer().Current());
    } else if (auto* second = dynamic_cast<FluidEngineSimdMP*>(&engine)) {
        second->ComputeBoundingBox();
    }
}

// The engine an undo test runs with: one kind from the start, or one
// installed by a switch of engines after the artwork was set up.
enum class UndoEngine
{
    Plain,
    Second,
    PlainToSecond,
    SecondToPlain,
};

inline constexpr UndoEngine kUndoEngines[] = {UndoEngine::Plain, UndoEngine::Second, UndoEngine::PlainToSecond,
                                              UndoEngine::SecondToPlain};

inline std::string undo_engine_name(::testing::TestParamInfo<UndoEngine> const& info)
{
    static char const* const names[] = {"Plain", "Second", "PlainToSecond", "SecondToPlain"};
    return names[int(info.param)];
}

inline WetEngine first_engine(UndoEngine e)
{
    return e == UndoEngine::Plain || e == UndoEngine::PlainToSecond ? WetEngine::Plain : WetEngine::Second;
}

// An artwork with one current wet layer, an undo stack and the painter's
// fluid undo, the snapshot sized and taken as a new artwork does; with a
// switch setup the other engine is then installed as a switch does.
struct UndoArtwork : WetArtwork
{
    Actions actions;
    FluidUndoRecorder recorder;
    LayerFluid* layer;

    UndoArtwork(int width, int height, UndoEngine setup = UndoEngine::Plain)
        : WetArtwork(width, height, first_engine(setup)), recorder(&actions, manager.get(), fluid.get())
    {
        // Plenty of memory: nothing is trimmed behind the tests' backs.
        actions.SetMemoryFigures([] { return std::uint64_t(64) << 30; }, [] { return std::uint64_t(32) << 30; });
        layer = AddWetLayer();
        MakeCurrent(layer);
        recorder.ResizeSnapshot();
        recorder.UpdateOldSnapPix();
        if (setup == UndoEngine::PlainToSecond || setup == UndoEngine::SecondToPlain)
            Switch();
    }

    ~UndoArtwork() { actions.Clear(); }

    ActionBrushStrokeFluid_Snapshot& Snapshot() { return Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance(); }

    // The other engine installed and the painter told; returns the engine
    // that was installed before.
    FluidEngine& Switch()
    {
        FluidEngine& previous = SwitchEngine();
        recorder.EngineSwitched(previous);
        return previous;
    }

    // A stroke as the painter drives it: press, brush passes that change the
    // cells of box (those in the grid), release, commit.
    void Stroke(BoundingBox<int> const& box, std::mt19937& rng, bool touch = false)
    {
        recorder.StartStroke(touch);
        scribble(Engine(), box.Intersected(grid_of(Engine())), rng);
        Engine().mProcessBBox = box;
        recorder.AfterBrushStep(true);
        recorder.AfterBrushStep(false);
    }
};

// Planes 0 to 11 of the snapshot against the engine, cell for cell.
inline bool snapshot_equals_engine(UndoArtwork& art)
{
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    FluidEngine& e = art.Engine();
    if (s.GetWidth() != e.GetStride() || s.GetHeight() != e.GetRows())
        return false;
    PlaneRecord const engine = capture(e, grid_of(e), 12);
    for (int p = 0; p < 12; ++p)
        if (std::memcmp(engine.words[p].data(), s.Plane(p), engine.words[p].size() * 4) != 0)
            return false;
    return true;
}
