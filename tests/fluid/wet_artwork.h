#pragma once

#include <memory>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "fluid/fluid.h"
#include "fluid/layer_fluid.h"
#include "fluid_test_support.h"

// A painter as the layer manager sees it, making real wet layers.
class WetHost : public LayerManagerHost
{
public:
    WetHost(int width, int height) : mCanvas("", float(width), float(height)) {}

    Canvas* GetCanvas() override { return &mCanvas; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return type == LayerType::FLUID ? new LayerFluid(width, height, id) : nullptr;
    }

    Canvas mCanvas;
};

// An artwork of width x height with a layer manager, the fluid controller and
// a plain engine installed in it (no paper), rendering into the canvas image.
struct WetArtwork
{
    WetHost host;
    std::unique_ptr<LayerManager> manager;
    std::unique_ptr<Fluid> fluid;
    std::unique_ptr<FluidEngineCPP> engine;

    WetArtwork(int width, int height) : host(width, height), manager(std::make_unique<LayerManager>(&host))
    {
        fluid = std::make_unique<Fluid>();
        set_paper(fluid->mParams, "/nonexistent/paper.png");
        engine = std::make_unique<FluidEngineCPP>(width, height, &fluid->mParams);
        engine->Init();
        fluid->SetEngine(engine.get());
        fluid->SetLayerManager(manager.get());
        fluid->mpOutputImage = host.mCanvas.GetImage();
    }

    ~WetArtwork()
    {
        // The manager's listeners go before the controller they reach.
        manager.reset();
        engine.reset();
        fluid.reset();
    }

    LayerFluid* AddWetLayer() { return static_cast<LayerFluid*>(manager->AddNewLayerFluid()); }

    // Makes the wet layer current and live in the engine, as the painter does.
    void MakeCurrent(LayerFluid* layer)
    {
        manager->SelectLayer(layer->GetId(), true);
        engine->LoadFromLayerFluid(layer, manager.get());
        fluid->mpOutputImage = layer->mpImage;
    }

    FluidPlaneView View(FluidEngine_LayerType::Enum type) { return engine->Layer_GetView(type, 2); }
    int Cell(int x, int y) const { return (y + engine->GetBorderTop()) * engine->GetStride() + x + engine->GetBorderLeft(); }
    float& F(FluidEngine_LayerType::Enum type, int x, int y) { return View(type).At<float>(Cell(x, y)); }
    std::int32_t& Flow(int x, int y) { return View(FluidEngine_LayerType::LayerFlow).At<std::int32_t>(Cell(x, y)); }
};
