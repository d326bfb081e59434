#pragma once

#include <QLineEdit>
#include <QTimer>

// Captures one key combination as its display text ("Ctrl+Shift+K", or a
// modifier alone). Every key is taken, Return, Enter, Esc and Tab included,
// so neither the dialog nor the focus chain acts on them first.
// keySequenceChanged follows the release of the keys, or 2 s after the last
// press while they are still held.
class KeySequenceEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kCaptureMs = 2000;

    explicit KeySequenceEdit(QWidget* parent = nullptr);

    // Shows the text; tells nothing.
    void SetKeySequence(QString const& text);

    // The display text of a press: a modifier alone by its name, else the
    // held modifiers and the key.
    static QString TextOfPress(int key, Qt::KeyboardModifiers modifiers);

signals:
    void keySequenceChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QTimer mTimer;
};
