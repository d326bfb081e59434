#include "network/splash_definition.h"

#include <QRegularExpression>

#include <cmath>

#include "network/parser_simple.h"

float SplashDefinition::ClampTimeout(float seconds)
{
    if (std::isnan(seconds) || seconds < 0.0f)
        return 0.0f;
    return std::min(seconds, kMaxTimeout);
}

int SplashDefinition::TimeoutMs(float seconds)
{
    return int(1000.0f * ClampTimeout(seconds));
}

SplashDefinition SplashDefinition::Parse(QByteArray const& body)
{
    SplashDefinition definition;
    ParserSimple const parser(service_reply_text(body.left(kReplyCap)));
    definition.version = parser.GetString("version", "0");
    definition.timeout = ClampTimeout(parser.GetFloat("timeout", 3.0f));
    definition.url = parser.GetString("url", "no_url");
    definition.spots = parser.GetStringList("spot").mid(0, kMaxSpots);
    definition.targets = parser.GetStringList("spot_target").mid(0, kMaxSpots);
    return definition;
}

BoundingBox<int> SplashDefinition::ParseSpot(QString const& text)
{
    static QRegularExpression const box(
        "\\[\\s*(-?\\d{1,9})\\s*,\\s*(-?\\d{1,9})\\s*,\\s*(-?\\d{1,9})\\s*,\\s*(-?\\d{1,9})\\s*\\]");
    QRegularExpressionMatch const match = box.match(text);
    if (!match.hasMatch())
        return BoundingBox<int>(0, 0, -1, -1);
    return BoundingBox<int>(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                            match.captured(4).toInt());
}
