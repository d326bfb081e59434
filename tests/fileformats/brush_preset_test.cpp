#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "common/painter/tools/brush_tindra.h"
#include "common/core/gradient.h"
#include "common/core/metadata_handler.h"
#include "fileformats/brush_preset.h"
#include "test_support.h"

namespace {

using B = BrushTindraParameterIds::Enum;
using S = StringsParameterIds::Enum;

// Arguments in memory order: blue, green, red, alpha.
ColorA<unsigned char> rgb(unsigned char r, unsigned char g, unsigned char b)
{
    return ColorA<unsigned char>(b, g, r, 255);
}

Parameters<S>& strings_of(BrushTindra& brush)
{
    return brush.mStrings.mStringsParameters;
}

// The settings a preset carries, as the brush holds them.
struct Settings
{
    int follow = 0;
    int partNum = 100;
    int step = 1;
    int detail = 1;
    float fade = 1;
    bool doFill = true;
    bool splines = true;
    bool antiAliasing = true;
    float opacity = 0.3f;
    int blend = 0;
    float normLen = 1, velInf = 0.2f, slow1 = 0.9f, mass1 = 50, mass2 = 1, distZ = 90, randd = 0;
};

void set_enum(ParameterEnum* p, int value)
{
    p->mValue = value;
    p->OnChange();
}

void set_flag(ParameterBool* p, bool value)
{
    p->mValue = value;
    p->OnChange();
}

void apply(BrushTindra& brush, Settings const& s)
{
    Parameters<S>& strings = strings_of(brush);
    set_enum(strings.GetEnum(S::MOUSE_FOLLOW_MODE), s.follow);
    strings.GetInt(S::PART_NUM)->SetOutputValue(s.partNum);
    strings.GetFloat(S::NORM_LEN)->SetOutputValue(s.normLen);
    strings.GetFloat(S::VEL_INF)->SetOutputValue(s.velInf);
    strings.GetFloat(S::SLOW_1)->SetOutputValue(s.slow1);
    strings.GetFloat(S::MASS_1)->SetOutputValue(s.mass1);
    strings.GetFloat(S::MASS_2)->SetOutputValue(s.mass2);
    strings.GetFloat(S::DIST_Z)->SetOutputValue(s.distZ);
    strings.GetFloat(S::RANDD)->SetOutputValue(s.randd);
    brush.mParameters.GetInt(B::STEP)->SetOutputValue(s.step);
    brush.mParameters.GetInt(B::DETAIL)->SetOutputValue(s.detail);
    brush.mParameters.GetFloat(B::FADE)->SetOutputValue(s.fade);
    brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(s.opacity);
    set_flag(brush.mParameters.GetBool(B::DO_FILL), s.doFill);
    set_flag(brush.mParameters.GetBool(B::USE_SPLINES), s.splines);
    set_flag(brush.mParameters.GetBool(B::USE_ANTI_ALIASING), s.antiAliasing);
    set_enum(brush.mParameters.GetEnum(B::BLENDING_MODE), s.blend);
}

// A float comes back as far as a code on 0..100000 of its range resolves it.
void expect_normalised(BrushTindra& brush, S id, float expected)
{
    ParameterFloat* const p = strings_of(brush).GetFloat(id);
    float const span = std::fabs(p->mpRangeMap->mOutTo - p->mpRangeMap->mOutFrom);
    EXPECT_NEAR(p->mValue, expected, span * 2e-5f) << p->mName;
}

void expect_settings(BrushTindra& brush, Settings const& s)
{
    Parameters<S>& strings = strings_of(brush);
    EXPECT_EQ(strings.GetEnum(S::MOUSE_FOLLOW_MODE)->mValue, s.follow);
    EXPECT_EQ(strings.GetInt(S::PART_NUM)->mValue, s.partNum);
    EXPECT_EQ(brush.mParameters.GetInt(B::STEP)->mValue, s.step);
    EXPECT_EQ(brush.mParameters.GetInt(B::DETAIL)->mValue, s.detail);
    EXPECT_EQ(brush.mParameters.GetFloat(B::FADE)->mValue, s.fade);
    EXPECT_EQ(brush.mParameters.GetBool(B::DO_FILL)->mValue, s.doFill);
    EXPECT_EQ(brush.mParameters.GetBool(B::USE_SPLINES)->mValue, s.splines);
    EXPECT_EQ(brush.mParameters.GetBool(B::USE_ANTI_ALIASING)->mValue, s.antiAliasing);
    EXPECT_EQ(brush.mParameters.GetEnum(B::BLENDING_MODE)->mValue, s.blend);
    // Opacity travels in hundredths of its range.
    EXPECT_NEAR(brush.mParameters.GetFloat(B::OPACITY)->mValue, s.opacity, 0.0102f);
    expect_normalised(brush, S::NORM_LEN, s.normLen);
    expect_normalised(brush, S::VEL_INF, s.velInf);
    expect_normalised(brush, S::SLOW_1, s.slow1);
    expect_normalised(brush, S::MASS_1, s.mass1);
    expect_normalised(brush, S::MASS_2, s.mass2);
    expect_normalised(brush, S::DIST_Z, s.distZ);
    expect_normalised(brush, S::RANDD, s.randd);
}

QPixmap test_icon()
{
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 220));
    QPainter(&image).fillRect(3, 3, 8, 5, QColor(250, 240, 10));
    return QPixmap::fromImage(image);
}

BrushPreset colour_preset()
{
    BrushTindra brush;
    Settings s;
    s.partNum = 57;
    s.step = 4;
    apply(brush, s);
    ColorA<unsigned char> const colour = rgb(23, 101, 179);
    BrushPreset preset;
    preset.SetFromBrush(&brush, &colour, nullptr, true);
    preset.mIcon = test_icon();
    return preset;
}

void expect_pngcheck_accepts(QString const& path)
{
    QString const pngcheck = QStandardPaths::findExecutable("pngcheck");
    if (pngcheck.isEmpty())
        return;
    QProcess process;
    process.start(pngcheck, {"-q", path});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}

QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

} // namespace

TEST(BrushPreset, ColourRecordStartsAsTheExample)
{
    // A new brush has opacity 0.3 and blending mode 0.
    BrushTindra brush;
    ColorA<unsigned char> const colour = rgb(23, 101, 179);
    BrushPreset preset;
    preset.SetFromBrush(&brush, &colour, nullptr, true);
    QStringList const fields = preset.mRecord.split('|');
    EXPECT_EQ(fields.mid(0, 12).join('|'), "V|150|C|23|101|179|P|30|S|2|BRU|A");
    ASSERT_EQ(fields.size(), 11 + 30 + 1);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(fields[11 + 2 * i], QString(QChar('A' + i)));
    EXPECT_EQ(fields.last(), "END");
    // The defaults of the integers and flags, and the fade code of fade 1.
    EXPECT_EQ(fields[14], "100");
    EXPECT_EQ(fields[34], "10");
    EXPECT_EQ(fields.mid(36, 5).join('|'), "1|N|1|O|1");
}

TEST(BrushPreset, RecordAppliedToANewBrushGivesTheSettingsBack)
{
    std::vector<Settings> rows;
    for (int follow = 0; follow <= 2; ++follow) {
        for (int blend = 0; blend <= 3; ++blend) {
            Settings s;
            s.follow = follow;
            s.blend = blend;
            s.partNum = 1 + 23 * (follow * 4 + blend);
            s.step = 1 + blend * 6;
            s.detail = 1 + follow;
            s.fade = float(blend * 3);
            s.doFill = blend % 2 == 0;
            s.splines = follow != 1;
            s.antiAliasing = blend != 2;
            s.opacity = 0.05f + 0.08f * float(follow * 4 + blend);
            s.normLen = 0.3f * float(blend);
            s.velInf = 0.9f - 0.2f * float(follow);
            s.slow1 = 0.15f + 0.2f * float(blend);
            s.mass1 = 11.5f * float(blend + follow);
            s.mass2 = 0.5f + float(follow);
            s.distZ = 33.3f * float(blend + 1);
            s.randd = 7.25f * float(follow);
            rows.push_back(s);
        }
    }
    for (Settings const& s : rows) {
        SCOPED_TRACE(testing::Message() << "follow " << s.follow << " blend " << s.blend);
        BrushTindra brush;
        apply(brush, s);
        ColorA<unsigned char> const colour = rgb(1, 2, 3);
        BrushPreset preset;
        preset.SetFromBrush(&brush, &colour, nullptr, true);

        BrushTindra fresh;
        ColorA<unsigned char> back;
        bool usesColor = false;
        ASSERT_TRUE(preset.ApplyToBrush(&fresh, true, &back, nullptr, &usesColor)) << preset.mRecord.toStdString();
        EXPECT_TRUE(usesColor);
        EXPECT_EQ(back, colour);
        expect_settings(fresh, s);
    }
}

TEST(BrushPreset, OpacityIsNotRoundedAwayByThePreset)
{
    // With the maps' step of 1 the rounded value of 0.3 is 0, which loaded
    // back as an invisible brush.
    for (float opacity : {0.3f, 0.01f, 0.5f, 0.99f}) {
        BrushTindra brush;
        brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(opacity);
        ColorA<unsigned char> const colour = rgb(9, 9, 9);
        BrushPreset preset;
        preset.SetFromBrush(&brush, &colour, nullptr, true);
        BrushTindra fresh;
        ASSERT_TRUE(preset.ApplyToBrush(&fresh, true, nullptr, nullptr, nullptr));
        EXPECT_NEAR(fresh.mParameters.GetFloat(B::OPACITY)->mValue, opacity, 0.0102f);
    }
}

TEST(BrushPreset, FadeTravelsAsCodesTenDownToOne)
{
    struct Row
    {
        float fade;
        char const* code;
    };
    for (Row const& row : {Row{0, "0"}, Row{1, "10"}, Row{4, "7"}, Row{10, "1"}}) {
        BrushTindra brush;
        brush.mParameters.GetFloat(B::FADE)->SetOutputValue(row.fade);
        ColorA<unsigned char> const colour = rgb(0, 0, 0);
        BrushPreset preset;
        preset.SetFromBrush(&brush, &colour, nullptr, true);
        QStringList const fields = preset.mRecord.split('|');
        int const at = fields.indexOf("L");
        ASSERT_GT(at, 0);
        EXPECT_EQ(fields[at + 1], row.code);
        BrushTindra fresh;
        fresh.mParameters.GetFloat(B::FADE)->SetOutputValue(5);
        ASSERT_TRUE(preset.ApplyToBrush(&fresh, true, nullptr, nullptr, nullptr));
        EXPECT_EQ(fresh.mParameters.GetFloat(B::FADE)->mValue, row.fade);
    }
}

TEST(BrushPreset, GradientTimeValueKeepsItsFraction)
{
    BrushTindra brush;
    Gradient gradient;
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        gradient.SetColor(i, QColor(20 * i, 255 - 10 * i, 7 * i));
        gradient.SetColorActive(i, i % 3 == 0);
    }
    gradient.mUseTime = false;
    gradient.mTimeValue = 2.5f;
    BrushPreset preset;
    preset.SetFromBrush(&brush, nullptr, &gradient, false);
    QStringList const fields = preset.mRecord.split('|');
    EXPECT_EQ(fields.mid(0, 5).join('|'), "V|150|G|0|2.5");
    EXPECT_EQ(fields.mid(5, 9).join(""), "TFFTFFTFF");
    EXPECT_EQ(fields.mid(14, 3).join('|'), "0|255|0");
    EXPECT_EQ(fields.mid(41, 7).join('|'), "||30||2|BRU|A");

    Gradient back;
    back.mTimeSettingsValid = false;
    bool usesColor = true;
    ColorA<unsigned char> colour = rgb(1, 1, 1);
    ASSERT_TRUE(preset.ApplyToBrush(&brush, true, &colour, &back, &usesColor));
    EXPECT_FALSE(usesColor);
    EXPECT_EQ(colour, rgb(1, 1, 1));
    EXPECT_EQ(back.mColors, gradient.mColors);
    EXPECT_EQ(back.mColorsActive, gradient.mColorsActive);
    EXPECT_FALSE(back.mUseTime);
    EXPECT_EQ(back.mTimeValue, 2.5f);
    EXPECT_TRUE(back.mTimeSettingsValid);
}

TEST(BrushPreset, RecordsAreAcceptedOrRefusedWhole)
{
    QString const head = "V|150|C|10|20|30|P|50|S|1|BRU";
    QString const gradientHead = "V|150|G|1|3|T|T|T|T|T|T|T|T|T|" + QString("9|").repeated(27) + "||50||0|BRU";
    struct Row
    {
        char const* name;
        QString record;
        bool accepted;
        bool usesColor;
        ColorA<unsigned char> colour;
        int partNum; // 77 when left alone
        int blend;   // 3 when left alone
    };
    std::vector<Row> const rows = {
        {"version 150", head + "|B|5|END", true, true, rgb(10, 20, 30), 5, 1},
        {"version 149", "V|149|C|10|20|30|P|50|S|1|BRU|B|5", false, true, {}, 77, 3},
        {"version not a number", "V|abc|C|10|20|30|P|50|S|1|BRU|B|5", false, true, {}, 77, 3},
        {"version 2000", "V|2000|C|10|20|30|P|50|S|1|BRU|B|5", true, true, rgb(10, 20, 30), 5, 1},
        {"ends right after BRU", head, true, true, rgb(10, 20, 30), 77, 1},
        {"unknown key", head + "|B|5|Z|1|END", false, true, {}, 77, 3},
        {"lower-case key", head + "|b|5", false, true, {}, 77, 3},
        {"key without value at the end", head + "|B|6|K", true, true, rgb(10, 20, 30), 6, 1},
        {"repeated key, last wins", head + "|B|6|B|8", true, true, rgb(10, 20, 30), 8, 1},
        // The follow mode loads its own values first; the block's own win.
        {"mode 1 without O", head + "|A|1|B|5", true, true, rgb(10, 20, 30), 5, 1},
        {"mode 2 after the count", head + "|B|6|A|2", true, true, rgb(10, 20, 30), 6, 1},
        {"mode 1 alone", head + "|A|1", true, true, rgb(10, 20, 30), 50, 1},
        {"channel 300", "V|150|C|300|20|30|P|50|S|1|BRU", true, true, rgb(44, 20, 30), 77, 1},
        {"blend code above 3", "V|150|C|10|20|30|P|50|S|7|BRU", true, true, rgb(10, 20, 30), 77, 0},
        {"blend code 0 is mode 2", "V|150|C|10|20|30|P|50|S|0|BRU", true, true, rgb(10, 20, 30), 77, 2},
        {"colour fields missing", "V|150|C|10|20|30|P|50|S", false, true, {}, 77, 3},
        {"version only", "V|150", false, true, {}, 77, 3},
        {"one field", "V", false, true, {}, 77, 3},
        {"empty", "", false, true, {}, 77, 3},
        {"lower-case c selects the gradient form", "V|150|c|10|20|30|P|50|S|1|BRU", false, false, {}, 77, 3},
        {"gradient", gradientHead + "|B|5", true, false, {}, 5, 2},
        {"gradient cut", gradientHead.left(gradientHead.size() - 12), false, false, {}, 77, 3},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        BrushTindra brush;
        strings_of(brush).GetInt(S::PART_NUM)->SetOutputValue(77);
        set_enum(brush.mParameters.GetEnum(B::BLENDING_MODE), 3);
        brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(0.8f);
        BrushPreset preset;
        preset.mRecord = row.record;
        ColorA<unsigned char> colour = rgb(1, 1, 1);
        Gradient gradient;
        bool usesColor = !row.usesColor;
        EXPECT_EQ(preset.ApplyToBrush(&brush, true, &colour, &gradient, &usesColor), row.accepted);
        EXPECT_EQ(strings_of(brush).GetInt(S::PART_NUM)->mValue, row.partNum);
        EXPECT_EQ(brush.mParameters.GetEnum(B::BLENDING_MODE)->mValue, row.blend);
        bool const antiAliasing = brush.mParameters.GetBool(B::USE_ANTI_ALIASING)->mValue;
        float const opacity = brush.mParameters.GetFloat(B::OPACITY)->mValue;
        if (row.accepted) {
            EXPECT_EQ(usesColor, row.usesColor);
            if (row.usesColor)
                EXPECT_EQ(colour, row.colour);
            else
                EXPECT_EQ(gradient.mColors[4], QColor(9, 9, 9));
            // A block without "O" turns anti-aliasing off; opacity code 50.
            EXPECT_FALSE(antiAliasing);
            EXPECT_NEAR(opacity, 49.0f / 99.0f, 1e-5f);
        } else {
            // A malformed record changes nothing.
            EXPECT_EQ(usesColor, !row.usesColor);
            EXPECT_EQ(colour, rgb(1, 1, 1));
            EXPECT_EQ(gradient.mColors, Gradient().mColors);
            EXPECT_TRUE(antiAliasing);
            EXPECT_EQ(opacity, 0.8f);
        }
    }
}

TEST(BrushPreset, BlendingModeIsTakenOnlyWhenAsked)
{
    BrushTindra brush;
    set_enum(brush.mParameters.GetEnum(B::BLENDING_MODE), 1);
    ColorA<unsigned char> const colour = rgb(5, 5, 5);
    BrushPreset preset;
    preset.SetFromBrush(&brush, &colour, nullptr, true);
    BrushTindra other;
    ASSERT_TRUE(preset.ApplyToBrush(&other, false, nullptr, nullptr, nullptr));
    EXPECT_EQ(other.mParameters.GetEnum(B::BLENDING_MODE)->mValue, 0);
    ASSERT_TRUE(preset.ApplyToBrush(&other, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(other.mParameters.GetEnum(B::BLENDING_MODE)->mValue, 1);

    // A mode beyond the four codes is written as code 2 and comes back as mode 0.
    set_enum(brush.mParameters.GetEnum(B::BLENDING_MODE), 5);
    preset.SetFromBrush(&brush, &colour, nullptr, true);
    EXPECT_EQ(preset.mRecord.split('|')[9], "2");
    ASSERT_TRUE(preset.ApplyToBrush(&other, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(other.mParameters.GetEnum(B::BLENDING_MODE)->mValue, 0);
}

TEST(BrushPreset, FileNameBecomesDisplayName)
{
    struct Row
    {
        char const* name;
        char const* shown;
    };
    for (Row const& row : {Row{"my_brush", "My Brush"}, Row{"a__b", "A B"}, Row{"soft  edge", "Soft Edge"},
                           Row{"_x", " X"}, Row{"x_", "X "}, Row{"", ""}, Row{"already Fine", "Already Fine"},
                           Row{"keep UPPER and lower", "Keep UPPER And Lower"}, Row{"_ _a", " A"},
                           Row{"__", " "}}) {
        EXPECT_EQ(file_name_to_display_name(row.name), QString(row.shown)) << row.name;
    }
}

TEST(BrushPreset, SavedPresetIsAPlainPngThatLoadsBack)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("my_brush.png");
    BrushPreset preset = colour_preset();
    ASSERT_TRUE(preset.SaveToFile(path)) << preset.GetError().toStdString();

    QImage const decoded(path);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(24, 16));
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(250, 240, 10));
    EXPECT_EQ(decoded.text("Comment"), preset.mRecord);
    expect_pngcheck_accepts(path);
    // The record sits right before IEND.
    QByteArray const bytes = read_file(path);
    QByteArray const utf8 = preset.mRecord.toUtf8();
    EXPECT_EQ(bytes.indexOf("tEXtComment"), bytes.size() - 12 - (utf8.size() + 20) + 4);

    // Saving again replaces the record instead of adding one.
    ASSERT_TRUE(preset.SaveToFile(path));
    EXPECT_EQ(read_file(path).count("tEXtComment"), 1);

    BrushPreset loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path)) << loaded.GetError().toStdString();
    EXPECT_EQ(loaded.mRecord, preset.mRecord);
    EXPECT_EQ(loaded.mIcon.size(), QSize(24, 16));
    EXPECT_EQ(loaded.mIcon.toImage().pixelColor(5, 5), QColor(250, 240, 10));
    EXPECT_TRUE(loaded.mName.isEmpty());
    EXPECT_EQ(file_name_to_display_name(QFileInfo(path).completeBaseName()), "My Brush");

    BrushTindra brush;
    ColorA<unsigned char> colour;
    bool usesColor = false;
    ASSERT_TRUE(loaded.ApplyToBrush(&brush, true, &colour, nullptr, &usesColor));
    EXPECT_EQ(colour, rgb(23, 101, 179));
    EXPECT_EQ(strings_of(brush).GetInt(S::PART_NUM)->mValue, 57);
    EXPECT_EQ(brush.mParameters.GetInt(B::STEP)->mValue, 4);
}

TEST(BrushPreset, FailedSaveLeavesTheFileAlone)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("keep.png");
    write_file(path, "previous content");

    BrushPreset empty;
    empty.mIcon = test_icon();
    EXPECT_FALSE(empty.SaveToFile(path));
    EXPECT_FALSE(empty.GetError().isEmpty());

    BrushPreset noIcon = colour_preset();
    noIcon.mIcon = QPixmap();
    EXPECT_FALSE(noIcon.SaveToFile(path));

    // A suffix that makes another format gives no file to carry the record.
    BrushPreset preset = colour_preset();
    QString const jpeg = dir.filePath("brush.jpg");
    EXPECT_FALSE(preset.SaveToFile(jpeg));
    EXPECT_FALSE(preset.GetError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(jpeg));
    EXPECT_FALSE(preset.SaveToFile(dir.filePath("missing/folder/b.png")));
    EXPECT_FALSE(preset.GetError().isEmpty());

    EXPECT_EQ(read_file(path), "previous content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.png"});
}

TEST(BrushPreset, BrokenPresetFilesAreRefusedAndChangeNothing)
{
    QTemporaryDir dir;
    QString const goodPath = dir.filePath("good.png");
    BrushPreset const saved = colour_preset();
    ASSERT_TRUE(BrushPreset(saved).SaveToFile(goodPath));
    QByteArray const good = read_file(goodPath);
    int const textAt = good.indexOf("tEXtComment") - 4;
    int const dataAt = good.indexOf("IDAT") - 4;
    ASSERT_GT(textAt, dataAt);

    QByteArray pastEnd = good;
    pastEnd.replace(textAt, 4, be32(0x7FFFFFF0u));
    QByteArray plainPng;
    {
        QBuffer buffer(&plainPng);
        buffer.open(QIODevice::WriteOnly);
        test_icon().save(&buffer, "PNG");
    }
    QByteArray emptyRecord = good.left(textAt);
    {
        QByteArray body = QByteArray("tEXtComment") + '\0';
        emptyRecord += be32(8) + body
            + be32(MetadataHandler::Crc32(reinterpret_cast<unsigned char const*>(body.constData()), 12))
            + good.right(12);
    }
    // The picture's data spoilt while the chunks stay whole.
    QByteArray spoiltPicture = good;
    for (int i = dataAt + 8; i < textAt - 4; ++i)
        spoiltPicture[i] = char(0x5A);
    // A header claiming a picture far beyond any icon, with a valid CRC.
    QByteArray hugeHeader = good;
    hugeHeader.replace(16, 8, be32(100000) + be32(100000));
    hugeHeader.replace(29, 4, be32(MetadataHandler::Crc32(reinterpret_cast<unsigned char const*>(hugeHeader.constData()) + 12, 17)));

    struct Row
    {
        char const* name;
        QByteArray content;
    };
    std::vector<Row> const rows = {
        {"empty file", QByteArray()},
        {"not a PNG", "this is not a picture at all"},
        {"cut inside the record chunk", good.left(textAt + 20)},
        {"cut before IEND", good.left(good.size() - 6)},
        {"length past the end", pastEnd},
        {"a picture without a record", plainPng},
        {"an empty record", emptyRecord},
        {"spoilt picture data", spoiltPicture},
        {"huge picture header", hugeHeader},
        {"random bytes after the signature", good.left(8) + QByteArray(300, char(0xC3))},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QString const path = dir.filePath("bad.png");
        write_file(path, row.content);
        BrushPreset preset;
        ASSERT_TRUE(preset.LoadFromFile(goodPath));
        EXPECT_FALSE(preset.LoadFromFile(path));
        EXPECT_FALSE(preset.GetError().isEmpty());
        EXPECT_EQ(preset.mRecord, saved.mRecord);
        EXPECT_EQ(preset.mIcon.size(), QSize(24, 16));
        EXPECT_EQ(read_file(path), row.content);
    }

    BrushPreset preset;
    EXPECT_FALSE(preset.LoadFromFile(dir.filePath("missing.png")));
    EXPECT_FALSE(preset.GetError().isEmpty());

    // Larger than any preset: refused before it is read.
    QString const huge = dir.filePath("huge.png");
    write_file(huge, good);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(MetadataHandler::kMaxFileSize + 1));
    }
    EXPECT_FALSE(preset.LoadFromFile(huge));
    EXPECT_EQ(preset.GetError(), "The file is too large.");
    EXPECT_TRUE(preset.mRecord.isEmpty());
}

TEST(BrushPreset, GradientRecordLongerThanOneLengthByteSurvivesTheFile)
{
    // Bright stops and large normalised values make the gradient form longer
    // than the 247 bytes a one-byte chunk length could carry.
    BrushTindra brush;
    Settings s;
    s.mass1 = 249.9f;
    s.mass2 = 3.9f;
    s.distZ = 1.0f;
    s.slow1 = 0.96f;
    s.normLen = 2.4f;
    s.randd = 99.0f;
    s.velInf = 0.01f;
    apply(brush, s);
    Gradient gradient;
    for (int i = 0; i < Gradient::STOP_COUNT; ++i)
        gradient.SetColor(i, QColor(255 - i, 254 - i, 253 - i));
    gradient.mTimeValue = 123.25f;
    BrushPreset preset;
    preset.SetFromBrush(&brush, nullptr, &gradient, false);
    preset.mIcon = test_icon();
    ASSERT_GT(preset.mRecord.toUtf8().size(), 247);

    QTemporaryDir dir;
    QString const path = dir.filePath("bright.png");
    ASSERT_TRUE(preset.SaveToFile(path)) << preset.GetError().toStdString();
    expect_pngcheck_accepts(path);
    EXPECT_EQ(QImage(path).text("Comment"), preset.mRecord);
    BrushPreset loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path)) << loaded.GetError().toStdString();
    EXPECT_EQ(loaded.mRecord, preset.mRecord);

    BrushTindra fresh;
    Gradient back;
    ASSERT_TRUE(loaded.ApplyToBrush(&fresh, true, nullptr, &back, nullptr));
    EXPECT_EQ(back.mColors, gradient.mColors);
    EXPECT_EQ(back.mTimeValue, 123.25f);
    expect_settings(fresh, s);
}
