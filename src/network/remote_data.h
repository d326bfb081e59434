#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

// Requests to the maker's web services: a GET, or a POST of a multipart
// form. Only http and https addresses with a host are sent, redirects are
// not followed, and a reply body larger than the cap is cut off as a
// failure, so a server cannot stream without end. The callbacks run on the
// object's thread from its event loop, exactly one per started request.
class RemoteData : public QObject
{
    Q_OBJECT
public:
    using DataFunction = std::function<void(QByteArray const& data)>;
    // The network error (QNetworkReply::NetworkError; 4 for the time-out,
    // 0 when only the HTTP status failed) and the HTTP status of a reply
    // outside 200..299 (0 when the transport failed).
    using FailureFunction = std::function<void(int error, int status)>;

    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr int kTimeoutError = 4; // QNetworkReply::TimeoutError
    static constexpr qint64 kDefaultBodyCap = 8 * 1024 * 1024;
    // The failure code of a body over the cap.
    static constexpr int kBodyTooLarge = 299; // QNetworkReply::UnknownContentError

    RemoteData();
    ~RemoteData() override;

    // The address from the text: the entities &amp; &quot; &lt; &gt; first
    // become their characters, then the text is read tolerantly. False, and
    // no function is ever called, when that is no valid http or https
    // address. A time-out of 0 or less is the default; it is a limit on
    // inactivity, restarted whenever bytes go out or come in.
    bool Get(QString const& url, DataFunction const& onData, FailureFunction const& onFailure, int timeoutMs = 0);
    // The same for a POST of the form, which this object owns from the call
    // on, also when the address is refused (it is then deleted later).
    bool Post(QString const& url, QHttpMultiPart* form, DataFunction const& onData,
              FailureFunction const& onFailure, int timeoutMs = 0);

    static QUrl ParseUrl(QString const& text);

    // The cap of the requests started from now on.
    void SetBodyCap(qint64 bytes) { mBodyCap = bytes; }
    qint64 GetBodyCap() const { return mBodyCap; }
    int GetRunningCount() const { return mRunning; }

protected:
    int mDefaultTimeoutMs = kDefaultTimeoutMs;

private:
    // What the transport may hold ahead of the body taken so far.
    static constexpr qint64 kReadBufferSize = 256 * 1024;

    void Watch(QNetworkReply* reply, DataFunction const& onData, FailureFunction const& onFailure, int timeoutMs);

    std::unique_ptr<QNetworkAccessManager> mpManager;
    qint64 mBodyCap = kDefaultBodyCap;
    int mRunning = 0;
};
