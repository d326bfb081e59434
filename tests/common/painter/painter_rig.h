#pragma once

#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/stroke_session.h"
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
    painter.mpCanvas = std::make_unique<Canvas>("", float(width), float(height));
    painter.mpLayerManager = std::make_unique<LayerManager>(&painter);
    painter.mpBrushManager = std::make_unique<ToolManager>(&painter);
    painter.mpLayerManager->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
    painter.mpLayerManager->SelectLayerAt(0, true);
    painter.mCoreInitialized = true;
    painter.mArtworkInitialized = true;
}

// The fluid controller with a plain engine of the canvas size, the fluid
// undo recorder, and a wet layer made current and live in the engine, as
// the core set-up and a layer switch do. The engine outlives the painter.
inline LayerFluid* install_wet(Painter& painter, std::unique_ptr<FluidEngineCPP>& engine)
{
    int const w = int(painter.mpCanvas->GetWidth()), h = int(painter.mpCanvas->GetHeight());
    painter.mpFluid = std::make_unique<Fluid>();
    set_paper(painter.mpFluid->mParams, "/nonexistent/paper.png");
    engine = std::make_unique<FluidEngineCPP>(w, h, &painter.mpFluid->mParams);
    engine->Init();
    painter.mpFluid->SetEngine(engine.get());
    painter.mpFluid->SetLayerManager(painter.mpLayerManager.get());
    painter.GetStrokeSession()->MakeFluidUndoRecorder();
    painter.GetStrokeSession()->GetFluidUndoRecorder()->ResizeSnapshot();
    auto* const layer = static_cast<LayerFluid*>(painter.mpLayerManager->AddNewLayerFluid());
    painter.mpLayerManager->SelectLayer(layer->GetId(), true);
    engine->LoadFromLayerFluid(layer, painter.mpLayerManager.get());
    painter.mpFluid->mpOutputImage = layer->mpImage;
    painter.GetStrokeSession()->GetFluidUndoRecorder()->UpdateOldSnapPix();
    return layer;
}

// Registers a counting brush under id and makes it the active tool.
inline FakeBrush* add_active_brush(Painter& painter, ToolId::Enum id, std::unique_ptr<FakeBrush>& holder)
{
    holder = std::make_unique<FakeBrush>(id, painter.GetMouse());
    painter.mpBrushManager->AddTool(id, holder.get());
    painter.mpBrushManager->SelectBrush(id);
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
