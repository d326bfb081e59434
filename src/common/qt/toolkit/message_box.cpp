#include "common/qt/toolkit/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>
#include <iostream>
#include <new>

#include "parameters/diagnostics.h"
#include "parameters/exec_in_thread.h"

namespace {

struct MessageState
{
    QMutex mutex;
    QPointer<QWidget> parent;
    MessageSink sink;
};

// Never destroyed: a message may still be posted while the program exits.
MessageState& state()
{
    static MessageState* const s = new MessageState;
    return *s;
}

MessageSink current_sink()
{
    MessageState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.sink;
}

void show_now(MessageKind kind, QString const& text)
{
    QString const title = QCoreApplication::applicationName();
    if (MessageSink const sink = current_sink()) {
        sink(kind, title, text);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::string const line = (title + ": " + text).toStdString();
        if (kind == MessageKind::Information)
            write_diagnostic(std::cerr, line);
        else if (kind == MessageKind::Warning)
            print_warning(line);
        else
            print_error(line);
        return;
    }
    QMessageBox::Icon const icon = kind == MessageKind::Information ? QMessageBox::Information
                                   : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, dialog_parent());
    box.exec();
}

void show_message(MessageKind kind, QString const& text)
{
    if (!QCoreApplication::instance()) {
        show_now(kind, text);
        return;
    }
    exec_in_gui_thread([kind, text] { show_now(kind, text); }, "");
}

} // namespace

QWidget* dialog_parent(QWidget* widget)
{
    MessageState& s = state();
    QMutexLocker lock(&s.mutex);
    if (widget)
        s.parent = widget;
    return s.parent.data();
}

void show_info(QString const& text)
{
    show_message(MessageKind::Information, text);
}

void show_warning(QString const& text)
{
    show_message(MessageKind::Warning, text);
}

void show_error(QString const& text)
{
    show_message(MessageKind::Critical, text);
}

QString exception_error_text(std::exception const& exception, QString const& message)
{
    QString const cause = dynamic_cast<std::bad_alloc const*>(&exception)
                              ? QCoreApplication::translate("MessageBox", "Not enough memory")
                              : QString::fromUtf8(exception.what());
    // One pass over the pattern: a "%2" inside the message stays as it is.
    return QCoreApplication::translate("MessageBox", "%1\n\nError: %2").arg(message, cause);
}

void show_exception_error(std::exception const& exception, QString const& message)
{
    show_error(exception_error_text(exception, message));
}

void show_exception_error(QString const& message, std::exception const& exception)
{
    show_error(exception_error_text(exception, message));
}

MessageSink set_message_sink(MessageSink sink)
{
    MessageState& s = state();
    QMutexLocker lock(&s.mutex);
    std::swap(s.sink, sink);
    return sink;
}
