#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// GET requests to the maker's web services. Only http and https addresses
// are fetched, redirects are not followed, and a reply body larger than the
// cap is cut off as a failure, so a server cannot stream without end. The
// callbacks run on the object's thread, exactly one per started request.
class RemoteData : public QObject
{
    Q_OBJECT
public:
    using DataFunction = std::function<void(QByteArray const& data)>;
    // The network error (QNetworkReply::NetworkError; 4 for the time-out)
    // and the HTTP status of a reply outside 200..299 (else 0).
    using FailureFunction = std::function<void(int error, int status)>;

    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr qint64 kDefaultBodyCap = 8 * 1024 * 1024;
    // The failure code of a body over the cap.
    static constexpr int kBodyTooLarge = 299; // QNetworkReply::UnknownContentError

    RemoteData();
    ~RemoteData() override;

    // The address from the text: the entities &amp; &quot; &lt; &gt; first
    // become their characters, then the text is read tolerantly. False, and
    // no function is ever called, when that is no valid http or https
    // address. A time-out of 0 or less is the default; it restarts whenever
    // data arrive.
    bool Get(QString const& url, DataFunction const& onData, FailureFunction const& onFailure, int timeoutMs = 0);

    static QUrl ParseUrl(QString const& text);

    void SetBodyCap(qint64 bytes) { mBodyCap = bytes; }
    qint64 GetBodyCap() const { return mBodyCap; }
    int GetRunningCount() const { return mRunning; }

protected:
    int mDefaultTimeoutMs = kDefaultTimeoutMs;

private:
    std::unique_ptr<QNetworkAccessManager> mpManager;
    qint64 mBodyCap = kDefaultBodyCap;
    int mRunning = 0;
};
