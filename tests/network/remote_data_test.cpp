#include <gtest/gtest.h>

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

#include "loopback_http_server.h"
#include "network/http_text_part.h"
#include "network/remote_data.h"
#include "test_support.h"

namespace {

struct Outcome
{
    bool done = false;
    std::optional<QByteArray> data;
    int error = 0;
    int status = 0;
    int calls = 0;
};

RemoteData::DataFunction on_data(Outcome& outcome)
{
    return [&outcome](QByteArray const& data) {
        outcome.data = data;
        outcome.done = true;
        ++outcome.calls;
    };
}

RemoteData::FailureFunction on_failure(Outcome& outcome)
{
    return [&outcome](int error, int status) {
        outcome.error = error;
        outcome.status = status;
        outcome.done = true;
        ++outcome.calls;
    };
}

bool fetch(RemoteData& remote, QString const& url, Outcome& outcome, int timeoutMs = 0)
{
    return remote.Get(url, on_data(outcome), on_failure(outcome), timeoutMs);
}

// A port nothing listens on.
int closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(RemoteData, OnlyHttpAndHttpsAddressesStart)
{
    RemoteData remote;
    struct Row
    {
        char const* url;
        bool starts;
    };
    Row const rows[] = {{"", false}, {"not an address", false}, {"ftp://127.0.0.1/x", false},
                        {"file:///etc/passwd", false}, {"data:text/plain,hi", false}, {"http:///nohost", false}};
    for (Row const& row : rows) {
        Outcome outcome;
        EXPECT_EQ(fetch(remote, row.url, outcome), row.starts) << row.url;
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.calls, 0) << row.url;
    }
    EXPECT_TRUE(RemoteData::ParseUrl("https://example.org/a").isValid());
    EXPECT_TRUE(RemoteData::ParseUrl("HTTP://example.org/a").isValid());
}

TEST(RemoteData, RepliesEndInExactlyOneCallback)
{
    LoopbackHttpServer server;
    server.Set("/ok", {200, "hello"});
    server.Set("/empty", {204, ""});
    server.Set("/gone", {404, "no"});
    server.Set("/moved", {302, "elsewhere"});
    server.Set("/broken", {500, "oops"});
    server.Set("/a?x=1&y=2", {200, "entities"});
    struct Row
    {
        QString path;
        bool success;
        QByteArray body;
    };
    Row const rows[] = {{"/ok", true, "hello"},        {"/empty", true, ""},    {"/gone", false, ""},
                        {"/moved", false, ""},         {"/broken", false, ""},  {"/a?x=1&amp;y=2", true, "entities"}};
    RemoteData remote;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        Outcome outcome;
        ASSERT_TRUE(fetch(remote, server.Base() + row.path, outcome));
        ASSERT_TRUE(process_events_until([&] { return outcome.done; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.data.has_value(), row.success);
        if (row.success)
            EXPECT_EQ(*outcome.data, row.body);
        else
            EXPECT_TRUE(outcome.error != 0 || outcome.status != 0);
    }
    EXPECT_EQ(server.Requests().back(), "/a?x=1&y=2");
    EXPECT_TRUE(server.RequestHeads().front().contains("Accept: */*"));
    EXPECT_EQ(remote.GetRunningCount(), 0);
}

TEST(RemoteData, ASilentServerTimesOutAndAnEndlessBodyIsCutOff)
{
    LoopbackHttpServer server;
    server.Set("/silent", {200, "", true});
    server.Set("/huge", {200, QByteArray(64 * 1024, 'x'), false, 64});
    server.Set("/large", {200, QByteArray(300 * 1024, 'y')});
    RemoteData remote;
    remote.SetBodyCap(256 * 1024);

    Outcome silent;
    ASSERT_TRUE(fetch(remote, server.Base() + "/silent", silent, 300));
    ASSERT_TRUE(process_events_until([&] { return silent.done; }, 20000));
    EXPECT_EQ(silent.error, int(QNetworkReply::TimeoutError));
    EXPECT_FALSE(silent.data.has_value());

    for (char const* path : {"/huge", "/large"}) {
        Outcome outcome;
        ASSERT_TRUE(fetch(remote, server.Base() + path, outcome));
        ASSERT_TRUE(process_events_until([&] { return outcome.done; }, 20000)) << path;
        EXPECT_EQ(outcome.error, RemoteData::kBodyTooLarge) << path;
        EXPECT_FALSE(outcome.data.has_value()) << path;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(remote.GetRunningCount(), 0);
}

// Answers one request with a body that never ends, written from a thread of
// its own as fast as the connection takes it, so the reader is not slowed
// by a server sharing its event loop. Counts what the connection took.
class EndlessServer : public QThread
{
public:
    EndlessServer()
    {
        mServer.listen(QHostAddress::LocalHost, 0);
        mServer.moveToThread(this);
        start();
    }
    ~EndlessServer() override
    {
        mStop = true;
        wait();
    }
    QString Url() const { return QString("http://127.0.0.1:%1/endless").arg(mServer.serverPort()); }
    qint64 Sent() const { return mSent; }

protected:
    void run() override
    {
        if (!mServer.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> const socket(mServer.nextPendingConnection());
        socket->waitForReadyRead(2000);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        QByteArray const chunk(64 * 1024, 'z');
        qint64 written = 0;
        while (!mStop && socket->state() == QAbstractSocket::ConnectedState && written < kGiveUp) {
            if (socket->bytesToWrite() < 4 * chunk.size())
                written += socket->write(chunk);
            socket->waitForBytesWritten(50);
            mSent = written - socket->bytesToWrite();
        }
    }

private:
    static constexpr qint64 kGiveUp = qint64(4) * 1024 * 1024 * 1024;
    QTcpServer mServer;
    std::atomic<bool> mStop{false};
    std::atomic<qint64> mSent{0};
};

TEST(RemoteData, AnEndlessBodyIsAbortedAtTheCapWhileItStreams)
{
    constexpr qint64 kCap = 1024 * 1024;
    EndlessServer server;
    RemoteData remote;
    remote.SetBodyCap(kCap);
    Outcome outcome;
    ASSERT_TRUE(fetch(remote, server.Url(), outcome));
    ASSERT_TRUE(process_events_until([&] { return outcome.done; }, 60000));
    EXPECT_EQ(outcome.error, RemoteData::kBodyTooLarge);
    EXPECT_FALSE(outcome.data.has_value());
    // The cap and what the system's socket buffers hold (a few megabytes),
    // not the tens to hundreds of megabytes a reader takes in that looks at
    // the size only now and then.
    EXPECT_LT(server.Sent(), kCap + 7 * 1024 * 1024) << server.Sent();
}

TEST(RemoteData, ADestroyedObjectCallsNothing)
{
    LoopbackHttpServer server;
    server.Set("/silent", {200, "", true});
    Outcome outcome;
    {
        RemoteData remote;
        ASSERT_TRUE(fetch(remote, server.Base() + "/silent", outcome));
        ASSERT_TRUE(process_events_until([&] { return !server.Requests().isEmpty(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.calls, 0);
}

TEST(RemoteData, EachOutcomeOfTransportStatusAndTimerGivesItsCallback)
{
    LoopbackHttpServer server;
    server.Set("/ok", {200, "body"});
    server.Set("/ok-stalled", {200, "0123456789", false, 0, 0, 2, 0, true});
    server.Set("/moved", {302, "elsewhere"});
    server.Set("/moved-stalled", {302, "0123456789", false, 0, 0, 2, 0, true});
    server.Set("/broken", {500, "oops"});
    server.Set("/gone", {404, "no"});
    server.Set("/silent", {200, "", true});
    struct Row
    {
        QString url;
        bool success;
        int error;
        int status;
    };
    QString const refused = QString("http://127.0.0.1:%1/x").arg(closed_port());
    Row const rows[] = {
        {refused, false, int(QNetworkReply::ConnectionRefusedError), 0}, // transport error, timer running
        {server.Base() + "/silent", false, 4, 0},                        // nothing comes, timer fired
        {server.Base() + "/ok", true, 0, 0},                             // 2xx, timer running
        {server.Base() + "/ok-stalled", false, 4, 0},                    // 2xx, then the timer fired
        {server.Base() + "/moved", false, 0, 302},                       // not followed: a failed status
        {server.Base() + "/moved-stalled", false, 4, 302},               // failed status, then the timer fired
        // The server answered: its status, not the transport's error for it.
        {server.Base() + "/broken", false, 0, 500},
        {server.Base() + "/gone", false, 0, 404},
    };
    RemoteData remote;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        Outcome outcome;
        ASSERT_TRUE(fetch(remote, row.url, outcome, 400));
        ASSERT_TRUE(process_events_until([&] { return outcome.done; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.data.has_value(), row.success);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(outcome.status, row.status);
    }
    EXPECT_EQ(remote.GetRunningCount(), 0);
}

TEST(RemoteData, TheTimeOutCountsOnlyInactivity)
{
    LoopbackHttpServer server;
    // Ten pieces 100 ms apart: a second in all, never 300 ms without a byte.
    server.Set("/trickle", {200, "abcdefghij", false, 0, 0, 10, 100});
    // The answer comes after the time-out: it must not be delivered as well.
    server.Set("/late", {200, "late", false, 0, 900});
    RemoteData remote;

    Outcome trickle;
    ASSERT_TRUE(fetch(remote, server.Base() + "/trickle", trickle, 300));
    ASSERT_TRUE(process_events_until([&] { return trickle.done; }));
    ASSERT_TRUE(trickle.data.has_value()) << trickle.error;
    EXPECT_EQ(*trickle.data, "abcdefghij");

    Outcome late;
    ASSERT_TRUE(fetch(remote, server.Base() + "/late", late, 300));
    ASSERT_TRUE(process_events_until([&] { return late.done; }));
    process_events_until([] { return false; }, 1000);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(late.error, 4);
    EXPECT_EQ(late.status, 0);
    EXPECT_FALSE(late.data.has_value());
}

TEST(RemoteData, APostCarriesItsFormAndARefusedAddressReleasesIt)
{
    LoopbackHttpServer server;
    server.Set("/form", {200, "thanks"});
    RemoteData remote;

    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("version", "152"));
    form->append(create_http_text_part("a\"b", "gr\u00fc\u00df"));
    Outcome outcome;
    ASSERT_TRUE(remote.Post(server.Base() + "/form", form, on_data(outcome), on_failure(outcome)));
    EXPECT_EQ(outcome.calls, 0); // never from inside the call
    ASSERT_TRUE(process_events_until([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.data.has_value());
    EXPECT_EQ(*outcome.data, "thanks");
    QList<LoopbackHttpServer::Part> const parts =
        LoopbackHttpServer::Parts(server.RequestHeads().back(), server.RequestBodies().back());
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, "version");
    EXPECT_EQ(parts[0].value, "152");
    EXPECT_TRUE(parts[0].headers.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(parts[1].headers.contains("Content-Disposition: form-data; name=\"a\"b\""));
    EXPECT_EQ(parts[1].value, QString("gr\u00fc\u00df").toUtf8());
    EXPECT_TRUE(server.RequestHeads().back().startsWith("POST /form"));

    QPointer<QHttpMultiPart> refusedForm = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    Outcome refused;
    EXPECT_FALSE(remote.Post("file:///etc/passwd", refusedForm, on_data(refused), on_failure(refused)));
    ASSERT_TRUE(process_events_until([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return refusedForm.isNull();
    }));
    EXPECT_EQ(refused.calls, 0);
}

} // namespace
