#include "common/palettes/named_color.h"

#include <QTextStream>

NamedColor::NamedColor()
    : mColor(0, 0, 0, 255)
    , mIndex(-1)
{
}

NamedColor::NamedColor(QColor const& color, int index, QString const& name)
    : mColor(color)
    , mIndex(index)
    , mName(name)
{
}

void NamedColor::WriteLine(QTextStream& stream) const
{
    stream << mColor.name();
    if (!mName.isEmpty())
        stream << QLatin1Char('\t') << mName;
    stream << QLatin1Char('\n');
}

bool NamedColor::ReadLine(QTextStream& stream)
{
    QStringList const parts = stream.readLine().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    QColor color;
    color.setNamedColor(parts.front());
    if (!color.isValid())
        return false;
    mColor = color;
    mName = parts.size() > 1 ? parts.at(1) : QString();
    return true;
}
