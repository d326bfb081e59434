#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QSpinBox>
#include <QTimer>
#include <QTabBar>

#include <new>
#include <stdexcept>

#include "common/qt/dialogs/dialog_tutorial.h"
#include "common/qt/main_window/dock_widgets.h"
#include "common/qt/canvas/glwidget.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/layers/panel_layers.h"
#include "common/core/dpi_manager.h"
#include "debug/dbg.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "animation/animation_manager.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "settings/application_info.h"
#include "scoped_dpi.h"
#include "test_support.h"
#include "undo/action.h"

namespace {

QDockWidget* dock_named(MainWindow& window, char const* name)
{
    for (QDockWidget* dock : window.GetDocks())
        if (dock->objectName() == name)
            return dock;
    return nullptr;
}

std::vector<QString> visible_docks(MainWindow& window)
{
    std::vector<QString> names;
    for (QDockWidget* dock : window.GetDocks())
        if (dock->isVisible())
            names.push_back(dock->objectName());
    return names;
}

QString tutorial_key()
{
    return "tutorial/shown_v" + ApplicationInfoBase::GetVersionString();
}

// The key the first show of this version stores, set beforehand.
void mark_tutorial_shown()
{
    Settings settings;
    settings.setValue(tutorial_key(), true);
}

bool send_tab(MainWindow& window, bool autoRepeat = false)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString("\t"), autoRepeat);
    return window.OnKeyPress(&tab);
}

} // namespace

TEST(MainWindow, WithoutSettingsOpensAtTheFirstSizeThenMaximisedWithTheDefaultDockLayout)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    EXPECT_FALSE(window.HasSavedWindowState());
    // The timeline below the canvas adds its own height.
    QDockWidget* const timeline = window.findChild<QDockWidget*>("DockTimeline");
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(window.width(), 1270);
    EXPECT_GE(window.height() - 690, timeline->minimumSizeHint().height());
    EXPECT_EQ(window.dockWidgetArea(timeline), Qt::BottomDockWidgetArea);
    EXPECT_EQ(timeline->windowTitle(), "Timeline");
    // It is no panel: the Window menu offers no entry for it.
    EXPECT_EQ(std::count(window.GetDocks().begin(), window.GetDocks().end(), timeline), 0);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(window.GetPanelBrushes()->IsPressedOnDock()) << "no saved layout holds the tools panel's layout";

    struct Row
    {
        char const* name;
        char const* title;
        Qt::DockWidgetArea area;
    };
    Row const rows[] = {
        {"DockTools", "Tools", Qt::LeftDockWidgetArea},         {"DockProperties", "Properties", Qt::LeftDockWidgetArea},
        {"DockNavigator", "Navigator", Qt::RightDockWidgetArea}, {"DockTilt", "Tilt", Qt::RightDockWidgetArea},
        {"DockGradients", "Color", Qt::RightDockWidgetArea},     {"DockColors", "Color Set", Qt::RightDockWidgetArea},
        {"DockLayers", "Layers", Qt::RightDockWidgetArea},
    };
    ASSERT_EQ(window.GetDocks().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        QDockWidget* const dock = window.GetDocks()[i];
        EXPECT_EQ(dock->objectName(), rows[i].name);
        EXPECT_EQ(dock->windowTitle(), rows[i].title);
        EXPECT_EQ(window.dockWidgetArea(dock), rows[i].area) << rows[i].name;
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
        EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
        EXPECT_NE(dock->widget(), nullptr) << "an empty dock still holds a content widget";
    }
    QDockWidget* const tilt = dock_named(window, "DockTilt");
    EXPECT_EQ(tilt->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* const properties = qobject_cast<DockWidget*>(dock_named(window, "DockProperties"));
    EXPECT_EQ(properties->GetTitlebarWidget()->GetTitle(), QString());
    EXPECT_TRUE(window.tabifiedDockWidgets(dock_named(window, "DockNavigator")).contains(tilt));
    EXPECT_TRUE(window.tabifiedDockWidgets(dock_named(window, "DockGradients")).contains(dock_named(window, "DockColors")));

    // Tools above Properties on the left.
    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.isVisible(); }));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_LT(dock_named(window, "DockTools")->y(), dock_named(window, "DockProperties")->y());
    // Navigator and Color are the tabs in front.
    QStringList front;
    for (QTabBar* bar : window.findChildren<QTabBar*>())
        if (bar->count() == 2)
            front << bar->tabText(bar->currentIndex());
    front.sort();
    EXPECT_EQ(front, (QStringList{"Color", "Navigator"}));
}

TEST(MainWindow, TabHidesTheVisibleDocksAndRestoresTheSameLayoutWithTheShowPanelsCheckFollowing)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    // Keys reach the window's handling once the painter core exists.
    rig.canvas->SetUpCore();
    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.isVisible(); }));
    rig.canvas->setFocus();
    QCoreApplication::processEvents();
    window.UpdateShowPanelsCheck();
    QAction* const check = window.GetShowPanelsAction();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());

    std::vector<QString> const before = visible_docks(window);
    std::vector<QRect> geometries;
    for (QDockWidget* dock : window.GetDocks())
        geometries.push_back(dock->geometry());

    EXPECT_TRUE(send_tab(window));
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible_docks(window).empty());
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(window.ArePanelsHiddenByToggle());

    EXPECT_FALSE(send_tab(window, true)) << "an auto-repeated Tab toggles nothing";
    EXPECT_TRUE(visible_docks(window).empty());

    EXPECT_TRUE(send_tab(window));
    ASSERT_TRUE(process_events_until([&] { return visible_docks(window) == before; }));
    EXPECT_TRUE(check->isChecked());
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        if (window.GetDocks()[i]->isVisible()) {
            EXPECT_EQ(window.GetDocks()[i]->geometry(), geometries[i]) << window.GetDocks()[i]->objectName().toStdString();
        }
    }

    // With the focus in a text field Tab belongs to it.
    auto* const field = new QLineEdit(window.GetDocks()[0]->widget());
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == field; }));
    EXPECT_FALSE(send_tab(window));
    EXPECT_EQ(visible_docks(window), before);
    // The menu entry moves the focus to the canvas first, so it toggles.
    check->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible_docks(window).empty());
    EXPECT_FALSE(check->isChecked());
    check->trigger();
    EXPECT_TRUE(process_events_until([&] { return visible_docks(window) == before; }));
}

TEST(MainWindow, AfterEveryPanelIsClosedByHandTheToggleShowsAllSeven)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.isVisible(); }));
    rig.canvas->setFocus();
    EXPECT_TRUE(window.TogglePanels());
    EXPECT_TRUE(window.ArePanelsHiddenByToggle());
    // The user opens one panel and closes it again: no panel is left.
    QDockWidget* const layers = dock_named(window, "DockLayers");
    layers->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.GetShowPanelsAction()->isChecked());
    layers->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.ArePanelsHiddenByToggle());
    EXPECT_FALSE(window.GetShowPanelsAction()->isChecked());

    EXPECT_TRUE(window.TogglePanels());
    QCoreApplication::processEvents();
    for (QDockWidget* dock : window.GetDocks())
        EXPECT_FALSE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_TRUE(window.GetShowPanelsAction()->isChecked());
}

TEST(MainWindow, GeometryIsStoredOnlyWhileTheWindowIsNeitherMaximisedNorFullScreen)
{
    // A geometry an earlier window stored would read as this one's.
    Settings().clear();
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    auto stored = [] {
        Settings settings;
        return settings.value("mainwindow/geometry").toByteArray();
    };
    // The store runs on the painter thread; an empty run behind it waits for it.
    auto flush = [&] {
        QCoreApplication::processEvents();
        rig.canvas->Run([] {});
    };

    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.isMaximized(); }));
    flush();
    EXPECT_TRUE(stored().isEmpty());

    // Tall enough for the docks: the timeline below the canvas adds its rows.
    window.showNormal();
    window.resize(780, 650);
    ASSERT_TRUE(process_events_until([&] { return !window.isMaximized() && window.size() == QSize(780, 650); }));
    flush();
    QByteArray const normal = stored();
    ASSERT_FALSE(normal.isEmpty());

    window.showMaximized();
    ASSERT_TRUE(process_events_until([&] { return window.isMaximized(); }));
    flush();
    EXPECT_EQ(stored(), normal);
    window.showFullScreen();
    ASSERT_TRUE(process_events_until([&] { return window.isFullScreen(); }));
    flush();
    EXPECT_EQ(stored(), normal);
    EXPECT_GT(rig.canvas->mWholeUpdates, 0);
}

TEST(MainWindow, FirstStartOfAVersionShowsTheTutorialInsteadOfTheNewArtworkDialog)
{
    MessageCapture messages;
    WindowRig rig(true, PainterFactory(), true);
    MainWindow& window = *rig.window;
    auto* const dialog = new CountingDialog(&window);
    window.SetDialogNewArtwork(dialog);
    ASSERT_TRUE(window.IsShowNewArtworkAtStart());

    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.GetDialogTutorial()->isVisible(); }));
    window.GetDialogTutorial()->close();
    EXPECT_TRUE(Settings().value(tutorial_key()).toBool());
    rig.canvas->Run([p = rig.canvas->painter()] { p->mLoop.mBeforeMainLoopEvents.Process(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->mRuns, 0);
    EXPECT_TRUE(window.IsShowNewArtworkAtStart()) << "the offer waits for a later show";

    // The next show offers the dialog once, when the painter's core is
    // there (and no auto-saved artwork was recovered).
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IsShowNewArtworkAtStart());
    rig.canvas->Run([p = rig.canvas->painter()] { p->mLoop.mBeforeMainLoopEvents.Process(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->mRuns, 0) << "offered before the painter's core";
    rig.canvas->SetUpCore();
    ASSERT_TRUE(process_events_until([&] { return dialog->mRuns == 1; }));
    window.hide();
    window.show();
    rig.canvas->Run([p = rig.canvas->painter()] { p->mLoop.mBeforeMainLoopEvents.Process(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->mRuns, 1);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(window.GetDialogTutorial()->isVisible()) << "shown once a version";
}

// The splash of a start stood behind the new-artwork dialog, covered.
TEST(MainWindow, TheNewArtworkOfferWaitsForTheSplashToClose)
{
    WindowRig rig(true, PainterFactory(), true);
    mark_tutorial_shown();
    MainWindow& window = *rig.window;
    auto* const dialog = new CountingDialog(&window);
    window.SetDialogNewArtwork(dialog);
    rig.canvas->SetSplashShown(true);
    window.show();
    rig.canvas->SetUpCore();
    process_events_until([&] { return dialog->mRuns > 0; }, 300);
    EXPECT_EQ(dialog->mRuns, 0) << "offered while the splash was up";
    window.SplashScreenOnClose();
    ASSERT_TRUE(process_events_until([&] { return dialog->mRuns == 1; }));
    // A second close report offers nothing more.
    window.SplashScreenOnClose();
    process_events_until([] { return false; }, 100);
    EXPECT_EQ(dialog->mRuns, 1);
}

// The file asked for at start is what the user sees first: neither the
// welcome of a first start nor the new-artwork offer comes before it, and the
// welcome waits for a start without a file.
TEST(MainWindow, AFileGivenAtStartKeepsTheWelcomeAndTheNewArtworkOfferAway)
{
    MessageCapture messages;
    WindowRig rig(true, PainterFactory(), true);
    MainWindow& window = *rig.window;
    auto* const dialog = new CountingDialog(&window);
    window.SetDialogNewArtwork(dialog);
    window.ParseArgs({"vellora", "-disable-debug", "/nowhere/harbour.vel"});
    Dbg::GetInstance().SetEnabled(true);
    window.show();
    rig.canvas->SetUpCore();
    ASSERT_TRUE(messages.WaitFor(1, 20000));
    process_events_until([] { return false; }, 200);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "File does not exist: '/nowhere/harbour.vel'.");
    EXPECT_EQ(dialog->mRuns, 0);
    EXPECT_FALSE(Settings().value(tutorial_key(), false).toBool());
}

TEST(MainWindow, ClosingStoresTheWindowStateAndResetToDefaultKeepsOnlyFullScreen)
{
    mark_tutorial_shown();
    {
        WindowRig rig(false);
        rig.window->show();
        ASSERT_TRUE(process_events_until([&] { return rig.window->isMaximized(); }));
        EXPECT_TRUE(rig.window->close());
    }
    {
        Settings settings;
        EXPECT_FALSE(settings.value("mainwindow/windowState").toByteArray().isEmpty());
        EXPECT_TRUE(settings.value("mainwindow/maximized").toBool());
        EXPECT_FALSE(settings.value("mainwindow/fullscreen").toBool());
    }
    WindowRig rig(false);
    EXPECT_TRUE(rig.window->HasSavedWindowState());
    EXPECT_FALSE(rig.window->GetPanelBrushes()->IsPressedOnDock());
    rig.window->show();
    ASSERT_TRUE(process_events_until([&] { return rig.window->isMaximized(); }));
    rig.window->showNormal();
    ASSERT_TRUE(process_events_until([&] { return !rig.window->isMaximized(); }));
    // The message box of the reset is closed as soon as it runs.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    rig.window->SetDefault();
    EXPECT_TRUE(rig.window->close());
    Settings settings;
    EXPECT_FALSE(settings.contains("mainwindow/windowState"));
    EXPECT_TRUE(settings.value("mainwindow/maximized").toBool()) << "not overwritten by the normal window";
    EXPECT_TRUE(settings.contains("mainwindow/fullscreen"));
}

TEST(MainWindow, ToggleFullscreenTwiceReturnsToTheStateBefore)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    Qt::WindowStates const before = window.windowState();
    window.ToggleFullscreen();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    window.ToggleFullscreen();
    EXPECT_EQ(window.windowState(), before);
}

TEST(MainWindow, DpiChangesSetPanelAndTitleBarMarginsAndTheDocksMinimumSizes)
{
    // The sizes are given for a 72 DPI screen.
    ScopedDpi dpi(ScopedDpi::Base);
    WindowRig rig;
    MainWindow& window = *rig.window;
    struct Case
    {
        float multiplier;
        int panel, title;
        QSize tools;
        int colourSide;
    };
    for (Case const c : {Case{1.0f, 2, 3, QSize(212, 162), 200}, Case{2.0f, 4, 6, QSize(424, 324), 400}}) {
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        QCoreApplication::processEvents();
        for (QDockWidget* dock : window.GetDocks()) {
            EXPECT_EQ(dock->widget()->contentsMargins(), QMargins(c.panel, c.panel, c.panel, c.panel));
            auto* const titlebar = qobject_cast<TitlebarWidget*>(dock->titleBarWidget());
            ASSERT_NE(titlebar, nullptr);
            EXPECT_EQ(titlebar->layout()->contentsMargins(), QMargins(c.title, c.title, c.title, c.title));
        }
        auto* const tools = static_cast<DockWidgetTools*>(window.GetDocks()[0]);
        EXPECT_EQ(tools->GetMinimumDockSize(), c.tools) << "the tools panel starts in its block layout";
        auto* const colour = static_cast<DockWidgetGradients*>(window.GetDocks()[4]);
        int const titleHeight = colour->titleBarWidget()->height();
        EXPECT_EQ(colour->GetMinimumDockSize(), QSize(c.colourSide, titleHeight + c.colourSide));
        auto* const tilt = static_cast<DockWidgetTilt*>(window.GetDocks()[3]);
        EXPECT_EQ(tilt->GetMinimumDockSize().width(), c.colourSide * 140 / 200);
    }
}

TEST(MainWindow, PressAndReleaseOnTheToolsDockTitleBarHoldTheToolsLayoutOnlyWhileDocked)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    auto* const dock = static_cast<DockWidgetTools*>(rig.window->GetDocks()[0]);
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    panel->SetPressedOnDock(false);
    QWidget* const titlebar = dock->titleBarWidget();
    auto press = [&](QEvent::Type type) {
        QMouseEvent event(type, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(titlebar, &event);
    };
    press(QEvent::MouseButtonPress);
    EXPECT_TRUE(panel->IsPressedOnDock());
    press(QEvent::MouseButtonRelease);
    EXPECT_FALSE(panel->IsPressedOnDock());

    dock->setFloating(true);
    press(QEvent::MouseButtonPress);
    EXPECT_FALSE(panel->IsPressedOnDock()) << "a floating tools dock never sets the flag";
}

TEST(MainWindow, FocusWithinAComboBoxKeepsUndoMergingAndFocusElsewhereEndsIt)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore();
    auto* const combo = new QComboBox(&window);
    auto* const spin = new QSpinBox(&window);
    window.AddFocusGroup({combo, combo->view()});

    struct TestAction : Action
    {
        TestAction() : Action(1) {}
        void Undo() override {}
        void Redo() override {}
        void PrintName() const override {}
        int GetType() const override { return 1; }
        int WorksOnLayerWithId() const override { return 0; }
    };
    Actions* const actions = rig.canvas->painter()->GetActions();
    auto open_action = [&] {
        rig.canvas->Run([actions] {
            actions->Add(new TestAction);
            actions->GetCurrentAction()->mOpenForMerging = true;
        });
    };
    auto still_open = [&] {
        bool open = false;
        rig.canvas->Run([&] { open = actions->GetCurrentAction()->mOpenForMerging; });
        return open;
    };

    open_action();
    window.OnFocusChanged(combo, combo->view());
    window.OnFocusChanged(combo->view(), combo);
    EXPECT_TRUE(still_open());
    window.OnFocusChanged(spin, rig.canvas);
    EXPECT_FALSE(still_open());
    open_action();
    window.OnFocusChanged(nullptr, combo);
    EXPECT_FALSE(still_open()) << "focus coming from nowhere is a change of place";
}

TEST(MainWindow, ProcessingStartAndEndRestoreTheCanvasCursorFlagAndTheOverrideCursor)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    int finished = 0;
    QObject::connect(rig.canvas->painter(), &PainterQtInterface::ProcessingFinish, &window, [&] { ++finished; },
                     Qt::DirectConnection);
    for (bool const shown : {true, false}) {
        rig.canvas->mCursorShown = shown;
        emit window.ProcessingStart("Saving", "Saving the artwork", "Saved");
        EXPECT_TRUE(window.IsProcessing());
        EXPECT_FALSE(rig.canvas->mCursorShown);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        emit window.ProcessingEnd();
        EXPECT_FALSE(window.IsProcessing());
        EXPECT_EQ(rig.canvas->mCursorShown, shown);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(finished, 2);
}

TEST(MainWindow, ASecondProcessingEndOfOneJobRestoresNothingMore)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    int finished = 0;
    QObject::connect(rig.canvas->painter(), &PainterQtInterface::ProcessingFinish, &window, [&] { ++finished; },
                     Qt::DirectConnection);
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    emit window.ProcessingStart("Saving", "Saving the artwork", "Saved");
    emit window.ProcessingEnd();
    emit window.ProcessingEnd();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the cursor set before the job stays";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(finished, 1);
}

TEST(MainWindow, AWindowClosedDuringAJobTakesBackItsWaitCursor)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        WindowRig rig;
        emit rig.window->ProcessingStart("Saving", "Saving the artwork", "Saved");
        ASSERT_TRUE(rig.window->IsProcessing());
        rig.window.reset();
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the cursor set before the job stays";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, AFailingPartSurfacesAsUnableToInitializeWithTheCause)
{
    try {
        MainWindow window([](QWidget*) -> CanvasWidgetInterface* { throw std::bad_alloc(); });
        FAIL() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to initialize the application.\n\nError: Not enough memory");
    }
}

TEST(MainWindow, WorkWaitingForThePainterCoreRunsInOrderOnceItExistsThenAtOnce)
{
    WindowRig rig;
    std::vector<int> order;
    rig.window->RequirePainterCoreInitialized([&] { order.push_back(1); });
    rig.window->RequirePainterCoreInitialized([&] { order.push_back(2); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.empty());
    rig.canvas->SetUpCore();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    rig.window->RequirePainterCoreInitialized([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainWindow, TheTimelineTakesThePainterOnceReadyAndItsSceneSettingsOpenTheResizeDialog)
{
    WindowRig rig;
    TimelineDock* const dock = rig.window->GetTimelineDock();
    ASSERT_NE(dock, nullptr);
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mCurrentFrame = a.mMaxFrame;
    // Before the core is ready the painter's requests reach nothing.
    emit rig.window->GetPainter()->NextFrame_signal();
    QCoreApplication::processEvents();
    EXPECT_EQ(a.mCurrentFrame, a.mMaxFrame);
    rig.canvas->SetUpCore();
    emit rig.window->GetPainter()->NextFrame_signal();
    EXPECT_TRUE(process_events_until([&] { return a.mCurrentFrame == a.mMinFrame; }));

    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = rig.window->GetDialogResizeArtwork()->isVisible();
        rig.window->GetDialogResizeArtwork()->reject();
    });
    dock->findChild<QPushButton*>("buttonOpenSettings")->click();
    EXPECT_TRUE(opened);
    a.mCurrentFrame = 1;
}

TEST(MainWindow, TheProgramsCanvasIsTheCanvasWidgetInTheMiddleAndItsPainterIsTheWindows)
{
    Settings().clear();
    MainWindow window;
    auto* const canvas = qobject_cast<GLWidget*>(window.centralWidget());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(window.GetCanvas()->GetWidget(), canvas);
    EXPECT_EQ(window.GetPainter(), canvas->GetPainter());
    EXPECT_EQ(canvas->focusPolicy(), Qt::ClickFocus);
    // The display switches reach the widget.
    window.TurnCursorOnOff();
    EXPECT_FALSE(canvas->ShowCursorGet());
    window.TurnDotsOnOff();
    EXPECT_FALSE(canvas->ShowDotsGet());
}

TEST(MainWindow, PanelControlsGiveUpTabFocusSoTabStaysFreeForThePanels)
{
    WindowRig rig;
    int controls = 0;
    for (QDockWidget* dock : rig.window->GetDocks())
        for (QWidget* widget : dock->widget()->findChildren<QWidget*>()) {
            ++controls;
            // Editable spin boxes are what Tab moves between.
            auto* const spin = qobject_cast<QAbstractSpinBox*>(widget);
            if (spin && !spin->isReadOnly()) {
                EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << widget->objectName().toStdString();
                continue;
            }
            EXPECT_FALSE(widget->focusPolicy() & Qt::TabFocus) << widget->objectName().toStdString();
        }
    EXPECT_GT(controls, 15) << "the tool buttons, the colour button and the layer list are there";
    // A button keeps its click focus.
    EXPECT_TRUE(rig.window->GetPanelLayers()->GetUi()->buttonNew->focusPolicy() & Qt::ClickFocus);
}

// The keyboard table is one for the process; a window that went left its
// tool keys in it, and B (the last brush) was still taken for it.
TEST(MainWindow, AClosedWindowLeavesNoneOfItsCommandsOrToolKeysInTheKeyboardTable)
{
    KeyboardActionManager& keys = KeyboardActionManager::GetInstance();
    auto const takes_b = [&keys] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
        bool const taken = keys.HandleKeyPress(&press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier);
        keys.HandleKeyRelease(&release);
        return taken;
    };
    {
        auto first = std::make_unique<WindowRig>();
        ASSERT_NE(keys.GetAction("select_last_brush"), nullptr);
        ASSERT_NE(keys.GetAction("menuFile_new"), nullptr);
        EXPECT_TRUE(takes_b());
        // A window opened since owns the table: the first one going leaves it.
        WindowRig second(false);
        first.reset();
        EXPECT_NE(keys.GetAction("select_last_brush"), nullptr);
        EXPECT_NE(keys.GetAction("menuFile_new"), nullptr);
    }
    EXPECT_EQ(keys.GetAction("select_last_brush"), nullptr);
    EXPECT_EQ(keys.GetAction("menuFile_new"), nullptr);
    EXPECT_TRUE(keys.GetCategoryList().isEmpty());
    EXPECT_FALSE(takes_b());
}

// At a first start the window's docks share its height; each dock, brought
// to the front of its tab group, shows every one of its controls whole.
// The Color Set dock used to show its sets' list and buttons as a strip a
// few pixels high.
TEST(MainWindow, AtAFirstStartEveryDockShowsItsControlsWhole)
{
    mark_tutorial_shown();
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore();
    window.showNormal();
    struct Size
    {
        char const* what;
        QSize size;
    };
    for (Size const& s : {Size{"the first size", QSize(1270, 690)}, Size{"the minimum", window.minimumSizeHint()}}) {
        window.resize(s.size.expandedTo(window.minimumSize()));
        for (QDockWidget* const dock : window.GetDocks()) {
            dock->raise();
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            if (!dock->isVisible())
                continue;
            std::vector<QWidget*> controls;
            for (QWidget* const w : dock->findChildren<QWidget*>()) {
                bool const control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)
                                     || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
                if (control && w->isVisible() && !qobject_cast<QTabBar*>(w->parentWidget()))
                    controls.push_back(w);
            }
            // The Tilt panel holds only its drawn view.
            if (dock->objectName() != "DockTilt")
                EXPECT_FALSE(controls.empty()) << s.what << ": " << dock->objectName().toStdString();
            for (QWidget* const control : controls) {
                EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect())
                    << s.what << ": " << dock->objectName().toStdString() << " "
                    << control->objectName().toStdString() << " " << control->metaObject()->className();
            }
        }
    }
}
