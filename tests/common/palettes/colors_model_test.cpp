#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

#include "common/palettes/colors_model.h"
#include "common/palettes/colors_model_palette.h"
#include "common/palettes/colors_model_recent.h"
#include "message_capture.h"
#include "planted_link.h"
#include "test_support.h"

namespace {

QStringList names_of(ColorsModel const& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), Qt::DisplayRole).toString();
    return names;
}

NamedColor named(QColor const& color, QString const& name, int index = -1)
{
    return NamedColor(color, index, name);
}

QColor const kRed(255, 0, 0);
QColor const kGrey(128, 128, 128);
QColor const kBlue(0, 0, 255);

} // namespace

TEST(ColorsModel, ColorOrderPutsGreysThenBrightThenMiddleColours)
{
    struct Case
    {
        std::vector<NamedColor> added;
        QStringList rows;
    };
    NamedColor const red = named(kRed, "red");
    NamedColor const grey = named(kGrey, "grey");
    NamedColor const blue = named(kBlue, "blue");
    NamedColor const deepRed = named(QColor(128, 0, 0), "deep red");
    NamedColor const darkRed = named(QColor(5, 0, 0), "dark red");
    NamedColor const white = named(QColor(255, 255, 255), "white");
    NamedColor const black = named(QColor(0, 0, 0), "black");
    std::vector<Case> const cases = {
        {{red, grey, blue}, {"grey", "red", "blue"}},
        {{blue, red, grey}, {"grey", "red", "blue"}},
        {{grey, blue, red}, {"grey", "red", "blue"}},
        {{blue, grey, red}, {"grey", "red", "blue"}},
        // A middle colour (value 128) goes behind the bright ones.
        {{red, grey, blue, deepRed}, {"grey", "red", "blue", "deep red"}},
        {{deepRed, red, grey, blue}, {"grey", "red", "blue", "deep red"}},
        // A dark colour joins the greys by its lightness.
        {{red, grey, blue, darkRed, white}, {"dark red", "grey", "white", "red", "blue"}},
        {{white, grey, black}, {"black", "grey", "white"}},
    };
    for (auto const& c : cases) {
        ColorsModel model;
        for (NamedColor const& color : c.added)
            model.AddNamedColor(color);
        EXPECT_EQ(names_of(model), c.rows) << c.rows.join(",").toStdString();
    }
}

TEST(ColorsModel, ListedColoursAreNotAddedTwice)
{
    struct Case
    {
        char const* what;
        QVector<QColor> listed;
        QColor added;
        int row;
    };
    std::vector<Case> const cases = {
        {"the colour of row 0", {kRed, kGrey, kBlue}, kGrey, 0},
        {"differs only in alpha", {kRed, kGrey, kBlue}, QColor(255, 0, 0, 10), 1},
        {"an HSV twin of the blue", {kRed, kGrey, kBlue}, QColor::fromHsv(240, 255, 255), 2},
        // Other 8-bit RGB, the same 8-bit HSV: judged the same colour.
        {"an RGB neighbour of the red", {kRed, kGrey, kBlue}, QColor(255, 1, 0), 1},
        // Both values 0: black in any hue is the same.
        {"another black", {QColor(0, 0, 0), kRed}, QColor::fromHsv(120, 200, 0), 0},
    };
    for (auto const& c : cases) {
        ColorsModel model;
        for (QColor const& color : c.listed)
            model.AddColor(color);
        int const before = model.rowCount();
        EXPECT_EQ(model.AddColor(c.added), c.row) << c.what;
        EXPECT_EQ(model.rowCount(), before) << c.what;
    }
}

TEST(ColorsModel, SortByColorThenByIndexRestoresTheStoredOrder)
{
    ColorsModel model;
    QVector<QColor> const colors = {kBlue, QColor(128, 0, 0), kGrey, kRed, QColor(5, 0, 0)};
    for (QColor const& color : colors)
        model.AddColor(color);
    ASSERT_EQ(model.rowCount(), colors.size());
    model.SortByIndex();
    EXPECT_EQ(model.GetOrderMode(), ColorsModel::kStoredOrder);
    // Newest first.
    for (int row = 0; row < colors.size(); ++row) {
        EXPECT_EQ(model.GetColor(row).mColor, colors[colors.size() - 1 - row]) << row;
        EXPECT_EQ(model.GetColor(row).mIndex, colors.size() - 1 - row) << row;
    }
    model.SortByColor();
    EXPECT_EQ(model.GetOrderMode(), ColorsModel::kColorOrder);
    EXPECT_EQ(model.GetColor(0).mColor, QColor(5, 0, 0));
    EXPECT_EQ(model.GetColor(4).mColor, QColor(128, 0, 0));
    model.SortByIndex();
    for (int row = 0; row < colors.size(); ++row)
        EXPECT_EQ(model.GetColor(row).mColor, colors[colors.size() - 1 - row]) << row;

    // In stored order a new colour goes to the top.
    EXPECT_EQ(model.AddColor(QColor(1, 200, 3)), 0);
    EXPECT_EQ(model.GetColor(0).mIndex, colors.size());
}

TEST(ColorsModel, RowsServeNameSwatchAndColour)
{
    ColorsModel model;
    model.SetSwatchSize(9);
    model.AddNamedColor(named(QColor(10, 20, 30, 100), ""));
    model.AddNamedColor(named(kRed, "Rouge"));
    int const unnamed = model.FindColor(QColor(10, 20, 30));
    int const rouge = model.FindColor(kRed);
    ASSERT_GE(unnamed, 0);
    for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole}) {
        EXPECT_EQ(model.data(model.index(unnamed), role).toString(), "#0a141e");
        EXPECT_EQ(model.data(model.index(rouge), role).toString(), "Rouge");
    }
    for (int role : {int(Qt::DecorationRole), ColorsModel::kSwatchRole, ColorsModel::kSwatchRole2}) {
        QVariant const value = model.data(model.index(unnamed), role);
        ASSERT_EQ(value.type(), QVariant::Pixmap);
        QImage const image = value.value<QPixmap>().toImage();
        EXPECT_EQ(image.size(), QSize(9, 9));
        EXPECT_EQ(image.pixelColor(4, 4).alpha(), 100);
    }
    EXPECT_EQ(model.data(model.index(unnamed), ColorsModel::kColorRole).value<QColor>(), QColor(10, 20, 30, 100));
    EXPECT_FALSE(model.data(model.index(unnamed), Qt::UserRole + 3).isValid());
    EXPECT_FALSE(model.data(model.index(5), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.flags(model.index(0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    model.SetNamesEditable(true);
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsEditable);
}

TEST(ColorsModel, RenamingChangesTheTextButTellsNoColourChange)
{
    ColorsModelPalette model;
    model.AddColor(kRed);
    QSignalSpy colorsChanged(&model, &ColorsModelPalette::ColorsChanged);
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0), "Signal red", Qt::EditRole));
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), "Signal red");
    EXPECT_EQ(colorsChanged.count(), 0);
    ASSERT_EQ(dataChanged.count(), 1);
    EXPECT_EQ(dataChanged.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::EditRole});
    EXPECT_FALSE(model.setData(model.index(0), "x", Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(3), "x", Qt::EditRole));
    EXPECT_EQ(model.GetColor(0).mName, "Signal red");
}

TEST(ColorsModelPalette, AddsAndRemovalsAreTold)
{
    ColorsModelPalette model;
    QSignalSpy spy(&model, &ColorsModelPalette::ColorsChanged);
    model.AddColor(kRed);
    EXPECT_EQ(spy.count(), 1);
    // Found by its colour: nothing happens.
    model.AddColor(kRed);
    EXPECT_EQ(spy.count(), 1);
    model.RemoveAt(0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(model.rowCount(), 0);
    // Setting a list is one change the caller tells.
    model.SetColors({named(kRed, "a", 0), named(kBlue, "b", 1)});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(model.rowCount(), 2);
    model.AddColor(kGrey);
    EXPECT_EQ(spy.count(), 3);
}

TEST(ColorsModelRecent, HoldsAtMost200AndMovesAReaddedColourToTheTop)
{
    ColorsModelRecent model;
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(model.AddColor(QColor(i, 7, 200)), 0);
    ASSERT_EQ(model.rowCount(), ColorsModelRecent::kMaxColors);
    EXPECT_EQ(model.GetColor(0).mColor, QColor(249, 7, 200));
    EXPECT_EQ(model.GetColor(199).mColor, QColor(50, 7, 200));
    EXPECT_EQ(model.FindColor(QColor(49, 7, 200)), -1);

    model.setData(model.index(10), "named", Qt::EditRole);
    QColor const again = model.GetColor(10).mColor;
    EXPECT_EQ(model.AddColor(again), 0);
    EXPECT_EQ(model.rowCount(), ColorsModelRecent::kMaxColors);
    EXPECT_EQ(model.GetColor(0).mColor, again);
    EXPECT_TRUE(model.GetColor(0).mName.isEmpty());
    EXPECT_EQ(model.GetColor(1).mColor, QColor(249, 7, 200));
    int copies = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        copies += model.GetColor(row).mColor == again;
    EXPECT_EQ(copies, 1);
}

class PaletteFile : public ::testing::Test
{
protected:
    QString Path(QString const& name = "colors.colors") const { return mDir.path() + "/" + name; }
    QTemporaryDir mDir;
};

TEST_F(PaletteFile, StoredOrderShowsTheLastLineFirstAndSavesInFileOrder)
{
    write_file(Path(), "#ff0000\tRed\n#00ff00\n#0000ff\tBlue\n");
    ColorsModel model;
    model.SortByIndex();
    model.LoadFromFile(Path(), false);
    EXPECT_EQ(names_of(model), (QStringList{"Blue", "#00ff00", "Red"}));
    model.AddColor(QColor(1, 2, 3));
    model.RemoveAt(model.FindColor(QColor(0, 255, 0)));
    model.SaveToFile(Path("out.colors"));
    EXPECT_EQ(read_file(Path("out.colors")), QByteArray("#ff0000\tRed\n#0000ff\tBlue\n#010203\n"));
}

TEST_F(PaletteFile, ALinkPlantedWhereThePaletteIsSavedIsRefusedWithAMessage)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        PlantedLink const link(Path("out.colors"), kind);
        ASSERT_TRUE(link.Planted());
        ColorsModel model;
        model.AddColor(QColor(1, 2, 3));
        try {
            model.SaveToFile(Path("out.colors"));
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& e) {
            QString const text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains("out.colors") && text.contains("link")) << e.what();
        }
        EXPECT_TRUE(link.Untouched());
    }
}

TEST_F(PaletteFile, RepeatedAndUnreadableLinesKeepTheLineCount)
{
    write_file(Path(), "#ff0000\nnot a colour\n\n#FF0000\n#00ff00\r\n#0000ff");
    ColorsModel model;
    model.SortByIndex();
    model.LoadFromFile(Path(), false);
    ASSERT_EQ(model.rowCount(), 3);
    // Valid lines count, added or not: red 0, (red again 1), green 2, blue 3.
    EXPECT_EQ(model.GetColor(0).mColor, kBlue);
    EXPECT_EQ(model.GetColor(0).mIndex, 3);
    EXPECT_EQ(model.GetColor(1).mIndex, 2);
    EXPECT_EQ(model.GetColor(2).mIndex, 0);
}

TEST_F(PaletteFile, ColourOrderLoadSortsTheColours)
{
    write_file(Path(), "#0000ff\n#808080\n#ff0000\n");
    ColorsModel model;
    model.LoadFromFile(Path(), false);
    EXPECT_EQ(names_of(model), (QStringList{"#808080", "#ff0000", "#0000ff"}));
    model.SaveToFile(Path("out.colors"));
    EXPECT_EQ(read_file(Path("out.colors")), QByteArray("#0000ff\n#808080\n#ff0000\n"));
}

TEST_F(PaletteFile, OpenFailuresThrowAndKeepTheColours)
{
    ColorsModel model;
    model.AddColor(kRed);
    try {
        model.LoadFromFile(Path("missing.colors"), false);
        FAIL() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()), "Can not open file '" + Path("missing.colors").toStdString() + "'");
    }
    EXPECT_EQ(model.rowCount(), 1);
    try {
        model.SaveToFile(Path("no/such/folder/x.colors"));
        FAIL() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can not open file '" + Path("no/such/folder/x.colors").toStdString() + "' for writing");
    }
}

TEST_F(PaletteFile, AFileLargerThanTheBoundIsRefusedAndNeverWrittenOver)
{
    // Distinct colours, one a line, as many as the bound holds and one line
    // more: every colour read is compared with every one listed, so an
    // unbounded file held the program for as long as it liked.
    auto const lines = [](qint64 bytes) {
        QByteArray text;
        for (int i = 0; text.size() + 8 <= bytes; ++i)
            text += QColor::fromRgb(QRgb(quint32(i) * 2654435761u) & 0xffffffu).name().toLatin1() + "\n";
        return text;
    };
    QByteArray const within = lines(ColorsModel::kMaxFileBytes);
    ASSERT_LE(within.size(), ColorsModel::kMaxFileBytes);
    write_file(Path("within.colors"), within);
    {
        ColorsModel model;
        model.LoadFromFile(Path("within.colors"), false);
        EXPECT_GT(model.rowCount(), 0);
    }

    QByteArray const over = within + "#123456\n";
    ASSERT_GT(over.size(), ColorsModel::kMaxFileBytes);
    write_file(Path(), over);
    {
        ColorsModel model;
        model.AddColor(kRed);
        try {
            model.LoadFromFile(Path(), true);
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& e) {
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(Path().toStdString()), std::string::npos) << e.what();
        }
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.GetColor(0).mColor, kRed);
        model.AddColor(kBlue);
    }
    EXPECT_EQ(read_file(Path()), over) << "the changed list was written over the file it refused";
}

TEST_F(PaletteFile, ShippedPalettesLoadWhole)
{
    for (QString const name : {"default.colors", "paper.colors"}) {
        QString const path = qEnvironmentVariable("VELLORA_RESOURCES_DIR") + "/Colors/" + name;
        QByteArray const bytes = read_file(path);
        ASSERT_NE(bytes, "<missing>") << path.toStdString();
        ColorsModel model;
        model.LoadFromFile(path, false);
        EXPECT_EQ(model.rowCount(), bytes.count('\n')) << name.toStdString();
        EXPECT_FALSE(bytes.contains('\r'));
    }
}

TEST_F(PaletteFile, DestructorWritesBackOnlyAChangedList)
{
    // Upper case and a line we cannot read: an unchanged model keeps them.
    QByteArray const original = "#FF0000\tRed\nnot a colour\n#00FF00\n";
    struct Case
    {
        char const* what;
        std::function<void(ColorsModel&)> change;
        QByteArray expected;
    };
    std::vector<Case> const cases = {
        {"unchanged", [](ColorsModel&) {}, original},
        {"sorted only", [](ColorsModel& m) { m.SortByIndex(); m.SortByColor(); }, original},
        {"a colour added", [](ColorsModel& m) { m.AddColor(QColor(0, 0, 255)); },
         "#ff0000\tRed\n#00ff00\n#0000ff\n"},
        {"renamed", [](ColorsModel& m) { m.setData(m.index(m.FindColor(QColor(0, 255, 0))), "Green"); },
         "#ff0000\tRed\n#00ff00\tGreen\n"},
        // All colours gone: the file is not erased.
        {"emptied", [](ColorsModel& m) { m.Clear(); }, original},
    };
    for (auto const& c : cases) {
        write_file(Path(), original);
        {
            ColorsModel model;
            model.LoadFromFile(Path(), true);
            c.change(model);
        }
        EXPECT_EQ(read_file(Path()), c.expected) << c.what;
    }
}

TEST_F(PaletteFile, MissingFileFilledWithRandomColoursIsWrittenAtTheEnd)
{
    {
        ColorsModel model;
        EXPECT_THROW(model.LoadFromFile(Path("paper.colors"), true), std::runtime_error);
        model.FillRandomColors();
        EXPECT_GE(model.rowCount(), 90);
        EXPECT_LE(model.rowCount(), 100);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.GetColor(row).mColor.alpha(), 255);
    }
    QList<QByteArray> lines = read_file(Path("paper.colors")).split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray());
    EXPECT_GE(lines.size(), 90);
    for (QByteArray const& line : lines)
        EXPECT_TRUE(QRegExp("#[0-9a-f]{6}").exactMatch(QString::fromLatin1(line))) << line.toStdString();
}

TEST_F(PaletteFile, FailedWriteBackIsShownNotThrown)
{
    MessageCapture messages;
    QString const path = Path("gone/paper.colors");
    {
        ColorsModel model;
        EXPECT_THROW(model.LoadFromFile(path, true), std::runtime_error);
        model.AddColor(kRed);
        // The destructor runs here; an exception out of it would end the test program.
    }
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages().front().kind, MessageKind::Critical);
    EXPECT_TRUE(messages.Messages().front().text.contains("for writing"));
    EXPECT_FALSE(QFileInfo::exists(path));
}
