#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <memory>

#include "common/core/dpi_manager.h"
#include "common/painter/headless_painter.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/main_window/dock_widgets.h"
#include "common/qt/navigator/navigator_widget.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/toolkit/keyboard_action.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/navigator/ui_panel_navigator.h"
#include "scoped_dpi.h"
#include "test_support.h"

namespace {

// A navigator panel over a painter on its own thread with a viewport of
// 400 x 300 on this (the GUI) thread, set up as the main window does it.
struct PanelRig
{
    HeadlessPainter headless;
    Viewport* viewport = nullptr;
    PanelNavigator panel;

    PanelRig()
    {
        headless.Run([&] { install_core(*headless.painter(), 200, 100); });
        auto owned = std::make_unique<Viewport>(headless.painter()->GetCanvas(), nullptr);
        owned->Resize(400, 300, 0, 0);
        viewport = owned.get();
        headless.Run([&] { headless.painter()->mArtwork.mpViewport = std::move(owned); });
        panel.resize(316, 255);
        panel.show();
        panel.SetPainter(headless.painter());
        panel.PainterInitializationFinished();
        panel.ArtworkInitializationFinished();
        QCoreApplication::processEvents();
    }

    ~PanelRig()
    {
        // A shown panel repaints while the test waits for the painter thread,
        // and its paint reads the viewport being taken away.
        panel.hide();
        std::unique_ptr<Viewport> owned;
        headless.Run([&] { owned = std::move(headless.painter()->mArtwork.mpViewport); });
    }

    Ui_PanelNavigator& ui() { return *panel.GetUi(); }
    AffineTransformParams View() const { return viewport->GetViewParams(); }

    // Until the viewport ran the queued requests and the panel followed.
    bool WaitFor(std::function<bool()> const& condition) { return process_events_until(condition); }
};

void type_into(Spinbox* box, QString const& text)
{
    QLineEdit* const edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(ZoomSliderMap, TheCurveRunsFromOnePercentToTwentyTimesOverFourHundredSteps)
{
    ZoomSliderMap map;
    EXPECT_EQ(map.mPower, 1.0f);
    EXPECT_EQ(map.mScale, 1.0f);
    EXPECT_EQ(map.mOffset, 0.0f);
    map.SetUp();
    EXPECT_EQ(map.mPower, 0.01f);
    EXPECT_EQ(map.mInversePower, 100.0f);
    EXPECT_EQ(std::ceil(map.ZoomToSliderValue(20.0f)), 400.0f);
    struct Row
    {
        float zoom;
        float slider;
    };
    Row const toSlider[] = {{0.01f, 0.0f}, {20.0f, 400.0f}, {1.0f, 238.7f}, {0.1f, 118.0f},
                            {0.25f, 165.7f}, {2.0f, 275.6f}, {8.0f, 350.2f}};
    for (Row const& row : toSlider)
        EXPECT_NEAR(map.ZoomToSliderValue(row.zoom), row.slider, 0.06f) << "zoom " << row.zoom;
    Row const toZoom[] = {{0.01f, 0.0f}, {20.0f, 400.0f}, {0.48f, 200.0f}, {3.15f, 300.0f}, {0.071f, 100.0f}};
    for (Row const& row : toZoom)
        EXPECT_NEAR(map.SliderValueToZoom(row.slider), row.zoom, row.zoom * 0.01f) << "slider " << row.slider;
}

TEST(PanelNavigator, SetUpGivesTheSliderZeroToFourHundredWithOneHundredPercentAt239)
{
    PanelRig rig;
    EXPECT_EQ(rig.ui().sliderZoom->minimum(), 0);
    EXPECT_EQ(rig.ui().sliderZoom->maximum(), 400);
    EXPECT_EQ(rig.ui().spinboxZoom->minimum(), 1);
    EXPECT_EQ(rig.ui().spinboxZoom->maximum(), 2000);
    EXPECT_EQ(rig.ui().spinboxZoom->mRangeMode, 1);
    EXPECT_EQ(rig.ui().spinboxRotationAngle->mRangeMode, 2);
    EXPECT_TRUE(rig.WaitFor([&] { return rig.ui().sliderZoom->value() == 239; }));
    EXPECT_EQ(rig.ui().spinboxZoom->value(), 100);
}

TEST(PanelNavigator, ZoomControlsAskTheViewportAndFollowIt)
{
    struct Row
    {
        char const* what;
        std::function<void(PanelRig&)> act;
        float zoom;
        int percent;
    };
    Row const rows[] = {
        {"slider 300", [](PanelRig& r) { r.ui().sliderZoom->setValue(300); }, 3.15f, 315},
        {"slider 0", [](PanelRig& r) { r.ui().sliderZoom->setValue(0); }, 0.01f, 1},
        {"slider 400", [](PanelRig& r) { r.ui().sliderZoom->setValue(400); }, 20.0f, 2000},
        {"typed 315", [](PanelRig& r) { type_into(r.ui().spinboxZoom, "315"); }, 3.15f, 315},
        {"typed 2500", [](PanelRig& r) { type_into(r.ui().spinboxZoom, "2500"); }, 20.0f, 2000},
        {"typed 0", [](PanelRig& r) { type_into(r.ui().spinboxZoom, "0"); }, 0.01f, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        PanelRig rig;
        row.act(rig);
        ASSERT_TRUE(rig.WaitFor([&] { return std::fabs(rig.View().sx - row.zoom) <= row.zoom * 0.005f; }))
            << "zoom " << rig.View().sx;
        EXPECT_TRUE(rig.WaitFor([&] { return rig.ui().spinboxZoom->value() == row.percent; }))
            << rig.ui().spinboxZoom->value();
        EXPECT_EQ(rig.ui().sliderZoom->value(), int(std::lround(rig.panel.ZoomToSliderValue(float(rig.View().sx)))));
    }
}

TEST(PanelNavigator, RotationWrapsAroundAndTheButtonsStepByTenDegrees)
{
    struct Row
    {
        char const* what;
        std::function<void(PanelRig&)> act;
        int angle;
    };
    Row const rows[] = {
        {"typed 190", [](PanelRig& r) { type_into(r.ui().spinboxRotationAngle, "190"); }, -170},
        {"typed -190", [](PanelRig& r) { type_into(r.ui().spinboxRotationAngle, "-190"); }, 170},
        {"180 stepped up", [](PanelRig& r) {
             r.ui().spinboxRotationAngle->setValue(180);
             r.ui().spinboxRotationAngle->stepBy(1);
         }, -177},
        {"slider -45", [](PanelRig& r) { r.ui().sliderRotationAngle->setValue(-45); }, -45},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        PanelRig rig;
        row.act(rig);
        ASSERT_TRUE(rig.WaitFor([&] { return std::lround(rig.View().angle) == row.angle; })) << rig.View().angle;
        EXPECT_TRUE(rig.WaitFor([&] {
            return rig.ui().spinboxRotationAngle->value() == row.angle
                   && rig.ui().sliderRotationAngle->value() == row.angle;
        }));
    }

    struct Step
    {
        int from;
        int expected;
    };
    for (Step const step : {Step{12, 20}, Step{20, 30}}) {
        PanelRig rig;
        rig.viewport->SetRotation(float(step.from));
        ASSERT_TRUE(rig.WaitFor([&] { return rig.ui().spinboxRotationAngle->value() == step.from; }));
        rig.ui().buttonRotationAngleInc->click();
        EXPECT_TRUE(rig.WaitFor([&] { return rig.ui().spinboxRotationAngle->value() == step.expected; }))
            << "from " << step.from;
    }
}

TEST(PanelNavigator, AFlipElsewhereChecksTheButtonWithoutASecondFlip)
{
    PanelRig rig;
    rig.viewport->Flip();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.ui().buttonFlip->isChecked(); }));
    QCoreApplication::processEvents();
    EXPECT_LT(rig.View().fx * rig.View().fy, 0.0);
    rig.ui().buttonFlip->click();
    EXPECT_TRUE(rig.WaitFor([&] { return rig.View().fx * rig.View().fy > 0.0; }));
    EXPECT_FALSE(rig.ui().buttonFlip->isChecked());
}

TEST(PanelNavigator, AWheelNotchOnTheThumbnailZoomsOneLevel)
{
    PanelRig rig;
    double const before = rig.View().sx;
    emit rig.panel.GetNavigatorWidget()->Scaled(1.0f);
    EXPECT_TRUE(rig.WaitFor([&] { return rig.View().sx > before; }));
    double const up = rig.View().sx;
    emit rig.panel.GetNavigatorWidget()->Scaled(-1.0f);
    EXPECT_TRUE(rig.WaitFor([&] { return rig.View().sx < up; }));
}

TEST(PanelNavigator, ANarrowPanelHidesTheSlidersAndShowsTheValueBars)
{
    ScopedDpi restore;
    DpiManager& dpi = DpiManager::GetInstance();
    struct Row
    {
        float multiplier;
        int width;
        bool compact;
    };
    // 184 pixels at 72 DPI; 368 at 144.
    Row const rows[] = {{1.0f, 183, true}, {1.0f, 184, false}, {1.0f, 316, false},
                        {2.0f, 367, true}, {2.0f, 368, false}, {2.0f, 300, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "multiplier " << row.multiplier << " width " << row.width);
        dpi.SetDpi(72.0f);
        dpi.SetDpiMultiplier(row.multiplier);
        QCoreApplication::processEvents();
        PanelNavigator panel;
        panel.resize(row.width, 255);
        panel.show();
        QCoreApplication::processEvents();
        Ui_PanelNavigator& ui = *panel.GetUi();
        EXPECT_EQ(panel.GetLayoutMode(), row.compact ? PanelNavigator::LayoutMode::Compact
                                                     : PanelNavigator::LayoutMode::Wide);
        EXPECT_EQ(ui.sliderZoom->isVisible(), !row.compact);
        EXPECT_EQ(ui.sliderRotationAngle->isVisible(), !row.compact);
        EXPECT_EQ(ui.spinboxZoom->IsValueBarVisible(), row.compact);
        EXPECT_EQ(ui.spinboxRotationAngle->IsValueBarVisible(), row.compact);
        EXPECT_EQ(ui.spinboxZoom->property("horizontalPolicy").toString(),
                  row.compact ? "minimum_expanding" : "fixed");
        // Back the other way.
        panel.resize(row.compact ? 3 * row.width : row.width / 3, 255);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.sliderZoom->isVisible(), row.compact);
        EXPECT_EQ(ui.spinboxZoom->IsValueBarVisible(), !row.compact);
    }
}

TEST(PanelNavigator, ShortcutTooltipsNameTheActionsShortcut)
{
    QMainWindow window;
    QMenu* const view = window.menuBar()->addMenu("View");
    QAction* const zoomOut = view->addAction("Zoom out");
    zoomOut->setProperty("id", "menuView_zoom_out");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(window.menuBar());
    PanelNavigator panel;
    QString const before = panel.GetUi()->buttonZoomIn->toolTip();
    panel.UpdateShortcutTooltips();
    KeyboardActionManager::ActionPtr const action = manager.GetAction("menuView_zoom_out");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(panel.GetUi()->buttonZoomOut->toolTip(), "Zoom out " + action->GetShortcutHint());
    // No such action: the form's tooltip stays.
    EXPECT_EQ(panel.GetUi()->buttonZoomIn->toolTip(), before);
    QMainWindow empty;
    manager.Init(empty.menuBar());
}

// The painter changes its tool on its own thread; the thumbnail is a widget.
TEST(PanelNavigator, AToolChangeRefreshesTheThumbnailOnTheGuiThreadOnly)
{
    PanelRig rig;
    std::atomic<int> onGui{0}, elsewhere{0};
    QThread* const gui = QThread::currentThread();
    QObject::connect(&rig.panel, &PanelNavigator::ThumbnailRefreshRequested, &rig.panel,
                     [&] { (QThread::currentThread() == gui ? onGui : elsewhere)++; }, Qt::DirectConnection);
    rig.headless.Run([&] {
        ToolManager* const tools = rig.headless.painter()->GetBrushManager();
        tools->mBrushIdleCallbacks.Process("test", ToolId::AQUARELLE_PAINT_WATERCOLOR);
    });
    EXPECT_TRUE(process_events_until([&] { return onGui.load() == 1; }));
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(DockWidgetNavigator, TheMinimumSizeAddsTheTitleBarToTwoHundredPixelsAt72Dpi)
{
    QMainWindow window;
    DockWidgetNavigator dock("DockNavigator", "Navigator", &window);
    DockWidget plain("DockPlain", "Plain", &window);
    EXPECT_EQ(dock.GetMinimumDockSize(), plain.GetMinimumDockSize());
    auto* const titlebar = new TitlebarWidget(&dock);
    dock.SetTitlebarWidget(titlebar);
    titlebar->resize(200, 22);
    int const n = dock_scaled_pixels(2.777778f);
    EXPECT_EQ(dock.GetMinimumDockSize(), QSize(n, titlebar->height() + n));
}

TEST(PanelNavigator, TheGreyscaleActionJoinsTheDockTitleBarMenu)
{
    QMainWindow window;
    auto* const dock = new DockWidgetNavigator("DockNavigator", "Navigator", &window);
    auto* const titlebar = new TitlebarWidget(dock);
    dock->SetTitlebarWidget(titlebar);
    auto* const panel = new PanelNavigator(dock);
    dock->setWidget(panel);
    QAction greyscale("&Greyscale", nullptr);
    greyscale.setCheckable(true);
    panel->AddTitlebarAction(&greyscale);
    EXPECT_TRUE(titlebar->GetMenu()->actions().contains(&greyscale));
    PanelNavigator alone;
    alone.AddTitlebarAction(&greyscale);
}

} // namespace
