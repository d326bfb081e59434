#include "common/qt/online/service_messages.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QRegularExpression>

#include "common/core/messages.h"
#include "network/remote_data.h"
#include "settings/application_info.h"

namespace {

QString tr_(char const* text)
{
    return QCoreApplication::translate("OnlineServices", text);
}

QString product()
{
    return ApplicationInfoBase::GetProductName();
}

} // namespace

bool is_readable_service_message(QString const& text)
{
    for (QChar const c : text) {
        // U+FFFD stands where the bytes were no UTF-8.
        if (c == QChar::ReplacementCharacter)
            return false;
        if (c.category() == QChar::Other_Control && c != '\n' && c != '\r' && c != '\t')
            return false;
    }
    QString const trimmed = text.trimmed();
    return !trimmed.startsWith('{') && !trimmed.startsWith('[');
}

void show_service_message(OnlineService service, QString const& text)
{
    QRegularExpressionMatch const prefix = QRegularExpression("^(\\*{2,4})").match(text);
    int const stars = prefix.hasMatch() ? prefix.capturedLength(1) : 0;
    QString message = text.mid(stars).trimmed();
    if (!is_readable_service_message(message)) {
        show_error((service == OnlineService::Gallery ? tr_("The reply from the %1 Gallery could not be read.")
                                                      : tr_("The reply from the %1 server could not be read."))
                       .arg(product()));
        return;
    }
    if (message.size() > kServiceMessageMaxLength)
        message = message.left(kServiceMessageMaxLength) + QChar(0x2026);
    if (stars == 2)
        show_error(message);
    else if (stars == 3)
        show_warning(message);
    else
        show_info(message);
}

QString service_failure_text(OnlineService service, int error, int status)
{
    bool const gallery = service == OnlineService::Gallery;
    QString const unreachable =
        (gallery ? tr_("Unable to connect to the %1 Gallery.") : tr_("Unable to connect to the %1 server."))
            .arg(product());
    if (error == RemoteData::kTimeoutError)
        return unreachable + "\n\n" + tr_("Connection timed out.");
    if (error == RemoteData::kBodyTooLarge)
        return (gallery ? tr_("The reply from the %1 Gallery was too large to read.")
                        : tr_("The reply from the %1 server was too large to read."))
            .arg(product());
    if (error == 0 && status != 0)
        return (gallery ? tr_("The %1 Gallery answered with an error (HTTP %2).")
                        : tr_("The %1 server answered with an error (HTTP %2)."))
            .arg(product())
            .arg(status);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return unreachable + "\n\n" + tr_("The connection was refused.");
    case QNetworkReply::HostNotFoundError:
        return unreachable + "\n\n" + tr_("The server's address was not found.");
    case QNetworkReply::SslHandshakeFailedError:
        return unreachable + "\n\n" + tr_("A secure connection could not be made.");
    default:
        return unreachable;
    }
}

QString service_not_configured_text()
{
    return tr_("Nothing was sent: this copy of %1 is not set up for its online services.").arg(product());
}
