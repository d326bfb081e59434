#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QDialog>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/fake_painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/canvas/glwidget.h"
#include "common/qt/main_window/main_window.h"
#include "common/qt/main_window/main_window_canvas.h"
#include "common/qt/canvas/transform_overlay.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_test_support.h"
#include "fluid/layer_fluid.h"
#include "parameters/exec_in_thread.h"
#include "run_on_thread.h"
#include "scoped_dpi.h"
#include "test_support.h"
#include "settings/application_info.h"
#include "settings/settings.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

// Makes the painter of a test canvas, on the painter thread.
using PainterFactory = std::function<PainterAquarelle*()>;

// A canvas for window tests: a painter on a thread of its own, whose core
// the test installs by hand (a small canvas, the undo stack, one layer and a
// counting brush for every tool the tools panel offers) and announces.
class TestCanvas : public QWidget, public CanvasWidgetInterface
{
public:
    explicit TestCanvas(QWidget* parent, PainterFactory const& makePainter = PainterFactory()) : QWidget(parent)
    {
        setFocusPolicy(Qt::ClickFocus);
        mThread.start();
        Run([this, makePainter] { mpPainter = makePainter ? makePainter() : new PainterAquarelle; });
        QObject::connect(mpPainter, &PainterQtInterface::GuiPauseSignal, this,
                         [this] { mpPainter->ParkGuiThread(); }, Qt::QueuedConnection);
    }

    // As the program's canvas does, the painter goes once its thread has
    // ended: deleted on the thread, it left the calls still queued there
    // (the panels' requests) to run on it afterwards.
    ~TestCanvas() override
    {
        PainterAquarelle* const painter = mpPainter;
        exec_in_thread(&mThread, [painter] {
            if (painter->mLoop.mpTimer)
                painter->mLoop.mpTimer->stop();
            QThread::currentThread()->quit();
        }, false, "");
        while (!mThread.wait(5))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        mBrushes.clear();
        delete painter;
        mEngine.reset();
    }

    // Runs the function on the painter thread and returns once it ended.
    void Run(std::function<void()> const& function) { run_on_thread(&mThread, function); }

    // The core as the set-up leaves it, then both announcements. With wet,
    // also the wet paint with a plain engine and a current wet layer.
    void SetUpCore(bool wet = false)
    {
        Run([this, wet] {
            Painter& p = *mpPainter;
            p.mArtwork.mpCanvas = std::make_unique<Canvas>("", 64.0f, 48.0f);
            p.mArtwork.mpLayerManager = std::make_unique<LayerManager>(&p);
            p.mArtwork.mpBrushManager = std::make_unique<ToolManager>(&p);
            p.mArtwork.mpLayerManager->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
            p.mArtwork.mpLayerManager->SelectLayerAt(0, true);
            for (int id = ToolId::PICK_COLOR; id <= ToolId::TRANSFORM; ++id) {
                mBrushes.push_back(std::make_unique<FakeBrush>(ToolId::Enum(id), p.GetMouse()));
                p.mArtwork.mpBrushManager->AddTool(ToolId::Enum(id), mBrushes.back().get());
            }
            p.mArtwork.mpBrushManager->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
            if (wet)
                InstallWet(p);
            p.mLoop.mCoreInitialized = true;
            p.mArtworkInitialized = true;
            emit p.PainterCoreInitialized();
            emit p.PainterArtworkInitialized();
        });
        // The announcements reach the window queued.
        QCoreApplication::processEvents();
        Run([] {});
        QCoreApplication::processEvents();
    }

    PainterAquarelle* painter() const { return mpPainter; }

    // The wet paint as the core set-up and a layer switch leave it: the
    // fluid controller with a plain engine of the canvas size, the fluid
    // undo recorder and a current wet layer live in the engine.
    void InstallWet(Painter& p)
    {
        int const w = p.mArtwork.mpCanvas->GetWidth(), h = p.mArtwork.mpCanvas->GetHeight();
        p.mArtwork.mpFluid = std::make_unique<Fluid>();
        set_paper(p.mArtwork.mpFluid->mParams, "/nonexistent/paper.png");
        mEngine = std::make_unique<FluidEngineCPP>(w, h, &p.mArtwork.mpFluid->mParams);
        mEngine->Init();
        p.mArtwork.mpFluid->SetEngine(mEngine.get());
        p.mArtwork.mpFluid->SetLayerManager(p.mArtwork.mpLayerManager.get());
        p.GetStrokeSession()->MakeFluidUndoRecorder();
        p.GetStrokeSession()->GetFluidUndoRecorder()->ResizeSnapshot();
        auto* const layer = static_cast<LayerFluid*>(p.mArtwork.mpLayerManager->AddNewLayerFluid());
        p.mArtwork.mpLayerManager->SelectLayer(layer->GetId(), true);
        mEngine->LoadFromLayerFluid(layer, p.mArtwork.mpLayerManager.get());
        p.mArtwork.mpFluid->mpOutputImage = layer->mpImage;
        p.GetStrokeSession()->GetFluidUndoRecorder()->UpdateOldSnapPix();
    }

    QWidget* GetWidget() override { return this; }
    PainterQtInterface* GetPainter() const override { return mpPainter; }
    void StartPeriodicUpdate() override { ++mPeriodicStarts; }
    void StopPeriodicUpdate() override { ++mPeriodicStops; }
    void UpdateWholeWidget() override { ++mWholeUpdates; }
    bool IsCursorShown() const override { return mCursorShown; }
    void SetCursorShown(bool shown) override { mCursorShown = shown; }
    bool AreDotsShown() const override { return mDotsShown; }
    void SetDotsShown(bool shown) override { mDotsShown = shown; }
    bool IsSplashShown() const override { return mSplashShown; }
    void SetSplashShown(bool shown) override { mSplashShown = shown; }
    void StopStroke() override { ++mStrokeStops; }
    TransformOverlay* GetTransformOverlay() const override { return mpOverlay; }
    void ImportPicture(QString const& path) override { mImportedFiles << path; }
    void ImportPicture(QImage const& picture, QString const& name) override
    {
        mImportedPictures.push_back(picture);
        mImportedNames << name;
    }

    // What the window handed over for placing.
    QStringList mImportedFiles;
    std::vector<QImage> mImportedPictures;
    QStringList mImportedNames;

    int mPeriodicStarts = 0;
    int mStrokeStops = 0;
    // A test that wants the window to find an overlay puts one here.
    TransformOverlay* mpOverlay = nullptr;
    int mPeriodicStops = 0;
    int mWholeUpdates = 0;
    bool mCursorShown = true;
    bool mDotsShown = true;
    bool mSplashShown = true;

private:
    QThread mThread;
    PainterAquarelle* mpPainter = nullptr;
    std::vector<std::unique_ptr<FakeBrush>> mBrushes;
    // Outlives the painter that points at it.
    std::unique_ptr<FluidEngineCPP> mEngine;
};

// A new-artwork dialog that counts its runs instead of showing.
class CountingDialog : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        ++mRuns;
        return QDialog::Rejected;
    }
    int mRuns = 0;
};

// The window on a test canvas, over empty settings unless told otherwise.
// The new-artwork offer a show makes once the core is there would wait for
// a hand: it is off unless the test asks for it (and replaces the dialog).
struct WindowRig
{
    explicit WindowRig(bool clearSettings = true, PainterFactory const& makePainter = PainterFactory(),
                       bool offerNewArtwork = false)
    {
        if (clearSettings)
            Settings().clear();
        {
            Settings settings;
            settings.BeginGroup("general");
            settings.setValue("show_new_artwork", offerNewArtwork);
            settings.endGroup();
        }
        window = std::make_unique<MainWindow>([this, makePainter](QWidget* parent) {
            canvas = new TestCanvas(parent, makePainter);
            return canvas;
        });
        // The offer waits for a splash; these windows start without one.
        if (offerNewArtwork)
            window->SplashScreenOnClose();
    }

    // Outlives the window, which takes its screen's DPI when it moves there.
    ScopedDpi dpi;
    std::unique_ptr<MainWindow> window;
    TestCanvas* canvas = nullptr;
};

// A window on the program's own canvas widget, whose core set-up makes a
// small artwork of width x height, so that the whole painter (wet layers,
// engines, main loop) runs. Shown, it sets up its core; Window may be a
// test's subclass of MainWindow.
template <class Window = MainWindow>
struct PainterWindowRig
{
    explicit PainterWindowRig(int width = 160, int height = 120, bool offerNewArtwork = false)
    {
        // The new-artwork dialog a first show offers would wait for a hand,
        // unless the test replaces it; the tutorial popup a first show of a
        // version opens would take the pointer and the keys.
        {
            Settings settings;
            settings.BeginGroup("general");
            settings.setValue("show_new_artwork", offerNewArtwork);
            settings.endGroup();
            settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
        }
        window = std::make_unique<Window>([this, width, height](QWidget* parent) {
            CanvasWidgetInterface* const canvas = create_canvas_widget(parent);
            glwidget = qobject_cast<GLWidget*>(canvas->GetWidget());
            PainterAquarelle* const p = glwidget->GetPainter();
            glwidget->mSetupPainterCore = [p, width, height](bool) { p->SetupPainterCore(width, height); };
            return canvas;
        });
        // The offer waits for a splash; these windows start without one.
        if (offerNewArtwork)
            window->SplashScreenOnClose();
    }

    // Shows the window and returns once the window has done its part of the
    // core set-up (work waiting for the core has run).
    bool ShowAndWaitForCore(int timeoutMs = 120000)
    {
        auto const ready = std::make_shared<bool>(false);
        window->RequirePainterCoreInitialized([ready] { *ready = true; });
        window->show();
        return process_events_until([ready] { return *ready; }, timeoutMs);
    }

    PainterAquarelle* painter() const { return glwidget->GetPainter(); }
    // Runs the function on the painter thread and returns once it ended.
    void Run(std::function<void()> const& function) { run_on_thread(painter()->thread(), function); }

    // Outlives the window, which takes its screen's DPI when it moves there.
    ScopedDpi dpi;
    std::unique_ptr<Window> window;
    GLWidget* glwidget = nullptr;
};
