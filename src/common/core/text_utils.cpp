#include "common/core/text_utils.h"

#include <QSet>

namespace {

struct Entity
{
    char const* character;
    char const* entity;
};

// In the order both directions apply them.
constexpr Entity kEntities[] = {
    {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}, {"&", "&amp;"},
};

} // namespace

QString xml_escape(QString const& text)
{
    QString result = text;
    for (Entity const& entity : kEntities)
        result.replace(QLatin1String(entity.character), QLatin1String(entity.entity));
    return result;
}

QString xml_unescape(QString const& text)
{
    QString result = text;
    for (Entity const& entity : kEntities)
        result.replace(QLatin1String(entity.entity), QLatin1String(entity.character));
    return result;
}

int string_to_int(QString const& text, int fallback)
{
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

float string_to_float(QString const& text, float fallback)
{
    bool ok = false;
    float const value = text.toFloat(&ok);
    return ok ? value : fallback;
}

bool string_to_bool(QString const& text, bool fallback)
{
    QString const lower = text.toLower();
    if (lower == "1" || lower == "t" || lower == "true")
        return true;
    if (lower == "0" || lower == "f" || lower == "false")
        return false;
    return fallback;
}

QString unique_numbered_file_name(QString const& name, QString const& pattern, QFileInfoList const& files, int width)
{
    QSet<QString> baseNames;
    QSet<QString> fileNames;
    for (QFileInfo const& file : files) {
        baseNames.insert(file.completeBaseName());
        fileNames.insert(file.fileName());
    }
    int const dot = pattern.lastIndexOf('.');
    QString const extension = dot < 0 ? QString() : pattern.mid(dot);
    if (!baseNames.contains(name))
        return name + extension;
    for (int number = 2;; ++number) {
        QString const candidate = name + pattern.arg(number, width, 10, QChar('0'));
        if (!fileNames.contains(candidate))
            return candidate;
    }
}
