#include "common/qt/toolkit/key_sequence_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include "common/qt/toolkit/keyboard_action.h"

namespace {

bool is_modifier_key(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

Qt::KeyboardModifier modifier_of_key(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::MetaModifier;
    }
}

} // namespace

KeySequenceEdit::KeySequenceEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setPlaceholderText(QCoreApplication::translate("KeySequenceEdit", "Press shortcut"));
    mTimer.setSingleShot(true);
    mTimer.setInterval(kCaptureMs);
    connect(&mTimer, &QTimer::timeout, this, &KeySequenceEdit::keySequenceChanged);
}

void KeySequenceEdit::SetKeySequence(QString const& text)
{
    setText(text);
}

QString KeySequenceEdit::TextOfPress(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (is_modifier_key(key)) {
        // Another modifier held with it makes no sequence of its own.
        if (modifiers & ~Qt::KeyboardModifiers(modifier_of_key(key)))
            return QString();
        char const* const names[] = {"Shift", "Ctrl", "Alt", "Meta"};
        int const index = key == Qt::Key_Shift ? 0 : key == Qt::Key_Control ? 1 : key == Qt::Key_Alt ? 2 : 3;
        return shortcut_to_display(QString::fromLatin1(names[index]));
    }
    return shortcut_to_display(QKeySequence(int(modifiers) | key).toString(QKeySequence::PortableText));
}

bool KeySequenceEdit::event(QEvent* event)
{
    // Taken before the window's shortcuts, the dialog's default button, Esc
    // and the Tab focus chain see them.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void KeySequenceEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    int const key = event->key();
    if (key == Qt::Key_unknown || key == 0)
        return;
    // Shift+Tab arrives as Backtab; it is Tab with Shift held.
    setText(TextOfPress(key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key, event->modifiers()));
    mTimer.start();
}

void KeySequenceEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (!text().isEmpty() && mTimer.isActive()) {
        mTimer.stop();
        emit keySequenceChanged();
    }
}
