#include <gtest/gtest.h>

#include "network/service_address.h"
#include "network/splash_definition.h"

namespace {

TEST(SplashDefinition, ADefinitionIsReadWithinItsBounds)
{
    QByteArray many;
    for (int i = 0; i < 40; ++i)
        many += QByteArray("spot[] = [0, 0, 1, 1]\nspot_target[] = https://h/") + QByteArray::number(i) + "\n";
    struct Row
    {
        QByteArray body;
        QString version;
        float timeout;
        int spots;
    };
    Row const rows[] = {
        {"version = '7'\ntimeout=2.5\n", "7", 2.5f, 0},
        {"timeout = 1e30\n", "0", 1.0f, 0},       // the digits only, no exponent
        {"timeout = 99999\n", "0", 10.0f, 0},     // bounded
        {"timeout = -1\n", "0", 3.0f, 0},         // no sign
        {QByteArray("version = 8\0timeout = 9\n", 22), "8", 3.0f, 0}, // text ends at a zero byte
        {many, "0", 3.0f, SplashDefinition::kMaxSpots},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.body.left(30).toStdString());
        SplashDefinition const definition = SplashDefinition::Parse(row.body);
        EXPECT_EQ(definition.version, row.version);
        EXPECT_FLOAT_EQ(definition.timeout, row.timeout);
        EXPECT_EQ(definition.spots.size(), row.spots);
        EXPECT_EQ(definition.targets.size(), row.spots);
        EXPECT_EQ(definition.url, "no_url");
    }
    BoundingBox<int> const box = SplashDefinition::ParseSpot(" [100,  0 , 199, 49] ");
    EXPECT_EQ(box.x0, 100);
    EXPECT_EQ(box.y1, 49);
    EXPECT_TRUE(SplashDefinition::ParseSpot("[1, 2, 3]").IsEmpty());
    EXPECT_FALSE(SplashDefinition::ParseSpot("[1, 2, 3]").Contains(0, 0));
}

TEST(ServiceAddress, OnlyWebAddressesOnTheServicesOwnHost)
{
    struct Row
    {
        char const* url;
        char const* base;
        bool web;
        bool service;
    };
    Row const rows[] = {
        {"https://maker.example/p.png", "https://maker.example", true, true},
        {"http://maker.example/p.png", "https://maker.example", true, false}, // no step down to http
        {"http://127.0.0.1:8000/p.png", "http://127.0.0.1:8000", true, true},
        {"http://127.0.0.1:9000/p.png", "http://127.0.0.1:8000", true, false}, // another port
        {"https://elsewhere.example/p.png", "https://maker.example", true, false},
        {"file:///etc/passwd", "https://maker.example", false, false},
        {"data:image/png;base64,AAAA", "https://maker.example", false, false},
        {"../x", "https://maker.example", false, false},
        {"https://maker.example/p.png", "", true, false}, // no service configured
    };
    for (Row const& row : rows) {
        QUrl const url(row.url, QUrl::TolerantMode);
        EXPECT_EQ(is_web_address(url), row.web) << row.url;
        EXPECT_EQ(is_service_address(url, row.base), row.service) << row.url << " from " << row.base;
    }
}

} // namespace
