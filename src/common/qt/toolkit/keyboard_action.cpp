#include "common/qt/toolkit/keyboard_action.h"

#include <QAction>

QString shortcut_to_display(QString const& stored)
{
#ifdef Q_OS_MACOS
    QString text = stored;
    text.replace("Ctrl", "Cmd");
    text.replace("Meta", "Ctrl");
    return text;
#else
    return stored;
#endif
}

QString shortcut_from_display(QString const& display)
{
#ifdef Q_OS_MACOS
    QString text = display;
    text.replace("Ctrl", "Meta");
    text.replace("Cmd", "Ctrl");
    return text;
#else
    return display;
#endif
}

QString binding_to_text(QString const& shortcut, PointerType::Enum pointer)
{
    if (pointer != PointerType::TOUCH && pointer != PointerType::ERASER)
        return shortcut;
    QString text = shortcut;
    if (!text.isEmpty())
        text += "+";
    return text + (pointer == PointerType::TOUCH ? "Touch" : "Eraser");
}

void binding_from_text(QString const& text, QString* shortcut, PointerType::Enum* pointer)
{
    *shortcut = text;
    *pointer = PointerType::NONE;
    if (text.endsWith("Touch")) {
        *pointer = PointerType::TOUCH;
        shortcut->chop(6);
    } else if (text.endsWith("Eraser")) {
        *pointer = PointerType::ERASER;
        shortcut->chop(7);
    }
}

KeyboardActionInterface::KeyboardActionInterface(QString const& id, QString const& name, QString const& kind, bool hold)
    : mId(id), mName(name), mKind(kind), mHold(hold)
{
}

void KeyboardActionInterface::SetShortcut(QString const& shortcut, PointerType::Enum pointer)
{
    mShortcut = shortcut;
    mPointerType = pointer;
}

void KeyboardActionInterface::SetDefaultShortcut(QString const& shortcut, PointerType::Enum pointer)
{
    mDefaultShortcut = shortcut;
    mDefaultPointerType = pointer;
}

QString KeyboardActionInterface::GetShortcutHint() const
{
    if (mShortcut.isEmpty())
        return QString();
    return "(" + shortcut_to_display(mShortcut) + ")";
}

QString KeyboardActionInterface::GetEditedShortcutText(bool withPointerType) const
{
    QString const display = shortcut_to_display(mEditedShortcut);
    return withPointerType ? binding_to_text(display, mEditedPointerType) : display;
}

void KeyboardActionInterface::SetEditedShortcut(QString const& text, bool raw)
{
    mEditedShortcut = raw ? text : shortcut_from_display(text);
}

namespace {

QString primary_shortcut(QAction const* action)
{
    return action->shortcut().toString(QKeySequence::PortableText);
}

} // namespace

KeyboardActionMenu::KeyboardActionMenu(QAction* action)
    : KeyboardActionInterface(action->property("id").toString(), action->property("name").toString(), "menu", false)
    , mpAction(action)
    , mShowInPreferences(action->property("show_in_pref").toBool())
{
    QString const shortcut = primary_shortcut(action);
    KeyboardActionInterface::SetShortcut(shortcut, PointerType::NONE);
    SetDefaultShortcut(shortcut, PointerType::NONE);
    SetEditedShortcut(shortcut, true);
}

void KeyboardActionMenu::SetShortcut(QString const& shortcut, PointerType::Enum pointer)
{
    KeyboardActionInterface::SetShortcut(shortcut, pointer);
    // QAction::setShortcut keeps the alternative shortcuts; the set replaces all.
    if (mpAction)
        mpAction->setShortcuts({QKeySequence::fromString(shortcut, QKeySequence::PortableText)});
}
