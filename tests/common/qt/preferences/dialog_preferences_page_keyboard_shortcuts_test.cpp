#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSlider>

#include <memory>
#include <stdexcept>

#include "common/qt/preferences/dialog_preferences.h"
#include "common/qt/preferences/dialog_preferences_page_general.h"
#include "common/qt/preferences/dialog_preferences_page_keyboard_shortcuts.h"
#include "common/qt/toolkit/key_sequence_edit.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/list_widget_one_column.h"
#include "message_capture.h"
#include "preferences_test_support.h"
#include "scoped_dpi.h"
#include "scoped_env.h"

namespace {

class FakeAction : public KeyboardActionInterface
{
public:
    FakeAction(QString const& id, QString const& name, QString const& kind, bool hold, QString const& shortcut,
               PointerType::Enum pointer = PointerType::NONE)
        : KeyboardActionInterface(id, name, kind, hold)
    {
        SetShortcut(shortcut, pointer);
        SetDefaultShortcut(shortcut, pointer);
        SetEditedShortcut(shortcut, true);
        SetEditedPointerType(pointer);
    }
    bool Press() override { return true; }
    bool Release() override { return true; }
};

enum Row
{
    FILE_SAVE,
    FILE_SAVE_AS,
    TOOLS_BRUSH = 0,
    TOOLS_ERASER,
    TOOLS_WATER,
    HOLD_PAN = 0,
    HOLD_ZOOM,
};

// The manager filled with three categories of made-up commands, a fresh
// data folder and the page shown on them.
class KeyboardPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        mDataEnv = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", mData.path().toUtf8());
        KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
        manager.Init(nullptr);
        auto add = [&](QString const& category, std::shared_ptr<FakeAction> const& action) {
            manager.AddAction(action, category);
            return action;
        };
        mSave = add("File", std::make_shared<FakeAction>("menuFile_save", "Save", "menu", false, "Ctrl+S"));
        mSaveAs = add("File", std::make_shared<FakeAction>("menuFile_save_as", "Save as", "menu", false,
                                                           "Ctrl+Shift+S"));
        mBrush = add("Tools", std::make_shared<FakeAction>("select_brush", "Brush", "widget", false, "B"));
        mEraser = add("Tools", std::make_shared<FakeAction>("select_eraser", "Eraser", "widget", false, "E"));
        mWater = add("Tools", std::make_shared<FakeAction>("select_water", "Water", "widget", false, ""));
        mPan = add("Tools (hold)", std::make_shared<FakeAction>("hold_pan", "Pan", "widget", true, "Space"));
        mZoom = add("Tools (hold)",
                    std::make_shared<FakeAction>("hold_zoom", "Zoom", "widget", true, "Space", PointerType::TOUCH));
        mPage = std::make_unique<DialogPreferencesPageKeyboardShortcuts>();
        mPage->UpdateBeforeShow();
    }

    void TearDown() override
    {
        mPage.reset();
        KeyboardActionManager::GetInstance().Init(nullptr);
    }

    void Select(int category, int row)
    {
        mPage->categories->setCurrentRow(category);
        mPage->tableWidgetShortcuts->setCurrentCell(row, 0);
    }

    // A key combination pressed and let go in the shortcut editor.
    void Capture(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(mPage->keySequenceEdit, key, modifiers);
        QTest::keyRelease(mPage->keySequenceEdit, key, modifiers);
    }

    QString Cell(int row) const
    {
        QTableWidgetItem* const item = mPage->tableWidgetShortcuts->item(row, 1);
        return item ? item->text() : QString("<no item>");
    }

    QString Editor() const { return mPage->keySequenceEdit->text(); }
    QString Message() const { return mPage->labelShortcut->text(); }
    bool ChangeOffered() const { return !mPage->buttonReplaceShortcut->isHidden(); }

    QString SetFile() const { return mData.path() + "/Keyboard/keyboard_active.xml"; }

    QTemporaryDir mData;
    std::unique_ptr<ScopedEnv> mDataEnv;
    std::shared_ptr<FakeAction> mSave, mSaveAs, mBrush, mEraser, mWater, mPan, mZoom;
    std::unique_ptr<DialogPreferencesPageKeyboardShortcuts> mPage;
};

} // namespace

TEST_F(KeyboardPage, ShowingListsTheCategoriesAndTheFirstCommandsShortcut)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    mPage->UpdateBeforeShow();
    ASSERT_EQ(mPage->categories->count(), 3);
    EXPECT_EQ(mPage->categories->item(0)->text(), "File");
    EXPECT_EQ(mPage->categories->item(1)->text(), "Tools");
    EXPECT_EQ(mPage->categories->item(2)->text(), "Tools (hold)");
    EXPECT_EQ(mPage->categories->item(0)->sizeHint(), QSize(90, 28));
    EXPECT_EQ(mPage->tableWidgetShortcuts->rowCount(), 2);
    EXPECT_EQ(mPage->tableWidgetShortcuts->rowHeight(0), 28);
    EXPECT_EQ(mPage->tableWidgetShortcuts->item(0, 0)->text(), "Save");
    EXPECT_EQ(Cell(FILE_SAVE), "Ctrl+S");
    EXPECT_EQ(Editor(), "Ctrl+S");
    // Pointer bindings are offered for the hold category only.
    EXPECT_TRUE(mPage->radioButtonTouch->isHidden());
    Select(2, HOLD_ZOOM);
    EXPECT_FALSE(mPage->radioButtonTouch->isHidden());
    EXPECT_EQ(Cell(HOLD_ZOOM), "Space+Touch");
    EXPECT_TRUE(mPage->radioButtonTouch->isChecked());
    Select(1, TOOLS_BRUSH);
    EXPECT_TRUE(mPage->radioButtonTouch->isHidden());
}

TEST_F(KeyboardPage, ACapturedSequenceIsTakenRefusedOrReportedAsTaken)
{
    struct Case
    {
        char const* name;
        int category;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString message;
        QString editor;
        QString cell;
        bool modified;
        bool change;
    };
    Case const cases[] = {
        {"Ctrl+Return", 0, FILE_SAVE, Qt::Key_Return, Qt::ControlModifier,
         "Sorry, \"Ctrl+Return\" can't be used as shortcut", "Ctrl+S", "Ctrl+S", false, false},
        {"Shift+Tab", 1, TOOLS_BRUSH, Qt::Key_Tab, Qt::ShiftModifier, "Sorry, \"Shift+Tab\" can't be used as shortcut",
         "B", "B", false, false},
        {"Alt+Esc", 1, TOOLS_BRUSH, Qt::Key_Escape, Qt::AltModifier, "Sorry, \"Alt+Esc\" can't be used as shortcut",
         "B", "B", false, false},
        {"Shift alone on a menu command", 0, FILE_SAVE, Qt::Key_Shift, Qt::ShiftModifier,
         "Sorry, shortcut \"Shift\" can't be used for menu items", "Shift", "Ctrl+S", false, false},
        {"Shift alone on a tool key", 1, TOOLS_BRUSH, Qt::Key_Shift, Qt::ShiftModifier, "", "Shift", "Shift", true,
         false},
        {"a key another command has", 1, TOOLS_BRUSH, Qt::Key_E, Qt::NoModifier,
         "Shortcut \"E\" is already used in action \"Eraser\".", "E", "B", false, true},
        {"a menu key another category has", 1, TOOLS_BRUSH, Qt::Key_S, Qt::ControlModifier,
         "Shortcut \"Ctrl+S\" is already used in action \"Save\".", "Ctrl+S", "B", false, true},
        {"its own key", 1, TOOLS_BRUSH, Qt::Key_B, Qt::NoModifier, "", "B", "B", false, false},
        {"a free key", 0, FILE_SAVE, Qt::Key_F5, Qt::NoModifier, "", "F5", "F5", true, false},
        {"Backspace removes a key", 1, TOOLS_BRUSH, Qt::Key_Backspace, Qt::NoModifier, "", "", "", true, false},
        {"Backspace becomes a missing key", 1, TOOLS_WATER, Qt::Key_Backspace, Qt::NoModifier, "", "Backspace",
         "Backspace", true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        mPage->UpdateBeforeShow();
        Select(c.category, c.row);
        QString const before = KeyboardActionManager::GetInstance()
                                   .GetCategories()[mPage->categories->item(c.category)->text()][c.row]
                                   ->GetEditedShortcut();
        Capture(c.key, c.modifiers);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Editor(), c.editor);
        EXPECT_EQ(Cell(c.row), c.cell);
        EXPECT_EQ(mPage->IsModified(), c.modified);
        EXPECT_EQ(ChangeOffered(), c.change);
        auto const action = KeyboardActionManager::GetInstance()
                                .GetCategories()[mPage->categories->item(c.category)->text()][c.row];
        EXPECT_EQ(action->GetEditedShortcut(), c.modified ? c.cell : before);
        // Nothing is in force before the page saves.
        EXPECT_EQ(action->GetShortcut(), before);
    }
}

TEST_F(KeyboardPage, ReturnEnterAndEscAloneConfirmOrCancelTheDialog)
{
    QSignalSpy accepted(mPage.get(), &DialogPreferencesPageInterface::accept);
    QSignalSpy cancelled(mPage.get(), &DialogPreferencesPageInterface::cancel);
    Capture(Qt::Key_Return);
    Capture(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 2);
    EXPECT_EQ(cancelled.count(), 0);
    Capture(Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(mSave->GetEditedShortcut(), "Ctrl+S");
}

TEST_F(KeyboardPage, ChangeMovesTheKeyFromTheCommandThatHadIt)
{
    Select(1, TOOLS_BRUSH);
    Capture(Qt::Key_E);
    ASSERT_TRUE(ChangeOffered());
    EXPECT_EQ(mEraser->GetEditedShortcut(), "E");
    QTest::mousePress(mPage->buttonReplaceShortcut, Qt::LeftButton);
    EXPECT_EQ(mBrush->GetEditedShortcut(), "E");
    EXPECT_EQ(mEraser->GetEditedShortcut(), "");
    EXPECT_EQ(Cell(TOOLS_BRUSH), "E");
    EXPECT_EQ(Cell(TOOLS_ERASER), "");
    EXPECT_FALSE(ChangeOffered());
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(mPage->IsModified());
    EXPECT_EQ(mEraser->GetShortcut(), "E");

    // A key of another category: that command loses it, this table keeps its rows.
    Select(1, TOOLS_WATER);
    Capture(Qt::Key_S, Qt::ControlModifier);
    QTest::mousePress(mPage->buttonReplaceShortcut, Qt::LeftButton);
    EXPECT_EQ(mWater->GetEditedShortcut(), "Ctrl+S");
    EXPECT_EQ(mSave->GetEditedShortcut(), "");
    EXPECT_EQ(Cell(TOOLS_BRUSH), "E");
}

TEST_F(KeyboardPage, ATouchChoiceAfterARefusedCaptureChecksTheCommandsOwnKey)
{
    // Pan has Space; Zoom has Space with a touch. A capture of B is refused
    // (Brush has it) and leaves B in the editor; choosing Touch then asks for
    // Space+Touch, which Zoom holds.
    Select(2, HOLD_PAN);
    Capture(Qt::Key_B);
    ASSERT_TRUE(ChangeOffered());
    mPage->radioButtonTouch->setChecked(true);
    EXPECT_EQ(Message(), "Shortcut \"Space+Touch\" is already used in action \"Zoom\".");
    EXPECT_EQ(mPan->GetEditedPointerType(), PointerType::NONE);
    EXPECT_TRUE(mPage->radioButtonNone->isChecked());
    EXPECT_EQ(Editor(), "Space");
    // No two commands share a binding.
    EXPECT_NE(mPan->GetEditedShortcutText(true), mZoom->GetEditedShortcutText(true));

    // A free one is taken: Eraser on the pen.
    mPage->radioButtonEraser->setChecked(true);
    EXPECT_EQ(mPan->GetEditedShortcutText(true), "Space+Eraser");
    EXPECT_EQ(Cell(HOLD_PAN), "Space+Eraser");
}

TEST_F(KeyboardPage, ResetOneOrAllFromTheBuiltInSetAndDelete)
{
    Select(1, TOOLS_BRUSH);
    QTest::mousePress(mPage->buttonDelete, Qt::LeftButton);
    EXPECT_EQ(mBrush->GetEditedShortcut(), "");
    EXPECT_EQ(Cell(TOOLS_BRUSH), "");
    EXPECT_TRUE(mPage->IsModified());
    // The built-in set has no "select_brush": a reset finds nothing to restore.
    QTest::mousePress(mPage->buttonResetCurrent, Qt::LeftButton);
    EXPECT_EQ(mBrush->GetEditedShortcut(), "");
    mPage->UpdateBeforeShow();
    EXPECT_FALSE(mPage->IsModified());
    EXPECT_EQ(mBrush->GetEditedShortcut(), "B");
}

TEST_F(KeyboardPage, SavingWithoutAnEditWritesNoFileAndAnEditWritesTheSet)
{
    mPage->SaveSettings();
    EXPECT_FALSE(QFile::exists(SetFile()));

    Select(0, FILE_SAVE);
    Capture(Qt::Key_F5);
    Select(2, HOLD_PAN);
    mPage->radioButtonEraser->setChecked(true);
    mPage->SaveSettings();
    EXPECT_EQ(mSave->GetShortcut(), "F5");
    QFile file(SetFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    EXPECT_EQ(document.documentElement().tagName(), "actions");
    QMap<QString, QString> written;
    for (QDomElement e = document.documentElement().firstChildElement("action"); !e.isNull();
         e = e.nextSiblingElement("action"))
        written[e.attribute("id")] = e.attribute("shortcut");
    EXPECT_EQ(written.value("menuFile_save"), "F5");
    EXPECT_EQ(written.value("hold_pan"), "Space+Eraser");
    EXPECT_EQ(written.value("hold_zoom"), "Space+Touch");
    EXPECT_EQ(written.value("select_water"), "");
    EXPECT_EQ(written.size(), 7);
}

TEST_F(KeyboardPage, TheSetsNameFromTheSettingsNamesAFileInsideTheKeyboardFolderOnly)
{
    QString const folder = QDir(mData.path() + "/Keyboard").absolutePath();
    struct Case
    {
        char const* name;
        char const* file;
    };
    int key = Qt::Key_F1;
    for (Case const& c : {Case{"../x", "keyboard_.._x.xml"}, Case{"a/b", "keyboard_a_b.xml"},
                          Case{"", "keyboard_active.xml"}, Case{"..", "keyboard_...xml"},
                          Case{"/tmp/evil", "keyboard__tmp_evil.xml"}, Case{"mine", "keyboard_mine.xml"}}) {
        SCOPED_TRACE(c.name);
        store("shortcut/filename", c.name);
        QString const path = KeyboardActionManager::GetSetFileName(KeyboardActionManager::GetActiveSetName());
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
        EXPECT_EQ(QFileInfo(path).fileName(), c.file);
        mPage->UpdateBeforeShow();
        Select(0, FILE_SAVE);
        // A key of its own each time, so that every pass has an edit to save.
        Capture(Qt::Key(key++));
        mPage->SaveSettings();
        EXPECT_TRUE(QFile::exists(folder + "/" + c.file));
    }
    // Nothing was written beside the data folder.
    EXPECT_EQ(QDir(mData.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Keyboard"});
    Settings().remove("shortcut");
}

TEST_F(KeyboardPage, AFailedSaveLeavesTheBindingsInForceAndTheEditsToTryAgain)
{
    // A file where the folder should be: nothing can be written there.
    QFile blocker(mData.path() + "/Keyboard");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Select(0, FILE_SAVE);
    Capture(Qt::Key_F5);
    EXPECT_THROW(mPage->SaveSettings(), std::runtime_error);
    EXPECT_EQ(mSave->GetShortcut(), "Ctrl+S");
    EXPECT_EQ(mSave->GetEditedShortcut(), "F5");

    ASSERT_TRUE(QFile::remove(mData.path() + "/Keyboard"));
    mPage->SaveSettings();
    EXPECT_EQ(mSave->GetShortcut(), "F5");
    EXPECT_TRUE(QFile::exists(SetFile()));
}

TEST_F(KeyboardPage, AnUnwritableKeyboardFolderShowsTheErrorKeepsTheOtherPagesAndTheSetInForce)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    MessageCapture messages;
    QFile blocker(mData.path() + "/Keyboard");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DialogPreferences dialog;
    auto* const general = qobject_cast<DialogPreferencesPageGeneral*>(dialog.GetPage(0));
    auto* const keyboard = qobject_cast<DialogPreferencesPageKeyboardShortcuts*>(dialog.GetPage(3));
    ASSERT_TRUE(general && keyboard);
    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        general->sliderJpegQuality->setValue(42);
        dialog.GetContents()->setCurrentRow(3);
        keyboard->tableWidgetShortcuts->setCurrentCell(FILE_SAVE, 0);
        QTest::keyPress(keyboard->keySequenceEdit, Qt::Key_F5);
        QTest::keyRelease(keyboard->keySequenceEdit, Qt::Key_F5);
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        stillOpen = dialog.isVisible();
        dialog.reject();
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_TRUE(messages.Messages()[0].text.contains("keyboard_active.xml")) << messages.Messages()[0].text.toStdString();
    EXPECT_EQ(stored("jpeg_quality"), "42");
    EXPECT_EQ(mSave->GetShortcut(), "Ctrl+S");
    EXPECT_TRUE(QFileInfo(mData.path() + "/Keyboard").isFile());
    EmptySettings::Clear();
}

TEST(KeySequenceEditCapture, ShowsThePressedCombinationAndTellsAtTheRelease)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char const* text;
    };
    Case const cases[] = {
        {Qt::Key_Shift, Qt::ShiftModifier, "Shift"},
        {Qt::Key_Control, Qt::ControlModifier, "Ctrl"},
        {Qt::Key_Alt, Qt::AltModifier, "Alt"},
        {Qt::Key_Meta, Qt::MetaModifier, "Meta"},
        {Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier, ""},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+K"},
        {Qt::Key_Comma, Qt::ControlModifier, "Ctrl+,"},
        {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    };
    QWidget window;
    KeySequenceEdit edit(&window);
    QLineEdit next(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.placeholderText(), "Press shortcut");
    QSignalSpy changed(&edit, &KeySequenceEdit::keySequenceChanged);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        changed.clear();
        QTest::keyPress(&edit, c.key, c.modifiers);
        EXPECT_EQ(edit.text(), c.text);
        QTest::keyRelease(&edit, c.key, c.modifiers);
        EXPECT_EQ(changed.count(), QString(c.text).isEmpty() ? 0 : 1);
    }
    // Tab stayed in the editor rather than moving the focus on.
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_FALSE(next.hasFocus());
    // Setting a text tells nothing.
    changed.clear();
    edit.SetKeySequence("F1");
    EXPECT_EQ(edit.text(), "F1");
    EXPECT_EQ(changed.count(), 0);
}
