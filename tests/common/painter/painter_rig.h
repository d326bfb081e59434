#pragma once

#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/fake_painter.h"
#include "fluid/fluid.h"
#include "fluid/fluid_test_support.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/actions.h"

// The painter with its protected slots reachable.
class TestPainter : public PainterAquarelle
{
public:
    using Painter::Update;
};

// The core objects a painter works with, installed the way the core set-up
// does it: canvas, layer manager with one white bitmap layer, tool manager,
// beside the painter's own undo stack; then the core counts as set up.
inline void install_core(Painter& painter, int width = 64, int height = 48)
{
    painter.mArtwork.mpCanvas = std::make_unique<Canvas>("", float(width), float(height));
    painter.mArtwork.mpLayerManager = std::make_unique<LayerManager>(&painter);
    painter.mArtwork.mpBrushManager = std::make_unique<ToolManager>(&painter);
    painter.mArtwork.mpLayerManager->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
    painter.mArtwork.mpLayerManager->SelectLayerAt(0, true);
    painter.mLoop.mCoreInitialized = true;
    painter.mArtworkInitialized = true;
}

// The fluid controller with a plain engine of the canvas size, the fluid
// undo recorder, and a wet layer made current and live in the engine, as
// the core set-up and a layer switch do. The engine outlives the painter.
inline LayerFluid* install_wet(Painter& painter, std::unique_ptr<FluidEngineCPP>& engine)
{
    int const w = int(painter.mArtwork.mpCanvas->GetWidth()), h = int(painter.mArtwork.mpCanvas->GetHeight());
    painter.mArtwork.mpFluid = std::make_unique<Fluid>();
    set_paper(painter.mArtwork.mpFluid->mParams, "/nonexistent/paper.png");
    engine = std::make_unique<FluidEngineCPP>(w, h, &painter.mArtwork.mpFluid->mParams);
    engine->Init();
    painter.mArtwork.mpFluid->SetEngine(engine.get());
    painter.mArtwork.mpFluid->SetLayerManager(painter.mArtwork.mpLayerManager.get());
    painter.GetStrokeSession()->MakeFluidUndoRecorder();
    painter.GetStrokeSession()->GetFluidUndoRecorder()->ResizeSnapshot();
    auto* const layer = static_cast<LayerFluid*>(painter.mArtwork.mpLayerManager->AddNewLayerFluid());
    painter.mArtwork.mpLayerManager->SelectLayer(layer->GetId(), true);
    engine->LoadFromLayerFluid(layer, painter.mArtwork.mpLayerManager.get());
    painter.mArtwork.mpFluid->mpOutputImage = layer->mpImage;
    painter.GetStrokeSession()->GetFluidUndoRecorder()->UpdateOldSnapPix();
    return layer;
}

// Registers a counting brush under id and makes it the active tool.
inline FakeBrush* add_active_brush(Painter& painter, ToolId::Enum id, std::unique_ptr<FakeBrush>& holder)
{
    holder = std::make_unique<FakeBrush>(id, painter.GetMouse());
    painter.mArtwork.mpBrushManager->AddTool(id, holder.get());
    painter.mArtwork.mpBrushManager->SelectBrush(id);
    painter.ProcessEventsBuffer(false);
    return holder.get();
}

// A painter living on a thread of its own with its event loop, as the
// program runs it. Made and destroyed on that thread.
class PainterThread
{
public:
    PainterThread()
    {
        mThread.start();
        Run([this] { mpPainter = new TestPainter; });
    }

    ~PainterThread()
    {
        Run([this] {
            mpPainter->StopOnItsThread();
            delete mpPainter;
        });
        mThread.quit();
        mThread.wait();
    }

    // Runs the function on the painter thread and waits for it; the calling
    // thread's events are not processed meanwhile.
    void Run(std::function<void()> const& function)
    {
        QSemaphore done;
        exec_in_thread(&mThread, [&] {
            function();
            done.release();
        }, false, "");
        done.acquire();
    }

    TestPainter* painter() const { return mpPainter; }

    QThread mThread;

private:
    TestPainter* mpPainter = nullptr;
};
