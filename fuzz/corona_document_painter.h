#pragma once

// A painter with an artwork of Corona layers and nothing else around it: what
// the Corona document reader and writer need, for the fuzz target and the
// keyframe bench.

#include <memory>

#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/painter_interface.h"

class CoronaDocumentHost : public LayerManagerHost
{
public:
    CoronaDocumentHost(int width, int height) : mCanvas("", float(width), float(height)) {}

    Canvas* GetCanvas() override { return &mCanvas; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return type == LayerType::CORONA ? new LayerCorona(width, height, id) : nullptr;
    }

    Canvas mCanvas;
};

class CoronaDocumentPainter : public PainterInterface
{
public:
    CoronaDocumentPainter(int width, int height) : mHost(width, height), mFrame(width, height, &mPalette) {}

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mHost.mCanvas; }
    LayerManager* GetLayerManager() override { return mManager.get(); }
    ImageOneFrame* GetImageOneFrame() override { return &mFrame; }

    CoronaDocumentHost mHost;
    Palette mPalette;
    ImageOneFrameFloat mFrame;
    std::unique_ptr<LayerManager> mManager = std::make_unique<LayerManager>(&mHost);
};
