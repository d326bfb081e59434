#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "common/qt/dialogs/dialog_info.h"
#include "settings/settings.h"

namespace {

QVariant stored_show_setting(int id)
{
    Settings settings;
    settings.BeginGroup("dialog_info");
    return settings.value(QString("show_dialog_id_%1").arg(id));
}

// Runs the dialog; while it is up, ticks the box as asked and ends it the
// way given. Returns exec's answer and whether the dialog was shown.
std::pair<int, bool> run_notice(int id, bool tick, std::function<void(DialogInfo&)> const& end)
{
    DialogInfo dialog(id, nullptr);
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        dialog.mpCheckboxDontShowAgain->setChecked(tick);
        end(dialog);
    });
    int const answer = dialog.exec();
    // A dialog never shown leaves its timer unfired.
    QCoreApplication::processEvents();
    return {answer, shown};
}

void click_notice_button(DialogInfo& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.mpButtonbox->button(which)->click();
}

} // namespace

TEST(DialogInfo, TheVectorLayerNoticeAsksWithOkAndCancel)
{
    Settings().remove("dialog_info");
    DialogInfo dialog(0, nullptr);
    EXPECT_TRUE(dialog.mpLabel->text().startsWith("Only a single stroke can be painted on a vector layer."));
    EXPECT_EQ(dialog.mpCheckboxDontShowAgain->text(), "Dont show this message again");
    EXPECT_NE(dialog.mpButtonbox->button(QDialogButtonBox::Cancel), nullptr);
    DialogInfo other(3, nullptr);
    EXPECT_EQ(other.mpLabel->text(), "info");
    EXPECT_EQ(other.mpButtonbox->button(QDialogButtonBox::Cancel), nullptr);
}

// Silenced after "Dont show this message again" and OK, the notice answered
// 5: the painter, which discards the old stroke only on 1, then refused
// every second stroke without a word.
TEST(DialogInfo, ASilencedNoticeGivesTheRememberedOkWithoutShowing)
{
    Settings().remove("dialog_info");
    struct Step
    {
        char const* name;
        bool tick;
        QDialogButtonBox::StandardButton button; // NoButton: Esc
        int answer;
        bool shown;
        bool silenced; // false stored for the id
    };
    Step const steps[] = {
        {"ticked and cancelled stores nothing", true, QDialogButtonBox::Cancel, 0, true, false},
        {"Esc rejects and stores nothing", true, QDialogButtonBox::NoButton, 0, true, false},
        {"unticked OK stores nothing", false, QDialogButtonBox::Ok, 1, true, false},
        {"ticked OK silences", true, QDialogButtonBox::Ok, 1, true, true},
        {"silenced: OK again, unseen", true, QDialogButtonBox::Cancel, 1, false, true},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        auto const [answer, shown] = run_notice(0, step.tick, [&](DialogInfo& dialog) {
            if (step.button == QDialogButtonBox::NoButton)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                click_notice_button(dialog, step.button);
        });
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(stored_show_setting(0).isValid() && !stored_show_setting(0).toBool(), step.silenced);
        if (!step.silenced)
            EXPECT_FALSE(stored_show_setting(0).isValid());
    }
}

TEST(DialogInfo, AnIdWithoutAnySettingIsNotShown)
{
    Settings().remove("dialog_info");
    auto const [answer, shown] = run_notice(7, false, [](DialogInfo& dialog) { click_notice_button(dialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(answer, DialogInfo::kNotShown);
    EXPECT_FALSE(shown);
}
