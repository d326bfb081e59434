#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "common/core/text_utils.h"

namespace {

TEST(XmlEscape, AmpersandGoesLastSoEntitiesOfTheFirstStepsAreEncodedTwice)
{
    struct Row
    {
        char const* text;
        char const* escaped;
    };
    Row const rows[] = {
        {"plain", "plain"},
        {"a\"b<c", "a&amp;quot;b&amp;lt;c"},
        {"it's", "it&amp;apos;s"},
        {"x>y", "x&amp;gt;y"},
        {"R&D", "R&amp;D"},
        {"", ""},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(xml_escape(QString::fromUtf8(row.text)), QString::fromUtf8(row.escaped)) << row.text;
        // The file's XML parser undoes the outer &amp;, xml_unescape the rest.
        QString parsed = xml_escape(QString::fromUtf8(row.text));
        parsed.replace("&amp;", "&");
        EXPECT_EQ(xml_unescape(parsed), QString::fromUtf8(row.text)) << row.text;
    }
}

TEST(XmlUnescape, ReplacesTheFiveEntitiesInOrder)
{
    EXPECT_EQ(xml_unescape("&quot;&apos;&lt;&gt;&amp;"), QString("\"'<>&"));
    // "&amp;" goes last, so "&amp;lt;" becomes "&lt;", not "<".
    EXPECT_EQ(xml_unescape("&amp;lt;"), QString("&lt;"));
    EXPECT_EQ(xml_unescape("no entity"), QString("no entity"));
}

TEST(StringToNumber, TextThatDoesNotConvertGivesTheFallback)
{
    EXPECT_EQ(string_to_int("42", 7), 42);
    EXPECT_EQ(string_to_int("-3", 7), -3);
    EXPECT_EQ(string_to_int("abc", 7), 7);
    EXPECT_EQ(string_to_int("", 7), 7);
    EXPECT_EQ(string_to_int("1.5", 7), 7);
    EXPECT_EQ(string_to_int("99999999999", 7), 7);
    EXPECT_FLOAT_EQ(string_to_float("0.85", 1.0f), 0.85f);
    EXPECT_FLOAT_EQ(string_to_float("1e3", 1.0f), 1000.0f);
    EXPECT_FLOAT_EQ(string_to_float("x", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(string_to_float("", 2.5f), 2.5f);
    // A comma is no decimal point in the files.
    EXPECT_FLOAT_EQ(string_to_float("0,5", 2.5f), 2.5f);
}

TEST(StringToBool, KnownWordsInAnyCaseElseTheFallback)
{
    struct Row
    {
        char const* text;
        bool fallback;
        bool expected;
    };
    Row const rows[] = {
        {"1", false, true},     {"t", false, true},      {"true", false, true},  {"TRUE", false, true},
        {"True", false, true},  {"T", false, true},      {"0", true, false},     {"f", true, false},
        {"false", true, false}, {"FaLsE", true, false},  {"", true, true},       {"", false, false},
        {"yes", false, false},  {"2", true, true},       {" 1", false, false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(string_to_bool(row.text, row.fallback), row.expected) << '"' << row.text << '"';
}

TEST(UniqueNumberedFileName, FirstFreeNumberFromTwoZeroPadded)
{
    QFileInfoList files;
    EXPECT_EQ(unique_numbered_file_name("Rough", " %1.png", files, 2), QString("Rough.png"));
    files << QFileInfo("/p/Rough.png");
    EXPECT_EQ(unique_numbered_file_name("Rough", " %1.png", files, 2), QString("Rough 02.png"));
    files << QFileInfo("/p/Rough 02.png");
    EXPECT_EQ(unique_numbered_file_name("Rough", " %1.png", files, 2), QString("Rough 03.png"));
    // A gap is filled first.
    files << QFileInfo("/p/Rough 04.png");
    EXPECT_EQ(unique_numbered_file_name("Rough", " %1.png", files, 2), QString("Rough 03.png"));
    // Any file with that base name counts, whatever its extension.
    QFileInfoList const jpeg{QFileInfo("/p/paper_1.jpg")};
    EXPECT_EQ(unique_numbered_file_name("paper_1", " %1.png", jpeg, 2), QString("paper_1 02.png"));
    // Past the width the number just grows.
    QFileInfoList many{QFileInfo("/p/a.png")};
    for (int i = 2; i < 100; ++i)
        many << QFileInfo(QString("/p/a %1.png").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(unique_numbered_file_name("a", " %1.png", many, 2), QString("a 100.png"));
}

} // namespace
