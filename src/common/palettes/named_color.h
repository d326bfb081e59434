#pragma once

#include <QColor>
#include <QString>
#include <QVector>

class QTextStream;

// A swatch: a colour, an optional name and the place the colour had in its
// stored order (-1 while it has none), so that a list shown in colour order
// can be put back. One line of text holds one: "#rrggbb", then a tab and the
// name when there is one; palette files and colour-set files are sequences
// of these lines.
class NamedColor
{
public:
    NamedColor();
    NamedColor(QColor const& color, int index, QString const& name);

    // Alpha is not written.
    void WriteLine(QTextStream& stream) const;
    // Consumes one line; takes its colour and name when it holds a colour,
    // else changes nothing. The index is the caller's.
    bool ReadLine(QTextStream& stream);

    QColor mColor;
    int mIndex;
    QString mName;
};

// A named list of swatches, in the order its owner keeps them.
class ColorSet
{
public:
    ColorSet() = default;

    QString& GetName() { return mName; }
    QString const& GetName() const { return mName; }
    void SetName(QString const& name) { mName = name; }
    QVector<NamedColor>& GetColors() { return mColors; }
    QVector<NamedColor> const& GetColors() const { return mColors; }

    QVector<NamedColor> mColors;
    QString mName;
};
