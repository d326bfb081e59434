#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "parameters/bounding_box.h"

// The splash service's answer: a version, a display time, the picture's
// address and the clickable spots with their targets, read from
// "key = value" lines and bounded, since the reply is outside input.
struct SplashDefinition
{
    static constexpr int kReplyCap = 64 * 1024;
    static constexpr qint64 kPictureCap = 16 * 1024 * 1024;
    static constexpr int kPictureMaxSide = 4096;
    static constexpr int kMaxSpots = 32;
    static constexpr float kMaxTimeout = 10.0f;

    QString version = "0";
    float timeout = 3.0f;
    QString url = "no_url";
    QStringList spots;
    QStringList targets;

    // The reply's text up to its first zero byte; at most kMaxSpots spots
    // and targets, the time-out within 0..kMaxTimeout seconds.
    static SplashDefinition Parse(QByteArray const& body);

    // The time-out in whole milliseconds, clamped first.
    static int TimeoutMs(float seconds);
    static float ClampTimeout(float seconds);

    // "[x0, y0, x1, y1]" anywhere in the text; a text that is no box gives
    // a box no point hits.
    static BoundingBox<int> ParseSpot(QString const& text);
};
