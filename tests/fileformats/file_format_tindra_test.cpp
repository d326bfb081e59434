#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

#include "artwork_file_support.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_tindra.h"
#include "fileformats/file_format_tindra.h"
#include "test_support.h"

namespace {

using S = StringsParameterIds::Enum;

constexpr int kSide = 16;

// A wet artwork with a Tindra brush, which a stroke's parameters start from.
class TindraPainter : public ArtworkFilePainter
{
public:
    TindraPainter() : ArtworkFilePainter(kSide, kSide) {}
    BrushTindra* GetBrushTindra() override { return &mBrush; }

    BrushTindra mBrush;
};

struct TindraArtworkFixture
{
    ArtworkFolder folder;
    TindraPainter painter;
    LayerManager& manager = painter.Manager();

    QImage Work() const { return QImage(kSide, kSide, QImage::Format_ARGB32); }

    QString Save(QString const& name)
    {
        QString const path = folder.Path(name);
        QImage work = Work();
        FileFormatTindra(&painter).Save(path, &work);
        return path;
    }
};

void fill_layer(Layer* layer, ColorA8 colour)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    ASSERT_NE(bitmap, nullptr);
    bitmap->mpImage->Fill(colour);
}

ColorA8 pixel_of(Layer* layer)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    return bitmap ? bitmap->mpImage->mpPixels[0] : ColorA8(1, 2, 3, 4);
}

QDomElement parse(QString const& text)
{
    static QDomDocument document;
    EXPECT_TRUE(document.setContent(text)) << text.toStdString();
    return document.documentElement();
}

// A path element with the given pointer part, points and strings parameters.
QString path_xml(QString const& attributes, QString const& mouse, QString const& points, QString const& strings,
                 QString const& brush = QString(), QString const& palette = "<palette type='color'><color val='#102030'/></palette>",
                 QString const& particles = "<p x='1' y='2' vx='3' vy='4' m='5'/>")
{
    return "<path " + attributes + "><first_frame_string>" + particles + "</first_frame_string>" + mouse
           + "<string_seed>77</string_seed><points>" + points + "</points><paint_params><brush>" + brush
           + "</brush><strings>" + strings + "</strings>" + palette + "</paint_params></path>";
}

QString const kMouse = "<first_frame_mouse moved='0'><pos x='3' y='4'/><pos_prev x='1' y='2'/>"
                       "<pos_press x='5.7' y='6.2'/><pos_release x='7.9' y='8.1'/></first_frame_mouse>";

QString part_num(int value)
{
    return QString("<param name='StringsParameterIds::PART_NUM' value='%1'/>").arg(value);
}

int path_part_num(EditorPath const& path) { return path.paint_params.strings_params.GetInt(S::PART_NUM)->mValue; }

// A document of the given layer elements, with a picture per named position.
void write_document(QString const& path, QString const& layers, std::vector<std::pair<QString, QByteArray>> pictures = {})
{
    QString const xml = "<?xml version='1.0' encoding='UTF-8'?>\n<tindra_painter_artwork version='152'>"
                        "<canvas width='16' height='16'/><layers active_pos='0'>"
                        + layers + "</layers></tindra_painter_artwork>\n";
    pictures.insert(pictures.begin(), {"artwork.xml", xml.toUtf8()});
    write_zip(path, pictures);
}

QByteArray png_of(QColor colour, int side = kSide)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(TindraDocument, WetLayerKeepsItsPictureNumberButGetsNoLayerElement)
{
    TindraArtworkFixture a;
    a.manager.AddNewLayerFluid();
    a.manager.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    QString const xml = QString::fromUtf8(FileFormatTindra(&a.painter).ArtworkXml());
    EXPECT_EQ(xml.count("<layer "), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains("filename='layer1.png'")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("type='BITMAP'"));
    QString const path = a.Save("mixed.tpa");
    EXPECT_EQ(zip_entry_names(path), (QStringList{"artwork.xml", "layer0.png", "layer1.png", "canvas.png"}));
}

TEST(TindraDocument, LayersReloadWithTheirOwnPicturesAlsoIntoANonEmptyArtwork)
{
    TindraArtworkFixture a;
    a.manager.AddNewLayerFluid();
    Layer* const bitmap = a.manager.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    Layer* const vector = a.manager.AddNewLayerEditable();
    fill_layer(bitmap, ColorA8(10, 20, 30, 255));
    fill_layer(vector, ColorA8(40, 50, 60, 255));
    QString const path = a.Save("mixed.tpa");

    struct Row
    {
        char const* what;
        int layersBefore;
    };
    for (Row const row : {Row{"empty artwork", 0}, Row{"two layers already", 2}}) {
        TindraPainter target;
        for (int i = 0; i < row.layersBefore; ++i)
            target.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        ASSERT_TRUE(FileFormatTindra(&target).Load(path)) << row.what;
        ASSERT_EQ(target.Manager().GetLayersCount(), row.layersBefore + 2) << row.what;
        Layer* const first = target.Manager().GetLayerAt(row.layersBefore);
        Layer* const second = target.Manager().GetLayerAt(row.layersBefore + 1);
        EXPECT_EQ(first->GetType(), LayerType::BITMAP) << row.what;
        EXPECT_EQ(second->GetType(), LayerType::EDITABLE) << row.what;
        EXPECT_EQ(pixel_of(first), ColorA8(10, 20, 30, 255)) << row.what;
        EXPECT_EQ(pixel_of(second), ColorA8(40, 50, 60, 255)) << row.what;
        for (int i = 0; i < row.layersBefore; ++i)
            EXPECT_EQ(pixel_of(target.Manager().GetLayerAt(i)), ColorA8(0, 0, 0, 0)) << row.what;
    }
}

TEST(TindraDocument, LayerTypesAreMatchedIgnoringCaseAndUnknownOnesSkipped)
{
    TindraArtworkFixture a;
    QString const path = a.folder.Path("types.tpa");
    write_document(path,
                   "<layer type='Bitmap' blending_mode='normal' name='a'/>"
                   "<layer type='fluid' name='wet'/>"
                   "<layer type='VECTOR' blending_mode='MULTIPLY' opacity='0.25' visibility='0' name='b &amp;amp; c'/>"
                   "<layer type='corona'/>");
    ASSERT_TRUE(FileFormatTindra(&a.painter).Load(path));
    ASSERT_EQ(a.manager.GetLayersCount(), 2);
    Layer* const bitmap = a.manager.GetLayerAt(0);
    Layer* const vector = a.manager.GetLayerAt(1);
    EXPECT_EQ(bitmap->GetType(), LayerType::BITMAP);
    EXPECT_EQ(bitmap->GetBlendingMode(), ColorMixMode::NORMAL);
    EXPECT_FLOAT_EQ(bitmap->GetOpacity(), 1.0f);
    EXPECT_TRUE(bitmap->IsVisible());
    EXPECT_EQ(vector->GetType(), LayerType::EDITABLE);
    EXPECT_EQ(vector->GetBlendingMode(), ColorMixMode::MULTIPLY);
    EXPECT_FLOAT_EQ(vector->GetOpacity(), 0.25f);
    EXPECT_FALSE(vector->IsVisible());
    EXPECT_EQ(vector->GetName(), "b & c");
    // An editable layer without a stroke keeps its boxes at 1.
    auto* const editable = dynamic_cast<LayerEditable*>(vector);
    ASSERT_NE(editable, nullptr);
    EXPECT_TRUE(editable->mpPath->points.empty());
    EXPECT_FLOAT_EQ(editable->mpPathBoxEditor->mScaleX, 1.0f);
    EXPECT_FLOAT_EQ(editable->mpStringBoxEditor->mScale, 1.0f);
}

TEST(TindraDocument, StrokeSurvivesSaveAndLoadWithItsParticleCount)
{
    TindraArtworkFixture a;
    auto* const layer = a.manager.AddNewLayerEditable();
    EditorPath& path = *layer->mpPath;
    path.paint_params.Init(&a.painter.mBrush.mParameters, &a.painter.mBrush.mStrings.mStringsParameters, nullptr,
                           QColor(200, 10, 10), false);
    path.paint_params.strings_params.GetInt(S::PART_NUM)->ValueFromString("5");
    path.AppendPoint(EditorPoint{3.5f, 4.5f, 0.5f, 0, 0, 1, 0, 1, 2});
    path.AppendPoint(EditorPoint{8.0f, 9.0f, 0.75f, 0, 0, 0, 1, 1, 2});
    path.string_seed = 1234;
    path.viewport_scale = 2.5f;
    path.first_frame_string.x[300] = 42.0f;
    layer->mpPathBoxEditor->mScaleX = 1.5f;
    QString const first = a.Save("stroke.tpa");

    // Three cycles: what a writer stored is read back as it was.
    QString file = first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        TindraPainter target;
        ASSERT_TRUE(FileFormatTindra(&target).Load(file));
        auto* const loaded = dynamic_cast<LayerEditable*>(target.Manager().GetLayerAt(0));
        ASSERT_NE(loaded, nullptr);
        EditorPath const& back = *loaded->mpPath;
        EXPECT_EQ(path_part_num(back), 5) << "cycle " << cycle;
        ASSERT_EQ(back.points.size(), 2u);
        EXPECT_FLOAT_EQ(back.points[1].x, 8.0f);
        EXPECT_FLOAT_EQ(back.points[1].pressure, 0.75f);
        EXPECT_EQ(back.points[0].is_snap, 1);
        EXPECT_EQ(back.points[1].is_helper, 1);
        EXPECT_EQ(back.string_seed, 1234u);
        EXPECT_FLOAT_EQ(back.viewport_scale, 2.5f);
        EXPECT_FLOAT_EQ(back.first_frame_string.x[300], 42.0f);
        EXPECT_EQ(back.paint_params.basic_color, QColor(200, 10, 10));
        EXPECT_FLOAT_EQ(loaded->mpPathBoxEditor->mScaleX, 1.5f);
        EXPECT_FALSE(back.curve.empty());
        QImage work(kSide, kSide, QImage::Format_ARGB32);
        file = a.folder.Path(QString("cycle%1.tpa").arg(cycle));
        FileFormatTindra(&target).Save(file, &work);
    }
}

TEST(TindraStroke, PointerStateIsReplayedFromTheStoredPositions)
{
    TindraPainter painter;
    EditorPath path;
    FileFormatTindra(&painter).LoadPath(&path, parse(path_xml("", kMouse, "<p/>", "")), 0);
    Mouse const& m = path.first_frame_mouse;
    EXPECT_EQ(m.mPos, Coord2d<float>(5, 6));
    EXPECT_EQ(m.mPosPrev, Coord2d<float>(3, 4));
    EXPECT_EQ(m.mPosPress, Coord2d<float>(5, 6));
    EXPECT_EQ(m.mPosRelease, Coord2d<float>(7, 8));
    EXPECT_TRUE(m.mMoved);
    EXPECT_EQ(m.mHistory, (std::deque<Coord2d<float>>{{0, 0}, {1, 2}, {3, 4}, {5, 6}}));
    // Defaults of what the element leaves out.
    EXPECT_EQ(m.mButtons, 1);
    EXPECT_FLOAT_EQ(path.viewport_scale, 1.0f);
    ASSERT_EQ(path.points.size(), 1u);
    EXPECT_EQ(path.points[0].is_snap, 1);
    EXPECT_EQ(path.points[0].is_helper, 0);
    EXPECT_EQ(path.points[0].mbut, 2);
    EXPECT_EQ(path.points[0].type, 2);
    EXPECT_EQ(path.string_seed, 77u);
    EXPECT_FLOAT_EQ(path.first_frame_string.mass[0], 5.0f);
}

TEST(TindraStroke, ParticleCountGrowsOnlyForDocumentsOfOlderWriters)
{
    struct Row
    {
        QString versionAttribute;
        int expected;
    };
    Row const rows[] = {{"", 6}, {"0", 6}, {"152", 6}, {"399", 6}, {"400", 5}, {"401", 5}};
    for (Row const& row : rows) {
        TindraPainter painter;
        QTemporaryDir dir;
        QString const file = dir.path() + "/v.tpa";
        QString const version = row.versionAttribute.isEmpty() ? QString() : " tindra_version='" + row.versionAttribute + "'";
        write_document(file, "<layer type='VECTOR'" + version + ">" + path_xml("", kMouse, "<p/>", part_num(5))
                                 + "</layer>");
        ASSERT_TRUE(FileFormatTindra(&painter).Load(file)) << row.versionAttribute.toStdString();
        auto* const layer = dynamic_cast<LayerEditable*>(painter.Manager().GetLayerAt(0));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(path_part_num(*layer->mpPath), row.expected) << "tindra_version " << row.versionAttribute.toStdString();
        EXPECT_NE(QString::fromUtf8(FileFormatTindra(&painter).ArtworkXml()).indexOf(QRegularExpression("tindra_version='([4-9]\\d\\d|\\d{4,})'")), -1);
    }
}

TEST(TindraStroke, ParticlesPastTheStateAndStopsPastNineDoNotOverflow)
{
    QString particles;
    for (int i = 0; i < 400; ++i)
        particles += QString("<p x='%1'/>").arg(i);
    QString gradient = "<palette type='GRADIENT'><gradient usetime='1' timeval='2.5'>";
    for (int i = 0; i < 12; ++i)
        gradient += QString("<color active='1' val='#0000%1'/>").arg(i + 10, 2, 10, QChar('0'));
    gradient += "</gradient></palette>";
    TindraPainter painter;
    EditorPath path;
    FileFormatTindra(&painter).LoadPath(&path, parse(path_xml("", kMouse, "", "", "", gradient, particles)), 400);
    EXPECT_FLOAT_EQ(path.first_frame_string.x[300], 300.0f);
    EXPECT_TRUE(path.paint_params.use_gradient);
    ASSERT_EQ(path.paint_params.gradient.mColors.size(), 9u);
    EXPECT_EQ(path.paint_params.gradient.mColors[8], QColor("#000018"));
    EXPECT_FLOAT_EQ(path.paint_params.gradient.mTimeValue, 2.5f);
}

TEST(TindraStroke, BrokenStrokesStopTheLoadWithTheirMessage)
{
    struct Row
    {
        char const* what;
        QString xml;
        std::string message;
    };
    QString const noPress = "<first_frame_mouse><pos/><pos_prev/><pos_release/></first_frame_mouse>";
    Row const rows[] = {
        {"no string state", "<path><first_frame_mouse/></path>", "Load(): error: missing <first_frame_string> tag"},
        {"no pointer", "<path><first_frame_string/></path>", "Load(): error: missing <first_frame_mouse> tag"},
        {"no press", path_xml("", noPress, "", ""), "error: missing <pos_press> tag"},
        {"unknown strings parameter", path_xml("", kMouse, "", "<param name='StringsParameterIds::NOPE' value='1'/>"),
         "parameter with name 'StringsParameterIds::NOPE' not found"},
        {"bad strings value", path_xml("", kMouse, "", "<param name='StringsParameterIds::PART_NUM' value='many'/>"),
         "invalid value 'many' for parameter 'StringsParameterIds::PART_NUM'"},
        {"colour palette without colour", path_xml("", kMouse, "", "", "", "<palette type='color'/>"),
         "error: missing <color> tag"},
    };
    for (Row const& row : rows) {
        TindraPainter painter;
        EditorPath path;
        try {
            FileFormatTindra(&painter).LoadPath(&path, parse(row.xml), 400);
            ADD_FAILURE() << row.what << ": no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_EQ(error.what(), row.message) << row.what;
        }
    }
    // An unknown brush parameter is passed over.
    TindraPainter painter;
    EditorPath path;
    EXPECT_TRUE(FileFormatTindra(&painter).LoadPath(
        &path, parse(path_xml("", kMouse, "", "", "<param name='BrushTindraParameterIds::NOPE' value='x'/>")), 400));
}

TEST(TindraDocument, UsualResolutionsSurviveSaveAndLoadCycles)
{
    for (float const dpi : {72.0f, 96.0f, 150.0f, 300.0f, 600.0f}) {
        TindraArtworkFixture a;
        a.manager.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        a.painter.GetCanvasRef().mDpi = dpi;
        for (int cycle = 0; cycle < 3; ++cycle) {
            QString const path = a.Save("dpi.tpa");
            TindraPainter target;
            ASSERT_TRUE(FileFormatTindra(&target).Load(path));
            EXPECT_EQ(target.GetCanvasRef().mDpi, dpi) << "dpi " << dpi << " cycle " << cycle;
            a.painter.GetCanvasRef().mDpi = target.GetCanvasRef().mDpi;
        }
    }
    EXPECT_EQ(FileFormatTindra::DotsPerMeter(72.0f), 2835);
}

TEST(TindraDocument, SaveReplacesTheFileOnlyWhenComplete)
{
    TindraArtworkFixture a;
    a.manager.AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    QString const path = a.Save("keep.tpa");
    QByteArray const before = read_file(path);
    ASSERT_FALSE(before.isEmpty());
    // A layer picture the encoder cannot take: the save fails at that step.
    QImage work(kSide, kSide, QImage::Format_RGB16);
    try {
        FileFormatTindra(&a.painter).Save(path, &work);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Can not save layer image.");
    }
    EXPECT_EQ(read_file(path), before);
    QStringList const left = QDir(a.folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter("keep").size(), 1) << left.join(",").toStdString();
    try {
        QImage good = a.Work();
        FileFormatTindra(&a.painter).Save(a.folder.Path("missing/folder/x.tpa"), &good);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Can not create the file.");
    }
}

TEST(TindraDocument, OversizedOrMismatchedPicturesAndHugeDocumentsAreRefused)
{
    struct Row
    {
        char const* what;
        std::function<void(QString const&)> write;
    };
    Row const rows[] = {
        {"picture of another size",
         [](QString const& p) { write_document(p, "<layer type='BITMAP'/>", {{"layer0.png", png_of(Qt::red, 8)}}); }},
        {"no picture at all",
         [](QString const& p) { write_document(p, "<layer type='BITMAP'/>", {{"layer0.png", "not a picture"}}); }},
        {"too many layers",
         [](QString const& p) {
             QString layers;
             for (int i = 0; i <= ArtworkLimits::kMaxLayers; ++i)
                 layers += "<layer type='fluid'/>";
             write_document(p, layers);
         }},
    };
    for (Row const& row : rows) {
        TindraArtworkFixture a;
        QString const path = a.folder.Path("bad.tpa");
        row.write(path);
        EXPECT_FALSE(FileFormatTindra(&a.painter).Load(path)) << row.what;
    }
    // A picture number beyond the layers is passed over.
    TindraArtworkFixture a;
    QString const path = a.folder.Path("seven.tpa");
    write_document(path, "<layer type='BITMAP'/>",
                   {{"layer0.png", png_of(QColor(0, 0, 255))}, {"layer7.png", png_of(Qt::red)}});
    ASSERT_TRUE(FileFormatTindra(&a.painter).Load(path));
    // ColorA8 holds blue first.
    EXPECT_EQ(pixel_of(a.manager.GetLayerAt(0)), ColorA8(255, 0, 0, 255));
}

// Every file of the folder is refused or read without harm.
TEST(TindraDocument, BrokenFilesFolderIsRefusedOrReadSafely)
{
    QDir const folder(qEnvironmentVariable("VELLORA_SOURCE_DIR") + "/tests/data/tindra_broken");
    QStringList const names = folder.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << folder.path().toStdString();
    for (QString const& name : names) {
        TindraArtworkFixture a;
        QString path = folder.filePath(name);
        // A bare text is the "artwork.xml" of a container made here.
        if (name.endsWith(".xml")) {
            path = a.folder.Path("doc.tpa");
            write_zip(path, {{"artwork.xml", read_file(folder.filePath(name))}, {"layer0.png", png_of(Qt::green)}});
        }
        bool loaded = false;
        try {
            loaded = FileFormatTindra(&a.painter).Load(path);
        } catch (std::runtime_error const& error) {
            EXPECT_STRNE(error.what(), "") << name.toStdString();
        }
        EXPECT_LE(a.manager.GetLayersCount(), 4) << name.toStdString();
        if (name.startsWith("refused_"))
            EXPECT_FALSE(loaded) << name.toStdString();
    }
}
