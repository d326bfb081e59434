#include "common/qt/main_window/main_window_menu.h"

#include <QActionGroup>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/lambda_connector.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_bool.h"
#include "settings/language.h"

namespace {

// One entry of a built-in shortcut list.
struct Key
{
    enum Kind
    {
        END,
        TEXT,
        STANDARD,
        CODE,
    };
    Kind kind = END;
    char const* text = nullptr;
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    int code = 0;
};

constexpr Key T(char const* text) { return Key{Key::TEXT, text, QKeySequence::UnknownKey, 0}; }
constexpr Key S(QKeySequence::StandardKey standard) { return Key{Key::STANDARD, nullptr, standard, 0}; }
constexpr Key C(int code) { return Key{Key::CODE, nullptr, QKeySequence::UnknownKey, code}; }
// "empty": one empty sequence.
constexpr Key E = Key{Key::TEXT, "", QKeySequence::UnknownKey, 0};

enum class Target
{
    NONE,
    WINDOW,
    SAVER,
    PAINTER,
    PANEL_LAYERS,
    PANEL_BRUSHES,
    DIALOG_PUBLISH,
    DIALOG_PUBLISH_PREFERENCES,
    DIALOG_PREFERENCES,
    DIALOG_FEEDBACK,
    DIALOG_ABOUT,
    DIALOG_TUTORIAL,
    // Handled in ConnectFunction.
    FUNCTION,
};

enum Check
{
    NO_CHECK,
    UNCHECKED,
    CHECKED,
};

// A command of a menu, or a separator (no id).
struct Command
{
    int menu;
    char const* text;
    char const* id;
    Key keys[4];
    bool pref;
    Check check;
    Target target;
    char const* slot;
    bool translated;
};

constexpr int FILE_MENU = 0, EDIT_MENU = 1, LAYER_MENU = 2, VIEW_MENU = 3, WINDOW_MENU = 4, HELP_MENU = 5;

char const* const kMenuTitles[] = {
    QT_TRANSLATE_NOOP("MainWindow", "&File"),   QT_TRANSLATE_NOOP("MainWindow", "&Edit"),
    QT_TRANSLATE_NOOP("MainWindow", "&Layer"),  QT_TRANSLATE_NOOP("MainWindow", "&View"),
    QT_TRANSLATE_NOOP("MainWindow", "&Window"), QT_TRANSLATE_NOOP("MainWindow", "&Help"),
};

#define SEPARATOR(menu) {menu, nullptr, nullptr, {}, false, NO_CHECK, Target::NONE, nullptr, false}

Command const kCommands[] = {
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&New..."), "menuFile_new", {S(QKeySequence::New)}, true, NO_CHECK, Target::WINDOW, "CreateNewArtwork()", true},
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Open..."), "menuFile_open", {S(QKeySequence::Open)}, true, NO_CHECK, Target::WINDOW, "OpenArtwork()", true},
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Save"), "menuFile_save", {S(QKeySequence::Save)}, true, NO_CHECK, Target::SAVER, "SaveFile()", true},
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "Save &As..."), "menuFile_save_as", {T("Ctrl+Shift+s")}, true, NO_CHECK, Target::SAVER, "SaveFileAs()", true},
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "Iterative &Save "), "menuFile_save_iterative", {T("Ctrl+Alt+s")}, true, NO_CHECK, Target::SAVER, "SaveFileIterative()", true},
    SEPARATOR(FILE_MENU),
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Import..."), "menuFile_import", {T("Ctrl+Shift+o")}, true, NO_CHECK, Target::WINDOW, "ShowImportDialog()", true},
    SEPARATOR(FILE_MENU),
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Publish..."), "menuFile_publish", {E}, true, NO_CHECK, Target::WINDOW, "Publish()", true},
    {FILE_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Publish Preferences..."), "menuFile_publish_prefs", {E}, false, NO_CHECK, Target::DIALOG_PUBLISH_PREFERENCES, "exec()", true},
    {FILE_MENU, "P&references...", "menuFile_preferences", {T("Ctrl+,")}, true, NO_CHECK, Target::DIALOG_PREFERENCES, "exec()", false},
    {FILE_MENU, "&Quit", "menuFile_quit", {T("Ctrl+w"), S(QKeySequence::Quit), S(QKeySequence::Close)}, false, NO_CHECK, Target::WINDOW, "close()", false},

    {EDIT_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Undo"), "menuEdit_undo", {T("Ctrl+z")}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    {EDIT_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Redo"), "menuEdit_redo", {T("Ctrl+Shift+z")}, true, NO_CHECK, Target::FUNCTION, nullptr, true},

    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&New Layer"), "menuLayers_new_layer", {E}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Duplicate Layer"), "menuLayers_duplicate_layer", {E}, true, NO_CHECK, Target::PANEL_LAYERS, "DuplicateLayer()", true},
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Merge Layers"), "menuLayers_merge_layer", {E}, true, NO_CHECK, Target::PANEL_LAYERS, "CollapseLayer()", true},
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Remove Layer"), "menuLayers_delete_layer", {E}, true, NO_CHECK, Target::PANEL_LAYERS, "DeleteLayer()", true},
    SEPARATOR(LAYER_MENU),
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Show Layer"), "menuLayers_show_layer", {E}, true, UNCHECKED, Target::PANEL_LAYERS, "ChangeCurrentLayerVisibility()", true},
    SEPARATOR(LAYER_MENU),
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Tracing Layer"), "menuLayers_do_render_structure", {E}, true, UNCHECKED, Target::FUNCTION, nullptr, true},
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Use Color Tracing"), "menuLayers_enable_color_tracing", {E}, true, UNCHECKED, Target::FUNCTION, nullptr, true},
    SEPARATOR(LAYER_MENU),
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Transform Layer"), "menuLayers_move", {T("Ctrl+t")}, true, NO_CHECK, Target::PANEL_BRUSHES, "SelectTransform()", true},
    {LAYER_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Clear Layer"), "menuLayers_clear_layer", {T("Del")}, true, NO_CHECK, Target::PAINTER, "ClearCurrentLayer()", true},

    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "Zoom &In"), "menuView_zoom_in", {T("+"), C(Qt::Key_Equal), S(QKeySequence::ZoomIn), C(Qt::CTRL + Qt::Key_Equal)}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "Zoom &Out"), "menuView_zoom_out", {T("-"), S(QKeySequence::ZoomOut)}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "Zoom &100%"), "menuView_zoom_100", {T("0"), C(Qt::CTRL + Qt::Key_0)}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Fit to Screen"), "menuView_zoom_fit", {T(".")}, true, NO_CHECK, Target::FUNCTION, nullptr, true},
    SEPARATOR(VIEW_MENU),
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Greyscale"), "menuView_greyscale_view", {T("G")}, true, UNCHECKED, Target::FUNCTION, nullptr, true},
    SEPARATOR(VIEW_MENU),
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Show Cursor"), "menuView_cursor", {E}, true, CHECKED, Target::WINDOW, "TurnCursorOnOff()", true},
    SEPARATOR(VIEW_MENU),
    {VIEW_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Stay on Top"), "menuWindow_stay_on_top", {E}, true, UNCHECKED, Target::WINDOW, "StayOnTop()", true},

    // The panel toggles come first in this menu (AddPanelToggles).
    SEPARATOR(WINDOW_MENU),
    {WINDOW_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Show &Panels    Tab"), "menuWindow_show_panels", {E}, false, UNCHECKED, Target::WINDOW, "ShowPanels()", true},
    SEPARATOR(WINDOW_MENU),
    {WINDOW_MENU, QT_TRANSLATE_NOOP("MainWindow", "Reset to Default"), "menuWindow_set_default", {E}, false, NO_CHECK, Target::WINDOW, "SetDefault()", true},

    {HELP_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Help"), "menuHelp_help", {S(QKeySequence::HelpContents)}, true, NO_CHECK, Target::WINDOW, "OpenHelp()", true},
    {HELP_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Send Feedback..."), "menuHelp_feedback", {E}, true, NO_CHECK, Target::DIALOG_FEEDBACK, "exec()", true},
    {HELP_MENU, QT_TRANSLATE_NOOP("MainWindow", "Vellora &Website"), "menuHelp_website", {E}, true, NO_CHECK, Target::DIALOG_ABOUT, "on_buttonWebsite_clicked()", true},
    {HELP_MENU, QT_TRANSLATE_NOOP("MainWindow", "Intro &Tutorial"), "menuHelp_tutorial", {E}, true, NO_CHECK, Target::DIALOG_TUTORIAL, "Display()", true},
    {HELP_MENU, "&About Vellora", "menuHelp_about", {E}, false, NO_CHECK, Target::DIALOG_ABOUT, "exec()", false},
    SEPARATOR(HELP_MENU),
    {HELP_MENU, QT_TRANSLATE_NOOP("MainWindow", "&Show Library Folder..."), "menuHelp_show_sys_folder", {E}, true, NO_CHECK, Target::WINDOW, "ShowBrushesFolder()", true},
};

#undef SEPARATOR

// The Window menu's panel toggles: id and the dock title of a missing panel.
struct PanelToggle
{
    char const* id;
    char const* title;
};

PanelToggle const kPanelToggles[] = {
    {"menuWindow_panel_brushes", QT_TRANSLATE_NOOP("MainWindow", "Tools")},
    {"menuWindow_panel_controls", QT_TRANSLATE_NOOP("MainWindow", "Properties")},
    {"menuWindow_panel_gradients", QT_TRANSLATE_NOOP("MainWindow", "Color")},
    {"menuWindow_panel_colors", QT_TRANSLATE_NOOP("MainWindow", "Color Set")},
    {"menuWindow_panel_tilt", QT_TRANSLATE_NOOP("MainWindow", "Tilt")},
    {"menuWindow_panel_navigator", QT_TRANSLATE_NOOP("MainWindow", "Navigator")},
    {"menuWindow_panel_layers", QT_TRANSLATE_NOOP("MainWindow", "Layers")},
    {"menuWindow_panel_timeline", QT_TRANSLATE_NOOP("MainWindow", "Timeline")},
};

QString tr_main(char const* text) { return QCoreApplication::translate("MainWindow", text); }

// A key given twice (a standard key can be one of the written ones on some
// desktops) is kept once: Qt takes a key bound twice as ambiguous and runs
// neither.
QList<QKeySequence> shortcuts_of(Command const& command)
{
    QList<QKeySequence> list;
    auto const add = [&list](QKeySequence const& key) {
        if (key.isEmpty() || !list.contains(key))
            list << key;
    };
    for (Key const& key : command.keys) {
        switch (key.kind) {
        case Key::END:
            return list;
        case Key::TEXT:
            add(QKeySequence(QString::fromLatin1(key.text), QKeySequence::NativeText));
            break;
        case Key::STANDARD:
            add(QKeySequence(key.standard));
            break;
        case Key::CODE:
            add(QKeySequence(key.code));
            break;
        }
    }
    return list;
}

// Whether the object has the method (a slot or invokable) of the signature.
bool has_method(QObject const* object, char const* signature)
{
    return object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

MainWindowMenu::MainWindowMenu(MainWindowMenuTargets const& targets, QObject* parent)
    : QObject(parent)
    , mTargets(targets)
{
    Q_ASSERT(mTargets.window);
}

QString MainWindowMenu::NameOfText(QString const& text)
{
    QString name = text;
    name.remove('&');
    name.remove("...");
    return name;
}

QList<QKeySequence> MainWindowMenu::BuiltInShortcuts(QString const& id)
{
    for (Command const& command : kCommands) {
        if (command.id && id == command.id)
            return shortcuts_of(command);
    }
    return {};
}

void MainWindowMenu::Fill(QMenuBar* menuBar)
{
    QMenu* menus[6];
    for (int i = 0; i < 6; ++i)
        menus[i] = new QMenu(tr_main(kMenuTitles[i]), menuBar);
    mMenuHelp = menus[HELP_MENU];
    // Kept by the File menu's action once added; no parent of its own.
    mMenuRecent = new QMenu(tr_main("Open &Recent"));
    connect(menus[FILE_MENU], &QObject::destroyed, mMenuRecent, [recent = mMenuRecent] { delete recent; });
    for (QMenu* menu : menus) {
        menuBar->addAction(menu->menuAction());
        if (has_method(mTargets.window, "OnMenuShow()"))
            connect(menu, SIGNAL(aboutToShow()), mTargets.window, SLOT(OnMenuShow()));
        if (has_method(mTargets.window, "OnMenuHide()"))
            connect(menu, SIGNAL(aboutToHide()), mTargets.window, SLOT(OnMenuHide()));
    }
    for (int i = 0; i < 6; ++i) {
        if (i == WINDOW_MENU)
            AddPanelToggles(menus[i]);
        AddCommands(menus[i], i);
    }
    AddLanguageMenu(menus[HELP_MENU]);
}

void MainWindowMenu::AddLanguageMenu(QMenu* help)
{
    QMainWindow* const window = mTargets.window;
    mMenuLanguage = new QMenu(tr_main("Language"), window);
    mMenuLanguage->setObjectName("menuLanguage");
    mLanguageGroup = new QActionGroup(window);
    mLanguageGroup->setExclusive(true);
    QAction* before = nullptr;
    for (QAction* const action : help->actions())
        if (action->property("id").toString() == "menuHelp_about")
            before = action;
    help->insertMenu(before, mMenuLanguage);
    FillLanguageMenu();
    QPointer<MainWindowMenu> const self(this);
    Language::GetInstance().AddOnChangeCallback(window->thread(), [self] {
        if (self)
            self->FillLanguageMenu();
    });
    connect(mMenuLanguage, &QMenu::aboutToShow, this, [this] {
        QList<QAction*> const entries = mLanguageGroup->actions();
        int const current = Language::GetInstance().GetCurrentIndex();
        if (current >= 0 && current < entries.size())
            entries[current]->setChecked(true);
    });
}

void MainWindowMenu::FillLanguageMenu()
{
    mMenuLanguage->clear();
    for (QAction* const action : mLanguageGroup->actions())
        mLanguageGroup->removeAction(action);
    std::vector<Language::Lang> const& languages = Language::GetInstance().GetLanguages();
    for (int i = 0; i < int(languages.size()); ++i) {
        QAction* const action = mMenuLanguage->addAction(languages[std::size_t(i)].name);
        action->setCheckable(true);
        mLanguageGroup->addAction(action);
        connect(action, &QAction::triggered, this, [i] { Language::GetInstance().ChangeLanguage(i); });
    }
}

void MainWindowMenu::AddCommands(QMenu* menu, int menuIndex)
{
    QMainWindow* const window = mTargets.window;
    for (Command const& command : kCommands) {
        if (command.menu != menuIndex)
            continue;
        if (!command.id) {
            menu->addSeparator();
            continue;
        }
        QString const text = command.translated ? tr_main(command.text) : QString::fromLatin1(command.text);
        auto* const action = new QAction(text, window);
        action->setShortcuts(shortcuts_of(command));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setProperty("id", QString::fromLatin1(command.id));
        action->setProperty("name", NameOfText(text));
        action->setProperty("show_in_pref", command.pref);
        menu->addAction(action);
        window->addAction(action);
        mActions.push_back(action);

        QObject* target = nullptr;
        switch (command.target) {
        case Target::WINDOW: target = window; break;
        case Target::SAVER: target = mTargets.saver ? mTargets.saver : window; break;
        case Target::PAINTER: target = mTargets.painter; break;
        case Target::PANEL_LAYERS: target = mTargets.panelLayers; break;
        case Target::PANEL_BRUSHES: target = mTargets.panelBrushes; break;
        case Target::DIALOG_PUBLISH: target = mTargets.dialogPublish; break;
        case Target::DIALOG_PUBLISH_PREFERENCES: target = mTargets.dialogPublishPreferences; break;
        case Target::DIALOG_PREFERENCES: target = mTargets.dialogPreferences; break;
        case Target::DIALOG_FEEDBACK: target = mTargets.dialogFeedback; break;
        case Target::DIALOG_ABOUT: target = mTargets.dialogAbout; break;
        case Target::DIALOG_TUTORIAL: target = mTargets.dialogTutorial; break;
        case Target::FUNCTION:
        case Target::NONE: break;
        }
        if (command.target == Target::FUNCTION) {
            ConnectFunction(action, command.id);
        } else if (has_method(target, command.slot)) {
            QByteArray const slot = "1" + QMetaObject::normalizedSignature(command.slot);
            connect(action, SIGNAL(triggered()), target, slot.constData());
        } else {
            action->setEnabled(false);
        }
        if (command.check != NO_CHECK) {
            action->setCheckable(true);
            action->setChecked(command.check == CHECKED);
        }

        QString const id = command.id;
        if (id == "menuFile_open") {
            // The recent files follow Open.
            menu->addMenu(mMenuRecent);
            bool const canOpen = has_method(window, "OpenRecentArtwork()");
            for (int i = 0; i < 15; ++i) {
                auto* const recent = new QAction(window);
                recent->setVisible(false);
                if (canOpen)
                    connect(recent, SIGNAL(triggered()), window, SLOT(OpenRecentArtwork()));
                else
                    recent->setEnabled(false);
                mMenuRecent->addAction(recent);
                mRecentFileActions.push_back(recent);
            }
        } else if (id == "menuLayers_new_layer") {
            mActionNewLayer = action;
        } else if (id == "menuLayers_duplicate_layer") {
            mActionDuplicateLayer = action;
        } else if (id == "menuLayers_show_layer") {
            mActionShowLayer = action;
        } else if (id == "menuLayers_do_render_structure") {
            mActionTracingLayer = action;
            FollowCurrentLayer();
        } else if (id == "menuLayers_enable_color_tracing") {
            mActionColorTracing = action;
        } else if (id == "menuWindow_show_panels") {
            mActionShowPanels = action;
        }
    }
}

void MainWindowMenu::AddPanelToggles(QMenu* menu)
{
    for (std::size_t i = 0; i < std::size(kPanelToggles); ++i) {
        QWidget* const panel = mTargets.panels[i];
        auto* const dock = panel ? qobject_cast<QDockWidget*>(panel->parentWidget()) : nullptr;
        QAction* action = nullptr;
        if (dock) {
            action = dock->toggleViewAction();
            action->setProperty("name", dock->windowTitle());
        } else {
            // The panel is not built: its place in the menu, disabled.
            action = new QAction(tr_main(kPanelToggles[i].title), mTargets.window);
            action->setCheckable(true);
            action->setEnabled(false);
            action->setProperty("name", action->text());
        }
        action->setProperty("id", QString::fromLatin1(kPanelToggles[i].id));
        action->setProperty("show_in_pref", true);
        menu->addAction(action);
        mTargets.window->addAction(action);
        mActions.push_back(action);
    }
}

void MainWindowMenu::QueueOnPainter(std::function<void(Painter*)> const& work)
{
    Painter* const painter = mTargets.painter;
    painter->ExecBeforeMainLoop([painter, work] { work(painter); }, true);
}

void MainWindowMenu::ConnectFunction(QAction* action, QString const& id)
{
    Painter* const painter = mTargets.painter;
    std::function<void()> function;
    if (id == "menuLayers_new_layer") {
        QPointer<QObject> panel = mTargets.panelLayers;
        if (has_method(panel, "CreateNewLayer(int)")) {
            function = [panel] {
                if (panel)
                    QMetaObject::invokeMethod(panel, "CreateNewLayer", Q_ARG(int, int(LayerType::FLUID)));
            };
        }
    } else if (!painter) {
        // Every other function works on the painter.
    } else if (id == "menuEdit_undo") {
        function = [this] { QueueOnPainter([](Painter* p) { p->Undo(); }); };
    } else if (id == "menuEdit_redo") {
        function = [this] { QueueOnPainter([](Painter* p) { p->Redo(); }); };
    } else if (id.startsWith("menuView_zoom_")) {
        void (Viewport::*const zoom)() = id == "menuView_zoom_in"    ? &Viewport::ZoomIn
                                         : id == "menuView_zoom_out" ? &Viewport::ZoomOut
                                         : id == "menuView_zoom_100" ? &Viewport::Zoom100
                                                                     : &Viewport::FitToWindow;
        function = [this, zoom] {
            QueueOnPainter([zoom](Painter* p) {
                if (Viewport* const viewport = p->GetViewport())
                    (viewport->*zoom)();
            });
        };
    } else if (id == "menuView_greyscale_view") {
        function = [painter] {
            if (LayerManager* const layers = painter->GetLayerManager())
                layers->SetIsGrayscaleView(!layers->IsGrayscaleView());
        };
    } else if (id == "menuLayers_do_render_structure") {
        // The flag belongs to the layer, which the painter thread reads.
        function = [this] {
            QueueOnPainter([](Painter* p) {
                LayerManager* const layers = p->GetLayerManager();
                Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
                if (!layer)
                    return;
                ParameterBool* const referential = layer->GetParameters().GetBool(LayerParameterIds::IS_REFERENTIAL);
                referential->mValue = !referential->mValue;
                referential->OnChange();
            });
        };
    } else if (id == "menuLayers_enable_color_tracing") {
        QPointer<QAction> self = action;
        QPointer<QObject> colors = mTargets.panelColors;
        function = [painter, self, colors] {
            if (!self)
                return;
            bool const checked = self->isChecked();
            painter->SetEnabledColorTracing(checked);
            if (has_method(colors, "SetUseColorTracingChecked(bool)"))
                QMetaObject::invokeMethod(colors, "SetUseColorTracingChecked", Q_ARG(bool, checked));
        };
    }
    if (!function) {
        action->setEnabled(false);
        return;
    }
    LambdaConnectorHelper::Connect(action, SIGNAL(triggered()), function);
}

void MainWindowMenu::FollowCurrentLayer()
{
    if (!mTargets.painter)
        return;
    QThread* const gui = thread();
    QPointer<QAction> show = mActionShowLayer, tracing = mActionTracingLayer;
    QueueOnPainter([gui, show, tracing](Painter* painter) {
        LayerManager* const layers = painter->GetLayerManager();
        if (!layers)
            return;
        // The flag is read where the layer lives; only its value crosses
        // over, so a layer removed meanwhile is never reached from here.
        layers->AddCurrentLayerParameterChangedCallback(painter->thread(), [gui, show, tracing](int, Parameter* parameter) {
            auto* const flag = dynamic_cast<ParameterBool*>(parameter);
            if (!flag)
                return;
            QPointer<QAction> target;
            if (flag->mId == LayerParameterIds::IS_REFERENTIAL)
                target = tracing;
            else if (flag->mId == LayerParameterIds::VISIBLE)
                target = show;
            else
                return;
            bool const value = flag->mValue;
            exec_in_thread(gui, [target, value] {
                if (target)
                    target->setChecked(value);
            }, true, "");
        }, true);
    });
}

void MainWindowMenu::SetUseColorTracing(bool enabled)
{
    if (mTargets.painter)
        mTargets.painter->SetEnabledColorTracing(enabled);
    QPointer<QAction> action = mActionColorTracing;
    exec_in_thread(thread(), [action, enabled] {
        if (action)
            action->setChecked(enabled);
    }, true, "");
}

QAction* MainWindowMenu::GetAction(QString const& id) const
{
    for (QAction* action : mActions) {
        if (action && action->property("id").toString() == id)
            return action;
    }
    return nullptr;
}

std::vector<QString> MainWindowMenu::GetIds() const
{
    std::vector<QString> ids;
    for (QAction* action : mActions) {
        if (action)
            ids.push_back(action->property("id").toString());
    }
    return ids;
}
