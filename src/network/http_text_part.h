#pragma once

#include <QHttpPart>
#include <QString>

// A plain-text field of a multipart form: the name goes in verbatim, the
// value as UTF-8.
QHttpPart create_http_text_part(QString const& key, QString const& value);
