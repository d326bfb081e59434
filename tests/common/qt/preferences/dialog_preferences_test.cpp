#include <gtest/gtest.h>

#include <QLayout>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <vector>

#include "common/core/dpi_manager.h"
#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/preferences/dialog_preferences_page_interface.h"
#include "common/qt/toolkit/list_widget_one_column.h"
#include "message_capture.h"
#include "scoped_dpi.h"

namespace {

// A page that writes what is asked of it into a shared log.
class RecordingPage : public DialogPreferencesPageInterface
{
public:
    RecordingPage(QWidget* parent, int index, std::vector<QString>* log)
        : DialogPreferencesPageInterface(parent), mIndex(index), mpLog(log)
    {
    }
    void LoadSettings() override { mpLog->push_back(QString("load %1").arg(mIndex)); }
    void SaveSettings() override
    {
        mpLog->push_back(QString("save %1").arg(mIndex));
        if (mFailSave)
            throw std::runtime_error("Can not open file '/nowhere/keyboard_active.xml'");
    }
    void UpdateBeforeShow() override { mpLog->push_back(QString("show %1").arg(mIndex)); }
    void FailSave() { mFailSave = true; }
    void Accept() { emit accept(); }
    void Cancel() { emit cancel(); }

private:
    int mIndex;
    std::vector<QString>* mpLog;
    bool mFailSave = false;
};

struct RecordingDialog
{
    std::vector<QString> log;
    std::array<RecordingPage*, 4> pages{};
    std::unique_ptr<DialogPreferences> dialog;

    RecordingDialog()
    {
        dialog = std::make_unique<DialogPreferences>(nullptr, [this](QWidget* parent) {
            DialogPreferences::Pages made;
            for (int i = 0; i < 4; ++i)
                made[i] = pages[i] = new RecordingPage(parent, i, &log);
            return made;
        });
    }

    // Runs the dialog; the function acts on it once it is shown.
    int Run(std::function<void()> const& act)
    {
        QTimer::singleShot(0, dialog.get(), act);
        // A dialog left open by a failing step still ends the test.
        QTimer::singleShot(5000, dialog.get(), [this] { dialog->done(-1); });
        return dialog->exec();
    }

    std::vector<QString> Entries(QString const& prefix) const
    {
        std::vector<QString> entries;
        for (QString const& entry : log)
            if (entry.startsWith(prefix))
                entries.push_back(entry);
        return entries;
    }
};

std::vector<QString> const kAllSaved = {"save 0", "save 1", "save 2", "save 3"};

} // namespace

TEST(PreferencesDialog, ListsTheFourPagesInOrderWithTheirIcons)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    DialogPreferences dialog;
    EXPECT_EQ(dialog.objectName(), "DialogPreferences");
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    char const* const titles[] = {"General", "Tools", "Palette", "Keyboard"};
    char const* const pageClasses[] = {"DialogPreferencesPageGeneral", "DialogPreferencesPageTools",
                                       "DialogPreferencesPagePalette", "DialogPreferencesPageKeyboardShortcuts"};
    ASSERT_EQ(dialog.GetContents()->count(), 4);
    ASSERT_EQ(dialog.GetPages()->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.GetContents()->item(i)->text(), titles[i]);
        EXPECT_FALSE(dialog.GetContents()->item(i)->icon().isNull());
        ASSERT_NE(dialog.GetPage(i), nullptr);
        EXPECT_STREQ(dialog.GetPage(i)->metaObject()->className(), pageClasses[i]);
    }
    for (char const* icon : {":/icons/preferences/general.png", ":/icons/preferences/tools.png",
                             ":/icons/preferences/palette.png", ":/icons/preferences/keyboard_shortcuts.png"})
        EXPECT_FALSE(QIcon(icon).pixmap(48, 48).isNull()) << icon;
    // Row 0 shows the General page; another row shows its own page.
    EXPECT_EQ(dialog.GetContents()->currentRow(), 0);
    EXPECT_EQ(dialog.GetPages()->currentIndex(), 0);
    dialog.GetContents()->setCurrentRow(2);
    EXPECT_EQ(dialog.GetPages()->currentWidget(), dialog.GetPage(2));
    // At least 580 wide, wider where a page's text needs it; the page names
    // whole under their icons.
    EXPECT_GE(dialog.minimumWidth(), 580);
    EXPECT_GE(dialog.minimumWidth(), dialog.layout()->totalMinimumSize().width());
    EXPECT_EQ(dialog.minimumHeight(), 680);
    EXPECT_EQ(dialog.GetContents()->iconSize(), QSize(48, 48));
    EXPECT_EQ(dialog.GetContents()->spacing(), 10);
    QFontMetrics const metrics(dialog.GetContents()->font());
    for (int i = 0; i < 4; ++i) {
        QSize const item = dialog.GetContents()->item(i)->sizeHint();
        EXPECT_EQ(item.height(), 70);
        EXPECT_GE(item.width(), 64);
        EXPECT_GT(item.width(), metrics.horizontalAdvance(titles[i])) << titles[i];
    }
}

TEST(PreferencesDialog, OkSavesEveryPageInOrderThenAcceptsAndTheOtherWaysOutSaveNothing)
{
    struct Case
    {
        char const* name;
        std::function<void(RecordingDialog&)> act;
        int result;
        std::vector<QString> saved;
    };
    std::vector<Case> const cases = {
        {"OK", [](RecordingDialog& r) { r.dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click(); },
         QDialog::Accepted, kAllSaved},
        {"Cancel", [](RecordingDialog& r) { r.dialog->GetButtonBox()->button(QDialogButtonBox::Cancel)->click(); },
         QDialog::Rejected, {}},
        {"Esc", [](RecordingDialog& r) { QTest::keyClick(r.dialog.get(), Qt::Key_Escape); }, QDialog::Rejected, {}},
        {"close", [](RecordingDialog& r) { r.dialog->close(); }, QDialog::Rejected, {}},
        // Return or Enter captured on the Keyboard page: every page is
        // saved, as by OK, before the dialog closes.
        {"Keyboard page accept", [](RecordingDialog& r) { r.pages[3]->Accept(); }, QDialog::Accepted, kAllSaved},
        {"Keyboard page cancel", [](RecordingDialog& r) { r.pages[3]->Cancel(); }, QDialog::Rejected, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog r;
        QSignalSpy accepted(r.dialog.get(), &QDialog::accepted);
        int const result = r.Run([&] { c.act(r); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.Entries("save"), c.saved);
        EXPECT_EQ(accepted.count(), c.result == QDialog::Accepted ? 1 : 0);
        // Each showing refreshed every page first, in order, before any save.
        std::vector<QString> expected = {"show 0", "show 1", "show 2", "show 3"};
        expected.insert(expected.end(), c.saved.begin(), c.saved.end());
        EXPECT_EQ(r.log, expected);
    }
}

TEST(PreferencesDialog, AFailedSaveShowsItsErrorKeepsTheEarlierPagesSavedAndTheDialogOpen)
{
    MessageCapture messages;
    RecordingDialog r;
    r.pages[3]->FailSave();
    QSignalSpy accepted(r.dialog.get(), &QDialog::accepted);
    bool stillOpen = false;
    int const result = r.Run([&] {
        r.dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        stillOpen = r.dialog->isVisible();
        r.dialog->reject();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(r.Entries("save"), kAllSaved);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(messages.Messages()[0].text, "Can not open file '/nowhere/keyboard_active.xml'");
}

TEST(PreferencesDialog, SizesFollowTheInterfaceScaleFromTheScaleTheyWereMadeFor)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    RecordingDialog r;
    DialogPreferences& dialog = *r.dialog;
    QSize const size = dialog.size();
    // The sizes made at 72 DPI: the minimum width and the page names' width
    // follow the texts.
    int const minimumWidth = dialog.minimumWidth();
    int const itemWidth = dialog.GetContents()->item(0)->sizeHint().width();

    DpiManager::GetInstance().SetDpiMultiplier(2.0f); // 144 DPI
    EXPECT_EQ(dialog.minimumSize(), QSize(minimumWidth * 2, 1360));
    EXPECT_EQ(dialog.size(), QSize(std::max(minimumWidth * 2, size.width() * 2), std::max(1360, size.height() * 2)));
    EXPECT_EQ(dialog.GetContents()->iconSize(), QSize(96, 96));
    EXPECT_EQ(dialog.GetContents()->spacing(), 20);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.GetContents()->item(i)->sizeHint(), QSize(itemWidth * 2, 140)) << i;
    EXPECT_EQ(dialog.GetContents()->gridSize(), QSize(itemWidth * 2, 140));
    EXPECT_EQ(dialog.GetContents()->maximumWidth(), itemWidth * 2 + 2 * dialog.GetContents()->frameWidth());

    // The next change scales from 144, not from 72.
    DpiManager::GetInstance().SetDpiMultiplier(1.5f); // 108 DPI
    EXPECT_NEAR(dialog.minimumWidth(), minimumWidth * 1.5, 1.0);
    EXPECT_EQ(dialog.minimumHeight(), 1020);
    EXPECT_EQ(dialog.GetContents()->iconSize(), QSize(72, 72));
    EXPECT_EQ(dialog.GetContents()->spacing(), 15);
    EXPECT_NEAR(dialog.GetContents()->item(0)->sizeHint().width(), itemWidth * 1.5, 1.0);
    EXPECT_EQ(dialog.GetContents()->item(0)->sizeHint().height(), 105);
}
