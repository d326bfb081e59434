#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "parameters/color_a.h"

class BrushTindra;
class Gradient;
class QTextStream;

// A Tindra brush preset: the brush's strings and brush parameters, its
// opacity and blending mode, and one colour or one gradient, as one line of
// "|"-separated fields (the record), kept in the "Comment" chunk of a PNG
// file whose picture is the preset's icon.
//
//   colour form:   V|150|C|r|g|b|P|<opacity>|S|<blend>|BRU|<block>|END
//   gradient form: V|150|G|<use time>|<time>|<9 × T/F>|<27 channels>|||<opacity>||<blend>|BRU|<block>|END
//
// The block holds the keys A to O, each followed by its value. Numbers are
// read as unsigned decimal integers (anything else counts as 0; of a
// channel only the low eight bits count); the gradient's time as a number.
class BrushPreset
{
public:
    BrushPreset();

    // Replaces the record by one built from the brush, with the colour when
    // useColor is set, else with the gradient. Name and icon stay.
    void SetFromBrush(BrushTindra* brush, ColorA<unsigned char> const* color, Gradient const* gradient,
                      bool useColor);
    // Puts the record into the brush and hands its colour or gradient out;
    // usesColor tells which. The blending mode is taken over only when
    // applyBlendingMode is set. A malformed record gives false and changes
    // nothing.
    bool ApplyToBrush(BrushTindra* brush, bool applyBlendingMode, ColorA<unsigned char>* color, Gradient* gradient,
                      bool* usesColor) const;

    // Writes the icon as a PNG picture carrying the record, through a
    // temporary file: a failed save leaves the previous file as it was. An
    // empty record or icon, or a name whose suffix is not a PNG format,
    // writes nothing and gives false.
    bool SaveToFile(QString const& path);
    // Takes record and icon from the file; a refused file (not a PNG, cut
    // short, too large, no record, no picture) gives false and changes
    // nothing. The name is not touched.
    bool LoadFromFile(QString const& path);
    // The same from the bytes of such a file, read in memory.
    bool LoadFromData(QByteArray const& data);

    // Why the last save or load failed, in a sentence for the user.
    QString const& GetError() const { return mError; }

    QString mName;
    QString mRecord;
    QPixmap mIcon;

private:
    static void WriteParameterBlock(QTextStream& stream, BrushTindra* brush);
    // Applies the block from fields[index] on, advancing index. A key that
    // is none of A to O gives false with nothing applied.
    static bool ReadParameterBlock(QStringList const& fields, int& index, BrushTindra* brush);

    QString mError;
};

// The name shown for a preset file or a typed name: every "_" becomes a
// space, runs of separators shrink to one, and the first character and each
// one after a separator become upper case ("my_brush" gives "My Brush").
QString file_name_to_display_name(QString const& name);
