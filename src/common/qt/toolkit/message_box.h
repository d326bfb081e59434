#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Message boxes for the user. Each is titled with the application name
// (QCoreApplication::applicationName) and always shown on the GUI thread:
// modally and at once when called there, otherwise posted there, and the
// caller does not wait. Without a widget application the text goes to
// standard error instead.

enum class MessageKind
{
    Information,
    Warning,
    Critical,
};

// The parent of dialogs and message boxes. A non-null widget is registered
// first and returned; null returns the registered widget (the main window
// once it exists), or null when none is registered or it has been deleted.
QWidget* dialog_parent(QWidget* widget = nullptr);

void show_info(QString const& text);
void show_warning(QString const& text);
void show_error(QString const& text);

// A failure of an operation, as an error box: the message, a blank line and
// "Error: " with the cause ("Not enough memory" for std::bad_alloc, else the
// exception's own text). Both argument orders are in use.
void show_exception_error(std::exception const& exception, QString const& message);
void show_exception_error(QString const& message, std::exception const& exception);

// The text show_exception_error shows.
QString exception_error_text(std::exception const& exception, QString const& message);

// Where messages go instead of a box: called on the GUI thread with the kind,
// the title and the text. Tests install one to read what would be shown. An
// empty function brings the boxes back. Returns the one it replaces.
using MessageSink = std::function<void (MessageKind kind, QString const& title, QString const& text)>;
MessageSink set_message_sink(MessageSink sink);
