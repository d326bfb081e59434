#include "common/painter/layers/transform_behaviour.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QCursor>
#include <QAbstractSpinBox>
#include <QWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "common/painter/images/image.h"
#include "common/painter/memory_pool.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/main_window_rig.h"
#include "settings/application_info.h"
#include "test_support.h"
#include "undo/action.h"

namespace {

// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 120000;

void mark_tutorial_shown()
{
    Settings settings;
    settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
}

// The menu of the window's menu bar with the title.
QMenu* menu_titled(MainWindow& window, QString const& title)
{
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// The entry of the menu with the id, as the user finds it there.
QAction* entry(MainWindow& window, QString const& title, QString const& id)
{
    QMenu* const menu = menu_titled(window, title);
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->property("id").toString() == id)
            return action;
    return nullptr;
}

// A shown, active window with its painter core set up.
void show_and_activate(WindowRig& rig)
{
    rig.canvas->SetUpCore();
    rig.window->show();
    QApplication::setActiveWindow(rig.window.get());
    ASSERT_TRUE(process_events_until([&] { return rig.window->isActiveWindow(); }));
}

bool press(MainWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return window.OnKeyPress(&event);
}

} // namespace

TEST(MainWindowCommands, TheMenuBarHoldsTheSixMenusWithTheCommandsTheSaverAndTheDocksToggles)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    ASSERT_NE(window.GetMenu(), nullptr);
    EXPECT_EQ(window.menuBar(), window.GetMenuBar());
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Layer", "&View", "&Window", "&Help"}));

    struct Row
    {
        char const* menu;
        char const* id;
        bool enabled;
    };
    Row const rows[] = {
        {"&File", "menuFile_save", true},
        {"&File", "menuFile_save_as", true},
        {"&File", "menuFile_save_iterative", true},
        {"&File", "menuFile_quit", true},
        {"&Edit", "menuEdit_undo", true},
        {"&Edit", "menuEdit_redo", true},
        {"&Layer", "menuLayers_show_layer", true},
        {"&Layer", "menuLayers_move", true},
        {"&View", "menuView_zoom_in", true},
        {"&View", "menuView_cursor", true},
        {"&View", "menuWindow_stay_on_top", true},
        {"&Window", "menuWindow_show_panels", true},
        {"&Window", "menuWindow_set_default", true},
        {"&Help", "menuHelp_tutorial", true},
        {"&File", "menuFile_new", true},
        {"&File", "menuFile_open", true},
        {"&File", "menuFile_import", true},
        {"&Help", "menuHelp_feedback", true},
        {"&Help", "menuHelp_website", true},
        {"&Help", "menuHelp_about", true},
    };
    for (Row const& row : rows) {
        QAction* const action = entry(window, row.menu, row.id);
        ASSERT_NE(action, nullptr) << row.id;
        EXPECT_EQ(action->isEnabled(), row.enabled) << row.id;
        EXPECT_TRUE(window.actions().contains(action)) << row.id << " works wherever the focus is";
    }
    // Every command of the table is there, in the menus' order.
    std::vector<QString> ids;
    for (QAction* menuAction : window.menuBar()->actions())
        for (QAction* action : menuAction->menu()->actions())
            if (!action->property("id").toString().isEmpty())
                ids.push_back(action->property("id").toString());
    EXPECT_EQ(ids, window.GetMenu()->GetIds());
    EXPECT_EQ(ids.size(), 44u);

    // The Window menu shows and hides the window's own docks; Show Panels is
    // the check the panel toggle keeps.
    for (QDockWidget* dock : window.GetDocks())
        EXPECT_TRUE(menu_titled(window, "&Window")->actions().contains(dock->toggleViewAction()))
            << dock->objectName().toStdString();
    EXPECT_EQ(window.GetShowPanelsAction(), entry(window, "&Window", "menuWindow_show_panels"));

    // The recent files wait hidden in Open Recent until the list has names.
    QTemporaryDir dir;
    QString const path = dir.path() + "/harbour.png";
    write_file(path, "x");
    window.SetCurrentFilename(path);
    QCoreApplication::processEvents();
    QAction* const first = window.GetMenu()->mRecentFileActions.at(0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), "&1 harbour.png");
    EXPECT_EQ(first->data().toString(), path);
    EXPECT_EQ(window.GetCurrentFilename(), path);
}

TEST(MainWindowCommands, CtrlSSavesTheNamedFileAndTheTitleShowsTheUnsavedMarkUntilThen)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    show_and_activate(rig);
    PainterAquarelle* const painter = rig.canvas->painter();
    int width = 0, height = 0;
    rig.canvas->Run([&] {
        Image* const image = painter->GetCanvas()->GetImage();
        width = image->mWidth;
        height = image->mHeight;
        MemoryPool::GetInstance().Resize(width, height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->mpPixels[y * width + x] = ColorA8(100, y * 4, x * 3, 255);
        painter->SetIsSaved(true);
    });
    QImage expected(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            expected.setPixel(x, y, qRgba(x * 3, y * 4, 100, 255));

    QTemporaryDir dir;
    QString const path = dir.path() + "/sea.png";
    window.SetCurrentFilename(path);
    auto title = [&] { return window.windowTitle(); };
    ASSERT_TRUE(process_events_until([&] { return title().contains(" | sea.png | "); }))
        << title().toStdString();
    EXPECT_TRUE(title().startsWith(QGuiApplication::applicationDisplayName()));

    // A change made through the window's own menu marks the artwork unsaved.
    QAction* const showLayer = entry(window, "&Layer", "menuLayers_show_layer");
    ASSERT_NE(showLayer, nullptr);
    showLayer->trigger();
    ASSERT_TRUE(process_events_until([&] { return title().contains(" | sea.png* | "); }, kWaitMs))
        << title().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    // The shortcut, as Qt dispatches it, reaches the saver.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(process_events_until([&] { return QFileInfo::exists(path) && title().contains(" | sea.png | "); },
                                     kWaitMs))
        << title().toStdString();
    EXPECT_TRUE(painter->mIsSaved);
    QImage const written = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(recent_files::Stored().value(0), path);
    EXPECT_TRUE(process_events_until([&] { return !window.IsProcessing(); }, kWaitMs));
}

TEST(MainWindowCommands, EditUndoAndRedoOnTheWindowsMenuReachThePainter)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore();

    struct CountingAction : Action
    {
        CountingAction(int* undos, int* redos) : Action(1), mpUndos(undos), mpRedos(redos) {}
        void Undo() override { ++*mpUndos; }
        void Redo() override { ++*mpRedos; }
        void PrintName() const override {}
        int GetType() const override { return 1; }
        int WorksOnLayerWithId() const override { return -1; }
        int* mpUndos;
        int* mpRedos;
    };
    int undos = 0, redos = 0;
    PainterAquarelle* const painter = rig.canvas->painter();
    rig.canvas->Run([&] { painter->GetActions()->Add(new CountingAction(&undos, &redos)); });

    QAction* const undo = entry(window, "&Edit", "menuEdit_undo");
    QAction* const redo = entry(window, "&Edit", "menuEdit_redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    undo->trigger();
    // Queued for the painter's next pass, not run here.
    rig.canvas->Run([] {});
    EXPECT_EQ(undos, 0);
    rig.canvas->Run([&] { painter->MainLoop(); });
    EXPECT_EQ(undos, 1);
    redo->trigger();
    rig.canvas->Run([&] { painter->MainLoop(); });
    EXPECT_EQ(redos, 1);
    EXPECT_EQ(undos, 1);
}

// A text box used to take Ctrl+Z and Ctrl+Shift+Z also when it had nothing
// of its own to undo: after a value typed into a spin box and taken with
// Return the keys did nothing at all.
TEST(MainWindowCommands, UndoKeysReachTheArtworkUnlessTheFocusedBoxHasAnUndoOfItsOwn)
{
    mark_tutorial_shown();
    struct Case
    {
        char const* what;
        bool spinBox;
        // Whether the box takes each typed digit at once.
        bool tracking;
        char const* typed;
        bool pressReturn;
        // Whether the painter's undo and redo ran.
        bool reachesArtwork;
    };
    Case const cases[] = {
        {"a spin box that took the typed value at once", true, true, "35", false, true},
        {"a spin box after a value typed and taken with Return", true, false, "35", true, true},
        {"a spin box while a value is being typed", true, false, "35", false, false},
        {"a text field with typed text", false, false, "35", false, false},
        {"an empty text field", false, false, "", false, true},
    };
    for (Case const& c : cases) {
        WindowRig rig(false);
        MainWindow& window = *rig.window;
        rig.canvas->SetUpCore();
        show_and_activate(rig);

        struct CountingAction : Action
        {
            CountingAction(int* undos, int* redos) : Action(1), mpUndos(undos), mpRedos(redos) {}
            void Undo() override { ++*mpUndos; }
            void Redo() override { ++*mpRedos; }
            void PrintName() const override {}
            int GetType() const override { return 1; }
            int WorksOnLayerWithId() const override { return -1; }
            int* mpUndos;
            int* mpRedos;
        };
        int undos = 0, redos = 0;
        PainterAquarelle* const painter = rig.canvas->painter();
        rig.canvas->Run([&] { painter->GetActions()->Add(new CountingAction(&undos, &redos)); });

        QWidget* box = nullptr;
        if (c.spinBox) {
            auto* const spin = new QSpinBox(&window);
            spin->setRange(0, 100);
            spin->setValue(100);
            spin->setKeyboardTracking(c.tracking);
            box = spin;
        } else {
            box = new QLineEdit(&window);
        }
        box->show();
        box->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == box; }, kWaitMs)) << c.what;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.typed);
        if (c.pressReturn)
            QTest::keyClick(box, Qt::Key_Return);

        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        rig.canvas->Run([&] { painter->MainLoop(); });
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        rig.canvas->Run([&] { painter->MainLoop(); });
        EXPECT_EQ(undos, c.reachesArtwork ? 1 : 0) << c.what;
        EXPECT_EQ(redos, c.reachesArtwork ? 1 : 0) << c.what;
    }
}

// Counts what the overlay asks of it.
class CountingBehaviour : public TransformBehaviour
{
public:
    void Draw(QPainter&, AffineTransformMapper const&, AffineTransformMapper const&) override {}
    float GetWidth() override { return 10; }
    float GetHeight() override { return 10; }
    QRect GetRect() override { return QRect(0, 0, 10, 10); }
    void Cancel() override { ++mCancels; }
    void Confirm(AffineTransformMapper const&) override { ++mConfirms; }
    bool IsImageValid() const override { return true; }
    bool IsLayerTransform() const override { return true; }

    int mCancels = 0;
    int mConfirms = 0;
};

TEST(MainWindowCommands, WhileTheOverlayIsShownItTakesTheKeysFirst)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    show_and_activate(rig);
    auto* const overlay = new TransformOverlay(rig.canvas);
    rig.canvas->mpOverlay = overlay;
    rig.canvas->setFocus();
    QCoreApplication::processEvents();
    PainterAquarelle* const painter = rig.canvas->painter();

    struct Case
    {
        int key;
        bool confirms;
    };
    for (Case c : {Case{Qt::Key_Escape, false}, Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, true}}) {
        auto b = std::make_shared<CountingBehaviour>();
        overlay->Open(b, nullptr, AffineTransformMapper(), AffineTransformMapper());
        painter->SetTransformOverlayVisible(true);
        EXPECT_TRUE(press(window, c.key)) << c.key;
        EXPECT_EQ(b->mConfirms, c.confirms ? 1 : 0) << c.key;
        EXPECT_EQ(b->mCancels, c.confirms ? 0 : 1) << c.key;
        EXPECT_FALSE(overlay->IsOpen());
        painter->SetTransformOverlayVisible(false);
    }
    EXPECT_EQ(rig.canvas->mStrokeStops, 0) << "Esc went to the overlay, not to the stroke";
    rig.canvas->mpOverlay = nullptr;
}

TEST(MainWindowCommands, KeysGoThroughTheRoutingOnceThePainterCoreExists)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    MainWindow& window = *rig.window;
    EXPECT_FALSE(press(window, Qt::Key_Escape)) << "before the core every key goes to the widgets";

    show_and_activate(rig);
    rig.canvas->setFocus();
    QCoreApplication::processEvents();

    // Esc ends the stroke on the canvas, leaves full screen and brings back a
    // hidden menu bar.
    PainterAquarelle* const painter = rig.canvas->painter();
    Brush* brush = nullptr;
    rig.canvas->Run([&] {
        painter->ProcessEventsBuffer(false);
        brush = painter->GetBrushManager()->mpActiveBrush;
        if (brush)
            brush->StartDrawing();
    });
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(painter->GetStrokeSession()->IsBrushDrawing());
    window.showFullScreen();
    ASSERT_TRUE(process_events_until([&] { return window.isFullScreen(); }));
    window.menuBar()->hide();
    EXPECT_TRUE(press(window, Qt::Key_Escape));
    EXPECT_EQ(rig.canvas->mStrokeStops, 1);
    EXPECT_TRUE(process_events_until([&] { return !window.isFullScreen(); }));
    EXPECT_TRUE(window.menuBar()->isVisible());
    rig.canvas->Run([&] { brush->StopDrawing(); });
    EXPECT_TRUE(press(window, Qt::Key_Escape)) << "Esc is taken with nothing to end";
    EXPECT_EQ(rig.canvas->mStrokeStops, 1);

    // The slider and spin box keys are built, the combo box keys are not.
    auto* const slider = new QSlider(&window);
    auto* const spin = new QSpinBox(&window);
    auto* const combo = new QComboBox(&window);
    struct Row
    {
        QWidget* widget;
        int key;
        bool kept;
    };
    Row const rows[] = {
        {slider, Qt::Key_Left, true},
        {spin, Qt::Key_5, true},
        {combo, Qt::Key_Up, false},
    };
    for (Row const& row : rows) {
        row.widget->show();
        row.widget->setFocus();
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == row.widget; }));
        QKeyEvent event(QEvent::KeyPress, row.key, Qt::NoModifier);
        EXPECT_EQ(window.GetKeyRouting()->IsKeyForFocusedWidget(&event), row.kept) << row.key;
    }
}

// Qt gives the keyboard of a window coming active to a panel box, where Tab
// would move between boxes instead of hiding the panels. A press on that box
// keeps it there; the keyboard, or a press elsewhere that made the window
// active (a painter's click on a panel's label), gives it to the canvas.
TEST(MainWindowCommands, AWindowComingActiveGivesTheKeyboardToTheCanvasUnlessThePressIsOnTheBox)
{
    mark_tutorial_shown();
    WindowRig rig(false);
    show_and_activate(rig);
    MainWindow& window = *rig.window;
    QAbstractSpinBox* box = nullptr;
    QLabel* label = nullptr;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
        if (!dock->isVisible())
            continue;
        for (QAbstractSpinBox* spin : dock->findChildren<QAbstractSpinBox*>())
            if (!box && spin->isVisible() && (spin->focusPolicy() & Qt::TabFocus))
                box = spin;
        // A panel's own label: a press on a dock's title may take the dock
        // out of a window wider than the test's screen.
        for (QLabel* l : dock->findChildren<QLabel*>())
            if (!label && l->isVisible() && !l->text().isEmpty() && dock->widget()->isAncestorOf(l))
                label = l;
    }
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    QWindow* const handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    auto centre_of = [&](QWidget* w) { return handle->mapFromGlobal(w->mapToGlobal(w->rect().center())); };

    struct Row
    {
        char const* how;
        QWidget* pressed;
        bool boxKeepsIt;
    } const rows[] = {
        {"by the keyboard", nullptr, false},
        {"by a press on a label", label, false},
        {"by a press on the box", box, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.how);
        rig.canvas->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == rig.canvas; }));
        if (row.pressed) {
            QPoint const at = centre_of(row.pressed);
            QCursor::setPos(handle->mapToGlobal(at));
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        }
        // The focus Qt hands out as the window comes active, from no widget.
        box->setFocus(Qt::ActiveWindowFocusReason);
        window.OnFocusChanged(nullptr, box);
        QWidget* const focus = QApplication::focusWidget();
        if (row.pressed)
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, centre_of(row.pressed));
        EXPECT_EQ(focus, row.boxKeepsIt ? static_cast<QWidget*>(box) : static_cast<QWidget*>(rig.canvas));
    }
}
