#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include <limits>

#include "common/qt/tilt/panel_debug.h"
#include "common/qt/tilt/panel_tilt.h"
#include "common/qt/tilt/tilt_view.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "fluid/fluid_interface.h"
#include "fluid/fluid_params.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_number.h"
#include "scoped_dpi.h"
#include "settings/settings.h"
#include "undo/action_tilt.h"
#include "undo/actions.h"

namespace {

struct TiltFluid : FluidInterface
{
    FluidParams params;
    Parameters<FluidParameterIds::Enum>* GetFluidParameters() override { return params.mParameters.get(); }
};

// The panel in a dock with its title bar, as the main window builds it.
struct PanelRig
{
    ScopedDpi dpi{ScopedDpi::Base};
    DockWidget dock{"DockTiltTest", "Tilt"};
    PanelTilt* panel;
    TiltFluid fluid;
    Actions actions;

    PanelRig()
    {
        dock.SetTitlebarWidget(new TitlebarWidget(&dock));
        panel = new PanelTilt(false, &dock);
        dock.setWidget(panel);
        panel->GetTiltView()->Bind(&fluid, &actions);
    }
    Coord2d<float> Tilt() { return ActionTilt::ReadTilt(&fluid); }
};

void write_setting(QString const& group, QString const& key, QVariant const& value)
{
    Settings settings;
    settings.BeginGroup(group);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.endGroup();
}

TEST(PanelTilt, TheTitleBarMenuHoldsTheCommandsAndTheAccelerometerOnesAreOffHere)
{
    PanelRig rig;
    auto* const titlebar = qobject_cast<TitlebarWidget*>(rig.dock.titleBarWidget());
    QStringList texts;
    for (QAction* const action : titlebar->GetMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Lock tilt to canvas", "Use accelerometer", "Center accelerometer"}));
    EXPECT_EQ(rig.panel->GetLockAction()->objectName(), "actionLockToCanvas");
    EXPECT_EQ(rig.panel->GetAccelerometerAction()->objectName(), "actionUseAccelerometer");
    // No motion sensor on the desktop.
    EXPECT_FALSE(rig.panel->GetAccelerometerAction()->isEnabled());
    EXPECT_FALSE(rig.panel->GetCenterAction()->isEnabled());
    rig.panel->GetAccelerometerAction()->setChecked(true);
    EXPECT_NE(rig.panel->GetTiltView()->GetMode(), TiltView::ACCELEROMETER);

    TiltView* const view = rig.panel->GetTiltView();
    rig.panel->GetLockAction()->setChecked(true);
    EXPECT_EQ(view->GetMode(), TiltView::LOCKED_TO_CANVAS);
    rig.panel->GetLockAction()->setChecked(false);
    EXPECT_EQ(view->GetMode(), TiltView::FOLLOW_SCREEN);

    // Floating: no margins and the dark view; docked again, the margins back.
    rig.panel->setContentsMargins(3, 3, 3, 3);
    rig.panel->PainterInitializationFinished();
    rig.panel->GetTiltView()->Bind(&rig.fluid, &rig.actions);
    rig.panel->Undock(true);
    EXPECT_EQ(rig.panel->contentsMargins(), QMargins());
    EXPECT_TRUE(view->IsUndocked());
    rig.panel->Undock(false);
    EXPECT_EQ(rig.panel->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_FALSE(view->IsUndocked());
}

TEST(PanelTilt, TheSensitivityIsReadAgainAfterThePreferences)
{
    PanelRig rig;
    EXPECT_FLOAT_EQ(rig.panel->GetTiltView()->GetSensitivity(), 4.0f);
    write_setting("tools", "accelerometer_sensitivity", 7);
    rig.panel->PreferencesChanged();
    EXPECT_FLOAT_EQ(rig.panel->GetTiltView()->GetSensitivity(), 7.0f);
    write_setting("tools", "accelerometer_sensitivity", QVariant());
}

TEST(PanelTilt, TheRememberedTiltComesBackAndBadStoredValuesAreHarmless)
{
    struct Row
    {
        QVariant current;
        QVariant active;
        Coord2d<float> tilt;
        bool isActive;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    Row const rows[] = {
        {QPointF(0.002, -0.001), true, {0.002f, -0.001f}, true},
        {QPointF(nan, nan), true, {0.0f, 0.0f}, true},
        {QString("x"), true, {0.0f, 0.0f}, true},
        {QPointF(1e9, -1e9), true, {0.005f, -0.005f}, true},
        {QPointF(0.002, 0.002), false, {0.0f, 0.0f}, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.current.toString().toStdString());
        PanelRig rig;
        std::shared_ptr<WidgetSettings> const record = ApplicationSettings::GetInstance().GetWidgetSettings(rig.panel);
        ASSERT_TRUE(record);
        QString const group = record->GetGroup() + "/tilt_view";
        write_setting(group, "tilt_current", row.current);
        write_setting(group, "is_active", row.active);
        record->Restore();
        EXPECT_EQ(rig.Tilt(), row.tilt);
        EXPECT_EQ(rig.panel->GetTiltView()->IsActive(), row.isActive);
        record->RemoveStoredValues();
    }

    // What is saved is read back.
    PanelRig rig;
    std::shared_ptr<WidgetSettings> const record = ApplicationSettings::GetInstance().GetWidgetSettings(rig.panel);
    ActionTilt::WriteTilt(&rig.fluid, {-0.003f, 0.001f});
    record->Save();
    ActionTilt::WriteTilt(&rig.fluid, {0.0f, 0.0f});
    record->Restore();
    EXPECT_EQ(rig.Tilt(), (Coord2d<float>{-0.003f, 0.001f}));
    record->RemoveStoredValues();
}

// A registry of a few parameters of each kind.
struct DebugRegistry
{
    float paperScale = 1.0f, dryme = 0.0f, dryTotal = 0.0f, tilt = 0.0f;
    int steps = 0;
    bool flag = false;
    Parameters<FluidParameterIds::Enum> registry;

    template <class P, class T>
    void AddNumber(FluidParameterIds::Enum id, char const* name, T* target, float from, float to)
    {
        registry.AddParameter(id, std::make_shared<P>(target, int(id), std::string("FluidParameterIds::") + name,
                                                      T(from), T(to), T(from)));
    }
};

TEST(PanelDebug, RowsFollowTheNamesWithStepsFromTheirRanges)
{
    DebugRegistry r;
    r.AddNumber<ParameterFloat>(FluidParameterIds::dryme, "dryme", &r.dryme, 0.0f, 100.0f);
    r.AddNumber<ParameterFloat>(FluidParameterIds::mPaperScale, "mPaperScale", &r.paperScale, 0.5f, 4.0f);
    r.AddNumber<ParameterFloat>(FluidParameterIds::dryTotal, "dryTotal", &r.dryTotal, 0.0f, 0.01f);
    r.AddNumber<ParameterInt>(FluidParameterIds::drymeSub, "drymeSub", &r.steps, 0.0f, 10.0f);
    r.registry.AddParameter(FluidParameterIds::drymeEdge,
                   std::make_shared<ParameterBool>(&r.flag, int(FluidParameterIds::drymeEdge),
                                                   "FluidParameterIds::drymeEdge", false));
    PanelDebug panel;
    panel.BuildRows(&r.registry);
    QGridLayout* const grid = panel.GetGrid();
    QStringList names;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (QLayoutItem* const item = grid->itemAtPosition(row, 0))
            names << qobject_cast<QLabel*>(item->widget())->text();
    EXPECT_EQ(names, (QStringList{"dryTotal", "dryme", "drymeSub", "mPaperScale"}));
    auto step = [&](FluidParameterIds::Enum id) {
        return static_cast<ParameterFloat*>(r.registry.GetParameter(id))->mpRangeMap->mStep;
    };
    EXPECT_FLOAT_EQ(step(FluidParameterIds::mPaperScale), 0.01f);
    EXPECT_FLOAT_EQ(step(FluidParameterIds::dryme), 1.0f);
    EXPECT_FLOAT_EQ(step(FluidParameterIds::dryTotal), 0.0001f);
    // Bound both ways: the spin box moves the parameter.
    auto* const spin = qobject_cast<DoubleSpinbox*>(grid->itemAtPosition(grid->rowCount() - 3, 2)->widget());
    ASSERT_NE(spin, nullptr);
    spin->setValue(40.0);
    EXPECT_FLOAT_EQ(static_cast<ParameterFloat*>(r.registry.GetParameter(FluidParameterIds::dryme))->mValue, 40.0f);
    EXPECT_FALSE(panel.OnKeyPress(nullptr));
    EXPECT_FALSE(panel.OnKeyRelease(nullptr));

    // A registry without numbers gives no rows.
    DebugRegistry none;
    none.registry.AddParameter(FluidParameterIds::drymeEdge,
                      std::make_shared<ParameterBool>(&none.flag, int(FluidParameterIds::drymeEdge),
                                                      "FluidParameterIds::drymeEdge", false));
    PanelDebug empty;
    empty.BuildRows(&none.registry);
    EXPECT_EQ(empty.GetGrid()->count(), 0);
}

} // namespace
