// The artwork's life cycle around the painter: closing with the save
// question, the window's set-up once the painter core exists, the offer of
// the auto-saved artwork after a crash and the work that waits for the core.

#include "common/qt/main_window/main_window.h"
#include "common/qt/tilt/panel_tilt.h"
#include "common/qt/timeline/timeline_dock.h"

#include "common/qt/colors/panel_colors.h"

#include <QAction>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <iostream>

#include "common/painter/editors/mouse.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/qt/main_window/artwork_saver.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/tools/panel_controls.h"
#include "common/qt/canvas/transform_overlay.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/toolkit/application_settings.h"
#include "debug/dbg.h"
#include "fileformats/auto_saver.h"
#include "network/language_update_checker.h"
#include "fileformats/file_format_aquarelle.h"
#include "parameters/diagnostics.h"
#include "parameters/exec_in_thread.h"
#include "parameters/painter_pause_guard.h"
#include "parameters/scoped_guard.h"
#include "settings/application_info.h"
#include "undo/actions.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

} // namespace

MainWindow::CloseQuestion MainWindow::GetCloseQuestion(bool singleBitmapLayer, bool saved, bool savedInArtworkFormat)
{
    // A lone bitmap layer loses nothing in a picture file.
    if (singleBitmapLayer)
        return saved ? CloseQuestion::None : CloseQuestion::Plain;
    if (!saved)
        return CloseQuestion::Plain;
    return savedInArtworkFormat ? CloseQuestion::None : CloseQuestion::WithNote;
}

void MainWindow::CloseArtwork(std::function<void()> const& onClosed)
{
    auto* const painter = dynamic_cast<Painter*>(mPainter);
    if (!painter) {
        onClosed();
        return;
    }
    // The painter stays between passes while the question is open.
    PainterPauseGuard pause(mPainter);
    LayerManager* const layers = painter->GetLayerManager();
    Layer* const current = layers ? layers->GetCurrentLayer() : nullptr;
    bool const singleBitmapLayer =
        layers && layers->GetLayersCount() == 1 && current && current->GetType() == LayerType::BITMAP;
    CloseQuestion const question =
        GetCloseQuestion(singleBitmapLayer, painter->mIsSaved, painter->mIsSavedInArtworkFormat);
    if (question == CloseQuestion::None) {
        onClosed();
        return;
    }
    QString text = tr("Do you want to save changes?");
    if (question == CloseQuestion::WithNote)
        text += "\n\n" + tr("Note: You should save it in .%1 format to keep all artwork data.")
                             .arg(FileFormatAquarelle::GetExtension());
    DialogQuestion dialog(ApplicationInfoBase::GetProductName(), text,
                          DialogQuestion::Yes | DialogQuestion::No | DialogQuestion::Cancel, DialogQuestion::Yes, this);
    switch (dialog.Ask()) {
    case DialogQuestion::Yes:
        // onClosed follows only a successful save, on the thread that ends it.
        if (mSaver)
            mSaver->SaveFile(onClosed);
        break;
    case DialogQuestion::No:
        onClosed();
        break;
    default:
        break;
    }
}

void MainWindow::RequirePainterCoreInitialized(std::function<void()> const& function)
{
    QPointer<MainWindow> self(this);
    exec_in_thread(thread(), [self, function] {
        if (!self)
            return;
        // Until the start-up file has been opened, work waits behind it.
        if (self->mStartupOpensDone)
            function();
        else
            self->mDeferredEvents.Add(function, true);
    }, true, "");
}

void MainWindow::PainterCoreInitialized()
{
    auto* const painter = dynamic_cast<Painter*>(mPainter);
    if (!painter)
        return;
    Actions* const actions = painter->GetActions();
    // Nothing done while the window sets itself up is an undo step.
    if (actions)
        actions->CreateNewActions(false);
    ScopedGuard const recordAgain([actions] {
        if (actions)
            actions->CreateNewActions(true);
    });

    SteadyClock::time_point t = SteadyClock::now();
    if (actions) {
        // Runs where the flags live; the file name moves itself to the GUI
        // thread. The painter, and with it this list, ends before the window.
        actions->AddOnActionAddedCallback(painter->thread(), [this, painter](Action*) {
            bool const wasSaved = painter->mIsSaved;
            AutoSaver::GetInstance().NoteChange();
            painter->SetIsSaved(false);
            painter->SetIsSavedInArtworkFormat(false);
            if (wasSaved)
                SetCurrentFilename(GetCurrentFilename());
        });
    }
    PRINT_TIMING_LINE("t1", t);

    t = SteadyClock::now();
    if (mPanelBrushes) {
        mPanelBrushes->SetPainter(mPainter);
        mPanelBrushes->PainterInitializationFinished();
        PRINT_TIMING_LINE("t2a", t);
    }

    t = SteadyClock::now();
    if (mPanelControls) {
        if (TransformOverlay* const overlay = mGLWidget ? mGLWidget->GetTransformOverlay() : nullptr) {
            connect(overlay, &TransformOverlay::Opened, mPanelControls, &PanelControls::OnScalableImageStarted,
                    Qt::UniqueConnection);
            connect(overlay, &TransformOverlay::Confirmed, mPanelControls,
                    &PanelControls::OnScalableImagePlacedOrCanceled, Qt::UniqueConnection);
            connect(overlay, &TransformOverlay::Canceled, mPanelControls,
                    &PanelControls::OnScalableImagePlacedOrCanceled, Qt::UniqueConnection);
        }
        mPanelControls->SetPainter(mPainter);
        mPanelControls->SetTransformOverlay(mGLWidget ? mGLWidget->GetTransformOverlay() : nullptr);
        mPanelControls->PainterInitializationFinished();
    }
    PRINT_TIMING_LINE("t2", t);

    if (ToolManager* const tools = painter->GetBrushManager()) {
        QPointer<MainWindow> self(this);
        QThread* const gui = thread();
        // The layer is read on the painter thread, where it changes.
        tools->AddToolSelectedCallback(painter->thread(), [self, painter, gui](ToolId::Enum id) {
            if (id != ToolId::TRANSFORM || painter->IsTransformOverlayVisible())
                return;
            LayerManager* const layers = painter->GetLayerManager();
            Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
            // A locked layer does not move (and no overlay is open to cancel).
            if (layer && layer->IsLocked())
                return;
            exec_in_thread(gui, [self, painter] {
                if (!self || self->mDestroying)
                    return;
                self->StopStroke();
                if (ToolTransform* const transform = painter->GetToolTransform())
                    transform->StartMovingLayer();
            }, true, "");
        }, true);
    }

    t = SteadyClock::now();
    if (mPanelLayers) {
        mPanelLayers->SetPainter(mPainter);
        mPanelLayers->PainterInitializationFinished();
    }
    PRINT_TIMING_LINE("t3", t);

    t = SteadyClock::now();
    if (mPanelNavigator) {
        mPanelNavigator->SetPainter(dynamic_cast<Painter*>(mPainter));
        mPanelNavigator->AddTitlebarAction(mMenu ? mMenu->GetAction("menuView_greyscale_view") : nullptr);
        mPanelNavigator->PainterInitializationFinished();
        if (mGLWidget)
            mPanelNavigator->SetCanvasWidget(mGLWidget->GetWidget());
    }
    PRINT_TIMING_LINE("t3a", t);

    if (mPanelTilt) {
        mPanelTilt->mpPainter = mPainter;
        mPanelTilt->PainterInitializationFinished();
    }
    if (mTimelineDock) {
        mTimelineDock->SetPainter(mPainter);
        mTimelineDock->PainterInitializationFinished();
    }

    // At most one language-file update pass a run, never in the run that
    // first shows this version's tutorial.
    if (mTutorialShownBefore && !mLanguageUpdateChecker) {
        mLanguageUpdateChecker = std::make_unique<LanguageUpdateChecker>();
        mLanguageUpdateChecker->CheckIfEnabled();
    }
    if (mDialogPreferences)
        mDialogPreferences->SetPainter(painter);

    t = SteadyClock::now();
    if (mPanelGradients) {
        mPanelGradients->SetPainter(mPainter, mPanelColors);
        mPanelGradients->PainterInitializationFinished();
    }
    if (mPanelColors) {
        mPanelColors->SetPainter(mPainter, mPanelGradients);
        mPanelColors->PainterInitializationFinished();
    }
    PRINT_TIMING_LINE("t4", t);

    t = SteadyClock::now();
    SetCurrentFilename(QString());
    PRINT_TIMING_LINE("t6", t);
    // The Show Layer check follows the current layer through the menu.

    AutoSaver& autoSaver = AutoSaver::GetInstance();
    autoSaver.Attach(painter, [painter] { return painter->GetQImageSaveWithSafeBoundary(); });
    bool const recovering = OfferCrashRecovery();
    mRecoveredAtStart = recovering;
    StartSafetyCopies(painter);

    UpdateShowPanelsCheck();

    // After a recovery the start-up file and the waiting work follow the
    // recovered artwork's load, so that their opens ask before replacing it.
    if (!recovering)
        OpenStartupFileAndWaitingWork(true);

    ApplicationSettings::GetInstance().RestoreAll();

    QPointer<MainWindow> self(this);
    QTimer::singleShot(100, Qt::PreciseTimer, this, [self] {
        if (self)
            self->repaint();
    });

    if (!mHasSavedWindowState)
        ApplyDefaultDockSizes();
}

void MainWindow::StartSafetyCopies(Painter* painter)
{
    // Looked after between the painter's passes, one poll waiting at a time
    // (a pause holds them back); the copy itself is written in the background.
    auto const queued = std::make_shared<std::atomic<bool>>(false);
    auto* const timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [painter, queued] {
        if (queued->exchange(true))
            return;
        painter->ExecBeforeMainLoop([painter, queued] {
            queued->store(false);
            Mouse const* const mouse = painter->GetMouse();
            bool const pressed
                = painter->GetStrokeSession()->IsBrushDrawing() || (mouse && mouse->mButtons != Mouse::NO_BUTTON);
            AutoSaver::GetInstance().Poll(painter, pressed);
        }, false);
    });
    timer->start(250);
}

bool MainWindow::OfferCrashRecovery()
{
    AutoSaver& autoSaver = AutoSaver::GetInstance();
    if (!autoSaver.Exists())
        return false;
    QString const product = ApplicationInfoBase::GetProductName();
    DialogQuestion question(product,
                            tr("It seems that %1 crashed unexpectedly or another instance is running.\n\n"
                               "Would you like to open the last auto-saved artwork?")
                                .arg(product),
                            DialogQuestion::Yes | DialogQuestion::No, DialogQuestion::Yes, this);
    if (question.Ask() != DialogQuestion::Yes)
        return false;

    // The folder setting stays where the user left it.
    OpenArtwork(autoSaver.GetFilePath(), false);
    // Behind the load on the painter thread: the recovered artwork is
    // untitled and unsaved, so it is saved under a name of the user's choice.
    auto* const painter = dynamic_cast<Painter*>(mPainter);
    QPointer<MainWindow> self(this);
    QThread* const gui = thread();
    mPainter->Exec([self, painter, gui] {
        painter->SetIsSaved(false);
        painter->SetIsSavedInArtworkFormat(false);
        exec_in_thread(gui, [self] {
            if (!self || self->mDestroying)
                return;
            self->SetCurrentFilename(QString());
            self->OpenStartupFileAndWaitingWork(false);
        }, true, "");
    }, "");
    return true;
}

void MainWindow::OpenStartupFileAndWaitingWork(bool startArtworkIsFresh)
{
    if (!mStartupFile.isEmpty()) {
        if (startArtworkIsFresh) {
            // The empty start artwork needs no question.
            auto* const painter = dynamic_cast<Painter*>(mPainter);
            PainterPauseGuard pause(mPainter);
            painter->SetIsSaved(true);
            painter->SetIsSavedInArtworkFormat(true);
        }
        OpenArtwork(mStartupFile, true);
    }
    mStartupOpensDone = true;
    mDeferredEvents.Process();
}

void MainWindow::PainterArtworkInitialized()
{
    SteadyClock::time_point const t = SteadyClock::now();
    if (mPanelControls)
        mPanelControls->ArtworkInitializationFinished();
    if (mPanelLayers)
        mPanelLayers->ArtworkInitializationFinished();
    if (mPanelNavigator)
        mPanelNavigator->ArtworkInitializationFinished();

    if (developer_notes_enabled(lcDebugLines()))
        write_diagnostic(std::cout, "PainterArtworkInitialized()");

    if (auto* const painter = dynamic_cast<Painter*>(mPainter)) {
        // The dab engines take up the new artwork's colours.
        painter->Exec([painter] {
            if (BrushManagerAquarelle* const engines = painter->GetBrushManagerAquarelle())
                engines->FlagEnginesColorChanged();
        }, "");
    }
    PRINT_TIMING_LINE("t1", t);
}
