#pragma once

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QString>

namespace PointerType {
// The pointer part of a binding: keys only, a touch, the pen's eraser end.
enum Enum
{
    NONE = 0,
    TOUCH = 1,
    ERASER = 2,
};
} // namespace PointerType

// Shortcut texts are stored in portable form. On macOS the form shown to the
// user names the Control modifier "Cmd" and the Meta modifier "Ctrl", as the
// keys are labelled there; elsewhere the two forms are the same.
QString shortcut_to_display(QString const& stored);
QString shortcut_from_display(QString const& display);

// A stored binding text: the shortcut, then "+Touch" or "+Eraser" for a
// pointer binding (the bare suffix when there is no key).
QString binding_to_text(QString const& shortcut, PointerType::Enum pointer);
void binding_from_text(QString const& text, QString* shortcut, PointerType::Enum* pointer);

// One rebindable command: its active binding, which dispatching and tooltips
// use, its default binding (from the loaded set), and the edited binding,
// the preferences' working copy.
class KeyboardActionInterface
{
public:
    KeyboardActionInterface(QString const& id, QString const& name, QString const& kind, bool hold);
    virtual ~KeyboardActionInterface() = default;

    QString const& GetId() const { return mId; }
    QString const& GetName() const { return mName; }
    // "widget" for a keyboard action, "menu" for a menu command.
    QString const& GetKind() const { return mKind; }
    // Acts while its key or pointer is held.
    bool IsHold() const { return mHold; }

    QString const& GetShortcut() const { return mShortcut; }
    PointerType::Enum GetPointerType() const { return mPointerType; }
    QString const& GetDefaultShortcut() const { return mDefaultShortcut; }
    PointerType::Enum GetDefaultPointerType() const { return mDefaultPointerType; }
    virtual void SetShortcut(QString const& shortcut, PointerType::Enum pointer);
    void SetDefaultShortcut(QString const& shortcut, PointerType::Enum pointer);

    // The active shortcut in display form inside "(" and ")", or "".
    QString GetShortcutHint() const;

    // The edited shortcut in display form; with the pointer type, "+Touch"
    // or "+Eraser" follows.
    QString GetEditedShortcutText(bool withPointerType) const;
    // Unless raw, the text is in display form and is turned into the stored
    // form first. The pointer type stays.
    virtual void SetEditedShortcut(QString const& text, bool raw);
    QString const& GetEditedShortcut() const { return mEditedShortcut; }
    PointerType::Enum GetEditedPointerType() const { return mEditedPointerType; }
    void SetEditedPointerType(PointerType::Enum pointer) { mEditedPointerType = pointer; }

    // A press or release of the bound key or pointer; true when taken.
    virtual bool Press() = 0;
    virtual bool Release() = 0;
    // Whether the action in progress is done after its release.
    virtual bool IsFinished() const { return true; }

private:
    QString mId;
    QString mName;
    QString mKind;
    bool mHold;
    QString mShortcut;
    PointerType::Enum mPointerType = PointerType::NONE;
    QString mDefaultShortcut;
    PointerType::Enum mDefaultPointerType = PointerType::NONE;
    QString mEditedShortcut;
    PointerType::Enum mEditedPointerType = PointerType::NONE;
};

// A menu command. Qt's shortcut handling triggers it, so key presses are not
// dispatched to it; its binding is the wrapped action's shortcut.
class KeyboardActionMenu : public KeyboardActionInterface
{
public:
    // Name and preference listing come from the action's "name" and
    // "show_in_pref" properties, the initial binding from its primary shortcut.
    explicit KeyboardActionMenu(QAction* action);

    // Replaces every shortcut of the action with the one parsed from its
    // stored, portable text (native text is translated, so a stored set
    // would not read back in another language).
    void SetShortcut(QString const& shortcut, PointerType::Enum pointer) override;
    bool Press() override { return false; }
    bool Release() override { return false; }

    bool IsShownInPreferences() const { return mShowInPreferences; }
    QAction* GetAction() const { return mpAction; }

private:
    QPointer<QAction> mpAction;
    bool mShowInPreferences;
};
