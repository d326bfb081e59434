#include "common/core/messages.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <iostream>
#include <new>

#include "parameters/diagnostics.h"
#include "parameters/exec_in_thread.h"

namespace {

struct MessageState
{
    QMutex mutex;
    MessageSink sink;
    MessageSink presenter;
};

// Never destroyed: a message may still be posted while the program exits.
MessageState& state()
{
    static MessageState* const s = new MessageState;
    return *s;
}

MessageSink current_receiver()
{
    MessageState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.sink ? s.sink : s.presenter;
}

void show_now(MessageKind kind, QString const& text, QString title = QString())
{
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    if (MessageSink const receiver = current_receiver()) {
        receiver(kind, title, text);
        return;
    }
    std::string const line = (title + ": " + text).toStdString();
    if (kind == MessageKind::Information)
        write_diagnostic(std::cerr, line);
    else if (kind == MessageKind::Warning)
        print_warning(line);
    else
        print_error(line);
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

void show_titled_info(QString const& title, QString const& text)
{
    if (!QCoreApplication::instance()) {
        show_now(MessageKind::Information, text, title);
        return;
    }
    exec_in_gui_thread([title, text] { show_now(MessageKind::Information, text, title); }, "");
}

void show_info(QString const& text)
{
    show_message(MessageKind::Information, text);
}

void show_warning(QString const& text)
{
    show_message(MessageKind::Warning, text);
}

void post_warning(QString const& text)
{
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { show_warning(text); }, Qt::QueuedConnection);
    else
        show_warning(text);
}

void show_error(QString const& text)
{
    show_message(MessageKind::Critical, text);
}

QString exception_to_string(std::exception const& exception)
{
    return dynamic_cast<std::bad_alloc const*>(&exception)
               ? QCoreApplication::translate("MessageBox", "Not enough memory")
               : QString::fromUtf8(exception.what());
}

QString exception_error_text(std::exception const& exception, QString const& message)
{
    // One pass over the pattern: a "%2" inside the message stays as it is.
    return QCoreApplication::translate("MessageBox", "%1\n\nError: %2").arg(message, exception_to_string(exception));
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

MessageSink set_message_presenter(MessageSink presenter)
{
    MessageState& s = state();
    QMutexLocker lock(&s.mutex);
    std::swap(s.presenter, presenter);
    return presenter;
}
