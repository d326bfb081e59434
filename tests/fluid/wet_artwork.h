#pragma once

#include <memory>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine_simdmp.h"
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

// The engines an artwork can run: the plain one and the second one.
enum class WetEngine
{
    Plain,
    Second,
};

inline char const* wet_engine_name(WetEngine kind)
{
    return kind == WetEngine::Plain ? "Plain" : "Second";
}

// An artwork of width x height with a layer manager, the fluid controller and
// an engine of the given kind installed in it (no paper), rendering into the
// canvas image. engine is the plain engine, second the second one; the one
// installed is Engine().
struct WetArtwork
{
    WetHost host;
    std::unique_ptr<LayerManager> manager;
    std::unique_ptr<Fluid> fluid;
    std::unique_ptr<FluidEngineCPP> engine;
    std::unique_ptr<FluidEngineSimdMP> second;

    WetArtwork(int width, int height, WetEngine kind = WetEngine::Plain)
        : host(width, height), manager(std::make_unique<LayerManager>(&host))
    {
        fluid = std::make_unique<Fluid>();
        set_paper(fluid->mParams, "/nonexistent/paper.png");
        fluid->SetEngine(&NewEngine(kind));
        fluid->SetLayerManager(manager.get());
        fluid->mpOutputImage = host.mCanvas.GetImage();
    }

    ~WetArtwork()
    {
        // The manager's listeners go before the controller they reach.
        manager.reset();
        engine.reset();
        second.reset();
        fluid.reset();
    }

    FluidEngine& Engine() const { return *fluid->GetEngine(); }
    WetEngine Kind() const { return fluid->GetEngine() == engine.get() ? WetEngine::Plain : WetEngine::Second; }

    // Installs a fresh engine of the other kind holding the sheet's state, as
    // a switch of engines does. Returns the engine that was installed; it
    // stays alive.
    FluidEngine& SwitchEngine()
    {
        FluidEngine& previous = Engine();
        FluidEngine& next = NewEngine(Kind() == WetEngine::Plain ? WetEngine::Second : WetEngine::Plain);
        next.CopyStateFrom(previous);
        fluid->SetEngine(&next);
        return previous;
    }

    LayerFluid* AddWetLayer() { return static_cast<LayerFluid*>(manager->AddNewLayerFluid()); }

    // Makes the wet layer current and live in the engine, as the painter does.
    void MakeCurrent(LayerFluid* layer)
    {
        manager->SelectLayer(layer->GetId(), true);
        Engine().LoadFromLayerFluid(layer, manager.get());
        fluid->mpOutputImage = layer->mpImage;
    }

    FluidPlaneView View(FluidEngine_LayerType::Enum type) { return Engine().Layer_GetView(type, 2); }
    int Cell(int x, int y) const { return (y + Engine().GetBorderTop()) * Engine().GetStride() + x + Engine().GetBorderLeft(); }
    // The cells of a box of canvas pixels (which may reach into the border).
    BoundingBox<int> Cells(int x0, int y0, int x1, int y1) const
    {
        int const l = Engine().GetBorderLeft(), t = Engine().GetBorderTop();
        return BoundingBox<int>(x0 + l, y0 + t, x1 + l, y1 + t);
    }
    float& F(FluidEngine_LayerType::Enum type, int x, int y) { return View(type).At<float>(Cell(x, y)); }
    std::int32_t& Flow(int x, int y) { return View(FluidEngine_LayerType::LayerFlow).At<std::int32_t>(Cell(x, y)); }

private:
    // A fresh engine of the kind for the artwork's size, replacing any of that kind.
    FluidEngine& NewEngine(WetEngine kind)
    {
        int const w = int(host.mCanvas.GetWidth()), h = int(host.mCanvas.GetHeight());
        FluidEngine* made = nullptr;
        if (kind == WetEngine::Plain) {
            engine = std::make_unique<FluidEngineCPP>(w, h, &fluid->mParams);
            made = engine.get();
        } else {
            second = std::make_unique<FluidEngineSimdMP>(w, h, &fluid->mParams);
            made = second.get();
        }
        made->Init();
        return *made;
    }
};
