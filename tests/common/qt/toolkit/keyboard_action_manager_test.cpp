#include <gtest/gtest.h>

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>
#include <stdexcept>

#include "common/qt/toolkit/keyboard_action_manager.h"
#include "message_capture.h"
#include "planted_link.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// Sets the active shortcut set for one scope.
class ActiveSet
{
public:
    explicit ActiveSet(QString const& name)
    {
        Settings settings;
        settings.BeginGroup("shortcut");
        settings.setValue("filename", name);
        settings.endGroup();
    }
    ~ActiveSet()
    {
        Settings settings;
        settings.remove("shortcut");
    }
};

QAction* add_command(QMenu* menu, QString const& text, QString const& id, bool pref, QList<QKeySequence> shortcuts)
{
    QAction* action = menu->addAction(text);
    action->setShortcuts(shortcuts);
    if (!id.isEmpty()) {
        action->setProperty("id", id);
        action->setProperty("name", QString(text).remove('&').remove("..."));
        action->setProperty("show_in_pref", pref);
    }
    return action;
}

// A window with a menu bar shaped like the main window's.
class MenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        mDataEnv = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", mData.path().toUtf8());
        QMenuBar* bar = mWindow.menuBar();
        QMenu* file = bar->addMenu("&File");
        mNew = add_command(file, "&New...", "menuFile_new", true, {QKeySequence::New});
        QMenu* recent = file->addMenu("Open &Recent");
        recent->addAction("recent.vel"); // no id: not a command
        mQuit = add_command(file, "&Quit", "menuFile_quit", false,
                            {QKeySequence("Ctrl+w"), QKeySequence(QKeySequence::Quit)});
        QMenu* view = bar->addMenu("&View");
        mZoomIn = add_command(view, "Zoom &In", "menuView_zoom_in", true,
                              {QKeySequence("+"), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::CTRL + Qt::Key_Equal)});
        add_command(view, "&Stay on Top", "menuWindow_stay_on_top", true, {QKeySequence()});
        QMenu* window = bar->addMenu("&Window");
        add_command(window, "Reset to Default", "menuWindow_set_default", false, {QKeySequence()});
    }

    QTemporaryDir mData;
    std::unique_ptr<ScopedEnv> mDataEnv;
    QMainWindow mWindow;
    QAction* mNew = nullptr;
    QAction* mQuit = nullptr;
    QAction* mZoomIn = nullptr;
};

} // namespace

TEST_F(MenuFixture, OnlyActionsWithAnIdAreWrappedAndGroupedByMenuTitleWithoutAmpersand)
{
    ActiveSet set("active"); // no user file yet
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());

    for (char const* id : {"menuFile_new", "menuFile_quit", "menuView_zoom_in", "menuWindow_stay_on_top",
                           "menuWindow_set_default"})
        EXPECT_NE(manager.GetAction(id), nullptr) << id;
    EXPECT_EQ(manager.GetAction(""), nullptr);
    EXPECT_EQ(manager.GetAction("menuFile_open"), nullptr);

    // Listed in the preferences only when asked; the menu's title, not the
    // id's prefix, is the category.
    EXPECT_EQ(manager.GetCategoryList(), (QList<QString>{"File", "View"}));
    auto const& file = manager.GetCategories()["File"];
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]->GetId(), "menuFile_new");
    EXPECT_EQ(file[0]->GetName(), "New");
    EXPECT_EQ(file[0]->GetKind(), "menu");
    auto const& view = manager.GetCategories()["View"];
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[1]->GetId(), "menuWindow_stay_on_top");

    // A missing user file loads nothing: the built-in lists stay whole.
    EXPECT_EQ(mZoomIn->shortcuts().size(), 3);
    EXPECT_EQ(mQuit->shortcuts().size(), 2);
    EXPECT_EQ(manager.GetAction("menuView_zoom_in")->GetShortcut(), "+");
    EXPECT_EQ(manager.GetAction("menuView_zoom_in")->GetShortcutHint(), "(+)");
    EXPECT_EQ(manager.GetAction("menuWindow_stay_on_top")->GetShortcutHint(), "");
}

TEST_F(MenuFixture, TheDefaultSetLoadsFromTheResourcesAndReplacesTheBuiltInLists)
{
    ActiveSet set("default");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());

    EXPECT_EQ(mZoomIn->shortcuts(), (QList<QKeySequence>{QKeySequence("+")}));
    EXPECT_EQ(mQuit->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+W")}));
    EXPECT_EQ(mNew->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+N")}));
    auto quit = manager.GetAction("menuFile_quit");
    EXPECT_EQ(quit->GetShortcut(), "Ctrl+W");
    EXPECT_EQ(quit->GetDefaultShortcut(), "Ctrl+W");
    // "Reset to Default" has no entry in the set and keeps its built-in list.
    EXPECT_EQ(manager.GetAction("menuWindow_set_default")->GetShortcut(), "");
}

TEST(KeyboardDefaultSet, HoldsEveryCommandOfTheMenusButResetToDefaultAndTheToolKeys)
{
    QFile file(KeyboardActionManager::DEFAULT_SET_FILE);
    KeyboardActionManager::GetInstance(); // registers the resources
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    ASSERT_EQ(document.documentElement().tagName(), "actions");
    QMap<QString, QString> set;
    for (QDomElement e = document.documentElement().firstChildElement("action"); !e.isNull();
         e = e.nextSiblingElement("action")) {
        EXPECT_FALSE(set.contains(e.attribute("id"))) << e.attribute("id").toStdString();
        set.insert(e.attribute("id"), e.attribute("shortcut"));
    }
    // 43 menu commands, 17 tool keys and 8 timeline keys.
    EXPECT_EQ(set.size(), 68);
    EXPECT_FALSE(set.contains("menuWindow_set_default"));
    QMap<QString, QString> const samples = {
        {"menuFile_save_as", "Ctrl+Shift+S"}, {"menuFile_preferences", "Ctrl+,"}, {"menuEdit_redo", "Ctrl+Shift+Z"},
        {"menuLayers_clear_layer", "Del"},    {"menuView_zoom_fit", "."},          {"menuHelp_help", "F1"},
        {"menuFile_publish", ""},             {"menuWindow_panel_layers", ""},     {"menuLayers_move", "Ctrl+T"},
        // The paint media have no keys of their own; B picks the last one.
        {"select_watercolor", ""},            {"select_acrylic", ""},              {"select_ink_pen", ""},
        {"select_pencil", ""},                {"select_pastel", ""},               {"select_marker", ""},
        {"select_airbrush", ""},              {"select_last_brush", "B"},          {"select_eraser", "E"},
        {"select_blend", "N"},                {"select_smudge", "S"},              {"select_wet", "W"},
        {"select_dry", "D"},                  {"select_blow", "O"},                {"select_pick_color", "I"},
        {"mix_mode", "X"},                    {"select_transform", "T"},
        // The timeline keys have no keys of their own either.
        {"add_keyframe", ""},                 {"play_anim", ""},                   {"menuTools_canvas", ""},
    };
    for (auto it = samples.begin(); it != samples.end(); ++it)
        EXPECT_EQ(set.value(it.key(), "<missing>"), it.value()) << it.key().toStdString();
}

TEST_F(MenuFixture, SavedEditsBecomeActiveAndTheUserSetLoadsAtTheNextInit)
{
    ActiveSet set("mine");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());
    auto zoom = manager.GetAction("menuView_zoom_in");
    zoom->SetEditedShortcut("Ctrl+Shift+I", true);
    manager.Save();
    EXPECT_EQ(mZoomIn->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+I")}));
    QString const path = mData.path() + "/Keyboard/keyboard_mine.xml";
    ASSERT_TRUE(QFile::exists(path));

    // Built-in lists back, then the saved set replaces them again.
    mZoomIn->setShortcuts({QKeySequence("+"), QKeySequence(Qt::Key_Equal)});
    manager.Init(mWindow.menuBar());
    EXPECT_EQ(mZoomIn->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+I")}));
    // Only listed commands were saved; Quit keeps its built-in list.
    EXPECT_EQ(mQuit->shortcuts().size(), 2);

    // Reset from the built-in set touches only the edited binding.
    manager.ResetActionShortcut("menuView_zoom_in");
    EXPECT_EQ(manager.GetAction("menuView_zoom_in")->GetEditedShortcut(), "+");
    EXPECT_EQ(manager.GetAction("menuView_zoom_in")->GetShortcut(), "Ctrl+Shift+I");
    manager.RevertEditedShortcuts();
    EXPECT_EQ(manager.GetAction("menuView_zoom_in")->GetEditedShortcut(), "Ctrl+Shift+I");
}

namespace {

// A catalogue whose translated key names meet the portable names of other
// keys: read as native text, "PgDown" would be its "Down".
class CrossedKeyNames : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QByteArray(context) == "QShortcut" && QByteArray(source) == "Down")
            return "PgDown";
        return QString();
    }
};

} // namespace

TEST_F(MenuFixture, AStoredShortcutReadsBackAsTheSameKeysWhateverTheInterfaceLanguage)
{
    ActiveSet set("mine");
    write_file(mData.path() + "/Keyboard/keyboard_mine.xml",
               "<actions><action id=\"menuView_zoom_in\" shortcut=\"Ctrl+PgDown\"/></actions>");
    CrossedKeyNames translator;
    QCoreApplication::installTranslator(&translator);
    KeyboardActionManager::GetInstance().Init(mWindow.menuBar());
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(mZoomIn->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_PageDown)}));
}

TEST_F(MenuFixture, SavingIntoTheBuiltInSetFailsWithAMessage)
{
    ActiveSet set("default");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());
    try {
        manager.Save();
        FAIL() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()), "Can not open file ':/configs/keyboard_default.xml'");
    }
}

TEST_F(MenuFixture, ALinkPlantedWhereTheSetIsSavedIsRefusedWithAMessage)
{
    ActiveSet set("mine");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());
    QString const path = mData.path() + "/Keyboard/keyboard_mine.xml";
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        PlantedLink const link(path, kind);
        ASSERT_TRUE(link.Planted());
        try {
            manager.Save();
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& e) {
            QString const text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains("keyboard_mine.xml") && text.contains("link")) << e.what();
        }
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
}

TEST_F(MenuFixture, ADamagedUserSetIsNeverDroppedWithoutAWordAndTheWordIsSaidOnce)
{
    ActiveSet set("broken");
    QString const path = mData.path() + "/Keyboard/keyboard_broken.xml";
    QByteArray const zoom = "<action id=\"menuView_zoom_in\" shortcut=\"Z\"/>";
    struct Row
    {
        QByteArray content;
        // What the message says was wrong; empty when nothing is.
        char const* reason;
        // Whether the set's good entries are used.
        bool used;
    };
    Row const rows[] = {
        {"", "it is empty", false},
        {"<actions><action id=", "Premature end of document", false},
        {"this is no set", "Start tag expected", false},
        {"<other>" + zoom + "</other>", "it holds <other> where a set holds <actions>", false},
        {"<actions/>", "it holds no shortcuts", false},
        {"<actions><action shortcut=\"Z\"/></actions>", "an entry at line 1 names no action", false},
        {"<actions><action id=\"menuView_zoom_in\" shortcut=\"Ctrl+Nokey\"/></actions>",
         "'menuView_zoom_in' has the unknown keys 'Ctrl+Nokey'", false},
        {"<actions>" + QByteArray(" ").repeated((1 << 20) + 1) + zoom + "</actions>", "it is larger than 1 MB", false},
        {"<actions>" + zoom + "<action id=\"menuFile_new\"/><key/></actions>",
         "2 entries, the first: 'menuFile_new' has no shortcut", true},
        {"<actions>" + zoom + "</actions>", "", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reason);
        write_file(path, row.content);
        MessageCapture messages;
        KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
        manager.Init(mWindow.menuBar());
        // The tools and the timeline load the set again after the menus.
        manager.LoadSet(path);
        manager.LoadSet(path);
        EXPECT_EQ(mZoomIn->shortcuts().size(), row.used ? 1 : 3);
        // The warning is posted; a second one would come in the same turn.
        messages.WaitFor(1, *row.reason ? 5000 : 300);
        std::vector<MessageCapture::Message> const said = messages.Messages();
        if (!*row.reason) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].kind, MessageKind::Warning);
        QString const text = said[0].text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(row.reason)) << text.toStdString();
        EXPECT_EQ(text.contains("The default shortcuts are used instead."), !row.used) << text.toStdString();
    }
}

TEST(KeyboardBinding, PointerSuffixesRoundTrip)
{
    struct Row
    {
        QString text;
        QString shortcut;
        PointerType::Enum pointer;
    };
    Row const rows[] = {
        {"Ctrl+E", "Ctrl+E", PointerType::NONE},
        {"Shift+Touch", "Shift", PointerType::TOUCH},
        {"Touch", "", PointerType::TOUCH},
        {"E+Eraser", "E", PointerType::ERASER},
        {"Eraser", "", PointerType::ERASER},
        {"", "", PointerType::NONE},
    };
    for (Row const& row : rows) {
        QString shortcut;
        PointerType::Enum pointer;
        binding_from_text(row.text, &shortcut, &pointer);
        EXPECT_EQ(shortcut, row.shortcut) << row.text.toStdString();
        EXPECT_EQ(pointer, row.pointer) << row.text.toStdString();
        EXPECT_EQ(binding_to_text(shortcut, pointer), row.text);
    }
}

namespace {

// A keyboard action that counts its presses and releases.
class CountingAction : public KeyboardActionInterface
{
public:
    CountingAction() : KeyboardActionInterface("select_eraser", "Eraser", "widget", true) {}
    bool Press() override { return ++presses, true; }
    bool Release() override { return ++releases, true; }
    int presses = 0;
    int releases = 0;
};

} // namespace

TEST_F(MenuFixture, AKeyBoundToAWidgetActionIsTakenOnlyWithItsExactModifiers)
{
    ActiveSet set("active");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.Init(mWindow.menuBar());
    auto action = std::make_shared<CountingAction>();
    action->SetShortcut("E", PointerType::NONE);
    manager.AddAction(action, "Tools");

    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_E, Qt::ShiftModifier);
    EXPECT_FALSE(manager.HandleKeyPress(&shifted));
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier); // a menu command's key
    EXPECT_FALSE(manager.HandleKeyPress(&menuKey));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier);
    EXPECT_TRUE(manager.HandleKeyPress(&press));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_E, Qt::NoModifier);
    EXPECT_TRUE(manager.HandleKeyRelease(&release));
    EXPECT_FALSE(manager.HandleKeyRelease(&release)); // nothing in progress any more
    EXPECT_EQ(action->presses, 1);
    EXPECT_EQ(action->releases, 1);
    manager.Init(nullptr);
}
