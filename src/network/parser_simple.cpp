#include "network/parser_simple.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Anchored at a line start, so that "version" does not match the end of
// "data_version", and escaped, so that a key is never read as a pattern.
QRegularExpression key_pattern(QString const& key, QString const& rest)
{
    return QRegularExpression("^" + QRegularExpression::escape(key) + rest,
                              QRegularExpression::MultilineOption);
}

} // namespace

QString ParserSimple::FindValue(QString const& key, QString const& valuePattern) const
{
    QRegularExpressionMatch const match = key_pattern(key, " ?= ?" + valuePattern).match(mText);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).trimmed();
}

float ParserSimple::GetFloat(QString const& key, float fallback) const
{
    QString const value = FindValue(key, "(\\d+(\\.\\d+)?)");
    bool ok = false;
    float const number = value.toFloat(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

int ParserSimple::GetInt(QString const& key, int fallback) const
{
    QString const value = FindValue(key, "([+-]?\\d+)");
    bool ok = false;
    double const number = value.toDouble(&ok);
    // Beyond the int range the number is no answer a service means.
    if (!ok || !(std::fabs(number) < double(std::numeric_limits<int>::max())))
        return fallback;
    return int(number);
}

QString ParserSimple::GetString(QString const& key, QString const& fallback) const
{
    QString value = FindValue(key, "([^\\n]+)");
    auto const isQuote = [](QChar c) { return c == '\'' || c == '"'; };
    if (!value.isEmpty() && isQuote(value.front()))
        value.remove(0, 1);
    if (!value.isEmpty() && isQuote(value.back()))
        value.chop(1);
    return value.isEmpty() ? fallback : value;
}

bool ParserSimple::GetBool(QString const& key, bool fallback) const
{
    QString const value = GetString(key, QString()).toLower();
    if (value == "1" || value == "true" || value == "t")
        return true;
    if (value == "0" || value == "false" || value == "f")
        return false;
    return fallback;
}

QStringList ParserSimple::GetStringList(QString const& key) const
{
    QStringList values;
    QRegularExpressionMatchIterator it = key_pattern(key, "\\[\\] ?= ?([^\\n]+)").globalMatch(mText);
    while (it.hasNext())
        values << it.next().captured(1).trimmed();
    return values;
}

QString service_reply_text(QByteArray const& body)
{
    int const zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}
