#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the "key = value" replies of the web services: a key starts a line
// and stands for itself (its characters are no pattern), at most one blank
// on each side of "=". Anything missing or malformed gives the default.
class ParserSimple
{
public:
    explicit ParserSimple(QString const& text = QString()) : mText(text) {}

    void SetText(QString const& text) { mText = text; }

    // Digits with an optional fraction, no sign.
    float GetFloat(QString const& key, float fallback) const;
    // An optional sign and digits; a fraction is cut off.
    int GetInt(QString const& key, int fallback) const;
    // The rest of the line, trimmed, without one leading and one trailing
    // quote; the default when that is empty.
    QString GetString(QString const& key, QString const& fallback) const;
    // 1, true, t or 0, false, f (any case); else the default.
    bool GetBool(QString const& key, bool fallback) const;
    // Every "key[] = value" line in order, trimmed, quotes kept.
    QStringList GetStringList(QString const& key) const;

private:
    QString FindValue(QString const& key, QString const& valuePattern) const;

    QString mText;
};

// A service's reply body as text, up to its first zero byte.
QString service_reply_text(QByteArray const& body);
