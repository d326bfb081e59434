#pragma once

#include <QAbstractItemModelTester>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter_rig.h"
#include "run_on_thread.h"

// The painter with a switch that makes creating a Corona layer fail as a
// shortage of memory would.
class StackPainter : public TestPainter
{
public:
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        if (type == LayerType::CORONA && mFailCorona)
            throw std::runtime_error("no room for the field set");
        return TestPainter::CreateLayerOfType(type, width, height, id);
    }

    bool mFailCorona = false;
};

// A painter on the test's thread (so its work runs at once) with a stack of
// layers named by their first position, top first: "L0", "L1", ... and the
// model over it, watched by Qt's model tester.
class StackRig
{
public:
    explicit StackRig(int layers)
    {
        install_core(mPainter, 16, 12);
        LayerManager* const m = Manager();
        for (int i = 1; i < layers; ++i)
            m->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        for (int i = 0; i < layers; ++i)
            m->GetLayerAt(i)->SetName("L" + std::to_string(i));
        m->SelectLayerAt(0, true);
        mpModel = std::make_unique<LayersModel>(&mPainter);
        mpTester = std::make_unique<QAbstractItemModelTester>(mpModel.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    ~StackRig()
    {
        mpTester.reset();
        mpModel.reset();
    }

    LayerManager* Manager() const { return mPainter.mArtwork.mpLayerManager.get(); }
    Actions* Undo() const { return mPainter.mArtwork.mpActions.get(); }
    LayersModel* Model() const { return mpModel.get(); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Manager()->GetLayersCount(); ++i)
            names.push_back(Manager()->GetLayerAt(i)->GetName());
        return names;
    }

    std::string CurrentName() const
    {
        Layer* const layer = Manager()->GetCurrentLayer();
        return layer ? layer->GetName() : std::string("<none>");
    }

    // Counts the given layers' destructions into freed.
    static void CountFreed(std::vector<Layer*> const& layers, std::shared_ptr<int> const& freed)
    {
        for (Layer* layer : layers)
            QObject::connect(layer, &QObject::destroyed, [freed] { ++*freed; });
    }

    StackPainter mPainter;

private:
    std::unique_ptr<LayersModel> mpModel;
    std::unique_ptr<QAbstractItemModelTester> mpTester;
};

// The painter on a thread of its own, the test's thread in the part of the
// GUI thread: it keeps its events running while it waits for the painter and
// parks when the painter asks for a GUI pause.
class StackPainterThread
{
public:
    StackPainterThread()
    {
        mThread.start();
        Run([this] { mpPainter = new StackPainter; });
        QObject::connect(mpPainter, &PainterQtInterface::GuiPauseSignal, &mGuiSide,
                         [this] { mpPainter->ParkGuiThread(); }, Qt::QueuedConnection);
    }

    ~StackPainterThread()
    {
        Run([this] { delete mpPainter; });
        mThread.quit();
        mThread.wait();
    }

    StackPainterThread(StackPainterThread const&) = delete;
    StackPainterThread& operator=(StackPainterThread const&) = delete;

    void Run(std::function<void()> const& function) { run_on_thread(&mThread, function); }
    StackPainter* painter() const { return mpPainter; }

private:
    QThread mThread;
    QObject mGuiSide;
    StackPainter* mpPainter = nullptr;
};
