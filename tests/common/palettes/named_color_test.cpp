#include <gtest/gtest.h>

#include <QString>
#include <QTextStream>

#include "common/palettes/named_color.h"

namespace {

QString written(NamedColor const& color)
{
    QString text;
    QTextStream stream(&text);
    color.WriteLine(stream);
    stream.flush();
    return text;
}

} // namespace

TEST(NamedColor, DefaultIsOpaqueBlackWithoutIndexOrName)
{
    NamedColor const color;
    EXPECT_EQ(color.mColor, QColor(0, 0, 0, 255));
    // Colours compare their model too: this holds only in the RGB model.
    EXPECT_EQ(color.mColor, color.mColor.toRgb());
    EXPECT_EQ(color.mIndex, -1);
    EXPECT_TRUE(color.mName.isEmpty());
}

TEST(NamedColor, LinesWrittenInLowerCaseWithoutAlpha)
{
    struct Case
    {
        QColor color;
        QString name;
        QString line;
    };
    std::vector<Case> const cases = {
        {QColor(255, 128, 0), "", "#ff8000\n"},
        {QColor(255, 128, 0), "Orange", "#ff8000\tOrange\n"},
        // Alpha is not part of the line.
        {QColor(10, 20, 30, 128), "", "#0a141e\n"},
        // Another colour model goes through its RGB values.
        {QColor::fromHsv(0, 255, 255), "Red", "#ff0000\tRed\n"},
        {QColor(0, 0, 0), "two words", "#000000\ttwo words\n"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(written(NamedColor(c.color, 3, c.name)), c.line) << c.line.toStdString();
}

TEST(NamedColor, LinesReadOrRejected)
{
    struct Case
    {
        QString line;
        bool accepted;
        QRgb rgba;
        QString name;
    };
    // A rejected line leaves the colour the object had before: (1, 2, 3), "old".
    QRgb const old = qRgba(1, 2, 3, 255);
    std::vector<Case> const cases = {
        {"#FF8000", true, qRgba(255, 128, 0, 255), ""},
        {"#ff8000", true, qRgba(255, 128, 0, 255), ""},
        {"red", true, qRgba(255, 0, 0, 255), ""},
        {"#f80", true, qRgba(255, 136, 0, 255), ""},
        {"#80ff8000", true, qRgba(255, 128, 0, 128), ""},
        {"#ff8000\tOrange", true, qRgba(255, 128, 0, 255), "Orange"},
        {"#ff8000\t\tOrange", true, qRgba(255, 128, 0, 255), "Orange"},
        {"\t#ff8000\tOrange\t", true, qRgba(255, 128, 0, 255), "Orange"},
        {"#ff8000\tOrange\tmore text", true, qRgba(255, 128, 0, 255), "Orange"},
        {"#12345", false, old, "old"},
        {"", false, old, "old"},
        {"\t\t\t", false, old, "old"},
        {"#ff8000 Orange", false, old, "old"},
        {" #ff8000", false, old, "old"},
        {"#ff8000 ", false, old, "old"},
        {"nocolour\tname", false, old, "old"},
    };
    for (auto const& c : cases) {
        NamedColor color(QColor(1, 2, 3), -1, "old");
        QString text = c.line + "\n";
        QTextStream stream(&text);
        EXPECT_EQ(color.ReadLine(stream), c.accepted) << c.line.toStdString();
        EXPECT_EQ(color.mColor.rgba(), c.rgba) << c.line.toStdString();
        EXPECT_EQ(color.mName, c.name) << c.line.toStdString();
        // Reading never assigns a place.
        EXPECT_EQ(color.mIndex, -1) << c.line.toStdString();
        // The line is consumed either way.
        EXPECT_TRUE(stream.atEnd()) << c.line.toStdString();
    }
}

TEST(NamedColor, WrittenLineReadsBackOpaqueWithItsName)
{
    struct Case
    {
        QColor color;
        QString name;
    };
    std::vector<Case> const cases = {
        {QColor(12, 200, 99, 128), "Half"},
        {QColor(255, 255, 255), ""},
        {QColor(0, 0, 1), "Ünïcode näme"},
    };
    for (auto const& c : cases) {
        QString text = written(NamedColor(c.color, 7, c.name));
        EXPECT_EQ(text.count('\t'), c.name.isEmpty() ? 0 : 1);
        EXPECT_FALSE(text.contains('\r'));
        QTextStream stream(&text);
        NamedColor back;
        ASSERT_TRUE(back.ReadLine(stream));
        EXPECT_EQ(back.mColor.rgba(), qRgba(c.color.red(), c.color.green(), c.color.blue(), 255));
        EXPECT_EQ(back.mName, c.name);
        EXPECT_EQ(back.mIndex, -1);
    }
}

TEST(NamedColor, CarriageReturnLineFeedEndsALine)
{
    QString text = "#010203\tA\r\n#040506\r\n";
    QTextStream stream(&text);
    NamedColor color;
    ASSERT_TRUE(color.ReadLine(stream));
    EXPECT_EQ(color.mName, "A");
    ASSERT_TRUE(color.ReadLine(stream));
    EXPECT_EQ(color.mColor, QColor(4, 5, 6));
    EXPECT_TRUE(color.mName.isEmpty());
}

TEST(ColorSet, CopiesAreIndependent)
{
    ColorSet set;
    set.SetName("Reds");
    set.GetColors().push_back(NamedColor(Qt::red, 0, "Red"));
    ColorSet copy = set;
    copy.GetColors().push_back(NamedColor(Qt::darkRed, 1, ""));
    copy.SetName("Other");
    EXPECT_EQ(set.GetColors().size(), 1);
    EXPECT_EQ(set.GetName(), "Reds");
    EXPECT_EQ(copy.GetColors().size(), 2);
}
