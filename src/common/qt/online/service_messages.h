#pragma once

#include <QString>
#include <QtGlobal>

// What the online dialogs tell the user of a request to the maker's
// services: the service's own message, or what went wrong on the way.

// The maker's services as the messages name them.
enum class OnlineService
{
    Server,  // "the Vellora server": feedback
    Gallery, // "the Vellora Gallery": publishing and the gallery account
};

// The body of a reply meant for the user, when it is text a person can
// read: valid UTF-8 without control characters and not a piece of data
// (a JSON object or list).
bool is_readable_service_message(QString const& text);

// A reply of the services: a leading "**" makes it an error, "***" a
// warning, none or "****" an information; the rest, trimmed and cut to a
// length a box can hold, is shown as plain text. A reply that is no
// readable text is an error saying so.
void show_service_message(OnlineService service, QString const& text);

// A failed request as the error callback of RemoteData tells it: the time-out
// and the transport errors say the service could not be reached, an HTTP
// status says the service answered with an error and its code, a body over
// the cap says the reply was too large.
QString service_failure_text(OnlineService service, int error, int status);

// A request that was never sent because this copy of the program holds no
// key or proof texts for the services.
QString service_not_configured_text();

// The longest service message shown, in characters.
constexpr int kServiceMessageMaxLength = 2000;

// The cap on a reply body of the feedback and gallery services: an empty
// body, a word or a message.
constexpr qint64 kServiceReplyCap = 64 * 1024;
