#include "common/qt/main_window/main_window.h"

#include "common/qt/colors/panel_colors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

#include "common/painter/images/palette.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/main_window/artwork_saver.h"
#include "common/qt/dialogs/dialog_tutorial.h"
#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/online/dialog_about.h"
#include "common/qt/online/dialog_feedback.h"
#include "common/qt/online/dialog_publish.h"
#include "common/qt/online/dialog_publish_preferences.h"
#include "common/qt/online/dialog_update_checker.h"
#include "common/qt/presets/gui_new_brush_icon.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/tools/panel_controls.h"
#include "common/qt/tools/tool_keyboard_actions.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/timeline/timeline_keyboard_actions.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/canvas/transform_overlay.h"
#include "common/qt/toolkit/button_icon_states.h"
#include "common/core/color_qt.h"
#include "common/core/dpi_manager.h"
#include "common/core/lambda_connector.h"
#include "common/core/messages.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/stylesheet_manager.h"
#include "fileformats/auto_saver.h"
#include "network/language_update_checker.h"
#include "settings/application_info.h"
#include "parameters/diagnostics.h"
#include "parameters/exec_in_thread.h"
#include "parameters/painter_keep_state.h"
#include "settings/settings.h"
#include "undo/actions.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// An old-style connection made only when both ends have the member, so that
// a part of the program that is not there yet costs no warning.
void connect_if_present(QObject* sender, char const* signal, QObject* receiver, char const* member)
{
    if (!sender || !receiver)
        return;
    QByteArray const signalName = QMetaObject::normalizedSignature(signal + 1);
    QByteArray const memberName = QMetaObject::normalizedSignature(member + 1);
    QMetaObject const* const target = receiver->metaObject();
    bool const isSignal = member[0] == '2';
    if (sender->metaObject()->indexOfSignal(signalName) < 0
        || (isSignal ? target->indexOfSignal(memberName) : target->indexOfMethod(memberName)) < 0)
        return;
    QObject::connect(sender, signal, receiver, member);
}

} // namespace

MainWindow::MainWindow(CanvasFactory const& canvasFactory)
    : QMainWindow(nullptr, Qt::WindowFlags())
{
    set_dialog_parent(this);
    try {
        Settings settings;
        settings.BeginGroup("general");
        mShowNewArtworkAtStart = settings.GetValue("show_new_artwork", true).toBool();
        settings.endGroup();
        mHasSavedWindowState = settings.contains("mainwindow/windowState");
        mTutorialShownBefore =
            settings.GetValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), false).toBool();

        SteadyClock::time_point t = SteadyClock::now();
        createDockWindows();
        PRINT_TIMING_LINE("t2", t);

        t = SteadyClock::now();
        // The timeline below the canvas adds its height: the canvas keeps its room.
        resize(1270, 690 + (mTimelineDock ? mTimelineDock->sizeHint().height() : 0));
        PRINT_TIMING_LINE("t3", t);

        t = SteadyClock::now();
        mGLWidget = canvasFactory ? canvasFactory(this) : create_canvas_widget(this);
        mPainter = mGLWidget->GetPainter();
        std::shared_ptr<PanelFlags> const flags = mPanelFlags;
        mGLWidget->SetPanelsChanging([flags] { return flags->changingAll || flags->hiddenWhilePainting; },
                                     [flags] { flags->changingAll = false; });
        mFileNames = new ArtworkFileNames(this, dynamic_cast<Painter*>(mPainter), this);
        InstallPainterCallbacks();
        ConnectPainter();
        PRINT_TIMING_LINE("t4", t);

        t = SteadyClock::now();
        connect_if_present(mPanelGradients, SIGNAL(ParametersChanged()), mPainter, SLOT(OnPaletteChanged()));
        PRINT_TIMING_LINE("t5", t);

        t = SteadyClock::now();
        QWidget* const canvasWidget = mGLWidget->GetWidget();
        connect_if_present(canvasWidget, SIGNAL(PaintingStarted()), this, SLOT(OnPaintingStarted()));
        connect_if_present(canvasWidget, SIGNAL(PointerPaintingSignal(QPointF)), this,
                           SLOT(OnPointerPainting(QPointF)));
        connect_if_present(canvasWidget, SIGNAL(PaintingFinished()), this, SLOT(OnPaintingFinished()));
        setCentralWidget(canvasWidget);
        PRINT_TIMING_LINE("t7", t);

        t = SteadyClock::now();
        SetCurrentFilename(QString());
        PRINT_TIMING_LINE("t8", t);

        t = SteadyClock::now();
        createDialogs();
        PRINT_TIMING_LINE("t10", t);

        t = SteadyClock::now();
        createMenu();
        mFileNames->UpdateRecentFilesMenu();
        PRINT_TIMING_LINE("t11", t);
        mDialogUpdateChecker->Check();

        t = SteadyClock::now();
        mGLWidget->GetWidget()->setFocus(Qt::OtherFocusReason);
        PRINT_TIMING_LINE("t12", t);

        t = SteadyClock::now();
        settings.BeginGroup("mainwindow");
        restoreGeometry(settings.value("geometry").toByteArray());
        restoreState(settings.value("windowState").toByteArray(), 0);
        if (settings.GetValue("maximized", true).toBool())
            setWindowState(windowState() | Qt::WindowMaximized);
        if (settings.GetValue("fullscreen", false).toBool())
            setWindowState(windowState() | Qt::WindowFullScreen);
        settings.endGroup();
        PRINT_TIMING_LINE("t13", t);

        KeyboardActionManager::GetInstance().Init(mMenuBar, mPainter);
        add_tool_keyboard_actions(mPainter);
        if (mTimelineDock) {
            add_timeline_keyboard_actions(mTimelineDock);
            mTimelineDock->UpdateShortcutTooltips();
        }
        if (mPanelBrushes)
            mPanelBrushes->UpdateShortcutTooltips();
        if (mPanelControls)
            mPanelControls->UpdateShortcutTooltips();
        if (mPanelGradients)
            mPanelGradients->UpdateShortcutTooltips();
        if (mPanelLayers)
            mPanelLayers->UpdateShortcutTooltips();
        if (mPanelNavigator)
            mPanelNavigator->UpdateShortcutTooltips();
        if (mPanelColors)
            mPanelColors->UpdateShortcutTooltips();

        connect_if_present(mPainter, SIGNAL(Remove_signal()), this, SLOT(OnRemove()));
        QPointer<MainWindow> self(this);
        mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int) {
            if (self)
                self->OnDpiChanged();
        }, true);

        t = SteadyClock::now();
        setUnifiedTitleAndToolBarOnMac(true);
        setAcceptDrops(true);
        PRINT_TIMING_LINE("t9", t);

        for (QWidget* const widget : findChildren<QWidget*>()) {
            widget->setAttribute(Qt::WA_MacShowFocusRect, false);
            if (auto* const button = qobject_cast<QPushButton*>(widget))
                setup_button_icon_states(button);
            else if (auto* const combo = qobject_cast<QComboBox*>(widget))
                AddFocusGroup({combo, combo->view()});
        }

        mKeyRouting = std::make_unique<KeyRouting>(dynamic_cast<Painter*>(mPainter), this);
        mKeyRouting->InitSliderKeys();
        mKeyRouting->InitSpinBoxKeys();
        qApp->installEventFilter(new UndoKeysToArtwork(this));

        StylesheetManager::GetInstance().Reload();
    } catch (std::exception const& e) {
        DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
        // As in the destructor: the painter thread ends before the panels go.
        mDestroying = true;
        mKeyRouting.reset();
        if (mPainter)
            KeyboardActionManager::GetInstance().Release(mPainter);
        if (mFileNames)
            mFileNames->SetPainter(nullptr);
        if (mGLWidget) {
            QWidget* const canvas = mGLWidget->GetWidget();
            mGLWidget = nullptr;
            mPainter = nullptr;
            delete canvas;
        }
        throw std::runtime_error(
            tr("Unable to initialize the application.\n\nError: %1").arg(exception_to_string(e)).toUtf8().toStdString());
    }
}

MainWindow::~MainWindow()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    // A job still running keeps the wait cursor it set, application-wide;
    // its end finds no window to take it back.
    if (mProcessing) {
        mProcessing = false;
        QGuiApplication::restoreOverrideCursor();
    }
    // The canvas widget ends the painter thread; the painter's colour and
    // layer hooks reach the panels, which would otherwise go first. Events
    // that still arrive meanwhile find no painter.
    mDestroying = true;
    mKeyRouting.reset();
    // The commands and tool keys this window added reach its menus and painter.
    if (mPainter)
        KeyboardActionManager::GetInstance().Release(mPainter);
    if (mPanelBrushes)
        mPanelBrushes->SetPainter(nullptr);
    if (mPanelControls)
        mPanelControls->SetPainter(nullptr);
    if (mPanelGradients)
        mPanelGradients->SetPainter(nullptr, nullptr);
    if (mPanelColors)
        mPanelColors->SetPainter(nullptr, nullptr);
    if (mPanelLayers)
        mPanelLayers->SetPainter(nullptr);
    // Saved-state changes the painter sent are still queued for the names.
    if (mFileNames)
        mFileNames->SetPainter(nullptr);
    AutoSaver::GetInstance().Detach(mPainter);
    mPainter = nullptr;
    if (mGLWidget) {
        QWidget* const canvas = mGLWidget->GetWidget();
        mGLWidget = nullptr;
        delete canvas;
    }
    if (dialog_parent() == this)
        set_dialog_parent(nullptr);
}

void MainWindow::InstallPainterCallbacks()
{
    auto* const painter = dynamic_cast<Painter*>(mPainter);
    if (!painter)
        return;
    QPointer<PanelGradients> gradients(mPanelGradients);
    QPointer<PanelLayers> layers(mPanelLayers);
    QThread* const gui = thread();
    painter->mGetGradientFunc = [gradients]() { return gradients ? gradients->GetGradient() : Gradient(); };
    painter->mSetGradientFunc = [gradients, gui](Gradient const& gradient) {
        Gradient const copy(gradient);
        exec_in_thread(gui, [gradients, copy] {
            if (gradients)
                gradients->SetGradient(copy);
        }, true, "");
    };
    painter->mSetBasicColorFunc = [this, painter](QColor const& colour) { SetBasicColorFromPainter(painter, colour); };
    painter->mSelectCurrentLayerFunc = [layers]() {
        if (layers)
            layers->SelectCurrentLayer();
    };
}

void MainWindow::SetBasicColorFromPainter(PainterQtInterface* painter, QColor const& colour)
{
    QColor opaque(colour);
    opaque.setAlpha(255);
    if (ToolManager* const tools = painter->GetBrushManager())
        if (tools->mSelectedId == ToolId::PICK_COLOR && tools->IsBrushHeld())
            tools->mHeldId = tools->mLastPaintId.load();
    std::shared_ptr<BasicColorRequest const> request;
    if (Palette* const palette = painter->GetPalette()) {
        palette->SetBasicColor(qcolor_to_color(opaque));
        request = palette->GetBasicColorRequest();
    }
    QPointer<PanelGradients> gradients(mPanelGradients);
    exec_in_thread(gradients ? gradients->thread() : nullptr, [gradients, opaque, request] {
        // Colours set on the painter thread arrive here after the ones set
        // here: the swatch shows the latest, the one the brushes paint with.
        if (gradients)
            gradients->SetBasicColor(request ? color_to_qcolor(request->Get()) : opaque);
    }, true, "");
}

void MainWindow::ConnectPainter()
{
    QObject* const painter = mPainter;
    QObject* const canvas = mGLWidget->GetWidget();
    PainterQtInterface* const hooks = mPainter;
    QThread* const gui = thread();
    QPointer<MainWindow> self(this);

    // Signals in the painter's thread reach the window on the GUI thread,
    // carrying the painter's undo-recording state with them.
    auto onGuiThread = [hooks, gui](std::function<void()> const& function) {
        return [hooks, gui, function] {
            if (QThread::currentThread() == gui)
                function();
            else
                exec_in_thread_keepstate(hooks, gui, function, "");
        };
    };

    connect(hooks, &PainterQtInterface::ColorClicked, hooks, [hooks](QColor) {
        ToolManager* const tools = hooks->GetBrushManager();
        if (tools && tools->mSelectedId == ToolId::PICK_COLOR && tools->IsBrushHeld())
            tools->mHeldId = tools->mLastPaintId.load();
    }, Qt::DirectConnection);

    connect(this, &MainWindow::ProcessingStart, this, &MainWindow::OnProcessingStart);
    connect(this, &MainWindow::ProcessingEnd, this, &MainWindow::OnProcessingEnd);

    LambdaConnectorHelper::Connect(painter, SIGNAL(PainterCoreInitialized()), onGuiThread([self] {
        if (self && !self->mDestroying)
            self->PainterCoreInitialized();
    }));
    LambdaConnectorHelper::Connect(painter, SIGNAL(PainterArtworkInitialized()), onGuiThread([self] {
        if (self && !self->mDestroying)
            self->PainterArtworkInitialized();
    }));

    connect_if_present(painter, SIGNAL(LayerChanged(int)), mPanelLayers, SLOT(LayerChanged(int)));
    connect_if_present(painter, SIGNAL(DrawingBrushIconModeChanged(bool)), mPanelGradients, SLOT(setDisabled(bool)));
    connect_if_present(painter, SIGNAL(DrawingBrushIconModeChanged(bool)), mPanelBrushes, SLOT(setDisabled(bool)));
    connect_if_present(painter, SIGNAL(DrawingBrushIconModeChanged(bool)), mPanelControls,
                       SLOT(DrawingBrushIconModeChanged(bool)));
    connect_if_present(painter, SIGNAL(DrawingBrushIconModeChanged(bool)), mPanelLayers, SLOT(setDisabled(bool)));
    connect_if_present(painter, SIGNAL(MouseClicked()), mPanelLayers, SLOT(SelectCurrentLayer()));
    connect_if_present(painter, SIGNAL(FpsChanged(float)), canvas, SLOT(UpdateFrameRatePainter(float)));
    connect(hooks, &PainterQtInterface::SavedStateChanged, mFileNames, &ArtworkFileNames::OnSavedStateChanged);

    QPointer<PanelGradients> gradients(mPanelGradients);
    LambdaConnectorHelper::Connect(painter, SIGNAL(DrawingStarted()), [hooks, gradients, gui] {
        ToolManager* const tools = hooks->GetBrushManager();
        if (!tools || !is_aquarelle_paint_tool(tools->mActiveId))
            return;
        exec_in_thread(gui, [gradients] {
            if (gradients)
                gradients->OnStrokeStarted();
        }, true, "");
    });
}

void MainWindow::createDialogs()
{
    mDialogTutorial = std::make_unique<DialogTutorial>(this);
    createPreferencesDialog();
    mDialogAbout = new DialogAbout(this);
    mDialogUpdateChecker = new DialogUpdateChecker(this);
    connect(mDialogUpdateChecker, &DialogUpdateChecker::GotUpdate, this,
            [this](DialogUpdateCheckerMode::Enum mode) { OnGotUpdate(int(mode)); });
    mDialogFeedback = new DialogFeedback(this);
    SetDialogPublish(new DialogPublish(mPainter, this));
    mFileNames->CreateFileDialogs();
    // The saver answers the Save as dialog, so it comes after it.
    mSaver = new ArtworkSaver(dynamic_cast<Painter*>(mPainter), mFileNames, this);
    mSaver->SetStopPlayback([this] { StopTimelinePlayback(); });
    // The saver's worker announces on the painter thread; the window's own
    // signals carry it to the processing slots.
    connect(mSaver, &ArtworkSaver::ProcessingStart, this, &MainWindow::ProcessingStart, Qt::DirectConnection);
    connect(mSaver, &ArtworkSaver::ProcessingEnd, this, &MainWindow::ProcessingEnd, Qt::DirectConnection);
    createArtworkDialogs();
}

void MainWindow::createMenu()
{
    MainWindowMenuTargets targets;
    targets.window = this;
    targets.painter = dynamic_cast<Painter*>(mPainter);
    targets.saver = mSaver;
    targets.panelLayers = mPanelLayers;
    targets.panelBrushes = mPanelBrushes;
    targets.panelColors = mPanelColors;
    targets.dialogTutorial = mDialogTutorial.get();
    targets.dialogPreferences = mDialogPreferences;
    targets.dialogFeedback = mDialogFeedback;
    targets.dialogAbout = mDialogAbout;
    targets.dialogPublish = mDialogPublish;
    targets.dialogPublishPreferences = new DialogPublishPreferences(this);
    // The Window menu's order, by the docks' names.
    char const* const docks[] = {"DockTools", "DockProperties", "DockGradients", "DockColors",
                                 "DockTilt",  "DockNavigator",  "DockLayers",    "DockTimeline"};
    std::vector<QDockWidget*> all = mDocks;
    if (mTimelineDock)
        all.push_back(mTimelineDock);
    for (std::size_t i = 0; i < targets.panels.size(); ++i)
        for (QDockWidget* const dock : all)
            if (dock->objectName() == docks[i])
                targets.panels[i] = dock->widget();

    mMenuBar = new QMenuBar(this);
    mMenu = new MainWindowMenu(targets, this);
    mMenu->Fill(mMenuBar);
    mActionShowPanels = mMenu->mActionShowPanels;
    mFileNames->SetRecentFileActions(mMenu->mRecentFileActions);
    setMenuBar(mMenuBar);
}

void MainWindow::SetCurrentFilename(QString const& fileName)
{
    mFileNames->SetCurrentFilename(fileName);
}

QString MainWindow::GetCurrentFilename() const
{
    return mFileNames->GetCurrentFilename();
}

void MainWindow::OnProcessingStart(QString title, QString text, QString doneText)
{
    QPointer<MainWindow> self(this);
    exec_in_thread(thread(), [self, title, text, doneText] {
        if (!self || !self->mGLWidget)
            return;
        self->mProcessingTitle = title;
        self->mProcessingText = text;
        self->mProcessingDoneText = doneText;
        // A job started inside another (a fallback set-up) shares its
        // indicator: one cursor, taken back by one end.
        if (self->mProcessing)
            return;
        self->mProcessing = true;
        self->mCursorShownBeforeProcessing = self->mGLWidget->IsCursorShown();
        self->mGLWidget->SetCursorShown(false);
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }, true, "");
}

void MainWindow::OnProcessingEnd()
{
    QPointer<MainWindow> self(this);
    exec_in_thread(thread(), [self] {
        // A second end of the same job must not take back another cursor.
        if (!self || !self->mProcessing || !self->mGLWidget)
            return;
        self->mProcessingTitle.clear();
        self->mProcessingText.clear();
        self->mProcessingDoneText.clear();
        self->mProcessing = false;
        QGuiApplication::restoreOverrideCursor();
        self->mGLWidget->SetCursorShown(self->mCursorShownBeforeProcessing);
        emit self->mPainter->ProcessingFinish();
    }, true, "");
}

bool MainWindow::PressedOn(QWidget* widget)
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    QWidget* const under = QApplication::widgetAt(QCursor::pos());
    return under && (under == widget || widget->isAncestorOf(under));
}

void MainWindow::OnFocusChanged(QWidget* old, QWidget* now)
{
    // The window coming active with the keyboard from nowhere or from another
    // window: Qt hands it to the first panel box, which would take Tab and the
    // keys meant for the canvas. A click on a box keeps it there; a click
    // elsewhere that made the window active does not.
    QWidget* const canvas = mGLWidget ? mGLWidget->GetWidget() : nullptr;
    if (canvas && now && now != canvas && (!old || old->window() != this) && now->window() == this
        && isActiveWindow() && !PressedOn(now)) {
        FocusCanvas();
        return;
    }
    if (!isActiveWindow())
        KeyboardActionManager::GetInstance().FinishCurrentAction();
    if (old && now) {
        auto const a = mFocusGroups.find(old);
        auto const b = mFocusGroups.find(now);
        if (a != mFocusGroups.end() && b != mFocusGroups.end() && a->second == b->second)
            return;
    }
    if (Actions* const actions = mPainter ? mPainter->GetActions() : nullptr)
        actions->DisallowMergeWithCurrent();
}

void MainWindow::AddFocusGroup(std::vector<QWidget*> const& widgets)
{
    for (QWidget* const widget : widgets)
        mFocusGroups[widget] = mFocusGroupCount;
    ++mFocusGroupCount;
}

bool MainWindow::OnKeyPress(QKeyEvent* event)
{
    return mKeyRouting && !mDestroying && mKeyRouting->OnKeyPress(event);
}

bool MainWindow::OnKeyRelease(QKeyEvent* event)
{
    return mKeyRouting && !mDestroying && mKeyRouting->OnKeyRelease(event);
}

void MainWindow::StopStroke()
{
    if (mGLWidget)
        mGLWidget->StopStroke();
}

bool MainWindow::OverlayKeyPress(QKeyEvent const& event)
{
    TransformOverlay* const overlay = mGLWidget ? mGLWidget->GetTransformOverlay() : nullptr;
    QKeyEvent copy(event);
    return overlay && overlay->HandleKeyPress(&copy);
}

bool MainWindow::OverlayKeyRelease(QKeyEvent const& event)
{
    TransformOverlay* const overlay = mGLWidget ? mGLWidget->GetTransformOverlay() : nullptr;
    QKeyEvent copy(event);
    return overlay && overlay->HandleKeyRelease(&copy);
}

bool MainWindow::IsNewBrushIconActive() const
{
    GuiNewBrushIcon* const capture = mGLWidget ? mGLWidget->GetNewBrushIcon() : nullptr;
    return capture && capture->IsActive();
}

void MainWindow::SaveNewBrushIcon()
{
    if (GuiNewBrushIcon* const capture = mGLWidget ? mGLWidget->GetNewBrushIcon() : nullptr)
        capture->Save();
}

void MainWindow::CancelNewBrushIcon()
{
    if (GuiNewBrushIcon* const capture = mGLWidget ? mGLWidget->GetNewBrushIcon() : nullptr)
        capture->Cancel();
}

void MainWindow::FocusCanvas()
{
    if (mGLWidget)
        mGLWidget->GetWidget()->setFocus(Qt::OtherFocusReason);
}
