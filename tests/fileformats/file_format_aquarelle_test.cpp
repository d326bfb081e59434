#include <gtest/gtest.h>

#include <QDataStream>
#include <QDomDocument>
#include <QImageReader>

#include <cstring>
#include <random>

#include "artwork_file_support.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/core/text_utils.h"
#include "message_capture.h"
#include "planted_link.h"

namespace {

// The reference artwork: 6 x 4 pixels, a wet layer, a bitmap layer (not
// stored) and a second wet layer, which is current.
struct ReferenceArtwork
{
    ArtworkFolder folder;
    ArtworkFilePainter painter{6, 4};
    LayerFluid* wash = nullptr;
    LayerFluid* glaze = nullptr;

    ReferenceArtwork()
    {
        use_paper(painter, folder.WritePaper("Rough.png"));
        auto* params = painter.Params().mParameters.get();
        params->GetColor(FluidParameterIds::mPaperColor)->mValue = ColorA8(0x30, 0x20, 0x10, 0xff);
        params->GetFloat(FluidParameterIds::renderPaperMultiplier)->SetOutputValue(0.5f);
        params->GetFloat(FluidParameterIds::mPaperScale)->SetOutputValue(1.5f);

        wash = painter.mArtwork.AddWetLayer();
        wash->SetName("Wash");
        wash->SetOpacity(0.85f);
        painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        glaze = painter.mArtwork.AddWetLayer();
        glaze->SetName("a\"b<c");
        glaze->SetVisible(false);
        glaze->SetLocked(true);
        glaze->SetBlendingMode(ColorMixMode::MULTIPLY);
        painter.Manager().SelectLayer(glaze->GetId(), true);
        Paint(wash, 1);
        Paint(glaze, 2);
    }

    // A picture and planes that differ pixel by pixel (opaque or clear, so
    // the straight-alpha round trip of the picture is exact).
    static void Paint(LayerFluid* layer, int seed)
    {
        Image* image = layer->mpImage;
        for (int i = 0; i < image->mWidth * image->mHeight; ++i) {
            bool const opaque = (i + seed) % 3 != 0;
            image->mpPixels[i] = opaque ? ColorA8((i * 7 + seed) & 0xff, (i * 13) & 0xff, seed * 40, 255)
                                        : ColorA8(0, 0, 0, 0);
            layer->mpMidA[i] = float(i) * 10.25f + float(seed);
            layer->mpFlow[i] = i * 1000 - 7 * seed;
        }
    }

    QImage Scratch() { return QImage(6, 4, QImage::Format_ARGB32); }
};

TEST(ArtworkDocument, ExactArtworkXmlOfTheReferenceArtwork)
{
    ReferenceArtwork reference;
    QByteArray const expected = "<?xml version='1.0' encoding='UTF-8'?>\n"
                                "<aquarelle_artwork version='152'>\n"
                                "\t<canvas width='6' height='4' units='0' safe_boundary='0'/>\n"
                                "\t<paper name='Rough' bg_color='#ff102030' visibility='1' texture_strength='0.5' "
                                "scale='1.5'/>\n"
                                "\t<layers active_pos='1'>\n"
                                "\t\t<layer aquarelle_version='152' type='FLUID' width='6' height='4' opacity='0.85' "
                                "visibility='1' blending_mode='NORMAL' filename='layer0.png' name='Wash' locked='0'/>\n"
                                "\t\t<layer aquarelle_version='152' type='FLUID' width='6' height='4' opacity='1' "
                                "visibility='0' blending_mode='MULTIPLY' filename='layer1.png' "
                                "name='a&amp;quot;b&amp;lt;c' locked='1'/>\n"
                                "\t</layers>\n"
                                "</aquarelle_artwork>\n";
    EXPECT_EQ(FileFormatAquarelle(&reference.painter).ArtworkXml(), expected);
}

TEST(ArtworkDocument, NumbersColoursAndWithoutCurrentLayer)
{
    ArtworkFilePainter painter(4, 4);
    painter.GetCanvasRef().mWidth = 1234567.0f;
    painter.GetCanvasRef().mHeight = 2480.0f;
    painter.GetCanvasRef().mBorder = 12;
    painter.GetCanvasRef().mUnits = Units::INCHES;
    QString const xml = QString::fromUtf8(FileFormatAquarelle(&painter).ArtworkXml());
    EXPECT_TRUE(xml.contains("<canvas width='1.23457e+06' height='2480' units='2' safe_boundary='12'/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<layers active_pos='-1'>\n\t</layers>")) << xml.toStdString();
}

TEST(ArtworkDocument, EntriesInOrderCommentAndResolutionOfThePictures)
{
    ReferenceArtwork reference;
    reference.painter.GetCanvasRef().mDpi = 300.0f;
    QString const path = reference.folder.Path("sea.vel");
    QImage scratch = reference.Scratch();
    FileFormatAquarelle(&reference.painter).Save(path, &scratch);

    EXPECT_EQ(zip_entry_names(path), QStringList({"artwork.xml", "layer0.png", "layer0_mida.dat", "layer0_flow.dat",
                                                  "layer1.png", "layer1_mida.dat", "layer1_flow.dat", "canvas.png",
                                                  "paper.png"}));
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    EXPECT_EQ(zip.getComment(), QString("Created in Vellora"));
    zip.close();

    auto const entries = read_zip(path);
    EXPECT_EQ(entries[0].second, FileFormatAquarelle(&reference.painter).ArtworkXml());
    for (int index : {1, 4, 7}) {
        QImage const picture = QImage::fromData(entries[index].second, "PNG");
        ASSERT_FALSE(picture.isNull()) << entries[index].first.toStdString();
        EXPECT_EQ(picture.size(), QSize(6, 4));
        EXPECT_EQ(picture.dotsPerMeterX(), 11811);
        EXPECT_EQ(picture.dotsPerMeterY(), 11811);
    }
    // The MidA plane as a FLOAT array, the Flow plane as an INT array.
    QByteArray const mida = entries[2].second;
    EXPECT_EQ(mida.size(), 8 + 24 * 8);
    EXPECT_EQ(mida.left(8), QByteArray::fromHex("464C4F41" "00000018"));
    EXPECT_EQ(entries[3].second.size(), 8 + 24 * 4);
    EXPECT_EQ(entries[3].second.left(4), QByteArray("INTE"));
    EXPECT_EQ(entries[8].second, read_file(reference.folder.Path("Rough.png")));
}

TEST(ArtworkDocument, FilePassesUnzipTestAndItsXmlPassesXmllint)
{
    ReferenceArtwork reference;
    QString const path = reference.folder.Path("check.vel");
    QImage scratch = reference.Scratch();
    FileFormatAquarelle(&reference.painter).Save(path, &scratch);

    auto const [unzipCode, unzipOutput] = run_program("unzip", {"-t", path});
    EXPECT_EQ(unzipCode, 0) << unzipOutput.toStdString();
    EXPECT_TRUE(unzipOutput.contains("No errors detected")) << unzipOutput.toStdString();

    QString const xmlPath = reference.folder.Path("artwork.xml");
    write_file(xmlPath, read_zip(path)[0].second);
    auto const [lintCode, lintOutput] = run_program("xmllint", {"--noout", xmlPath});
    EXPECT_EQ(lintCode, 0) << lintOutput.toStdString();
    EXPECT_TRUE(lintOutput.isEmpty()) << lintOutput.toStdString();
}

TEST(ArtworkDocument, SaveThenLoadRestoresLayersPicturesAndBitExactPlanes)
{
    ReferenceArtwork reference;
    reference.painter.GetCanvasRef().mDpi = 72.0f;
    QString const path = reference.folder.Path("round.vel");
    QImage scratch = reference.Scratch();
    FileFormatAquarelle(&reference.painter).Save(path, &scratch);

    // A fresh artwork of the document's size, as the open flow sets it up.
    ArtworkFilePainter loaded(6, 4);
    ASSERT_TRUE(FileFormatAquarelle(&loaded).Load(path));
    LayerManager& manager = loaded.Manager();
    ASSERT_EQ(manager.GetLayersCount(), 2);
    LayerFluid* const originals[2] = {reference.wash, reference.glaze};
    for (int position = 0; position < 2; ++position) {
        auto* const layer = dynamic_cast<LayerFluid*>(manager.GetLayerAt(position));
        LayerFluid* const original = originals[position];
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetName(), original->GetName());
        EXPECT_FLOAT_EQ(layer->GetOpacity(), original->GetOpacity());
        EXPECT_EQ(layer->IsVisible(), original->IsVisible());
        EXPECT_EQ(layer->IsLocked(), original->IsLocked());
        EXPECT_EQ(layer->GetBlendingMode(), original->GetBlendingMode());
        int const pixels = 24;
        EXPECT_EQ(std::memcmp(layer->mpImage->mpPixels, original->mpImage->mpPixels, pixels * 4), 0);
        EXPECT_EQ(std::memcmp(layer->mpMidA, original->mpMidA, pixels * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(layer->mpFlow, original->mpFlow, pixels * sizeof(std::int32_t)), 0);
    }
    EXPECT_EQ(manager.GetCurrentLayerIndex(), 1);
    // 72 dots per inch went out as 2834 dots per metre.
    EXPECT_FLOAT_EQ(loaded.GetCanvasRef().mDpi, float(double(2834.0f) * 0.0254));
    auto* params = loaded.Params().mParameters.get();
    EXPECT_FLOAT_EQ(params->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue, 0.5f);
    EXPECT_FLOAT_EQ(params->GetFloat(FluidParameterIds::mPaperScale)->mValue, 1.5f);
    EXPECT_EQ(params->GetColor(FluidParameterIds::mPaperColor)->mValue, ColorA8(0x30, 0x20, 0x10, 0xff));
    // The paper was adopted into the data folder under its stem.
    QString const adopted = QString::fromStdString(params->GetString(FluidParameterIds::mPaperFilename)->mValue);
    EXPECT_EQ(adopted, reference.folder.Path("data/Papers/Rough.png"));
    EXPECT_EQ(read_file(adopted), read_file(reference.folder.Path("Rough.png")));
}

TEST(ArtworkDocument, APaperLinkPlantedInTheDataFolderIsNeverWrittenThrough)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        ReferenceArtwork reference;
        QString const path = reference.folder.Path("round.vel");
        QImage scratch = reference.Scratch();
        FileFormatAquarelle(&reference.painter).Save(path, &scratch);
        QString const papers = reference.folder.Path("data/Papers");
        QDir(papers).removeRecursively();
        PlantedLink const link(papers + "/Rough.png", kind);
        ASSERT_TRUE(link.Planted());

        MessageCapture messages;
        ArtworkFilePainter loaded(6, 4);
        ASSERT_TRUE(FileFormatAquarelle(&loaded).Load(path));
        EXPECT_TRUE(link.Untouched());
        QString const adopted = QString::fromStdString(
            loaded.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue);
        if (kind == PlantedLink::Dangling) {
            // The link holds the paper's own name: refused, and said so.
            ASSERT_TRUE(messages.WaitFor(1));
            QString const text = messages.Messages()[0].text;
            EXPECT_TRUE(text.contains("Rough.png") && text.contains("link")) << text.toStdString();
            EXPECT_NE(adopted, papers + "/Rough.png");
        } else {
            // The name is taken by the link, so the paper lands beside it.
            EXPECT_EQ(adopted.toStdString(), (papers + "/Rough 02.png").toStdString());
            EXPECT_FALSE(QFileInfo(adopted).isSymLink());
            EXPECT_EQ(read_file(adopted), read_file(reference.folder.Path("Rough.png")));
        }
    }
}

TEST(ArtworkDocument, SaveReplacesAnExistingFileAndLeavesNoTemporary)
{
    ReferenceArtwork reference;
    QString const path = reference.folder.Path("again.vel");
    write_file(path, "an older artwork");
    QFile::Permissions const own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, own));
    QImage scratch = reference.Scratch();
    FileFormatAquarelle(&reference.painter).Save(path, &scratch);
    EXPECT_EQ(zip_entry_names(path).size(), 9);
    // The replacement keeps the old file's permissions.
    EXPECT_EQ(QFile::permissions(path), own);
    EXPECT_EQ(QDir(reference.folder.dir.path()).entryList(QDir::Files | QDir::Hidden).filter("again").size(), 1);
}

TEST(ArtworkDocument, FailedSaveLeavesTheOldFileWhole)
{
    struct Row
    {
        char const* what;
        std::function<void(ReferenceArtwork&)> breakIt;
        char const* message;
    };
    Row const rows[] = {
        {"paper file vanished", [](ReferenceArtwork& r) { use_paper(r.painter, r.folder.Path("gone.png")); },
         "Can not open the paper file."},
    };
    for (Row const& row : rows) {
        ReferenceArtwork reference;
        QString const path = reference.folder.Path("keep.vel");
        QImage scratch = reference.Scratch();
        FileFormatAquarelle(&reference.painter).Save(path, &scratch);
        QByteArray const before = read_file(path);
        row.breakIt(reference);
        try {
            FileFormatAquarelle(&reference.painter).Save(path, &scratch);
            ADD_FAILURE() << row.what << ": no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), row.message) << row.what;
        }
        EXPECT_EQ(read_file(path), before) << row.what;
        QStringList const left = QDir(reference.folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.filter("keep").size(), 1) << row.what << ": " << left.join(",").toStdString();
    }
}

TEST(ArtworkDocument, SaveIntoAFolderThatCannotTakeItSaysSo)
{
    ReferenceArtwork reference;
    QImage scratch = reference.Scratch();
    try {
        FileFormatAquarelle(&reference.painter).Save(reference.folder.Path("missing/folder/x.vel"), &scratch);
        FAIL() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Can not create the file.");
    }
}

} // namespace
