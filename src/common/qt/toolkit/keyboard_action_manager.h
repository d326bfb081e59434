#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

#include "common/qt/toolkit/keyboard_action.h"

class PainterQtInterface;
class QKeyEvent;
class QMenuBar;
class QTabletEvent;
class QTouchEvent;

// The table of rebindable commands and the shortcut sets they load from and
// save to: the built-in set ":/configs/keyboard_default.xml" and the user's
// sets "<data>/Keyboard/keyboard_<name>.xml", whose name is the setting
// "shortcut/filename". A set is an "actions" element holding "action"
// elements with the attributes "id" and "shortcut". GUI thread.
class KeyboardActionManager
{
public:
    using ActionPtr = std::shared_ptr<KeyboardActionInterface>;

    static QString const DEFAULT_SET_FILE;

    static KeyboardActionManager& GetInstance();

    // Builds the table anew: every action with an "id" in the menus of the
    // menu bar becomes a menu command, listed in the preferences under its
    // menu's title without "&" when its "show_in_pref" is true. Then loads the
    // active set; a missing file loads nothing.
    void Init(QMenuBar* menuBar, PainterQtInterface* painter = nullptr);
    // The window that filled the table for this painter goes: its commands
    // and tool keys go with it, so no key is taken for a window that is gone.
    // A table filled since for another painter stays.
    void Release(PainterQtInterface* painter);

    // Adds an action to the table; a non-empty category lists it in the
    // preferences under that name.
    void AddAction(ActionPtr const& action, QString const& category);

    // A set's name made a plain file-name part: every character but letters,
    // digits, '_', '-' and '.' becomes '_', so the name never reaches outside
    // the Keyboard folder; an empty name is "active".
    static QString PlainSetName(QString const& setName);
    // The file of a set: "default" is the built-in set, any other name a file
    // inside "<data>/Keyboard".
    static QString GetSetFileName(QString const& setName);
    // The name of the active set ("shortcut/filename").
    static QString GetActiveSetName();

    // Each action the file lists gets the file's binding as its active,
    // default and edited binding. False when the file is missing or no set.
    // A file that is there but cannot be used, or some of whose entries
    // cannot, is named in a warning with what was wrong, once for as long
    // as it stays so: the actions keep the bindings they had.
    bool LoadSet(QString const& fileName);

    // A key press an action is bound to (key and modifiers, exactly) becomes
    // the action in progress; true when it took the key.
    bool HandleKeyPress(QKeyEvent* event);
    // The release goes to the action in progress; true when it took it.
    bool HandleKeyRelease(QKeyEvent* event);
    void FinishCurrentAction();
    // A touch (1) or the pen's eraser end (2) bound to an action; a tablet
    // event of another pointer kind, or no event, does nothing.
    bool HandlePointerPress(QTouchEvent* touch, QTabletEvent* tablet);
    bool HandlePointerRelease(QTouchEvent* touch, QTabletEvent* tablet);

    // The first action with the id, or null.
    ActionPtr GetAction(QString const& id) const;
    QMap<QString, std::vector<ActionPtr>> const& GetCategories() const { return mCategories; }
    QList<QString> const& GetCategoryList() const { return mCategoryList; }

    // The preferences' edited bindings: from the built-in set (one action or
    // all listed), back from the active bindings, or made active and written
    // to the active set's file (throws std::runtime_error when it cannot be
    // written).
    void ResetActionShortcut(QString const& id);
    void ResetAllShortcuts();
    void RevertEditedShortcuts();
    void Save();

private:
    KeyboardActionManager();

    void AddMenuActions(QMenuBar* menuBar);
    bool Dispatch(ActionPtr const& action);

    PainterQtInterface* mpPainter = nullptr;
    std::vector<ActionPtr> mActions;
    QMap<QString, std::vector<ActionPtr>> mCategories;
    QList<QString> mCategoryList;
    ActionPtr mCurrentAction;
};
