#include "network/http_text_part.h"

#include <QNetworkRequest>

QHttpPart create_http_text_part(QString const& key, QString const& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + key.toUtf8() + "\"");
    part.setBody(value.toUtf8());
    return part;
}
