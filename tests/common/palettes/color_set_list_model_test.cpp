#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>

#include <climits>
#include <memory>

#include "common/palettes/color_set_list_model.h"
#include "common/palettes/color_set_selection_model.h"
#include "crafted_png.h"
#include "message_capture.h"
#include "planted_link.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// A PNG reader of our own, apart from the program's: every chunk with its
// CRC checked, and the texts of tEXt, zTXt and iTXt.
quint32 png_be32(QByteArray const& bytes, int at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8
        | quint32(uchar(bytes[at + 3]));
}

quint32 png_crc(QByteArray const& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

QByteArray png_inflate(QByteArray const& stream)
{
    QByteArray sized(4, '\0');
    quint32 const hint = quint32(stream.size()) * 8 + 1024;
    for (int i = 0; i < 4; ++i)
        sized[i] = char(hint >> (24 - 8 * i));
    return qUncompress(sized + stream);
}

struct ParsedPng
{
    QStringList types;
    QMap<QString, QString> texts;
    QMap<QString, QString> textTypes;
    bool valid = false;
};

ParsedPng parse_png(QByteArray const& file)
{
    ParsedPng png;
    if (!file.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return png;
    int pos = 8;
    while (pos + 12 <= file.size()) {
        quint32 const length = png_be32(file, pos);
        if (length > quint32(file.size() - pos - 12))
            return png;
        QByteArray const type = file.mid(pos + 4, 4);
        QByteArray const data = file.mid(pos + 8, int(length));
        if (png_crc(type + data) != png_be32(file, pos + 8 + int(length)))
            return png;
        png.types << QString::fromLatin1(type);
        int const zero = data.indexOf('\0');
        if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && zero > 0) {
            QString const key = QString::fromLatin1(data.left(zero));
            QByteArray const rest = data.mid(zero + 1);
            QString text;
            if (type == "tEXt") {
                text = QString::fromLatin1(rest);
            } else if (type == "zTXt") {
                text = QString::fromLatin1(png_inflate(rest.mid(1)));
            } else {
                bool const compressed = rest[0] == 1;
                int const language = rest.indexOf('\0', 2);
                int const translated = rest.indexOf('\0', language + 1);
                QByteArray const body = rest.mid(translated + 1);
                text = QString::fromUtf8(compressed ? png_inflate(body) : body);
            }
            png.texts[key] = text;
            png.textTypes[key] = QString::fromLatin1(type);
        }
        pos += 12 + int(length);
        if (type == "IEND") {
            png.valid = pos == file.size();
            return png;
        }
    }
    return png;
}

NamedColor set_color(QColor const& color, QString const& name = QString(), int index = -1)
{
    return NamedColor(color, index, name);
}

ColorSet color_set(QString const& name, QVector<NamedColor> const& colors)
{
    ColorSet set;
    set.SetName(name);
    set.GetColors() = colors;
    return set;
}

QStringList saved_order()
{
    Settings settings;
    settings.BeginGroup("palette");
    QStringList const order = settings.GetValue("palettes").toStringList();
    settings.endGroup();
    return order;
}

void save_order(QStringList const& order)
{
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue("palettes", order);
    settings.endGroup();
}

// The whole picture a preview of n colours should be: cells at these pixel
// spans, filled in row-major order, the rest transparent.
QImage expected_preview(QVector<QColor> const& colors, QVector<QPair<int, int>> const& columns,
                        QVector<QPair<int, int>> const& rows)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int k = 0; k < colors.size(); ++k) {
        QPair<int, int> const x = columns[k % columns.size()];
        QPair<int, int> const y = rows[k / columns.size()];
        for (int py = y.first; py <= y.second; ++py) {
            for (int px = x.first; px <= x.second; ++px)
                image.setPixel(px, py, colors[k].rgba());
        }
    }
    return image;
}

} // namespace

class ColorSetFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mEnv = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", mDir.path().toUtf8());
        save_order({});
    }

    QString Folder() const { return mDir.path() + "/Colors"; }
    QString Path(QString const& name) const { return Folder() + "/" + name; }
    QStringList Files() const
    {
        QStringList files = QDir(Folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        files.sort();
        return files;
    }
    // A set file as an earlier version left it: the texts put by Qt's writer.
    void WriteQtSetFile(QString const& name, QString const& setName, QString const& colors)
    {
        QDir().mkpath(Folder());
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setText("Name", setName);
        image.setText("Colors", colors);
        ASSERT_TRUE(image.save(Path(name), "PNG"));
    }
    static QStringList Names(ColorSetListModel const& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, 0)).toString();
        return names;
    }

    QTemporaryDir mDir;
    std::unique_ptr<ScopedEnv> mEnv;
};

TEST(ColorSetPreview, SwatchesFillTheirCellsWithTransparentLinesBetween)
{
    using Spans = QVector<QPair<int, int>>;
    Spans const one = {{1, 254}};
    Spans const two = {{1, 126}, {128, 254}};
    Spans const three = {{1, 84}, {86, 169}, {171, 254}};
    Spans const four = {{1, 62}, {64, 126}, {128, 190}, {192, 254}};
    Spans const six = {{1, 41}, {43, 84}, {86, 126}, {128, 169}, {171, 211}, {213, 254}};
    struct Case
    {
        int count;
        Spans columns;
        Spans rows;
    };
    std::vector<Case> const cases = {
        {0, one, one},
        {1, one, one},
        {2, two, one},
        {3, two, two},
        {4, two, two},
        // Square cells 85 pixels apart; the lower part stays empty.
        {5, three, {{1, 84}, {86, 169}}},
        {16, four, four},
        {30, six, six.mid(0, 5)},
    };
    for (auto const& c : cases) {
        QVector<NamedColor> colors;
        QVector<QColor> plain;
        for (int k = 0; k < c.count; ++k) {
            QColor const color(8 * k, 255 - 8 * k, 100, k == 1 ? 128 : 255);
            colors << set_color(color);
            plain << color;
        }
        QImage const drawn = ColorSetListModel::DrawPreview(colors, QSize(256, 256)).convertToFormat(QImage::Format_ARGB32);
        QImage const expected = expected_preview(plain, c.columns, c.rows);
        ASSERT_EQ(drawn.size(), expected.size());
        int wrong = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                if (drawn.pixel(x, y) != expected.pixel(x, y) && wrong++ < 3)
                    ADD_FAILURE() << c.count << " colours: pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << c.count << " colours";
    }
}

TEST_F(ColorSetFolder, FileNamesFollowTheSetNames)
{
    struct Case
    {
        QString setName;
        QString fileName;
    };
    std::vector<Case> const cases = {
        {"Reds", "Reds.png"},
        {"Reds", "Reds (2).png"},
        {"Reds (5)", "Reds (6).png"},
        {"a/b:c", "a_b_c.png"},
        {"..", "Color_palette.png"},
    };
    ColorSetListModel model;
    for (auto const& c : cases) {
        EXPECT_EQ(model.AddColorSet(color_set(c.setName, {set_color(Qt::red)})), 0);
        EXPECT_EQ(model.GetDataAt(0).mFileName, c.fileName) << c.setName.toStdString();
        EXPECT_TRUE(QFileInfo(Path(c.fileName)).isFile()) << c.fileName.toStdString();
    }
    EXPECT_EQ(Names(model), (QStringList{"..", "a/b:c", "Reds (5)", "Reds", "Reds"}));
}

TEST_F(ColorSetFolder, FilesCarryNameAndColoursForAnyReader)
{
    struct Case
    {
        QString name;
        QVector<NamedColor> colors;
        QString text;
        // The chunk kinds of name and colours: a tab or a character beyond Latin-1 needs iTXt.
        QString nameType;
        QString colorsType;
    };
    std::vector<Case> const cases = {
        {"Reds", {set_color(QColor(255, 0, 0)), set_color(QColor(128, 0, 0, 100))}, "#ff0000\n#800000\n", "tEXt", "tEXt"},
        {"Ros\u00e9 \u2713", {set_color(QColor(1, 2, 3), "Deep \u00e9"), set_color(QColor(250, 0, 9), "b")},
         "#010203\tDeep \u00e9\n#fa0009\tb\n", "iTXt", "iTXt"},
        {"Empty", {}, "", "tEXt", "tEXt"},
    };
    for (auto const& c : cases) {
        ColorSetListModel model;
        model.AddColorSet(color_set(c.name, c.colors));
        QString const path = Path(model.GetDataAt(0).mFileName);
        ParsedPng const png = parse_png(read_file(path));
        ASSERT_TRUE(png.valid) << path.toStdString();
        EXPECT_EQ(png.types.front(), "IHDR");
        EXPECT_EQ(png.texts.value("Name"), c.name);
        EXPECT_EQ(png.texts.value("Colors"), c.text);
        EXPECT_EQ(png.textTypes.value("Name"), c.nameType);
        EXPECT_EQ(png.textTypes.value("Colors"), c.colorsType);
        QImage const image(path);
        EXPECT_EQ(image.size(), QSize(256, 256));
        EXPECT_TRUE(image.hasAlphaChannel());
        if (c.colors.isEmpty()) {
            QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < 256; y += 5) {
                for (int x = 0; x < 256; x += 5)
                    ASSERT_EQ(qAlpha(argb.pixel(x, y)), 0);
            }
        }
        model.removeRows(0, 1);
    }
}

TEST_F(ColorSetFolder, PngcheckAcceptsTheFiles)
{
    QString const pngcheck = QStandardPaths::findExecutable("pngcheck");
    if (pngcheck.isEmpty())
        GTEST_SKIP() << "pngcheck is not installed (scripts/install-deps.sh installs it)";
    ColorSetListModel model;
    model.AddColorSet(color_set("Latin", {set_color(QColor(1, 1, 1)), set_color(QColor(2, 2, 2))}));
    model.AddColorSet(color_set("Named \u00e9 \u2713", {set_color(QColor(9, 8, 7), "tab \u00e9"), set_color(QColor(1, 1, 1))}));
    model.AddColorSet(color_set("Empty", {}));
    for (QString const name : {"Latin.png", "Named \u00e9 \u2713.png", "Empty.png"}) {
        QProcess process;
        process.start(pngcheck, {"-t", Path(name)});
        ASSERT_TRUE(process.waitForFinished(30000));
        QString const output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("Name")) << output.toStdString();
        EXPECT_TRUE(output.contains("Colors")) << output.toStdString();
    }
}

TEST_F(ColorSetFolder, RenamingLeavesOnlyTheNewFile)
{
    ColorSetListModel model;
    model.AddColorSet(color_set("Reds", {set_color(Qt::red, "r")}));
    ASSERT_EQ(Files(), QStringList{"Reds.png"});
    QModelIndex const index = model.index(0, 0);
    EXPECT_FALSE(model.setData(index, "Reds"));
    EXPECT_FALSE(model.setData(index, "Blues", Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(4, 0), "Blues"));
    EXPECT_EQ(Files(), QStringList{"Reds.png"});
    EXPECT_TRUE(model.setData(index, "Blues"));
    EXPECT_EQ(Files(), QStringList{"Blues.png"});
    EXPECT_EQ(model.GetDataAt(0).mFileName, "Blues.png");
    EXPECT_EQ(parse_png(read_file(Path("Blues.png"))).texts.value("Name"), "Blues");
    // A name in another case takes its plain file.
    EXPECT_TRUE(model.setData(index, "blues"));
    EXPECT_EQ(Files(), QStringList{"blues.png"});
}

TEST_F(ColorSetFolder, RenameWhoseOldFileCannotGoLeavesNoSecondFile)
{
    ColorSetListModel model;
    model.AddColorSet(color_set("Reds", {set_color(Qt::red)}));
    // A folder in the file's place cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(Path("Reds.png")));
    ASSERT_TRUE(QDir().mkpath(Path("Reds.png/inside")));
    EXPECT_FALSE(model.setData(model.index(0, 0), "Blues"));
    EXPECT_EQ(Files(), QStringList{"Reds.png"});
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Reds");
    EXPECT_EQ(model.GetDataAt(0).mFileName, "Reds.png");
}

TEST_F(ColorSetFolder, ChangedColoursAreWrittenInStoredOrderBySaveModified)
{
    ColorSetListModel model;
    model.AddColorSet(color_set("Set", {set_color(Qt::red)}));
    QByteArray const before = read_file(Path("Set.png"));
    // As the panel hands them over: shown in colour order.
    model.SetColors({set_color(QColor(0, 0, 255), "", 1), set_color(QColor(0, 255, 0), "g", 3), set_color(QColor(9, 9, 9), "", 2)},
                    model.index(0, 0));
    EXPECT_TRUE(model.IsModified(0));
    EXPECT_EQ(read_file(Path("Set.png")), before);
    QVariantList const colors = model.data(model.index(0, 0), ColorSetListModel::kColorsRole).toList();
    ASSERT_EQ(colors.size(), 3);
    EXPECT_EQ(colors[0].value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(colors[2].value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(model.data(model.index(0, 0), ColorSetListModel::kColorNamesRole).toList(),
              (QVariantList{"g", "", ""}));
    model.SaveModified();
    EXPECT_FALSE(model.IsModified(0));
    EXPECT_EQ(parse_png(read_file(Path("Set.png"))).texts.value("Colors"), "#00ff00\tg\n#090909\n#0000ff\n");
    EXPECT_EQ(Files(), QStringList{"Set.png"});
    // Ignored past the list.
    model.SetColors({set_color(Qt::red)}, model.index(1, 0));
    EXPECT_FALSE(model.IsModified(1));
}

TEST_F(ColorSetFolder, ALinkPlantedUnderASetsFileNameIsNeverWrittenThrough)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        QDir(Folder()).removeRecursively();
        PlantedLink const link(Path("Reds.png"), kind);
        ASSERT_TRUE(link.Planted());
        MessageCapture messages;
        ColorSetListModel model;
        model.AddColorSet(color_set("Reds", {set_color(Qt::red)}));
        // Saved again in place, as a changed set is.
        model.SetColors({set_color(Qt::blue, "", 0)}, model.index(0, 0));
        model.SaveModified();
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(Path("Reds.png")).isSymLink());
        if (kind == PlantedLink::Dangling) {
            ASSERT_TRUE(messages.WaitFor(1));
            QString const text = messages.Messages().front().text;
            EXPECT_TRUE(text.contains("Reds.png") && text.contains("link")) << text.toStdString();
            // No set file was written (the listing leaves dangling links out).
            EXPECT_EQ(Files(), QStringList());
        } else {
            // The name is taken, so the set is written beside the link.
            EXPECT_EQ(Files(), (QStringList{"Reds (2).png", "Reds.png"}));
            EXPECT_FALSE(QFileInfo(Path("Reds (2).png")).isSymLink());
            EXPECT_FALSE(model.IsModified(0));
        }
    }
}

TEST_F(ColorSetFolder, FailedSaveKeepsTheMarkAndTheOldFile)
{
    MessageCapture messages;
    ColorSetListModel model;
    model.AddColorSet(color_set("Set", {set_color(Qt::red)}));
    QByteArray const before = read_file(Path("Set.png"));
    model.SetColors({set_color(Qt::blue, "", 0)}, model.index(0, 0));
    // A folder where the new picture's temporary file should go.
    ASSERT_TRUE(QFile::rename(Path("Set.png"), mDir.path() + "/Set.png"));
    ASSERT_TRUE(QDir().mkpath(Path("Set.png/inside")));
    model.SaveModified();
    EXPECT_TRUE(model.IsModified(0));
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_TRUE(messages.Messages().front().text.startsWith("Can't write color palette into file:\n'"));
    EXPECT_EQ(Files(), QStringList{"Set.png"});
    EXPECT_EQ(read_file(mDir.path() + "/Set.png"), before);
    QDir(Path("Set.png")).removeRecursively();
}

TEST_F(ColorSetFolder, NewFilesComeFirstAndTheOrderIsKept)
{
    QDir().mkpath(Folder());
    {
        ColorSetListModel model;
        model.AddColorSet(color_set("B", {set_color(Qt::blue)}));
        model.AddColorSet(color_set("A", {set_color(Qt::red)}));
    }
    // A then B; now only B is remembered, beside a name whose file is gone.
    save_order({"gone.png", "B.png"});
    {
        ColorSetListModel model;
        EXPECT_EQ(Names(model), (QStringList{"A", "B"}));
        EXPECT_EQ(model.data(model.index(0, 0), ListModelDropSort::GetIdRole).toInt(), 0);
    }
    EXPECT_EQ(saved_order(), (QStringList{"A.png", "B.png"}));
}

TEST_F(ColorSetFolder, NamesFromTheSettingsStayInsideTheFolder)
{
    // A valid set file outside the folder, reachable by names and a link.
    WriteQtSetFile("../outside.png", "Outside", "#ff0000\n");
    ASSERT_TRUE(QFile::link(mDir.path() + "/outside.png", Path("link.png")));
    save_order({"../outside.png", mDir.path() + "/outside.png", "./../outside.png", "..", "link.png"});
    MessageCapture messages;
    {
        ColorSetListModel model;
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(model.removeRows(0, 1));
    }
    EXPECT_TRUE(QFileInfo(mDir.path() + "/outside.png").isFile());
    EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
    EXPECT_TRUE(saved_order().isEmpty());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ColorSetFolder, EarlierFilesLoadAndForeignOnesAreSkippedSilently)
{
    QByteArray const good = [this] {
        WriteQtSetFile("earlier.png", "Earlier", QString("#FF0000\tRed\n\nbad line\n#00ff00\n").repeated(3));
        return read_file(Path("earlier.png"));
    }();
    // A leftover of the old way of saving is a set of its own.
    write_file(Path("Palette_temp.png"), good);
    QImage plain(4, 4, QImage::Format_ARGB32);
    plain.fill(Qt::red);
    plain.setText("Name", "No colours");
    plain.save(Path("no_colors.png"), "PNG");
    write_file(Path("not_png.png"), "just text");
    write_file(Path("cut.png"), good.left(good.size() / 2));
    // A header that declares a picture far too large to decode.
    QByteArray huge = png_declaring(60000, 60000);
    {
        QImage texts(1, 1, QImage::Format_ARGB32);
        texts.setText("Name", "Huge");
        texts.setText("Colors", "#ff0000\n");
        QByteArray withTexts;
        QBuffer buffer(&withTexts);
        buffer.open(QIODevice::WriteOnly);
        texts.save(&buffer, "PNG");
        // Keep the texts, the declared header and the pixel data of the small picture.
        int const textAt = withTexts.indexOf("tEXt") - 4;
        int const dataAt = withTexts.indexOf("IDAT") - 4;
        huge.insert(33, withTexts.mid(textAt, dataAt - textAt));
    }
    write_file(Path("huge.png"), huge);
    {
        // A whole picture, but larger than a set file's ever is.
        QImage large(2049, 2049, QImage::Format_ARGB32);
        large.fill(Qt::transparent);
        large.setText("Name", "Large");
        large.setText("Colors", "#ff0000\n");
        ASSERT_TRUE(large.save(Path("large.png"), "PNG"));
    }

    MessageCapture messages;
    ColorSetListModel model;
    QStringList names = Names(model);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Earlier", "Earlier"}));
    QVariantList const colors = model.data(model.index(0, 0), ColorSetListModel::kColorsRole).toList();
    ASSERT_EQ(colors.size(), 6);
    EXPECT_EQ(colors[0].value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model.GetDataAt(0).mColorSet.GetColors()[0].mName, "Red");
    EXPECT_EQ(model.GetDataAt(0).mColorSet.GetColors()[0].mIndex, -1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ColorSetFolder, RemovingRowsOutsideTheListChangesNothing)
{
    struct Case
    {
        int row;
        int count;
        bool removed;
        QStringList left;
    };
    std::vector<Case> const cases = {
        {-1, 1, false, {"A", "B", "C"}},
        {0, 0, false, {"A", "B", "C"}},
        {3, 1, false, {"A", "B", "C"}},
        {2, 2, false, {"A", "B", "C"}},
        {1, INT_MAX, false, {"A", "B", "C"}},
        {1, 2, true, {"A"}},
        {0, 3, true, {}},
    };
    for (auto const& c : cases) {
        QDir(Folder()).removeRecursively();
        save_order({});
        ColorSetListModel model;
        for (QString const name : {"C", "B", "A"})
            model.AddColorSet(color_set(name, {set_color(Qt::red)}));
        model.SetColors({set_color(Qt::blue, "", 0)}, model.index(2, 0));
        EXPECT_EQ(model.removeRows(c.row, c.count), c.removed) << c.row << "+" << c.count;
        EXPECT_EQ(Names(model), c.left) << c.row << "+" << c.count;
        QStringList files;
        for (QString const& name : c.left)
            files << name + ".png";
        EXPECT_EQ(Files(), files) << c.row << "+" << c.count;
        EXPECT_EQ(model.IsModified(model.rowCount() - 1), c.left.size() == 3);
    }
}

TEST_F(ColorSetFolder, RolesServeTheSet)
{
    ColorSetListModel model;
    model.AddColorSet(color_set("Empty", {}));
    model.AddColorSet(color_set("Three", {set_color(Qt::red, "r"), set_color(Qt::green), set_color(Qt::blue, "b")}));
    QModelIndex const three = model.index(0, 0);
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), ColorSetListModel::kNameRole})
        EXPECT_EQ(model.data(three, role).toString(), "Three");
    EXPECT_EQ(model.data(three, ColorSetListModel::kColorsRole).toList().size(), 3);
    EXPECT_EQ(model.data(three, ColorSetListModel::kColorNamesRole).toList(), (QVariantList{"r", "", "b"}));
    EXPECT_FALSE(model.data(three, Qt::UserRole + 1).isValid());
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    EXPECT_TRUE(model.flags(three) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(three) & Qt::ItemIsDragEnabled);

    model.SetIconSize(QSize(20, 10));
    QIcon const icon = model.data(three, Qt::DecorationRole).value<QIcon>();
    QImage const drawn = icon.pixmap(QSize(20, 10)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(drawn.size(), QSize(20, 10));
    EXPECT_EQ(drawn.pixelColor(2, 2), QColor(Qt::red));
    QImage const empty = model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().pixmap(QSize(20, 10)).toImage();
    EXPECT_EQ(qAlpha(empty.convertToFormat(QImage::Format_ARGB32).pixel(5, 5)), 0);
}

TEST_F(ColorSetFolder, UnmadeFolderIsReportedAndSetsLiveWithoutFiles)
{
    // A file where the data folder should be.
    write_file(mDir.path() + "/blocked", "x");
    ScopedEnv blocked("VELLORA_DATA_DIR", (mDir.path() + "/blocked").toUtf8());
    MessageCapture messages;
    ColorSetListModel model;
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages().front().text,
              "Unable to create the Colors directory '" + mDir.path() + "/blocked/Colors'");
    EXPECT_TRUE(model.GetProperties().mColorsFolder.isEmpty());
    EXPECT_EQ(model.AddColorSet(color_set("Kept", {set_color(Qt::red)})), 0);
    EXPECT_TRUE(model.GetDataAt(0).mFileName.isEmpty());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Kept");
    EXPECT_TRUE(model.removeRows(0, 1));
}

TEST(ColorSetSelectionModel, AChosenSetStaysChosen)
{
    QStringListModel list({"a", "b"});
    ColorSetSelectionModel selection(&list);
    selection.select(list.index(1, 0), QItemSelectionModel::ClearAndSelect);
    // A click into empty space, a request without flags, a clear.
    selection.select(QItemSelection(), QItemSelectionModel::ClearAndSelect);
    selection.select(list.index(0, 0), QItemSelectionModel::NoUpdate);
    selection.clearSelection();
    EXPECT_EQ(selection.selectedIndexes(), QModelIndexList{list.index(1, 0)});
    selection.select(list.index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(selection.selectedIndexes(), QModelIndexList{list.index(0, 0)});
}
