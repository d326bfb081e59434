#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class Painter;
class QAction;
class QMainWindow;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// What the menu commands reach. Every pointer may be null: a command whose
// target is missing (or lacks the slot it calls) is still in its menu, with
// its id and shortcuts, but disabled.
struct MainWindowMenuTargets
{
    // Parent of the actions, receiver of the window's slots (CreateNewArtwork,
    // OpenArtwork, OpenRecentArtwork, ShowImportDialog, OnMenuShow, OnMenuHide,
    // TurnCursorOnOff, StayOnTop, ShowPanels, SetDefault, OpenHelp,
    // ShowBrushesFolder, close). Required.
    QMainWindow* window = nullptr;
    Painter* painter = nullptr;
    // Receiver of SaveFile(), SaveFileAs() and SaveFileIterative(); the
    // window when null.
    QObject* saver = nullptr;
    // Panels: layers (CreateNewLayer(int), DuplicateLayer, CollapseLayer,
    // DeleteLayer, ChangeCurrentLayerVisibility), tools (SelectTransform),
    // colours (SetUseColorTracingChecked(bool)).
    QObject* panelLayers = nullptr;
    QObject* panelBrushes = nullptr;
    QObject* panelColors = nullptr;
    // Dialogs, shown with exec(); the about dialog also opens the web site
    // (on_buttonWebsite_clicked), the tutorial shows itself with Display().
    QObject* dialogPublish = nullptr;
    QObject* dialogPublishPreferences = nullptr;
    QObject* dialogPreferences = nullptr;
    QObject* dialogFeedback = nullptr;
    QObject* dialogAbout = nullptr;
    QObject* dialogTutorial = nullptr;
    // The panel widgets whose docks (their parents) the Window menu shows and
    // hides, in menu order: tools, properties, gradients, colour set, tilt,
    // navigator, layers, timeline.
    std::array<QWidget*, 8> panels{};
};

// The main window's menu bar: File, Edit, Layer, View, Window and Help with
// their commands. Each command carries the properties "id", "name" and
// "show_in_pref" that make it a keyboard action, has an application-wide
// shortcut, and is added to the window too, so its shortcut works wherever
// the focus is. The Help menu holds the Language submenu, one checkable
// entry per installed language, rebuilt when an update changes the list.
class MainWindowMenu : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowMenu(MainWindowMenuTargets const& targets, QObject* parent = nullptr);

    // Fills the empty menu bar; the caller installs it (setMenuBar).
    void Fill(QMenuBar* menuBar);

    // The command or panel toggle with the id, or null.
    QAction* GetAction(QString const& id) const;
    // The ids of the commands and toggles in menu order.
    std::vector<QString> GetIds() const;

    // The reverse direction of Use Color Tracing: the painter's flag and the
    // action's check from the colour panel's button.
    void SetUseColorTracing(bool enabled);

    // The "name" of a command text: without "&", then without "...".
    static QString NameOfText(QString const& text);
    // The built-in shortcut list of the command with the id (empty when the
    // command has none or there is no such command).
    static QList<QKeySequence> BuiltInShortcuts(QString const& id);

    QMenu* mMenuHelp = nullptr;
    QMenu* mMenuLanguage = nullptr;
    QMenu* mMenuRecent = nullptr;
    std::vector<QAction*> mRecentFileActions;
    QAction* mActionNewLayer = nullptr;
    QAction* mActionDuplicateLayer = nullptr;
    QAction* mActionShowLayer = nullptr;
    QAction* mActionTracingLayer = nullptr;
    QAction* mActionColorTracing = nullptr;
    QAction* mActionShowPanels = nullptr;

private:
    void AddCommands(QMenu* menu, int menuIndex);
    void AddPanelToggles(QMenu* menu);
    void AddLanguageMenu(QMenu* help);
    void FillLanguageMenu();
    void ConnectFunction(QAction* action, QString const& id);
    void FollowCurrentLayer();
    void QueueOnPainter(std::function<void(Painter*)> const& work);

    MainWindowMenuTargets mTargets;
    std::vector<QPointer<QAction>> mActions;
    QActionGroup* mLanguageGroup = nullptr;
};
