#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>


#include <functional>
#include <stdexcept>

#include "corona_file_support.h"
#include "fileformats/artwork_layer_creator.h"
#include "settings/settings.h"
#include "test_support.h"
#include "unprivileged_scope.h"

namespace {

constexpr int kCoronaWidth = 16;
constexpr int kCoronaHeight = 12;

struct CoronaFixture
{
    CoronaFixture() { reset_animation(); }
    ~CoronaFixture() { reset_animation(); }

    ArtworkFolder folder;
    CoronaPainter painter{kCoronaWidth, kCoronaHeight};

    QImage Work() const
    {
        Image const* const image = const_cast<CoronaPainter&>(painter).CanvasRef().GetImage();
        return QImage(image->mFullWidth, image->mFullHeight, QImage::Format_ARGB32);
    }

    QString Save(QString const& name)
    {
        QString const path = folder.Path(name);
        QImage work = Work();
        FileFormatCorona(&painter).Save(path, &work);
        return path;
    }
};

void fill_corona(Layer* layer, ColorA8 colour)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    ASSERT_NE(bitmap, nullptr);
    bitmap->mpImage->Fill(colour);
}

// The straight colour of the layer's first pixel (ColorA8 holds blue first).
ColorA8 first_pixel(Layer* layer)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    return bitmap ? bitmap->mpImage->mpPixels[0] : ColorA8(1, 2, 3, 4);
}

QImage picture_entry(QString const& path, QString const& name)
{
    for (auto const& [entry, bytes] : read_zip(path))
        if (entry == name)
            return QImage::fromData(bytes);
    return QImage();
}

} // namespace

TEST(CoronaDocument, AnEmptyArtworkHoldsOnlyItsDocumentAndCanvasPicture)
{
    CoronaFixture a;
    QString const path = a.Save("empty.lum");
    EXPECT_EQ(zip_entry_names(path), (QStringList{"artwork.xml", "canvas.png"}));
    QString const text = corona_document_text(path);
    EXPECT_TRUE(text.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n<corona_artwork version='")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\t<layers>\n\t</layers>\n\t<timeline ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("/>\n</corona_artwork>\n")) << text.toStdString();
    // The line order of the skeleton.
    QStringList const starts = {"<?xml", "<corona_artwork", "\t<canvas", "\t<layers>", "\t</layers>", "\t<timeline",
                                "\t<final_render", "</corona_artwork>"};
    QStringList const lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), starts.size()) << text.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    EXPECT_TRUE(zip.getComment().startsWith("Created in ")) << zip.getComment().toStdString();
}

TEST(CoronaDocument, SeventyTwoDpiIsStoredAs2834DotsPerMetreAndStaysSeventyTwo)
{
    CoronaFixture a;
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    a.painter.CanvasRef().mDpi = 72.0f;
    for (int cycle = 0; cycle < 3; ++cycle) {
        QString const path = a.Save("dpi.lum");
        EXPECT_EQ(picture_entry(path, "layer0.png").dotsPerMeterX(), 2834) << "cycle " << cycle;
        EXPECT_EQ(picture_entry(path, "canvas.png").dotsPerMeterY(), 2834) << "cycle " << cycle;
        CoronaPainter target(kCoronaWidth, kCoronaHeight);
        target.CanvasRef().mDpi = 10.0f;
        ASSERT_TRUE(FileFormatCorona(&target).Load(path));
        EXPECT_EQ(target.CanvasRef().mDpi, 72.0f) << "cycle " << cycle;
        a.painter.CanvasRef().mDpi = target.CanvasRef().mDpi;
    }
    EXPECT_EQ(FileFormatCorona::StoredDotsPerMeter(300.0f), 11811);
}

TEST(CoronaDocument, TheCanvasPictureIsAtFullSizeAndShowsACachedFrameWhenThereIsOne)
{
    CoronaFixture a;
    Canvas& canvas = a.painter.CanvasRef();
    canvas.mpImage->Fill(ColorA8(0, 0, 200, 255));
    canvas.SetSampleFactor(2.0f);
    ASSERT_EQ(canvas.GetWidth(), kCoronaWidth / 2);
    QString const path = a.Save("sampled.lum");
    QImage const picture = picture_entry(path, "canvas.png");
    EXPECT_EQ(picture.size(), QSize(kCoronaWidth, kCoronaHeight));
    // The working part stretched over the whole picture: red everywhere.
    EXPECT_EQ(picture.pixelColor(kCoronaWidth - 1, kCoronaHeight - 1), QColor(200, 0, 0));

    QImage frame(kCoronaWidth / 2, kCoronaHeight / 2, QImage::Format_ARGB32);
    frame.fill(QColor(0, 255, 0));
    // Without keyframes the current frame is the cache's frame 0.
    AnimationManager::GetInstance()->mFrameCache.SetFrame(0, frame, 5000);
    QString const framed = a.Save("framed.lum");
    AnimationManager::GetInstance()->mFrameCache.Clear(false);
    QImage const cached = picture_entry(framed, "canvas.png");
    EXPECT_EQ(cached.size(), QSize(kCoronaWidth, kCoronaHeight));
    EXPECT_EQ(cached.pixelColor(3, 3), QColor(0, 255, 0));
    EXPECT_EQ(cached.dotsPerMeterX(), 2834);
}

TEST(CoronaDocument, AFailedSaveKeepsTheOldFile)
{
    CoronaFixture a;
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    QString const path = a.Save("keep.lum");
    QByteArray const before = read_file(path);
    ASSERT_FALSE(before.isEmpty());
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));

    // A layer picture the encoder cannot take fails the save half-way.
    QImage odd(kCoronaWidth, kCoronaHeight, QImage::Format_RGB16);
    try {
        FileFormatCorona(&a.painter).Save(path, &odd);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Can not save layer image.");
    }
    EXPECT_EQ(read_file(path), before);
    QStringList const left = QDir(a.folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter("keep").size(), 1) << left.join(",").toStdString();
}

TEST(CoronaDocument, ASaveIntoAReadOnlyFolderKeepsTheOldFile)
{
    CoronaFixture a;
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    QString const path = a.Save("keep.lum");
    QByteArray const before = read_file(path);
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    QFile::Permissions const writable = QFile::permissions(a.folder.dir.path());
    ASSERT_TRUE(QFile::setPermissions(a.folder.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    bool failed = false;
    try {
        UnprivilegedScope const unprivileged(a.folder.dir.path());
        a.Save("keep.lum");
    } catch (std::runtime_error const& error) {
        failed = true;
        EXPECT_STREQ(error.what(), "Can not create the file.");
    }
    QFile::setPermissions(a.folder.dir.path(), writable);
    EXPECT_TRUE(failed);
    EXPECT_EQ(read_file(path), before);
}

TEST(CoronaDocument, TheFilePassesUnzipTestAndItsXmlPassesXmllint)
{
    CoronaFixture a;
    a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0))->SetName("a <b> & 'c'");
    a.painter.Manager().AddNewLayerCorona();
    QString const path = a.Save("check.lum");
    QString const xmlPath = a.folder.Path("artwork.xml");
    write_file(xmlPath, corona_document_text(path).toUtf8());

    auto const [unzipCode, unzipOutput] = run_program("unzip", {"-t", path});
    auto const [lintCode, lintOutput] = run_program("xmllint", {"--noout", xmlPath});
    if (unzipCode == -1 || lintCode == -1) {
        // Without the tools, the same checks in process: every entry reads
        // back whole and the text parses.
        for (auto const& [name, bytes] : read_zip(path))
            EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        QDomDocument document;
        QString error;
        EXPECT_TRUE(document.setContent(read_file(xmlPath), false, &error)) << error.toStdString();
        return;
    }
    EXPECT_EQ(unzipCode, 0) << unzipOutput.toStdString();
    EXPECT_TRUE(unzipOutput.contains("No errors detected")) << unzipOutput.toStdString();
    EXPECT_EQ(lintCode, 0) << lintOutput.toStdString();
    EXPECT_TRUE(lintOutput.isEmpty()) << lintOutput.toStdString();
}

TEST(CoronaDocument, LayerTypesAreMatchedIgnoringCaseAndOthersSkipped)
{
    struct Row
    {
        char const* type;
        int layers;
        LayerType::Enum kind;
    };
    Row const rows[] = {
        {"BITMAP", 1, LayerType::BITMAP}, {"bitmap", 1, LayerType::BITMAP}, {"Corona", 1, LayerType::CORONA},
        {"CORONA", 1, LayerType::CORONA}, {"VECTOR", 0, LayerType::BITMAP}, {"", 0, LayerType::BITMAP},
    };
    for (Row const& row : rows) {
        CoronaFixture a;
        QString const path = a.folder.Path("types.lum");
        QString const layer = QString("<layer type='%1'><fields/><paint_params><palette type='gradient'>"
                                      "<gradient/></palette></paint_params></layer>")
                                  .arg(row.type);
        write_corona(path, corona_xml(layer));
        ASSERT_TRUE(FileFormatCorona(&a.painter).Load(path)) << row.type;
        ASSERT_EQ(a.painter.Manager().GetLayersCount(), row.layers) << row.type;
        if (row.layers)
            EXPECT_EQ(a.painter.Manager().GetLayerAt(0)->GetType(), row.kind) << row.type;
    }
}

TEST(CoronaDocument, ASamplingBelowOneOrNotANumberReadsAsOne)
{
    struct Row
    {
        char const* sampling;
        float factor;
    };
    Row const rows[] = {{"0", 1}, {"-1", 1}, {"0.5", 1}, {"nan", 1}, {"inf", 1}, {"x", 1}, {"2", 2}};
    for (Row const& row : rows) {
        CoronaFixture a;
        QString const path = a.folder.Path("sampling.lum");
        QString const canvas = QString("<canvas width='16' height='12' sampling='%1'/>").arg(row.sampling);
        write_corona(path, corona_xml(corona_layer("", "<fields/>"), QString(), canvas));
        ASSERT_TRUE(FileFormatCorona(&a.painter).Load(path)) << row.sampling;
        LayerCorona* const layer = as_corona(a.painter.Manager().GetLayerAt(0));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mpImage->mScale, row.factor) << row.sampling;
        EXPECT_EQ(layer->mpImage->mWidth, int(kCoronaWidth / row.factor)) << row.sampling;
        EXPECT_EQ(layer->mpImage->mHeight, int(kCoronaHeight / row.factor)) << row.sampling;
        EXPECT_LE(layer->mpImage->mWidth, layer->mpImage->mFullWidth);
    }
}

TEST(CoronaDocument, ABitmapLayerOfAnotherSizeIsRefusedWithItsMessage)
{
    for (char const* size : {"width='8' height='12'", "width='0' height='12'", "width='16' height='-3'"}) {
        CoronaFixture a;
        QString const path = a.folder.Path("size.lum");
        write_corona(path, corona_xml(QString("<layer type='BITMAP' %1/>").arg(size)));
        try {
            FileFormatCorona(&a.painter).Load(path);
            ADD_FAILURE() << size << ": no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Invalid layer dimensions") << size;
        }
    }
    // Without a size, the canvas's is taken.
    CoronaFixture a;
    QString const path = a.folder.Path("nosize.lum");
    write_corona(path, corona_xml("<layer type='BITMAP'/>"));
    EXPECT_TRUE(FileFormatCorona(&a.painter).Load(path));
}

TEST(CoronaDocument, MixedStacksReloadEveryLayerWithItsOwnPicture)
{
    CoronaFixture a;
    LayerManager& m = a.painter.Manager();
    fill_corona(m.AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(10, 20, 30, 255));
    m.AddNewLayerFluid();
    fill_corona(m.AddNewLayerCorona(), ColorA8(40, 50, 60, 255));
    m.AddNewLayerEditable();
    fill_corona(m.AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(70, 80, 90, 255));
    QString const path = a.Save("mixed.lum");
    EXPECT_EQ(zip_entry_names(path).size(), 7);

    CoronaPainter target(kCoronaWidth, kCoronaHeight);
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    LayerManager& t = target.Manager();
    ASSERT_EQ(t.GetLayersCount(), 3);
    EXPECT_EQ(t.GetLayerAt(0)->GetType(), LayerType::BITMAP);
    EXPECT_EQ(t.GetLayerAt(1)->GetType(), LayerType::CORONA);
    EXPECT_EQ(t.GetLayerAt(2)->GetType(), LayerType::BITMAP);
    EXPECT_EQ(first_pixel(t.GetLayerAt(0)), ColorA8(10, 20, 30, 255));
    EXPECT_EQ(first_pixel(t.GetLayerAt(1)), ColorA8(40, 50, 60, 255));
    EXPECT_EQ(first_pixel(t.GetLayerAt(2)), ColorA8(70, 80, 90, 255));
}

TEST(CoronaDocument, LoadingIntoANonEmptyArtworkNeverMisassignsPictures)
{
    CoronaFixture a;
    fill_corona(a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(1, 2, 3, 255));
    fill_corona(a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(4, 5, 6, 255));
    QString const path = a.Save("two.lum");

    CoronaPainter target(kCoronaWidth, kCoronaHeight);
    LayerManager& t = target.Manager();
    fill_corona(t.AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(99, 99, 99, 255));
    t.AddNewLayerFluid();
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    ASSERT_EQ(t.GetLayersCount(), 4);
    EXPECT_EQ(first_pixel(t.GetLayerAt(0)), ColorA8(99, 99, 99, 255));
    EXPECT_EQ(first_pixel(t.GetLayerAt(2)), ColorA8(1, 2, 3, 255));
    EXPECT_EQ(first_pixel(t.GetLayerAt(3)), ColorA8(4, 5, 6, 255));
    // The first layer of the load is the current one.
    EXPECT_EQ(t.GetCurrentLayerIndex(), 2);
}

TEST(CoronaDocument, OpeningSetsUpAnEmptyArtworkOfTheStoredSizeFirst)
{
    CoronaFixture a;
    a.painter.Reset(20, 10);
    fill_corona(a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0)), ColorA8(7, 8, 9, 255));
    QString const path = a.Save("open.lum");

    CoronaPainter target(kCoronaWidth, kCoronaHeight);
    target.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    float asked[2] = {0, 0};
    bool const opened = FileFormatCorona(&target).Open(path, [&](float w, float h, std::function<void()> const& load) {
        asked[0] = w;
        asked[1] = h;
        target.Reset(int(w), int(h));
        load();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(asked[0], 20.0f);
    EXPECT_EQ(asked[1], 10.0f);
    ASSERT_EQ(target.Manager().GetLayersCount(), 1);
    EXPECT_EQ(first_pixel(target.Manager().GetLayerAt(0)), ColorA8(7, 8, 9, 255));

    // A canvas beyond the limits, or a document of more layers than allowed,
    // is refused before anything is set up.
    struct Row
    {
        char const* what;
        QString xml;
    };
    QString many;
    for (int i = 0; i <= ArtworkLimits::kMaxLayers; ++i)
        many += "<layer type='fluid'/>";
    Row const rows[] = {
        {"huge canvas", corona_xml("", QString(), "<canvas width='100000' height='100000'/>")},
        {"no size", corona_xml("", QString(), "<canvas/>")},
        {"too many layers", corona_xml(many)},
    };
    for (Row const& row : rows) {
        QString const bad = a.folder.Path("bad.lum");
        write_corona(bad, row.xml);
        bool called = false;
        QString problem;
        EXPECT_FALSE(FileFormatCorona(&target).Open(
            bad, [&](float, float, std::function<void()> const&) { called = true; }, &problem))
            << row.what;
        EXPECT_FALSE(called) << row.what;
        EXPECT_FALSE(problem.isEmpty()) << row.what;
    }
}

TEST(CoronaDocument, PictureEntriesAreFoundByTheNumberAnywhereInTheirName)
{
    CoronaFixture a;
    QString const path = a.folder.Path("names.lum");
    write_corona(path, corona_xml("<layer type='BITMAP'/><layer type='BITMAP'/><layer type='BITMAP'/>"),
                 {{"backup_layer1.png", corona_png(QColor(0, 0, 255))},
                  {"layer12.png", corona_png(Qt::red)},
                  {"canvas.png", "not a picture"}});
    ASSERT_TRUE(FileFormatCorona(&a.painter).Load(path));
    ASSERT_EQ(a.painter.Manager().GetLayersCount(), 3);
    EXPECT_EQ(first_pixel(a.painter.Manager().GetLayerAt(1)), ColorA8(255, 0, 0, 255));
    EXPECT_EQ(first_pixel(a.painter.Manager().GetLayerAt(0)), ColorA8(0, 0, 0, 0));

    // A layer entry that is no picture (or of another size) fails the load
    // after the layers were made.
    for (QByteArray const& bytes : {QByteArray("not a picture"), corona_png(Qt::red, 8, 8)}) {
        CoronaFixture b;
        QString const broken = b.folder.Path("broken.lum");
        write_corona(broken, corona_xml("<layer type='BITMAP'/>"), {{"layer0.png", bytes}});
        EXPECT_FALSE(FileFormatCorona(&b.painter).Load(broken));
        EXPECT_EQ(b.painter.Manager().GetLayersCount(), 1);
    }
}

TEST(CoronaDocument, TheBackgroundKeepsItsAlpha)
{
    CoronaFixture a;
    a.painter.Manager().SetBackgroundColor(ColorA8(0x30, 0x20, 0x10, 0x80));
    QString const path = a.Save("bg.lum");
    EXPECT_TRUE(corona_document_text(path).contains("bg_color='#80102030'")) << corona_document_text(path).toStdString();
    CoronaPainter target(kCoronaWidth, kCoronaHeight);
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    EXPECT_EQ(target.Manager().GetBackgroundColor(), ColorA8(0x30, 0x20, 0x10, 0x80));

    struct Row
    {
        char const* text;
        ColorA8 colour;
    };
    Row const rows[] = {{"", ColorA8(0, 0, 0, 0)}, {"nonsense", ColorA8(0, 0, 0, 255)}, {"#102030", ColorA8(0x30, 0x20, 0x10, 255)}};
    for (Row const& row : rows) {
        QString const doc = a.folder.Path("bgrow.lum");
        write_corona(doc, corona_xml("", QString(), QString("<canvas width='16' height='12' bg_color='%1'/>").arg(row.text)));
        CoronaPainter t(kCoronaWidth, kCoronaHeight);
        t.Manager().SetBackgroundColor(ColorA8(9, 9, 9, 9));
        ASSERT_TRUE(FileFormatCorona(&t).Load(doc)) << row.text;
        EXPECT_EQ(t.Manager().GetBackgroundColor(), row.colour) << row.text;
    }
}

TEST(CoronaDocument, GuideCountsFromADocumentAreClamped)
{
    struct Row
    {
        char const* attributes;
        int horizontal;
        int vertical;
    };
    Row const rows[] = {
        {"snap_to_grid='1' grid_horizontal='-1' grid_vertical='4'", 0, 4},
        {"snap_to_grid='0' grid_horizontal='5000' grid_vertical='x'", 999, 3},
        // Not all three: the settings stay.
        {"grid_horizontal='-1' grid_vertical='-1'", 7, 7},
    };
    for (Row const& row : rows) {
        CoronaFixture a;
        {
            ::Settings settings;
            settings.BeginGroup("guidelines");
            settings.setValue("horizontal", 7);
            settings.setValue("vertical", 7);
            settings.endGroup();
        }
        QString const path = a.folder.Path("guides.lum");
        write_corona(path, corona_xml("", QString(), QString("<canvas width='16' height='12' %1/>").arg(row.attributes)));
        ASSERT_TRUE(FileFormatCorona(&a.painter).Load(path)) << row.attributes;
        ::Settings settings;
        settings.BeginGroup("guidelines");
        EXPECT_EQ(settings.GetValue("horizontal").toInt(), row.horizontal) << row.attributes;
        EXPECT_EQ(settings.GetValue("vertical").toInt(), row.vertical) << row.attributes;
        settings.endGroup();
    }
}

TEST(CoronaDocument, LayerAttributesSurviveSaveAndLoad)
{
    CoronaFixture a;
    Layer* const bitmap = a.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    bitmap->SetName("sky & 'sea'");
    bitmap->SetOpacity(0.25f);
    bitmap->SetVisible(false);
    bitmap->SetBlendingMode(ColorMixMode::MULTIPLY);
    a.painter.Manager().AddNewLayerCorona()->SetName("glow");
    a.painter.GetImageOneFrame()->mTiling = true;
    QString const path = a.Save("attributes.lum");

    CoronaPainter target(kCoronaWidth, kCoronaHeight);
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    ASSERT_EQ(target.Manager().GetLayersCount(), 2);
    Layer* const back = target.Manager().GetLayerAt(0);
    EXPECT_EQ(back->GetName(), "sky & 'sea'");
    EXPECT_FLOAT_EQ(back->GetOpacity(), 0.25f);
    EXPECT_FALSE(back->IsVisible());
    EXPECT_EQ(back->GetBlendingMode(), ColorMixMode::MULTIPLY);
    EXPECT_EQ(target.Manager().GetLayerAt(1)->GetName(), "glow");
    EXPECT_TRUE(target.GetImageOneFrame()->mTiling);
    EXPECT_EQ(as_corona(target.Manager().GetLayerAt(1))->mIterations, 0);
}

// Every file of the folder is refused or read without harm.
TEST(CoronaDocument, BrokenDocumentsFolderIsRefusedOrReadSafely)
{
    QDir const folder(qEnvironmentVariable("VELLORA_SOURCE_DIR") + "/tests/data/bad/corona");
    QStringList const names = folder.entryList(QDir::Files);
    ASSERT_GE(names.size(), 8) << folder.path().toStdString();
    for (QString const& name : names) {
        if (name == "README")
            continue;
        CoronaFixture a;
        QString path = folder.filePath(name);
        // A bare text is the "artwork.xml" of a container made here.
        if (name.endsWith(".xml")) {
            path = a.folder.Path("doc.lum");
            write_zip(path, {{"artwork.xml", read_file(folder.filePath(name))}, {"layer0.png", corona_png(Qt::green)}});
        }
        bool loaded = false;
        try {
            loaded = FileFormatCorona(&a.painter).Load(path);
        } catch (std::runtime_error const& error) {
            EXPECT_STRNE(error.what(), "") << name.toStdString();
        }
        EXPECT_LE(a.painter.Manager().GetLayersCount(), 4) << name.toStdString();
        for (int i = 0; i < a.painter.Manager().GetLayersCount(); ++i)
            if (LayerCorona* const c = as_corona(a.painter.Manager().GetLayerAt(i)))
                EXPECT_LE(c->mpImage->mWidth, c->mpImage->mFullWidth) << name.toStdString();
        AnimationManager const* const animation = AnimationManager::GetInstance();
        EXPECT_LE(animation->mMinFrame, animation->mMaxFrame) << name.toStdString();
        if (name.startsWith("refused_"))
            EXPECT_FALSE(loaded) << name.toStdString();
        if (name.startsWith("loads_"))
            EXPECT_TRUE(loaded) << name.toStdString();
    }
}
