#include "network/remote_data.h"

#include <QHttpMultiPart>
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
    Watch(mpManager->get(request), onData, onFailure, timeoutMs);
    return true;
}

bool RemoteData::Post(QString const& text, QHttpMultiPart* form, DataFunction const& onData,
                      FailureFunction const& onFailure, int timeoutMs)
{
    QUrl const url = ParseUrl(text);
    if (!url.isValid()) {
        if (form)
            form->deleteLater();
        return false;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* const reply = form ? mpManager->post(request, form) : mpManager->post(request, QByteArray());
    if (form)
        form->setParent(reply);
    Watch(reply, onData, onFailure, timeoutMs);
    return true;
}

void RemoteData::Watch(QNetworkReply* reply, DataFunction const& onData, FailureFunction const& onFailure,
                       int timeoutMs)
{
    ++mRunning;
    qint64 const cap = mBodyCap;
    auto* const timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs > 0 ? timeoutMs : mDefaultTimeoutMs);
    // Why the reply ended early, when it did: 0 none.
    auto const reason = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, reply, [reply, reason] {
        *reason = kTimeoutError;
        reply->abort();
    });
    // The body is taken as it comes and held to the cap: the reply buffers
    // little before it is read here (the transport waits for room), so a
    // server streaming without end is cut off near the cap, not after it
    // has sent gigabytes.
    reply->setReadBufferSize(kReadBufferSize);
    auto const body = std::make_shared<QByteArray>();
    auto const take = [reply, reason, cap, body] {
        if (*reason != 0)
            return;
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > cap) {
            *reason = kBodyTooLarge;
            reply->abort();
            return;
        }
        body->append(reply->read(cap + 1 - body->size()));
        if (body->size() > cap) {
            *reason = kBodyTooLarge;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, timer, take);
    connect(reply, &QNetworkReply::readyRead, timer, take);
    connect(reply, &QNetworkReply::downloadProgress, timer, [timer](qint64, qint64) { timer->start(); });
    connect(reply, &QNetworkReply::uploadProgress, timer, [timer](qint64, qint64) { timer->start(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, reason, body, take, onData, onFailure] {
        --mRunning;
        reply->deleteLater();
        int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status is no success either.
        bool const statusOk = status >= 200 && status <= 299;
        auto const fail = [&onFailure](int error, int failedStatus) {
            if (onFailure)
                onFailure(error, failedStatus);
        };
        if (*reason == kTimeoutError) {
            // A failed status that had come before the stall is still told.
            fail(kTimeoutError, status != 0 && !statusOk ? status : 0);
            return;
        }
        // A failed status says more than the size of the page that came with it.
        if (*reason == kBodyTooLarge && status != 0 && !statusOk) {
            fail(0, status);
            return;
        }
        if (*reason != 0) {
            fail(*reason, 0);
            return;
        }
        // A server that answered with a failed status was reached: the
        // transport's error for it (InternalServerError for a 500, and so
        // on) would tell the caller it could not connect.
        if (status != 0 && !statusOk) {
            fail(0, status);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(int(reply->error()), 0);
            return;
        }
        if (!statusOk) {
            fail(0, status);
            return;
        }
        take();
        if (*reason != 0) {
            fail(*reason, 0);
            return;
        }
        if (onData)
            onData(*body);
    });
    timer->start();
}
