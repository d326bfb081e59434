#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "fluid/wet_artwork.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_temp.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/memory_manager.h"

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
// in the float planes, so that a copy that is not bit for bit shows.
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
                    v.At<std::int32_t>(cell) = std::int32_t(r % 600u) - 50;
                } else {
                    float f = float(r % 100000u) * 0.01f;
                    if (specials && r % 97u == 0)
                        f = std::nanf("");
                    if (specials && r % 89u == 0)
                        f = -0.0f;
                    v.At<float>(cell) = f;
                }
            }
    }
}

// The region search of a step that had processed the whole sheet: the
// engine's changed box grows around every cell with water.
inline void find_water(FluidEngineCPP& engine)
{
    engine.mProcessBBox = engine.GetBBox();
    engine.SetChangedBBox(BoundingBox<int>());
    engine.ComputeBoundingBox(static_cast<std::uint8_t*>(engine.Layer_GetData(FluidEngine_LayerType::LayerChangeMap, 2)),
                              engine.GetMassBuffer().Current());
}

// An artwork with one current wet layer, an undo stack and the painter's
// fluid undo, the snapshot sized and taken as a new artwork does.
struct UndoArtwork : WetArtwork
{
    Actions actions;
    FluidUndoRecorder recorder;
    LayerFluid* layer;

    UndoArtwork(int width, int height)
        : WetArtwork(width, height), recorder(&actions, manager.get(), fluid.get())
    {
        // Plenty of memory: nothing is trimmed behind the tests' backs.
        actions.SetMemoryFigures([] { return std::uint64_t(64) << 30; }, [] { return std::uint64_t(32) << 30; });
        layer = AddWetLayer();
        MakeCurrent(layer);
        recorder.ResizeSnapshot();
        recorder.UpdateOldSnapPix();
    }

    ~UndoArtwork() { actions.Clear(); }

    ActionBrushStrokeFluid_Snapshot& Snapshot() { return Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance(); }

    // A stroke as the painter drives it: press, brush passes that change the
    // cells of box, release, commit.
    void Stroke(BoundingBox<int> const& box, std::mt19937& rng, bool touch = false)
    {
        recorder.StartStroke(touch);
        scribble(*engine, box, rng);
        engine->mProcessBBox = box;
        recorder.AfterBrushStep(true);
        recorder.AfterBrushStep(false);
    }
};
