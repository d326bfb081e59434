#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QtTest/QTest>

#include <atomic>

#include "common/painter/painter_aquarelle.h"
#include "common/qt/main_window/main_window.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/tilt/panel_tilt.h"
#include "common/qt/tilt/tilt_view.h"
#include "main_window_rig.h"
#include "parameters/parameter_number.h"
#include "parameters/scoped_guard.h"
#include "settings/settings.h"
#include "undo/action_tilt.h"
#include "undo/actions.h"

namespace {

TEST(WindowTiltPanel, TheTiltDockHoldsThePanelBoundToThePainterAndItsToggleIsTheDocksOwn)
{
    Settings().clear();
    PainterWindowRig<> rig;
    MainWindow& window = *rig.window;
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    PanelTilt* const panel = window.GetPanelTilt();
    ASSERT_NE(panel, nullptr);
    auto* const dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "DockTilt");
    QAction* const toggle = window.GetMenu()->GetAction("menuWindow_panel_tilt");
    EXPECT_EQ(toggle, dock->toggleViewAction());
    EXPECT_TRUE(toggle->isEnabled());
    // Its commands sit in the dock's title-bar menu.
    EXPECT_NE(panel->GetLockAction(), nullptr);

    // A release in the view tilts the painter's fluid and is one undo step.
    TiltView* const view = panel->GetTiltView();
    view->resize(220, 220);
    FluidInterface* const fluid = rig.painter()->GetFluid();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(216, 110));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(216, 110));
    // The fluid's parameters are the painter thread's: read there.
    std::atomic<int> type{0};
    float tiltX = 0;
    rig.Run([&] {
        Action* const current = rig.painter()->GetActions()->GetCurrentAction();
        type = current ? current->GetType() : 0;
        tiltX = ActionTilt::ReadTilt(fluid).x;
    });
    EXPECT_NEAR(tiltX, 0.005f, 1e-7f);
    EXPECT_EQ(type.load(), 19);

    // The preferences' sensitivity reaches the view once they are accepted;
    // the next test in the process starts from the default again.
    ScopedGuard const forget([] {
        Settings settings;
        settings.remove("tools/accelerometer_sensitivity");
    });
    {
        Settings settings;
        settings.BeginGroup("tools");
        settings.setValue("accelerometer_sensitivity", 9);
        settings.endGroup();
    }
    window.OnPreferencesAccepted();
    EXPECT_FLOAT_EQ(view->GetSensitivity(), 9.0f);
}

} // namespace
