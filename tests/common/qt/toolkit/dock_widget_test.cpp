#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include <memory>
#include <vector>

#include "common/qt/toolkit/application_settings.h"
#include "common/core/dpi_manager.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/titlebar_widget.h"

namespace {

class Multiplier
{
public:
    explicit Multiplier(float value) { DpiManager::GetInstance().SetDpiMultiplier(value); }
    ~Multiplier() { DpiManager::GetInstance().SetDpiMultiplier(1.0f); }
};

} // namespace

TEST(DockWidget, MinimumSizeFollowsTheDpiMultiplier)
{
    DockWidget dock("DockSizes", "Sizes");
    {
        Multiplier one(1.0f);
        EXPECT_EQ(dock.GetMinimumDockSize(), QSize(200, 300));
    }
    {
        Multiplier two(2.0f);
        EXPECT_EQ(dock.GetMinimumDockSize(), QSize(400, 600));
    }
    {
        Multiplier tiny(0.001f);
        EXPECT_EQ(dock.GetMinimumDockSize(), QSize(1, 1));
    }
}

TEST(DockWidget, FloatingDockGrowsToItsMinimumWhenTheDpiRises)
{
    DockWidget dock("DockFloating", "Floating");
    dock.setFloating(true);
    dock.resize(100, 100);
    Multiplier two(2.0f);
    EXPECT_GE(dock.width(), 400);
    EXPECT_GE(dock.height(), 600);
}

TEST(DockWidget, RegistersUnderItsNameAndRemembersTheCollapseButton)
{
    auto dock = std::make_unique<DockWidget>("DockTilt", "Tilt");
    EXPECT_EQ(dock->objectName(), "DockTilt");
    EXPECT_EQ(dock->windowTitle(), "Tilt");
    auto entry = ApplicationSettings::GetInstance().GetWidgetSettingsByName("DockTilt");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetGroup(), "app_settings/widgets/DockTilt");

    dock->setWidget(new QLabel("content"));
    int reset = 0;
    std::vector<bool> collapsed;
    QObject::connect(dock.get(), &DockWidget::TitlebarReset, [&] { ++reset; });
    QObject::connect(dock.get(), &DockWidget::PanelCollapsed, [&](bool c) { collapsed.push_back(c); });
    auto* titlebar = new TitlebarWidget;
    dock->SetTitlebarWidget(titlebar);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(dock->titleBarWidget(), titlebar);
    EXPECT_EQ(titlebar->GetTitle(), "Tilt");

    titlebar->GetCollapseButton()->setChecked(true);
    EXPECT_TRUE(dock->IsCollapsed());
    EXPECT_TRUE(dock->widget()->isHidden());
    EXPECT_EQ(collapsed, std::vector<bool>{true});

    entry->Save();
    titlebar->GetCollapseButton()->setChecked(false);
    entry->Restore();
    EXPECT_TRUE(titlebar->GetCollapseButton()->isChecked());
    entry->RemoveStoredValues();

    dock.reset();
    EXPECT_EQ(ApplicationSettings::GetInstance().GetWidgetSettingsByName("DockTilt"), nullptr);
}
