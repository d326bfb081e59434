#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <thread>
#include <memory>

#include "common/painter/editors/affine_transform.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid_test_support.h"

namespace {

using LT = FluidEngine_LayerType;

// Every file under dir, by its path relative to dir.
std::map<QString, QImage> dumped_files(QString const& dir)
{
    std::map<QString, QImage> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        files[QDir(dir).relativeFilePath(path)] = QImage(path);
    }
    return files;
}

// The file of a dump whose relative path is "<name>/<time>_<prefixPart><file>".
QImage find_dumped(std::map<QString, QImage> const& files, QString const& sub, QString const& prefix,
                   QString const& file)
{
    QString const prefixPart = prefix.isEmpty() ? QString() : prefix + "_";
    QRegularExpression const re("^" + QRegularExpression::escape(sub) + "/[0-9]{3}\\.[0-9]{2}_"
                                + QRegularExpression::escape(prefixPart + file) + "$");
    for (auto const& f : files)
        if (re.match(f.first).hasMatch())
            return f.second;
    return QImage();
}

struct DumpCase
{
    bool plain;
    char const* prefix;
};

void PrintTo(DumpCase const& c, std::ostream* os)
{
    *os << (c.plain ? "plain" : "simdmp") << "/" << c.prefix;
}

class FluidDumpLayers : public ::testing::TestWithParam<DumpCase>
{
};

TEST_P(FluidDumpLayers, WritesEveryPlaneAsAPictureNamedByTimeAndPrefix)
{
    DumpCase const c = GetParam();
    QString const prefix = QString::fromLatin1(c.prefix);
    FluidParams params;
    set_paper(params, "/nonexistent/paper.png");
    std::unique_ptr<FluidEngine> engine;
    if (c.plain)
        engine = std::make_unique<FluidEngineCPP>(10, 6, &params);
    else
        engine = std::make_unique<FluidEngineSimdMP>(10, 6, &params);
    ASSERT_TRUE(engine->Init());
    int const stride = engine->GetStride();
    int const rows = engine->GetRows();
    int const cell = 3 * stride + 5;
    engine->Layer_GetView(LT::LayerDensA, 0).At<float>(cell) = 2.0f;

    FluidEngineCPP* plain = dynamic_cast<FluidEngineCPP*>(engine.get());
    if (plain) {
        plain->GetDensRGBBuffer().Other()[3 * cell + 1] = 1.0f;
        plain->GetMassBuffer().Other()[cell] = 0.5f;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(engine->DumpLayers(dir.path(), prefix));
    auto const files = dumped_files(dir.path());

    std::size_t const expected = 13 + (plain ? 5 : 0);
    ASSERT_EQ(files.size(), expected);
    for (auto const& f : files) {
        SCOPED_TRACE(f.first.toStdString());
        EXPECT_FALSE(f.first.contains("__")) << "no doubled underscore";
        EXPECT_EQ(f.second.size(), QSize(stride, rows));
    }
    for (int t = LT::LayerU; t <= LT::LayerChangeMap; ++t) {
        QString const name = QString::fromStdString(FluidEngine::Layer_GetName(LT::Enum(t)));
        EXPECT_FALSE(find_dumped(files, name, prefix, name + ".bmp").isNull()) << name.toStdString();
    }

    // The only nonzero cell is the plane's maximum: white, the rest black.
    QImage const densA =
        find_dumped(files, QString::fromStdString(FluidEngine::Layer_GetName(LT::LayerDensA)), prefix,
                    QString::fromStdString(FluidEngine::Layer_GetName(LT::LayerDensA)) + ".bmp");
    ASSERT_FALSE(densA.isNull());
    EXPECT_EQ(qGray(densA.pixel(5, 3)), 255);
    EXPECT_EQ(qGray(densA.pixel(4, 3)), 0);

    if (plain) {
        QImage const red = find_dumped(files, "DensRGB_prev", prefix, "DensRGB_prev_0.bmp");
        QImage const green = find_dumped(files, "DensRGB_prev", prefix, "DensRGB_prev_1.bmp");
        QImage const blue = find_dumped(files, "DensRGB_prev", prefix, "DensRGB_prev_2.bmp");
        ASSERT_FALSE(red.isNull());
        ASSERT_FALSE(green.isNull());
        ASSERT_FALSE(blue.isNull());
        EXPECT_EQ(qGray(green.pixel(5, 3)), 255);
        EXPECT_EQ(qGray(green.pixel(4, 3)), 0);
        // Red and blue hold one value everywhere: a plane of one value is white.
        EXPECT_EQ(qGray(red.pixel(5, 3)), 255);
        EXPECT_EQ(qGray(blue.pixel(4, 3)), 255);
        QImage const mass = find_dumped(files, "Mass_prev", prefix, "Mass_prev.bmp");
        ASSERT_FALSE(mass.isNull());
        EXPECT_EQ(qGray(mass.pixel(5, 3)), 255);
        EXPECT_FALSE(find_dumped(files, "DensA_prev", prefix, "DensA_prev.bmp").isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FluidDumpLayers,
                         ::testing::Values(DumpCase{true, ""}, DumpCase{true, "s"}, DumpCase{false, ""},
                                           DumpCase{false, "run-2.a"}),
                         [](::testing::TestParamInfo<DumpCase> const& info) {
                             return std::string(info.param.plain ? "Plain" : "SimdMP")
                                    + (info.param.prefix[0] ? "WithPrefix" : "NoPrefix");
                         });

TEST(FluidDumpLayersPrefix, APrefixThatLeadsOutOfTheFolderIsRefused)
{
    PlainEngine e(10, 6);
    for (char const* prefix : {"../x", "..", "a/b", "a\\b", "/tmp/x", "x y", "a:b"}) {
        SCOPED_TRACE(prefix);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        EXPECT_FALSE(FluidEngine::IsDumpPrefixValid(prefix));
        EXPECT_FALSE(e->DumpLayers(dir.path(), prefix));
        EXPECT_TRUE(dumped_files(dir.path()).empty());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_FALSE(e->DumpLayers(QString(), "ok"));
}

bool is_white(QImage const& image, int x, int y)
{
    return image.pixel(x, y) == qRgba(255, 255, 255, 255);
}

QImage white_image()
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage draw_overlay(FluidEngine& engine, QPointF pointer, int mode)
{
    QImage image = white_image();
    QPainter painter(&image);
    AffineTransformMapper const identity;
    engine.DrawDebugOverlay(&painter, identity, identity, pointer, mode);
    return image;
}

TEST(FluidDebugOverlay, DrawsThePublishedRowNotTheLivePlanes)
{
    PlainEngine e(20, 30);
    int const bl = e->GetBorderLeft();
    int const bt = e->GetBorderTop();
    ASSERT_EQ(bl, 4);
    ASSERT_EQ(bt, 4);
    // Row 15 is chosen at the left edge; its cells show at canvas y 11.
    e.F(LT::LayerDensR, bl + 3, 15) = 40.0f; // up by 10
    e.F(LT::LayerMidR, bl + 5, 15) = 20.0f;  // down by 5

    // Nothing published yet: nothing drawn, but the row is asked for.
    EXPECT_EQ(draw_overlay(*e, QPointF(5, 15), 1), white_image());
    EXPECT_EQ(e->GetOverlaySnapshot().Requested(), 15);

    e->PublishOverlaySnapshot();
    // What the painter changes afterwards is not seen until the next pass.
    e.F(LT::LayerDensR, bl + 3, 15) = 0.0f;
    QImage const drawn = draw_overlay(*e, QPointF(5, 15), 1);
    EXPECT_FALSE(is_white(drawn, 3, 6));
    EXPECT_FALSE(is_white(drawn, 3, 2));
    EXPECT_TRUE(is_white(drawn, 3, 0));
    EXPECT_TRUE(is_white(drawn, 4, 6));
    EXPECT_FALSE(is_white(drawn, 5, 14));
    EXPECT_TRUE(is_white(drawn, 5, 8));
    EXPECT_TRUE(is_white(drawn, 5, 18));

    // Mode 0 draws nothing and withdraws the request.
    EXPECT_EQ(draw_overlay(*e, QPointF(5, 15), 0), white_image());
    EXPECT_EQ(e->GetOverlaySnapshot().Requested(), -1);

    // Right of the left edge the row chosen there stays.
    draw_overlay(*e, QPointF(35, 2), 1);
    EXPECT_EQ(e->GetOverlaySnapshot().Requested(), 15);

    // A pass publishes the asked-for row from the live planes.
    auto image = make_image(20, 30);
    e->Update(image.get(), 1, LT::LayerNone);
    EXPECT_EQ(e->GetOverlaySnapshot().Get().row, 15);
    EXPECT_TRUE(is_white(draw_overlay(*e, QPointF(35, 2), 1), 3, 6));
}

// The painter steps and re-allocates the planes while the GUI draws: the
// overlay must only ever see a whole published row.
TEST(FluidDebugOverlay, DrawingWhileThePainterReallocatesThePlanesReadsOnlyPublishedRows)
{
    PlainEngine e(20, 30);
    int const bl = e->GetBorderLeft();
    draw_overlay(*e, QPointF(5, 15), 1);
    std::atomic<bool> done{false};
    std::thread painter([&] {
        auto image = make_image(20, 30);
        for (int i = 0; i < 60; ++i) {
            if (i % 10 == 0)
                e->Init();
            e.F(LT::LayerDensR, bl + 3, 15) = 40.0f;
            e->Update(image.get(), 1, LT::LayerNone);
        }
        done = true;
    });
    int draws = 0;
    while (!done.load() || draws == 0) {
        draw_overlay(*e, QPointF(5, 15), 1);
        ++draws;
    }
    painter.join();
    FluidOverlaySnapshot::Row const last = e->GetOverlaySnapshot().Get();
    EXPECT_EQ(last.row, 15);
    for (auto const& values : last.values)
        EXPECT_EQ(values.size(), std::size_t(last.stride));
    EXPECT_GT(draws, 0);
}

TEST(FluidDebugOverlay, ARowBeyondTheCanvasIsLimitedToItsHeight)
{
    PlainEngine e(20, 10);
    draw_overlay(*e, QPointF(5, 500), 3);
    e->PublishOverlaySnapshot();
    EXPECT_EQ(e->GetOverlaySnapshot().Get().row, 10);
    draw_overlay(*e, QPointF(5, -7), 3);
    e->PublishOverlaySnapshot();
    EXPECT_EQ(e->GetOverlaySnapshot().Get().row, 0);
}

} // namespace
