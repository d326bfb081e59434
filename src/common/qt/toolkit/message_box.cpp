#include "common/qt/toolkit/message_box.h"

#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

namespace {

struct ParentState
{
    QMutex mutex;
    QPointer<QWidget> parent;
};

ParentState& parent_state()
{
    static ParentState* const s = new ParentState;
    return *s;
}

} // namespace

QWidget* dialog_parent(QWidget* widget)
{
    ParentState& s = parent_state();
    QMutexLocker lock(&s.mutex);
    if (widget)
        s.parent = widget;
    return s.parent.data();
}

void set_dialog_parent(QWidget* widget)
{
    ParentState& s = parent_state();
    QMutexLocker lock(&s.mutex);
    s.parent = widget;
}

void install_message_boxes()
{
    set_message_presenter([](MessageKind kind, QString const& title, QString const& text) {
        QMessageBox::Icon const icon = kind == MessageKind::Information ? QMessageBox::Information
                                       : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                        : QMessageBox::Critical;
        QMessageBox box(icon, title, text, QMessageBox::Ok, dialog_parent());
        // Texts carry names from files and replies from servers: shown as
        // they are, never read as markup that could load a picture.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}
