#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QStringList>
#include <QTextCodec>
#include <QVariant>

#include <cmath>
#include <limits>

#include "input/json_table_parser.h"
#include "input/json_token_scanner.h"
#include "input/json_variant_reader.h"
#include "input/json_variant_writer.h"

namespace {

QVariant parsed(QString const& text)
{
    JsonVariantReader reader;
    EXPECT_TRUE(reader.Parse(text)) << text.toStdString() << ": " << reader.ErrorText().toStdString();
    EXPECT_TRUE(reader.ErrorText().isEmpty());
    return reader.Result();
}

QString written(QVariant const& value, bool pretty = false)
{
    JsonVariantWriter writer;
    writer.SetPretty(pretty);
    EXPECT_TRUE(writer.Write(value)) << writer.ErrorText().toStdString();
    return writer.Output();
}

} // namespace

TEST(JsonReader, NumbersReadAsWholeNumbersUnlessTheyHoldAPointOrAnExponent)
{
    struct Row
    {
        char const* text;
        int type;
        double value;
    };
    Row const rows[] = {
        {"42", QMetaType::LongLong, 42},
        {"-1.5e2", QMetaType::Double, -150.0},
        {"+7", QMetaType::LongLong, 7},
        {"007", QMetaType::LongLong, 7},
        {"-", QMetaType::LongLong, 0},
        {"1-2", QMetaType::LongLong, 12},
        {"2E1", QMetaType::Double, 20.0},
        {"1.2.3", QMetaType::Double, 0.0},
        {"-9223372036854775807", QMetaType::LongLong, -9223372036854775807.0},
        // Past a 64-bit integer: a double, not a number wrapped around.
        {"92233720368547758070", QMetaType::Double, 92233720368547758070.0},
        {"-18446744073709551616", QMetaType::Double, -18446744073709551616.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        QVariant const value = parsed(row.text);
        EXPECT_EQ(value.userType(), row.type);
        EXPECT_DOUBLE_EQ(value.toDouble(), row.value);
    }
    EXPECT_EQ(parsed("9223372036854775807").toLongLong(), std::numeric_limits<qlonglong>::max());
}

TEST(JsonReader, StringsDecodeTheirEscapesAndTakeBrokenOnesAsThemselves)
{
    struct Row
    {
        char const* text;
        QString value;
    };
    Row const rows[] = {
        {R"("plain")", "plain"},
        {R"("a\u00e9b")", QString("a") + QChar(0xe9) + "b"},
        {R"("\u12")", "u12"},
        {R"("\x")", "x"},
        {R"("\/ \\ \" \b\f\n\r\t")", QString("/ \\ \" ") + QChar(8) + QChar(12) + QChar(10) + QChar(13) + QChar(9)},
        {R"("\uzzzzq")", QString(QChar(0)) + "q"},
        {"\"line\nfeed\"", "line\nfeed"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        QVariant const value = parsed(row.text);
        EXPECT_EQ(value.userType(), QMetaType::QString);
        EXPECT_EQ(value.toString(), row.value);
    }
}

TEST(JsonReader, ObjectsAndArraysBuildMapsAndListsWithTheLastOfARepeatedKey)
{
    QVariantMap const object = parsed(R"({"b": 1, "a": 2, "b": 3})").toMap();
    EXPECT_EQ(object.size(), 2);
    EXPECT_EQ(object.value("a").toLongLong(), 2);
    EXPECT_EQ(object.value("b").toLongLong(), 3);

    QVariantList const list = parsed(R"([true, false, null, "s", [1, {"k": []}], {}])").toList();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0].toBool(), true);
    EXPECT_EQ(list[1].userType(), QMetaType::Bool);
    EXPECT_FALSE(list[2].isValid());
    EXPECT_EQ(list[3].toString(), "s");
    EXPECT_EQ(list[4].toList()[1].toMap().value("k").toList().size(), 0);
    EXPECT_EQ(list[5].userType(), QMetaType::QVariantMap);

    EXPECT_EQ(parsed("[,1]").toList(), QVariantList{qlonglong(1)});
    EXPECT_EQ(parsed(R"({,"a":1})").toMap().value("a").toLongLong(), 1);
    JsonVariantReader reader;
    EXPECT_TRUE(reader.Parse(QString("null")));
    EXPECT_FALSE(reader.Result().isValid());
}

TEST(JsonReader, FailuresSayTheReasonNotOnlyTheLineAndPosition)
{
    struct Row
    {
        char const* text;
        char const* error;
    };
    Row const rows[] = {
        {"", "Unexpected 'end of file' at line 1 pos 0"},
        {"[1 2]", "Expected ']', ',' at line 1 pos 4"},
        {"1 2", "Expected 'end of file' at line 1 pos 3"},
        {"[1,]", "Unexpected ']' at line 1 pos 4"},
        {"[,]", "Unexpected ']' at line 1 pos 3"},
        {R"({"a":1,})", "Expected 'string' at line 1 pos 8"},
        {R"({"a" 1})", "Expected ':' at line 1 pos 6"},
        {R"({"a":1 "b"})", "Expected '}', ',' at line 1 pos 10"},
        {"{1}", "Expected '}', ',' at line 1 pos 2"},
        {"[\n1\n2]", "Expected ']', ',' at line 3 pos 5"},
        {"[\"a\nb\" x]", "Expected ']', ',' at line 1 pos 8"},
        {"\"open", "Unterminated string at line 1 pos 5"},
        {"nope", "Unknown word 'nope' at line 1 pos 4"},
        {".5", "Unexpected character '.' at line 1 pos 0"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        JsonVariantReader reader;
        EXPECT_FALSE(reader.Parse(QString(row.text)));
        EXPECT_FALSE(reader.Result().isValid());
        EXPECT_EQ(reader.ErrorText().toStdString(), row.error);
    }
    // A failure after a success leaves no result behind.
    JsonVariantReader reader;
    ASSERT_TRUE(reader.Parse(QString("[1]")));
    EXPECT_FALSE(reader.Parse(QString("[1")));
    EXPECT_FALSE(reader.Result().isValid());
    EXPECT_TRUE(reader.Parse(QString("2")));
    EXPECT_TRUE(reader.ErrorText().isEmpty());
}

TEST(JsonReader, NestingIsBoundedSoNoValueIsTooDeepToDestroyOrWrite)
{
    int const limit = JsonTableParser::kMaxDepth;
    JsonVariantReader reader;
    ASSERT_TRUE(reader.Parse(QString(limit, QLatin1Char('[')) + QString(limit, QLatin1Char(']'))));
    QVariant inner = reader.Result();
    int levels = 0;
    while (inner.userType() == QMetaType::QVariantList && !inner.toList().isEmpty()) {
        inner = inner.toList().first();
        ++levels;
    }
    EXPECT_EQ(levels, limit - 1);
    JsonVariantWriter writer;
    EXPECT_TRUE(writer.Write(reader.Result()));
    EXPECT_TRUE(reader.Parse(writer.Output()));

    // Deeper, or 200,000 brackets that never close, or a hostile message of
    // a quarter of a megabyte of them: refused where the limit is passed.
    struct Row
    {
        QString text;
        int position;
    };
    QString const mixed = QString("{\"a\":").repeated(limit) + "[";
    Row const rows[] = {
        {QString(limit + 1, QLatin1Char('[')) + QString(limit + 1, QLatin1Char(']')), limit + 1},
        {QString(200000, QLatin1Char('[')), limit + 1},
        {QString(131072, QLatin1Char('[')) + QString(131072, QLatin1Char(']')), limit + 1},
        {mixed, int(mixed.size())},
    };
    for (Row const& row : rows) {
        EXPECT_FALSE(reader.Parse(row.text));
        EXPECT_FALSE(reader.Result().isValid());
        EXPECT_EQ(reader.ErrorText(), QString("Nested deeper than %1 levels at line 1 pos %2").arg(limit).arg(row.position));
    }
}

TEST(JsonReader, BytesAreDecodedByTheirMarkOrTheirFirstBytes)
{
    QString const text = QString::fromUtf8(R"({"n":"é"})");
    struct Row
    {
        char const* codec;
        bool mark;
    };
    Row const rows[] = {{"UTF-8", false},    {"UTF-8", true},     {"UTF-16BE", false}, {"UTF-16LE", false},
                        {"UTF-16BE", true},  {"UTF-16LE", true},  {"UTF-32BE", false}, {"UTF-32LE", false},
                        {"UTF-32LE", true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.codec) + (row.mark ? " with a mark" : ""));
        QTextCodec* const codec = QTextCodec::codecForName(row.codec);
        ASSERT_NE(codec, nullptr);
        QTextCodec::ConverterState state(row.mark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
        QByteArray const bytes = codec->fromUnicode(text.constData(), text.size(), &state);
        JsonVariantReader reader;
        ASSERT_TRUE(reader.Parse(bytes)) << reader.ErrorText().toStdString();
        EXPECT_EQ(reader.Result().toMap().value("n").toString(), QString(QChar(0xe9)));
    }
    JsonVariantReader reader;
    EXPECT_TRUE(reader.Parse(QByteArray("7")));
    EXPECT_EQ(reader.Result().toLongLong(), 7);
}

TEST(JsonWriter, ValuesAreWrittenByTheirTypeCompactOrPretty)
{
    QVariantList const list{true, QVariant(), 1.5};
    EXPECT_EQ(written(list), "[true,null,1.5]");
    EXPECT_EQ(written(list, true), "[true, null, 1.5]");

    QVariantMap inner{{"x", 1}};
    QVariantMap const map{{"b", inner}, {"a", "t/"}};
    EXPECT_EQ(written(map).toStdString(), R"({"a":"t\/","b":{"x":1}})");
    EXPECT_EQ(written(map, true).toStdString(), "{ \"a\":\"t\\/\",\n \"b\":\n    {\n     \"x\":1\n    }\n}");

    struct Row
    {
        QVariant value;
        char const* text;
    };
    Row const rows[] = {
        {QVariant(std::nan("")), "null"},
        {QVariant(std::numeric_limits<double>::infinity()), "null"},
        {QVariant(0.1 + 0.2), "0.3"},
        {QVariant(1e21), "1e+21"},
        {QVariant(float(0.5f)), "0.5"},
        {QVariant(false), "false"},
        {QVariant(int(-3)), "-3"},
        {QVariant(uint(4000000000u)), "4000000000"},
        {QVariant(qulonglong(18446744073709551615ull)), "18446744073709551615"},
        {QVariant(QChar('q')), R"("q")"},
        {QVariant(QByteArray("b\"")), R"("b\"")"},
        {QVariant(QStringList{"a", "b"}), R"(["a","b"])"},
        {QVariant(QDate(2026, 12, 28)), R"("2026-12-28")"},
        {QVariant(QString(QChar(0x20ac))), R"("\u20ac")"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(written(row.value).toStdString(), row.text) << row.value.typeName();
}

TEST(JsonWriter, ControlCharactersAreEscapedSoTheTextReadsBack)
{
    QString const text = QString("a") + QChar(1) + QChar(31) + QChar(127) + QChar(9) + "z";
    QString const out = written(text);
    EXPECT_EQ(out, R"("a\u0001\u001f\u007f\tz")");
    EXPECT_EQ(parsed(out).toString(), text);
}

TEST(JsonWriter, AValueWithNoJsonFormIsNullAndReportedOncePerValue)
{
    JsonVariantWriter writer;
    EXPECT_FALSE(writer.Write(QVariantList{QRect(1, 2, 3, 4), 5, QRect()}));
    EXPECT_EQ(writer.Output(), "[null,5,null]");
    EXPECT_EQ(writer.ErrorText(), "Unsupported type QRect (id: 19)\nUnsupported type QRect (id: 19)");
    EXPECT_TRUE(writer.Write(QVariant(1)));
    EXPECT_TRUE(writer.ErrorText().isEmpty());
}

TEST(JsonWriter, TheIndentUnitIsSpacesOrTabsAndReadsBackSigned)
{
    JsonVariantWriter writer;
    EXPECT_FALSE(writer.IsPretty());
    EXPECT_EQ(writer.Indent(), 4);
    writer.SetIndent(-2);
    EXPECT_EQ(writer.Indent(), -2);
    writer.SetPretty(true);
    ASSERT_TRUE(writer.Write(QVariantMap{{"a", QVariantMap{{"b", 1}}}}));
    EXPECT_EQ(writer.Output(), "{ \"a\":\n\t\t{\n\t\t \"b\":1\n\t\t}\n}");
    writer.SetIndent(0);
    EXPECT_EQ(writer.Indent(), 0);
}
