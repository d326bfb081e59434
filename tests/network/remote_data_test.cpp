#include <gtest/gtest.h>

#include <QNetworkReply>

#include <optional>

#include "loopback_http_server.h"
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

bool fetch(RemoteData& remote, QString const& url, Outcome& outcome, int timeoutMs = 0)
{
    return remote.Get(url,
                      [&outcome](QByteArray const& data) {
                          outcome.data = data;
                          outcome.done = true;
                          ++outcome.calls;
                      },
                      [&outcome](int error, int status) {
                          outcome.error = error;
                          outcome.status = status;
                          outcome.done = true;
                          ++outcome.calls;
                      },
                      timeoutMs);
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

} // namespace
