#include "network/remote_data.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "settings/application_info.h"

RemoteData::RemoteData()
    : QObject(nullptr)
    , mpManager(std::make_unique<QNetworkAccessManager>())
{
}

// Replies still running end without their callbacks.
RemoteData::~RemoteData()
{
    for (QNetworkReply* const reply : mpManager->findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
        reply->abort();
    }
}

QUrl RemoteData::ParseUrl(QString const& text)
{
    QString decoded = text;
    decoded.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    QUrl const url = QUrl::fromEncoded(decoded.trimmed().toUtf8(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    QString const scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https")
        return QUrl();
    return url;
}

bool RemoteData::Get(QString const& text, DataFunction const& onData, FailureFunction const& onFailure, int timeoutMs)
{
    QUrl const url = ParseUrl(text);
    if (!url.isValid())
        return false;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", (ApplicationInfoBase::GetProductName() + "/"
                                        + ApplicationInfoBase::GetVersionString()).toUtf8());
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* const reply = mpManager->get(request);
    ++mRunning;

    auto* const timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs > 0 ? timeoutMs : mDefaultTimeoutMs);
    // Why the reply ended early, when it did: 0 none.
    auto const reason = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, reply, [reply, reason] {
        *reason = QNetworkReply::TimeoutError;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, timer, [this, reply, timer, reason](qint64 received, qint64) {
        if (received > mBodyCap || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > mBodyCap) {
            *reason = kBodyTooLarge;
            reply->abort();
            return;
        }
        timer->start();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, reason, onData, onFailure] {
        --mRunning;
        reply->deleteLater();
        int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool const statusOk = status == 0 || (status >= 200 && status <= 299);
        if (*reason != 0) {
            if (onFailure)
                onFailure(*reason, 0);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            if (onFailure)
                onFailure(int(reply->error()), 0);
            return;
        }
        if (!statusOk) {
            if (onFailure)
                onFailure(int(reply->error()), status);
            return;
        }
        QByteArray const body = reply->readAll();
        if (body.size() > mBodyCap) {
            if (onFailure)
                onFailure(kBodyTooLarge, 0);
            return;
        }
        if (onData)
            onData(body);
    });
    timer->start();
    return true;
}
