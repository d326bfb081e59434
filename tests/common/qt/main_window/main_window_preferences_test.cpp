#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSlider>

#include "common/qt/canvas/glwidget.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/main_window_rig.h"
#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/preferences/dialog_preferences_page_general.h"
#include "common/qt/preferences/dialog_preferences_page_keyboard_shortcuts.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/list_widget_one_column.h"
#include "settings/settings.h"

namespace {

template <typename Condition>
bool within_five_seconds(Condition const& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(MainWindowPreferences, TheWindowsOneDialogLoadsOnceThePainterIsThereAndListsTheToolKeys)
{
    Settings().clear();
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("jpeg_quality", 55);
        settings.endGroup();
    }
    PainterWindowRig<> rig;
    DialogPreferences* const dialog = rig.window->GetDialogPreferences();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), rig.window.get());
    EXPECT_EQ(rig.window->findChildren<DialogPreferences*>().size(), 1);
    auto* const general = qobject_cast<DialogPreferencesPageGeneral*>(dialog->GetPage(0));
    ASSERT_NE(general, nullptr);

    // The command is no longer greyed: it has its dialog.
    QAction* const command = rig.window->findChild<MainWindowMenu*>()->GetAction("menuFile_preferences");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    // Before the painter the page shows its form's values.
    EXPECT_NE(general->sliderJpegQuality->value(), 55);
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    EXPECT_TRUE(within_five_seconds([&] { return general->sliderJpegQuality->value() == 55; }));

    // The Keyboard page lists the window's tool keys under "Tools".
    auto* const keyboard = qobject_cast<DialogPreferencesPageKeyboardShortcuts*>(dialog->GetPage(3));
    ASSERT_NE(keyboard, nullptr);
    keyboard->UpdateBeforeShow();
    QList<QListWidgetItem*> const tools = keyboard->categories->findItems("Tools", Qt::MatchExactly);
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(KeyboardActionManager::GetInstance().GetCategories().value("Tools").size(), 17u);
    EXPECT_EQ(keyboard->categories->item(0)->text(), "File");
    Settings().clear();
}

// The window asked the canvas by name for a method the meta-object system
// did not know, so a confirmed tablet mode waited for the next start.
TEST(MainWindowPreferences, ConfirmedPreferencesReachTheCanvasTabletModeAtOnce)
{
    Settings().clear();
    PainterWindowRig<> rig;
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    DialogPreferences* const dialog = rig.window->GetDialogPreferences();
    ASSERT_NE(dialog, nullptr);
    {
        Settings settings;
        settings.setValue("tablet/high_precision", "0");
    }
    EXPECT_FALSE(rig.glwidget->UsesSynthesizedMouse());
    emit dialog->accepted();
    EXPECT_TRUE(rig.glwidget->UsesSynthesizedMouse());
    Settings().clear();
}
