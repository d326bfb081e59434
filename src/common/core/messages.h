#pragma once

#include <QString>
#include <exception>
#include <functional>

// Messages for the user. Each is titled with the application name
// (QCoreApplication::applicationName) and always delivered on the GUI thread:
// at once when called there, otherwise posted there, and the caller does not
// wait. The model libraries call these; the window side installs the
// presenter that opens the boxes (message_box.h). With no presenter the text
// goes to standard error.

enum class MessageKind
{
    Information,
    Warning,
    Critical,
};

void show_info(QString const& text);
void show_warning(QString const& text);
void show_error(QString const& text);
// A warning opened from the event loop, never at once, even on the GUI
// thread: for what is read while the window is being made, where a box would
// hold the start before any window shows.
void post_warning(QString const& text);
// An information message under its own title instead of the application name.
void show_titled_info(QString const& title, QString const& text);

// A failure of an operation, as an error: the message, a blank line and
// "Error: " with the cause ("Not enough memory" for std::bad_alloc, else the
// exception's own text). Both argument orders are in use.
void show_exception_error(std::exception const& exception, QString const& message);
void show_exception_error(QString const& message, std::exception const& exception);

// The text show_exception_error shows.
QString exception_error_text(std::exception const& exception, QString const& message);

// The cause part of that text: "Not enough memory" or the exception's text.
QString exception_to_string(std::exception const& exception);

// Receives every message on the GUI thread with the kind, the title and the
// text.
using MessageSink = std::function<void (MessageKind kind, QString const& title, QString const& text)>;

// Tests install a sink to read what would be shown; it takes precedence over
// the presenter. An empty function removes it. Returns the one it replaces.
MessageSink set_message_sink(MessageSink sink);

// The window side's way of showing messages (message boxes). Returns the one
// it replaces.
MessageSink set_message_presenter(MessageSink presenter);
