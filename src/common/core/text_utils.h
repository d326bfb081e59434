#pragma once

#include <QFileInfoList>
#include <QString>

// Small text conversions shared by the file readers and writers.

// Entity-encodes the five XML special characters, in this order: '"' to
// "&quot;", '\'' to "&apos;", '<' to "&lt;", '>' to "&gt;", then '&' to
// "&amp;". The ampersand goes last, so the entities of the first four steps
// are encoded once more ('"' becomes "&amp;quot;"); stored files rely on it.
QString xml_escape(QString const& text);

// Replaces "&quot;", "&apos;", "&lt;", "&gt;" and "&amp;", in this order, by
// their characters.
QString xml_unescape(QString const& text);

// The text as a base-10 int, or fallback when it does not convert.
int string_to_int(QString const& text, int fallback);
// The text as a float ("C" form), or fallback when it does not convert.
float string_to_float(QString const& text, float fallback);
// "1", "t", "true" give true and "0", "f", "false" give false, letters in any
// case; anything else, the empty text included, gives fallback.
bool string_to_bool(QString const& text, bool fallback);

// A file name for name that none of files has: name + the pattern's
// extension (from its last '.') when no file's complete base name is name,
// else name + pattern with %1 replaced by the smallest number from 2 on,
// zero-padded to width digits, whose file name no file has.
// unique_numbered_file_name("Rough", " %1.png", files, 2) gives "Rough.png",
// then "Rough 02.png", "Rough 03.png".
QString unique_numbered_file_name(QString const& name, QString const& pattern, QFileInfoList const& files, int width);
