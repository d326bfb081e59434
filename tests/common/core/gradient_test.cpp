#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <utility>
#include <vector>

#include "common/core/gradient.h"
#include "test_support.h"

namespace {

QString const kDefaultString = "V|150|G|1|3|T|T|T|T|T|T|T|T|T|213|25|32|222|132|21|222|197|26|47|194|57|4|167|225|"
                               "13|95|216|121|56|170|212|0|126|213|25|32|T|";

// Every notification a gradient sends, in order.
struct Recorder
{
    std::vector<std::pair<int, QColor>> colours;
    std::vector<std::pair<int, bool>> actives;

    void Listen(Gradient& g, bool callNow = false)
    {
        g.AddColorChangedCallback(QThread::currentThread(), [this](int i, QColor c) { colours.emplace_back(i, c); },
                                  callNow);
        g.AddColorActiveChangedCallback(QThread::currentThread(), [this](int i, bool a) { actives.emplace_back(i, a); },
                                        callNow);
    }
    void Clear()
    {
        colours.clear();
        actives.clear();
    }
};

std::vector<bool> actives_of(Gradient const& g) { return g.mColorsActive; }

// Pixels sample the gradient at their centres, a little inside its ends.
::testing::AssertionResult near(QColor const& a, QColor const& b, int tolerance = 3)
{
    if (std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() == b.alpha())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name(QColor::HexArgb).toStdString() << " vs "
                                         << b.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(Gradient, TransparentBaseGivesTheRainbowWithAllStopsActive)
{
    Gradient const g(QColor(0, 0, 0, 0));
    int const rainbow[9][3] = {{213, 25, 32}, {222, 132, 21}, {222, 197, 26}, {47, 194, 57},  {4, 167, 225},
                               {13, 95, 216}, {121, 56, 170}, {212, 0, 126},  {213, 25, 32}};
    ASSERT_EQ(g.mColors.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(g.mColors[i], QColor(rainbow[i][0], rainbow[i][1], rainbow[i][2])) << i;
        EXPECT_TRUE(g.mColorsActive[i]) << i;
    }
    EXPECT_TRUE(g.mUseTime);
    EXPECT_EQ(g.mTimeValue, 3.0f);
    EXPECT_TRUE(g.mTimeSettingsValid);
    EXPECT_EQ(g.mTargetColor, PaletteGradientTargetColor::NONE);
    EXPECT_TRUE(g.mName.isEmpty());
    EXPECT_EQ(g.ToString(), kDefaultString);
    EXPECT_EQ(kDefaultString.size(), 125);
}

TEST(Gradient, OpaqueBaseGivesNineShadesEndingInWhiteWithoutNotifying)
{
    QColor const blue(40, 80, 200);
    Gradient g(QColor(0, 0, 0, 0));
    Recorder rec;
    rec.Listen(g);
    g.SetShadesOfColor(blue);
    EXPECT_TRUE(rec.colours.empty());
    EXPECT_TRUE(rec.actives.empty());

    Gradient const built(blue);
    float const lightness[9] = {0.1f, 0.2125f, 0.325f, 0.4375f, 0.55f, 0.6625f, 0.775f, 0.8875f, 1.0f};
    for (Gradient const* x : std::vector<Gradient const*>{&g, &built}) {
        for (int i = 0; i < 9; ++i) {
            // Kept as HSL: converting to HSL changes nothing.
            EXPECT_EQ(x->mColors[i].toHsl(), x->mColors[i]);
            EXPECT_NEAR(x->mColors[i].lightnessF(), lightness[i], 1e-4) << i;
            if (i < 8)
                EXPECT_NEAR(x->mColors[i].hslHueF(), blue.hslHueF(), 1e-4) << i;
        }
        EXPECT_EQ(x->mColors[8].toRgb(), QColor(255, 255, 255));
        EXPECT_EQ(actives_of(*x), (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
    }
}

TEST(Gradient, SettingAnEqualColourOrBitNotifiesNobody)
{
    Gradient g;
    Recorder rec;
    rec.Listen(g);
    g.SetColor(2, QColor(222, 197, 26, 10)); // differs only in alpha
    g.SetColor(2, QColor(222, 197, 26).toHsv()); // same 8-bit HSV components
    g.SetColorActive(2, true);
    EXPECT_TRUE(rec.colours.empty());
    EXPECT_TRUE(rec.actives.empty());
    EXPECT_EQ(g.mColors[2], QColor(222, 197, 26));

    g.SetColor(2, QColor(1, 2, 3));
    g.SetColorActive(2, false);
    ASSERT_EQ(rec.colours.size(), 1u);
    EXPECT_EQ(rec.colours[0], std::make_pair(2, QColor(1, 2, 3)));
    ASSERT_EQ(rec.actives.size(), 1u);
    EXPECT_EQ(rec.actives[0], std::make_pair(2, false));
}

TEST(Gradient, SetTellsAllNineStopsAndTakesTimingOnlyWhenValid)
{
    Gradient g;
    Recorder rec;
    rec.Listen(g);
    g.Set(Gradient(g));
    EXPECT_EQ(rec.colours.size(), 9u);
    EXPECT_EQ(rec.actives.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rec.colours[i].first, i);

    g.mUseTime = false;
    g.mTimeValue = 7.0f;
    Gradient read;
    ASSERT_TRUE(read.FromString(kDefaultString));
    EXPECT_FALSE(read.mTimeSettingsValid);
    g.Set(read);
    EXPECT_FALSE(g.mUseTime);
    EXPECT_EQ(g.mTimeValue, 7.0f);
    EXPECT_FALSE(g.mTimeSettingsValid);

    Gradient valid;
    valid.mUseTime = true;
    valid.mTimeValue = 5.5f;
    valid.mName = "other";
    g.Set(valid);
    EXPECT_TRUE(g.mTimeSettingsValid);
    EXPECT_TRUE(g.mUseTime);
    EXPECT_EQ(g.mTimeValue, 5.5f);
    EXPECT_EQ(g.mName, "other");
}

TEST(Gradient, EqualityIgnoresNameAndInvalidTiming)
{
    Gradient a, b;
    b.mName = "b";
    EXPECT_TRUE(a == b);
    b.mTimeValue = 9.0f;
    EXPECT_FALSE(a == b);
    a.mTimeSettingsValid = b.mTimeSettingsValid = false;
    EXPECT_TRUE(a == b);
    b.mTargetColor = PaletteGradientTargetColor::WHITE;
    EXPECT_FALSE(a == b);
    b.mTargetColor = PaletteGradientTargetColor::NONE;
    b.mColorsActive[3] = false;
    EXPECT_FALSE(a == b);
}

TEST(Gradient, FlipTwiceAndRotateNineTimesRestoreTheRow)
{
    Gradient g(QColor(10, 120, 60));
    g.SetColor(1, QColor(5, 6, 7));
    Gradient const before(g);
    Recorder rec;
    rec.Listen(g);
    g.Flip();
    EXPECT_EQ(g.mColors[7], QColor(5, 6, 7));
    EXPECT_FALSE(rec.colours.empty());
    g.Flip();
    EXPECT_TRUE(g == before);
    g.Rotate();
    EXPECT_EQ(g.mColors[2], QColor(5, 6, 7));
    EXPECT_EQ(g.mColors[0].toRgb(), QColor(255, 255, 255));
    for (int i = 0; i < 8; ++i)
        g.Rotate();
    EXPECT_TRUE(g == before);
}

TEST(Gradient, CopiesReachTheSameListeners)
{
    Gradient g;
    Recorder rec;
    rec.Listen(g);
    Gradient copy(g);
    copy.SetColor(0, QColor(9, 9, 9));
    ASSERT_EQ(rec.colours.size(), 1u);
    EXPECT_EQ(g.mColors[0], QColor(213, 25, 32)); // values are not shared
}

TEST(Gradient, CallNowHearsEveryStopInOrderOnItsThread)
{
    Gradient g;
    Recorder rec;
    rec.Listen(g, true);
    ASSERT_EQ(rec.colours.size(), 9u);
    ASSERT_EQ(rec.actives.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rec.colours[i], std::make_pair(i, g.mColors[i]));
        EXPECT_EQ(rec.actives[i], std::make_pair(i, true));
    }

    // A listener of another thread gets its calls posted there.
    QThread worker;
    worker.start();
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{true};
    g.AddColorChangedCallback(&worker, [&](int, QColor) {
        onWorker = onWorker && QThread::currentThread() == &worker;
        ++calls;
    }, true);
    EXPECT_TRUE(process_events_until([&] { return calls == 9; }));
    EXPECT_TRUE(onWorker);
    worker.quit();
    worker.wait();
}

TEST(Gradient, StringFormRoundTripsAndRefusesBadVersions)
{
    Gradient g;
    g.mTimeValue = 2.9f;
    g.mUseTime = false;
    g.SetColorActive(3, false);
    g.SetColor(4, QColor(1, 2, 3));
    QString const text = g.ToString();
    EXPECT_TRUE(text.startsWith("V|150|G|0|2|T|T|T|F|"));
    EXPECT_TRUE(text.endsWith("|F|"));

    Gradient back;
    ASSERT_TRUE(back.FromString(text));
    EXPECT_EQ(back.mTimeValue, 2.0f);
    EXPECT_FALSE(back.mUseTime);
    EXPECT_EQ(back.mColors, g.mColors);
    EXPECT_EQ(back.mColorsActive, g.mColorsActive);

    struct Row
    {
        QString version;
        bool accepted;
    };
    for (Row const& row : {Row{"150", true}, Row{"151", false}, Row{"2000", true}, Row{"2016", true},
                           Row{"abc", false}, Row{"149", false}}) {
        QString s = kDefaultString;
        s.replace(2, 3, row.version);
        Gradient x;
        EXPECT_EQ(x.FromString(s), row.accepted) << row.version.toStdString();
    }
    Gradient x;
    EXPECT_FALSE(x.FromString("V|150|G"));
    EXPECT_FALSE(x.FromString(""));
}

TEST(Gradient, ReadingOddFieldsCountsNonNumbersAsZeroAndLimitsBytes)
{
    QString s = kDefaultString;
    QStringList f = s.split('|');
    f[4] = "x";     // time value
    f[5] = "t";     // only "T" is active
    f[14] = "300";  // red of stop 0, limited
    f[15] = "-4";   // not an unsigned number
    Gradient g;
    ASSERT_TRUE(g.FromString(f.join('|')));
    EXPECT_EQ(g.mTimeValue, 0.0f);
    EXPECT_FALSE(g.mColorsActive[0]);
    EXPECT_EQ(g.mColors[0], QColor(255, 0, 32));

    // A string cut within the colours leaves the fields read so far.
    Gradient cut;
    EXPECT_FALSE(cut.FromString(QStringList(f.mid(0, 20)).join('|')));
    EXPECT_FALSE(cut.mTimeSettingsValid);
    EXPECT_FALSE(cut.mColorsActive[0]);
}

TEST(Gradient, PngMetadataRoundTrip)
{
    QTemporaryDir dir;
    QString const path = dir.path() + "/00001.png";
    QImage image(160, 22, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));

    Gradient g;
    g.SetColor(0, QColor(11, 22, 33));
    g.SetColorActive(8, false);
    g.mTimeValue = 4.7f;
    ASSERT_TRUE(g.WriteToPngMetadata(path));
    // A second write replaces the chunk; the picture stays readable.
    ASSERT_TRUE(g.WriteToPngMetadata(path));
    QImage reread(path);
    ASSERT_FALSE(reread.isNull());
    EXPECT_EQ(reread.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(reread.text("Comment"), g.ToString());

    Gradient back;
    ASSERT_TRUE(back.ReadFromPngMetadata(path));
    EXPECT_EQ(back.mColors, g.mColors);
    EXPECT_EQ(back.mColorsActive, g.mColorsActive);
    EXPECT_EQ(back.mTimeValue, 4.0f);
    EXPECT_TRUE(back.mUseTime);
    EXPECT_FALSE(back.mTimeSettingsValid);

    // No chunk, no file, not a PNG: false, and the bad file is left as it was.
    QString const plain = dir.path() + "/plain.png";
    ASSERT_TRUE(image.save(plain, "PNG"));
    EXPECT_FALSE(back.ReadFromPngMetadata(plain));
    EXPECT_FALSE(back.ReadFromPngMetadata(dir.path() + "/missing.png"));
    QString const junk = dir.path() + "/junk.png";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n\0\0\xff\xffIHDR", 16);
    }
    EXPECT_FALSE(g.WriteToPngMetadata(junk));
    EXPECT_FALSE(back.ReadFromPngMetadata(junk));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 16);
}

TEST(Gradient, LongRecordsSurviveTheTextChunk)
{
    // Brush presets keep longer records in the same chunk than a gradient.
    QTemporaryDir dir;
    QString const path = dir.path() + "/p.png";
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "PNG"));
    Gradient g;
    g.mName = QString(600, 'n'); // not written; only the string form is
    ASSERT_TRUE(g.WriteToPngMetadata(path));
    QString const text = QImage(path).text("Comment");
    EXPECT_EQ(text, g.ToString());
}

TEST(Gradient, DrawPlacesActiveStopsAndPullsTowardTheTarget)
{
    Gradient g;
    for (int i = 0; i < 9; ++i)
        g.SetColorActive(i, i == 0 || i == 8);
    g.SetColor(0, QColor(255, 0, 0));
    g.SetColor(8, QColor(0, 0, 255));
    QImage none(101, 3, QImage::Format_ARGB32);
    g.Draw(&none, true);
    EXPECT_TRUE(near(none.pixelColor(0, 0), QColor(255, 0, 0)));
    EXPECT_TRUE(near(none.pixelColor(50, 1), QColor(128, 0, 128)));
    EXPECT_TRUE(near(none.pixelColor(100, 2), QColor(0, 0, 255)));
    QImage noneNoTarget(101, 3, QImage::Format_ARGB32);
    g.Draw(&noneNoTarget, false);
    EXPECT_EQ(none, noneNoTarget);

    g.mTargetColor = PaletteGradientTargetColor::WHITE;
    QImage white(101, 3, QImage::Format_ARGB32);
    g.Draw(&white, true);
    EXPECT_TRUE(near(white.pixelColor(0, 1), QColor(255, 0, 0)));
    EXPECT_EQ(white.pixelColor(100, 1), QColor(255, 255, 255));

    g.mTargetColor = PaletteGradientTargetColor::BLACK;
    QImage black(101, 3, QImage::Format_ARGB32);
    g.Draw(&black, true);
    EXPECT_EQ(black.pixelColor(100, 0), QColor(0, 0, 0));

    QPixmap const pixmap = g.GetPixmap(QSize(20, 4));
    EXPECT_EQ(pixmap.size(), QSize(20, 4));

    // A one-column preview takes no pull rather than a NaN one.
    QImage one(1, 1, QImage::Format_ARGB32);
    g.Draw(&one, true);
    EXPECT_TRUE(near(one.pixelColor(0, 0), QColor(128, 0, 128)));
}

TEST(Gradient, TargetPullLimitsLightness)
{
    struct Row
    {
        QColor in;
        PaletteGradientTargetColor::Enum target;
        float amount;
        float lightness;
    };
    QColor const mid = QColor::fromHslF(0.5, 0.5, 0.4);
    for (Row const& row : {Row{mid, PaletteGradientTargetColor::NONE, 0.9f, 0.4f},
                           Row{mid, PaletteGradientTargetColor::BLACK, -0.5f, 0.4f},
                           Row{mid, PaletteGradientTargetColor::BLACK, 0.3f, 0.4f},
                           Row{mid, PaletteGradientTargetColor::BLACK, 0.8f, 0.2f},
                           Row{mid, PaletteGradientTargetColor::WHITE, 0.7f, 0.7f},
                           Row{mid, PaletteGradientTargetColor::WHITE, 3.0f, 1.0f}}) {
        QColor c = row.in;
        QColor const out = apply_gradient_target_color(c, row.target, row.amount);
        EXPECT_NEAR(out.lightnessF(), row.lightness, 1e-4);
        EXPECT_EQ(c, out);
    }
}
