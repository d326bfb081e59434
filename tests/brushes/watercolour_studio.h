#pragma once

#include <memory>
#include <vector>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/mouse.h"
#include "fluid/wet_artwork.h"
#include "paint_rig.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

// The watercolour side of a painter without its thread: a layer manager with
// one current wet layer, the fluid controller, the undo stack with the fluid
// undo, and the brush manager with the watercolour tools, set up as the
// painter set-up does (plain family first, then, for the second family, a
// switch that carries the state).
struct WatercolourStudio
{
    WetHost host;
    std::unique_ptr<LayerManager> layers;
    std::unique_ptr<Fluid> fluid;
    Actions actions;
    std::unique_ptr<FluidUndoRecorder> recorder;
    Mouse mouse;
    Palette palette;
    std::vector<std::unique_ptr<BrushAquarelle>> tools;
    std::unique_ptr<BrushManagerAquarelle> brushes;
    LayerFluid* layer = nullptr;

    WatercolourStudio(int width, int height, bool second, std::vector<ToolId::Enum> const& skip = {})
        : host(width, height), layers(std::make_unique<LayerManager>(&host)), fluid(std::make_unique<Fluid>())
    {
        actions.SetMemoryFigures([] { return std::uint64_t(64) << 30; }, [] { return std::uint64_t(32) << 30; });
        set_paper(fluid->mParams, "/nonexistent/paper.png");
        fluid->SetLayerManager(layers.get());
        recorder = std::make_unique<FluidUndoRecorder>(&actions, layers.get(), fluid.get());
        brushes = std::make_unique<BrushManagerAquarelle>(width, height, nullptr);
        auto add = [&](ToolId::Enum id, std::unique_ptr<BrushAquarelle> tool) {
            for (ToolId::Enum s : skip)
                if (s == id)
                    return;
            brushes->AddTool(id, tool.get());
            tools.push_back(std::move(tool));
        };
        for (ToolId::Enum id : kPaintMedia)
            add(id, make_paint_medium(id, &mouse, width, height, &palette));
        add(ToolId::AQUARELLE_ERASER, std::make_unique<BrushAquarelleEraser>(&mouse, width, height, &palette));
        add(ToolId::AQUARELLE_BLEND, std::make_unique<BrushAquarelleBlend>(&mouse, width, height, &palette));
        add(ToolId::AQUARELLE_BLOW, std::make_unique<BrushAquarelleBlow>(&mouse, width, height, &palette));
        add(ToolId::AQUARELLE_DRY, std::make_unique<BrushAquarelleDry>(&mouse, width, height, &palette));
        add(ToolId::AQUARELLE_SMUDGE, std::make_unique<BrushAquarelleSmudge>(&mouse, width, height, &palette));
        add(ToolId::AQUARELLE_WET, std::make_unique<BrushAquarelleWet>(&mouse, width, height, &palette));
        if (auto* wet = dynamic_cast<BrushAquarelleWet*>(brushes->GetTool(ToolId::AQUARELLE_WET)))
            wet->mpSmudge = dynamic_cast<BrushAquarelleSmudge*>(brushes->GetTool(ToolId::AQUARELLE_SMUDGE));
        brushes->mpFluid = fluid.get();
        brushes->mFluidUndo = [undo = recorder.get()] { return undo; };
        brushes->SetEngine(AquarelleEngineType::ENGINE_CPP, false);
        layer = static_cast<LayerFluid*>(layers->AddNewLayerFluid());
        layers->SelectLayer(layer->GetId(), true);
        Engine().LoadFromLayerFluid(layer, layers.get());
        fluid->mpOutputImage = layer->mpImage;
        recorder->ResizeSnapshot();
        recorder->UpdateOldSnapPix();
        if (second)
            brushes->SetEngine(AquarelleEngineType::ENGINE_SIMDMP, true);
    }

    ~WatercolourStudio()
    {
        actions.Clear();
        // The layer manager's listeners go before the controller they reach,
        // the engines before the controller that points at one.
        layers.reset();
        recorder.reset();
        brushes.reset();
        fluid.reset();
    }

    FluidEngine& Engine() const { return *fluid->GetEngine(); }

    BrushAquarelle* Tool(ToolId::Enum id) const { return dynamic_cast<BrushAquarelle*>(brushes->GetTool(id)); }
};
