#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <vector>

#include "artwork_file_support.h"
#include "common/core/text_utils.h"
#include "crafted_png.h"
#include "message_capture.h"

namespace {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A document of a 6 x 4 artwork with one wet layer, as the writer makes it,
// taken apart into its entries so that a test can break one.
struct Document
{
    ArtworkFolder folder;
    Entries entries;

    explicit Document(int layers = 1)
    {
        ArtworkFilePainter painter(6, 4);
        use_paper(painter, folder.WritePaper("Rough.png"));
        for (int i = 0; i < layers; ++i) {
            LayerFluid* const layer = painter.mArtwork.AddWetLayer();
            for (int p = 0; p < 24; ++p) {
                layer->mpImage->mpPixels[p] = ColorA8(10 * i, 20, 30, p % 2 ? 255 : 0);
                layer->mpMidA[p] = float(p + 100 * i);
                layer->mpFlow[p] = p * 3 + i;
            }
        }
        QImage scratch(6, 4, QImage::Format_ARGB32);
        QString const path = folder.Path("source.vel");
        FileFormatAquarelle(&painter).Save(path, &scratch);
        entries = read_zip(path);
    }

    QByteArray& Entry(QString const& name)
    {
        for (auto& entry : entries) {
            if (entry.first == name)
                return entry.second;
        }
        entries.emplace_back(name, QByteArray());
        return entries.back().second;
    }

    void Remove(QString const& name)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](auto const& e) { return e.first == name; }),
                      entries.end());
    }

    void ReplaceInXml(QString const& from, QString const& to)
    {
        QByteArray& xml = Entry("artwork.xml");
        xml = QString::fromUtf8(xml).replace(from, to).toUtf8();
    }

    QString Write(QString const& name = "doc.vel")
    {
        QString const path = folder.Path(name);
        write_zip(path, entries);
        return path;
    }
};

// A typed array's bytes with the given tag and count and n elements of 8 or 4 bytes.
QByteArray array_bytes(char const* tag, qint32 count, int elements, int elementSize)
{
    QByteArray bytes(tag, 4);
    QDataStream(&bytes, QIODevice::Append) << count;
    bytes.append(QByteArray(elements * elementSize, '\0'));
    return bytes;
}

// What a loaded artwork looks like, to tell whether a refused load changed it.
struct Snapshot
{
    int layers;
    ColorA8 background;
    std::string paper;
    float scale;

    explicit Snapshot(ArtworkFilePainter& painter)
        : layers(painter.Manager().GetLayersCount())
        , background(painter.Manager().GetBackgroundColor())
        , paper(painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue)
        , scale(painter.Params().mParameters->GetFloat(FluidParameterIds::mPaperScale)->mValue)
    {
    }

    bool operator==(Snapshot const& o) const
    {
        return layers == o.layers && background == o.background && paper == o.paper && scale == o.scale;
    }
};

// The outcome of a load: "true", "false" or the exception's text.
std::string load_outcome(ArtworkFilePainter& painter, QString const& path)
{
    try {
        return FileFormatAquarelle(&painter).Load(path) ? "true" : "false";
    } catch (std::runtime_error const& error) {
        return error.what();
    }
}

TEST(ArtworkLoading, BrokenFilesAreRefusedWithoutChangingTheArtwork)
{
    struct Row
    {
        char const* what;
        std::function<QString(Document&)> make;
        std::string outcome;
    };
    Row const rows[] = {
        {"not a zip", [](Document& d) { write_file(d.folder.Path("x.vel"), "plain text, no container"); return d.folder.Path("x.vel"); }, "false"},
        {"empty file", [](Document& d) { write_file(d.folder.Path("x.vel"), ""); return d.folder.Path("x.vel"); }, "false"},
        {"container cut in half",
         [](Document& d) {
             QByteArray const whole = read_file(d.Write());
             write_file(d.folder.Path("cut.vel"), whole.left(whole.size() / 2));
             return d.folder.Path("cut.vel");
         },
         "false"},
        {"no artwork.xml", [](Document& d) { d.Remove("artwork.xml"); return d.Write(); }, "false"},
        {"directory that claims more entries than it holds",
         [](Document& d) {
             QByteArray bytes = read_file(d.Write());
             int const end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
             bytes[end + 8] = bytes[end + 10] = char(0x60);
             bytes[end + 9] = bytes[end + 11] = char(0xea);
             write_file(d.folder.Path("count.vel"), bytes);
             return d.folder.Path("count.vel");
         },
         "false"},
        {"directory entry with a long extra field",
         [](Document& d) {
             QString const path = d.Write();
             QuaZip zip(path);
             zip.open(QuaZip::mdAdd);
             QuaZipNewInfo info("notes.txt");
             info.extraGlobal = QByteArray(8000, '\x01');
             QuaZipFile file(&zip);
             file.open(QIODevice::WriteOnly, info);
             file.write("x");
             file.close();
             zip.close();
             return path;
         },
         "false"},
        {"text that does not parse", [](Document& d) { d.Entry("artwork.xml") = "<aquarelle_artwork><canvas"; return d.Write(); }, "false"},
        {"no canvas", [](Document& d) { d.ReplaceInXml("<canvas", "<kanvas"); return d.Write(); }, "false"},
        {"no layers", [](Document& d) { d.ReplaceInXml("layers", "strata"); return d.Write(); }, "false"},
        {"no paper", [](Document& d) { d.ReplaceInXml("<paper", "<papyrus"); return d.Write(); }, "false"},
        {"layer width 0", [](Document& d) { d.ReplaceInXml("width='6' height='4' opacity", "width='0' height='4' opacity"); return d.Write(); },
         "Invalid layer dimensions"},
        {"layer wider than the canvas", [](Document& d) { d.ReplaceInXml("width='6' height='4' opacity", "width='7' height='4' opacity"); return d.Write(); },
         "Invalid layer dimensions"},
        {"layer height past 2^31", [](Document& d) { d.ReplaceInXml("height='4' opacity", "height='4294967300' opacity"); return d.Write(); },
         "true"},
        {"more layers than allowed",
         [](Document& d) {
             QString many;
             for (int i = 0; i <= ArtworkLimits::kMaxLayers; ++i)
                 many += "<layer type='FLUID'/>";
             d.ReplaceInXml("\t</layers>", many + "\t</layers>");
             return d.Write();
         },
         "false"},
        {"text beyond the size bound", [](Document& d) { d.Entry("artwork.xml").append(QByteArray(ArtworkLimits::kMaxXmlBytes, ' ')); return d.Write(); }, "false"},
        {"MidA cut short", [](Document& d) { d.Entry("layer0_mida.dat").chop(20); return d.Write(); }, "false"},
        {"Flow with trailing bytes", [](Document& d) { d.Entry("layer0_flow.dat").append("xyz"); return d.Write(); }, "false"},
        {"MidA tagged as INT", [](Document& d) { d.Entry("layer0_mida.dat") = array_bytes("INTE", 24, 24, 4); return d.Write(); }, "false"},
        {"MidA count past the plane", [](Document& d) { d.Entry("layer0_mida.dat") = array_bytes("FLOA", 25, 25, 8); return d.Write(); }, "false"},
        {"MidA tag and half a count", [](Document& d) { d.Entry("layer0_mida.dat") = QByteArray("FLOA\0\0", 6); return d.Write(); }, "false"},
        {"picture that is no picture", [](Document& d) { d.Entry("layer0.png") = "\x89PNG but not really"; return d.Write(); }, "false"},
        {"picture of 40000 x 40000",
         [](Document& d) {
             // A PNG header claiming the size; the pixels never come.
             QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
             QDataStream(&png, QIODevice::Append) << quint32(40000) << quint32(40000);
             png.append(QByteArray::fromHex("0806000000"));
             d.Entry("layer0.png") = png;
             return d.Write();
         },
         "false"},
        {"other suffix with content", [](Document& d) { d.Entry("layer0.txt") = "notes"; return d.Write(); }, "false"},
    };
    for (Row const& row : rows) {
        Document document;
        QString const path = row.make(document);
        ArtworkFilePainter painter(6, 4);
        Snapshot const before(painter);
        EXPECT_EQ(load_outcome(painter, path), row.outcome) << row.what;
        if (row.outcome != "true") {
            EXPECT_TRUE(Snapshot(painter) == before) << row.what << ": the artwork changed";
        }
    }
}

// The pictures are decoded into the layers themselves where they can be: one
// of the layer's size whose data breaks off leaves nothing of itself there,
// and one of another size still lands in the layer's corner.
TEST(ArtworkLoading, LayerPicturesThatBreakOffOrDifferInSize)
{
    // Cut inside the pixel data and inside its checksum.
    for (int keep : {-12, -16, -20}) {
        Document cut;
        QByteArray& png = cut.Entry("layer0.png");
        int const end = png.indexOf("IEND");
        ASSERT_GT(end, 0);
        png.truncate(end + keep);
        ArtworkFilePainter cutPainter(6, 4);
        EXPECT_EQ(load_outcome(cutPainter, cut.Write()), "false") << keep;
        ASSERT_EQ(cutPainter.Manager().GetLayersCount(), 1);
        Image const* const cutImage = static_cast<LayerFluid*>(cutPainter.Manager().GetLayerAt(0))->mpImage;
        for (int p = 0; p < 24; ++p)
            EXPECT_EQ(cutImage->mpPixels[p], ColorA8(0, 0, 0, 0)) << keep << ": " << p;
    }

    Document small;
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 128));
    QBuffer buffer(&small.Entry("layer0.png"));
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ArtworkFilePainter smallPainter(6, 4);
    ASSERT_EQ(load_outcome(smallPainter, small.Write()), "true");
    Image const* const smallImage = static_cast<LayerFluid*>(smallPainter.Manager().GetLayerAt(0))->mpImage;
    // The straight colour as a layer holds it: premultiplied, the words of the picture's order.
    ColorA8 const corner = word_to_color(color_to_word(premultiply(word_to_color(qRgba(200, 100, 50, 128)))));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(smallImage->mpPixels[y * 6 + x], x < 3 && y < 2 ? corner : ColorA8(0, 0, 0, 0)) << x << "," << y;
}

// A zip bomb or an oversized layer picture said only "Unable to load the
// artwork."; the bound that refused it is now told with its figures.
TEST(ArtworkLoading, ABoundThatRefusesADocumentSaysWhichWithItsFigures)
{
    struct Row
    {
        char const* what;
        std::function<void(Document&)> make;
        QStringList words; // empty: no reason to give
    };
    // A 6 x 4 layer's picture may unpack to 24 * 8 bytes and a megabyte.
    Row const rows[] = {
        {"layer picture unpacking past its bound",
         [](Document& d) { d.Entry("layer0.png") = QByteArray(3 << 20, '\0'); },
         {"\"layer0.png\"", "3,145,728 bytes", "1,048,768 bytes", "6 x 4 layer"}},
        {"layer picture of 100000 x 100000",
         [](Document& d) { d.Entry("layer0.png") = png_declaring(100000, 100000); },
         {"\"layer0.png\"", "100000 x 100000 pixels", "32768 pixels a side", "134,217,728 pixels"}},
        {"picture that is no picture", [](Document& d) { d.Entry("layer0.png") = "\x89PNG but not really"; }, {}},
        {"sound document", [](Document&) {}, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Document document;
        row.make(document);
        QString const path = document.Write();
        ArtworkFilePainter painter(6, 4);
        FileFormatAquarelle reader(&painter);
        bool const loaded = reader.Load(path);
        EXPECT_EQ(loaded, std::string(row.what) == "sound document");
        if (row.words.isEmpty())
            EXPECT_EQ(reader.GetProblem(), QString());
        for (QString const& word : row.words)
            EXPECT_TRUE(reader.GetProblem().contains(word)) << reader.GetProblem().toStdString();
    }
}

TEST(ArtworkLoading, LayerNumbersThatFitNoLayerArePassedOver)
{
    for (char const* name : {"layer4294967295.png", "layer99999999999.png", "layer7.png", "layer1_mida.dat"}) {
        Document document;
        document.Entry(name) = "whatever it holds";
        ArtworkFilePainter painter(6, 4);
        EXPECT_EQ(load_outcome(painter, document.Write()), "true") << name;
        EXPECT_EQ(painter.Manager().GetLayersCount(), 1) << name;
    }
}

TEST(ArtworkLoading, LayerElementDecisionTable)
{
    struct Row
    {
        char const* layer;
        int layers;
    };
    Row const rows[] = {
        {"<layer type='FLUID'/>", 1},
        {"<layer type='fluid'/>", 1},
        {"<layer type='Fluid' width='6' height='4'/>", 1},
        {"<layer type='BITMAP'/>", 0},
        {"<picture type='FLUID'/>", 1},
        {"", 0},
    };
    for (Row const& row : rows) {
        Document document;
        document.Entry("artwork.xml") = QString("<?xml version='1.0' encoding='UTF-8'?>\n<a>"
                                                "<canvas width='6' height='4'/><paper/><layers>%1</layers></a>")
                                            .arg(row.layer)
                                            .toUtf8();
        ArtworkFilePainter painter(6, 4);
        EXPECT_EQ(load_outcome(painter, document.Write()), "true") << row.layer;
        EXPECT_EQ(painter.Manager().GetLayersCount(), row.layers) << row.layer;
    }
}

TEST(ArtworkLoading, DefaultsOfMissingAttributes)
{
    Document document;
    document.Entry("artwork.xml") = "<?xml version='1.0' encoding='UTF-8'?>\n<a>"
                                    "<canvas width='6' height='4'/><paper/>"
                                    "<layers><layer type='FLUID' opacity='x' visibility='maybe'/></layers></a>";
    ArtworkFilePainter painter(6, 4);
    ASSERT_EQ(load_outcome(painter, document.Write()), "true");
    Layer* const layer = painter.Manager().GetLayerAt(0);
    EXPECT_FLOAT_EQ(layer->GetOpacity(), 1.0f);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_EQ(layer->GetBlendingMode(), ColorMixMode::NORMAL);
    EXPECT_EQ(layer->GetName(), "");
    // Without colours the background and the paper are transparent black.
    EXPECT_EQ(painter.Manager().GetBackgroundColor(), ColorA8(0, 0, 0, 0));
    auto* params = painter.Params().mParameters.get();
    EXPECT_TRUE(params->GetBool(FluidParameterIds::mPaperVisible)->mValue);
    EXPECT_FLOAT_EQ(params->GetFloat(FluidParameterIds::mPaperScale)->mValue, 1.0f);
    EXPECT_EQ(params->GetColor(FluidParameterIds::mPaperColor)->mValue, ColorA8(0, 0, 0, 0));
}

TEST(ArtworkLoading, CanvasAndPaperColoursAreApplied)
{
    // The fluid controller shows the paper colour as the background, so both
    // carry the same colour here.
    Document document;
    document.ReplaceInXml("<canvas", "<canvas bg_color='#80102030'");
    document.ReplaceInXml("bg_color='#", "bg_color='#80102030' x='#");
    ArtworkFilePainter painter(6, 4);
    ASSERT_EQ(load_outcome(painter, document.Write()), "true");
    process_events_until([] { return false; }, 50);
    EXPECT_EQ(painter.Manager().GetBackgroundColor(), ColorA8(0x30, 0x20, 0x10, 0x80));
    EXPECT_EQ(painter.Params().mParameters->GetColor(FluidParameterIds::mPaperColor)->mValue,
              ColorA8(0x30, 0x20, 0x10, 0x80));
}

TEST(ArtworkLoading, ActivePositionOutsideTheLayersKeepsTheLastOneCurrent)
{
    for (char const* active : {"-1", "3", "x"}) {
        Document document(3);
        QByteArray& xml = document.Entry("artwork.xml");
        xml = QString::fromUtf8(xml)
                  .replace(QRegularExpression("active_pos='-?\\d+'"), QString("active_pos='%1'").arg(active))
                  .toUtf8();
        ArtworkFilePainter painter(6, 4);
        ASSERT_EQ(load_outcome(painter, document.Write()), "true") << active;
        int const expected = QString(active) == "x" ? 0 : 2;
        EXPECT_EQ(painter.Manager().GetCurrentLayerIndex(), expected) << active;
    }
}

// Each switch of the current layer loads the wet engine and takes the undo
// snapshot; the open switched to every layer it made, still empty, and then
// to the stored current one.
TEST(ArtworkLoading, OpeningSwitchedToEveryLayerItMade)
{
    struct Case
    {
        char const* active;
        int current;
        int switches;
    };
    // The first layer becomes current as the stack's only one.
    for (Case const c : {Case{"0", 0, 1}, Case{"1", 1, 2}, Case{"2", 2, 2}, Case{"-1", 2, 2}}) {
        Document document(3);
        QByteArray& xml = document.Entry("artwork.xml");
        xml = QString::fromUtf8(xml)
                  .replace(QRegularExpression("active_pos='-?\\d+'"), QString("active_pos='%1'").arg(c.active))
                  .toUtf8();
        ArtworkFilePainter painter(6, 4);
        std::vector<int> switchedTo;
        painter.Manager().AddCurrentLayerChangedDirectCallback([&](int id) { switchedTo.push_back(id); }, false);
        ASSERT_EQ(load_outcome(painter, document.Write()), "true") << c.active;
        EXPECT_EQ(painter.Manager().GetCurrentLayerIndex(), c.current) << c.active;
        EXPECT_EQ(int(switchedTo.size()), c.switches) << c.active;
        ASSERT_FALSE(switchedTo.empty()) << c.active;
        EXPECT_EQ(switchedTo.back(), painter.Manager().GetCurrentLayerId()) << c.active;
    }
}

TEST(ArtworkLoading, PlanesThatDoNotReadAreClearedOrRebuiltFromThePicture)
{
    // Count one short of the plane: cleared, and the load goes on.
    {
        Document document;
        document.Entry("layer0_mida.dat") = array_bytes("FLOA", 23, 23, 8);
        document.Entry("layer0_flow.dat") = array_bytes("INTE", 0, 0, 4);
        ArtworkFilePainter painter(6, 4);
        ASSERT_EQ(load_outcome(painter, document.Write()), "true");
        auto* layer = dynamic_cast<LayerFluid*>(painter.Manager().GetLayerAt(0));
        for (int p = 0; p < 24; ++p) {
            EXPECT_EQ(layer->mpMidA[p], 0.0f);
            EXPECT_EQ(layer->mpFlow[p], 0);
        }
    }
    // No MidA entry, or one too short for its tag: MidA from the picture's alpha.
    for (bool present : {false, true}) {
        Document document;
        if (present)
            document.Entry("layer0_mida.dat") = "FL";
        else
            document.Remove("layer0_mida.dat");
        ArtworkFilePainter painter(6, 4);
        ASSERT_EQ(load_outcome(painter, document.Write()), "true");
        auto* layer = dynamic_cast<LayerFluid*>(painter.Manager().GetLayerAt(0));
        std::vector<float> expected(layer->mpMidA, layer->mpMidA + 24);
        layer->SetMidAFromImageAlpha();
        EXPECT_EQ(std::memcmp(expected.data(), layer->mpMidA, 24 * sizeof(float)), 0);
        EXPECT_GT(layer->mpMidA[1], 0.0f);
        EXPECT_EQ(layer->mpMidA[0], 0.0f);
        // The flow plane came from the document.
        EXPECT_EQ(layer->mpFlow[5], 15);
    }
}

TEST(ArtworkLoading, NamesWithQuotesAndEntitiesComeBack)
{
    for (char const* name : {"a\"b<c", "it's > R&D", "plain", "Fön ☂"}) {
        ArtworkFolder folder;
        ArtworkFilePainter painter(6, 4);
        use_paper(painter, folder.WritePaper());
        painter.mArtwork.AddWetLayer()->SetName(name);
        QImage scratch(6, 4, QImage::Format_ARGB32);
        FileFormatAquarelle(&painter).Save(folder.Path("n.vel"), &scratch);
        ArtworkFilePainter loaded(6, 4);
        ASSERT_TRUE(FileFormatAquarelle(&loaded).Load(folder.Path("n.vel")));
        EXPECT_EQ(loaded.Manager().GetLayerAt(0)->GetName(), name);
    }
}

TEST(ArtworkLoading, StackWithOtherLayersReloadsEveryWetLayerWithItsOwnData)
{
    ArtworkFolder folder;
    ArtworkFilePainter painter(6, 4);
    use_paper(painter, folder.WritePaper());
    painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
    LayerFluid* const wet = painter.mArtwork.AddWetLayer();
    wet->mpFlow[3] = 77;
    QImage scratch(6, 4, QImage::Format_ARGB32);
    FileFormatAquarelle(&painter).Save(folder.Path("mixed.vel"), &scratch);
    EXPECT_TRUE(zip_entry_names(folder.Path("mixed.vel")).contains("layer0_flow.dat"));

    ArtworkFilePainter loaded(6, 4);
    ASSERT_TRUE(FileFormatAquarelle(&loaded).Load(folder.Path("mixed.vel")));
    ASSERT_EQ(loaded.Manager().GetLayersCount(), 1);
    EXPECT_EQ(dynamic_cast<LayerFluid*>(loaded.Manager().GetLayerAt(0))->mpFlow[3], 77);
}

TEST(ArtworkLoading, PaperIsAdoptedOnceAndNumberedWhenItDiffers)
{
    ArtworkFolder folder;
    auto paperBytes = [&](QColor color) { return read_file(folder.WritePaper("p.png", color)); };
    QString const papers = folder.Path("data/Papers/");
    auto adopt = [&](QByteArray const& picture, QString const& name) {
        ArtworkFilePainter painter(6, 4);
        EXPECT_TRUE(FileFormatAquarelle(&painter).ImportPaper(picture, name));
        return QString::fromStdString(
            painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue);
    };
    QByteArray const first = paperBytes(Qt::red), second = paperBytes(Qt::green), third = paperBytes(Qt::blue);
    EXPECT_EQ(adopt(first, "Rough"), papers + "Rough.png");
    EXPECT_EQ(adopt(first, "Other name"), papers + "Rough.png");
    EXPECT_EQ(adopt(second, "Rough"), papers + "Rough 02.png");
    EXPECT_EQ(adopt(third, "Rough"), papers + "Rough 03.png");
    EXPECT_EQ(QDir(papers).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(read_file(papers + "Rough 02.png"), second);
}

TEST(ArtworkLoading, PaperNameFromTheFileNeverLeavesThePapersFolder)
{
    struct Row
    {
        char const* name;
        char const* stem;
    };
    Row const rows[] = {
        {"../../evil", "evil"},
        {"/etc/cron.d/job", "job"},
        {"..\\..\\win", "win"},
        {"..", "paper"},
        {".hidden", "hidden"},
        {"", "paper"},
        {"tab\there\n", "tabhere"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(FileFormatAquarelle::PaperStem(row.name), QString(row.stem)) << row.name;

    Document document;
    document.ReplaceInXml("name='Rough'", "name='../../../escaped'");
    ArtworkFilePainter painter(6, 4);
    ASSERT_EQ(load_outcome(painter, document.Write()), "true");
    EXPECT_TRUE(QFileInfo::exists(document.folder.Path("data/Papers/escaped.png")));
    EXPECT_FALSE(QFileInfo::exists(document.folder.Path("escaped.png")));
    EXPECT_FALSE(QFileInfo::exists(document.folder.Path("../escaped.png")));
}

TEST(ArtworkLoading, PaperThatIsNoPictureIsNotAdopted)
{
    Document document;
    document.Entry("paper.png") = "#!/bin/sh\necho not a picture\n";
    ArtworkFilePainter painter(6, 4);
    std::string const before = painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue;
    ASSERT_EQ(load_outcome(painter, document.Write()), "true");
    EXPECT_EQ(painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue, before);
    EXPECT_FALSE(QDir(document.folder.Path("data/Papers")).exists() &&
                 !QDir(document.folder.Path("data/Papers")).entryList(QDir::Files).isEmpty());
}

TEST(ArtworkLoading, APaperTooLargeToLoadIsNotAdoptedAndTheUserIsToldWhy)
{
    Document document;
    document.Entry("paper.png") = png_declaring(10000, 10000);
    ArtworkFilePainter painter(6, 4);
    std::string const before = painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue;
    MessageCapture messages;
    ASSERT_EQ(load_outcome(painter, document.Write()), "true");
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.Messages()[0].text,
              "The artwork's paper is too large to load (10000 x 10000 pixels); the current paper is kept.");
    EXPECT_EQ(painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue, before);
    QDir const papers(document.folder.Path("data/Papers"));
    EXPECT_TRUE(!papers.exists() || papers.entryList(QDir::Files).isEmpty()) << papers.entryList().join(", ").toStdString();
}

TEST(ArtworkContainer, ParseArtworkInfoTable)
{
    struct Row
    {
        char const* canvas;
        bool ok;
        float width;
        int units;
        int boundary;
        float sampling;
        char const* problem;
    };
    char const* const damaged = "The file is not an artwork document, or it is damaged.";
    Row const rows[] = {
        {"<canvas width='2480' height='3508' units='1' safe_boundary='20' sampling='2'/><layers/>", true, 2480, 1, 20, 2,
         ""},
        {"<canvas width='100' height='50'/><layers/>", true, 100, 0, 0, 1, ""},
        {"<canvas width='0' height='50' units='2' safe_boundary='3' sampling='4'/><layers/>", false, 0, 2, 3, 4,
         "The canvas size is invalid (0 x 50 pixels)."},
        {"<canvas width='abc' height='50'/><layers/>", false, 0, 0, 0, 1, "The canvas size is invalid (abc x 50 pixels)."},
        {"<canvas width='-5' height='50'/><layers/>", false, 0, 0, 0, 1, "The canvas size is invalid (-5 x 50 pixels)."},
        {"<canvas width='1e9' height='50'/><layers/>", false, 0, 0, 0, 1, "The canvas is too large (1e9 x 50 pixels)."},
        {"<canvas width='inf' height='50'/><layers/>", false, 0, 0, 0, 1, "The canvas size is invalid (inf x 50 pixels)."},
        {"<canvas width='30000' height='30000'/><layers/>", false, 0, 0, 0, 1,
         "The canvas is too large (30000 x 30000 pixels)."},
        {"<canvas width='100' height='50' safe_boundary='25'/><layers/>", false, 0, 0, 25, 1,
         "The safe boundary is invalid (25 pixels)."},
        {"<canvas width='100' height='50' safe_boundary='-1'/><layers/>", false, 0, 0, -1, 1,
         "The safe boundary is invalid (-1 pixels)."},
        {"<canvas width='100' height='50' units='9' sampling='0'/><layers/>", true, 100, 0, 0, 1, ""},
        {"<canvas width='100' height='50'/>", false, 100, 0, 0, 1, damaged},
        {"<canvas width='100'/><layers/>", false, 0, -7, -7, -7, damaged},
    };
    for (Row const& row : rows) {
        QByteArray const xml = QString("<aquarelle_artwork>%1</aquarelle_artwork>").arg(row.canvas).toUtf8();
        float size[2] = {0, 0};
        int layers = -7, boundary = -7, units = -7;
        float sampling = -7;
        QString problem;
        EXPECT_EQ(FileFormat::ParseArtworkInfo(xml, size, &layers, &boundary, &units, &sampling, &problem), row.ok)
            << row.canvas;
        EXPECT_EQ(size[0], row.width) << row.canvas;
        EXPECT_EQ(units, row.units) << row.canvas;
        EXPECT_EQ(boundary, row.boundary) << row.canvas;
        EXPECT_EQ(sampling, row.sampling) << row.canvas;
        EXPECT_EQ(problem, QString(row.problem)) << row.canvas;
    }
    QString problem;
    float size[2] = {0, 0};
    int layers = 0, boundary = 0, units = 0;
    float sampling = 0;
    EXPECT_FALSE(FileFormat::ParseArtworkInfo("<not xml", size, &layers, &boundary, &units, &sampling, &problem));
    EXPECT_EQ(problem, QString(damaged));
}

TEST(ArtworkContainer, ReadEntryAndRequiredChild)
{
    ArtworkFolder folder;
    QString const path = folder.Path("c.zip");
    write_zip(path, {{"a.txt", "first"}, {"b.txt", "bee"}, {"a.txt", "second"}});
    QByteArray data = "untouched";
    EXPECT_FALSE(FileFormat::ReadEntry(path, "missing", data));
    EXPECT_EQ(data, QByteArray("untouched"));
    EXPECT_FALSE(FileFormat::ReadEntry(path, "A.txt", data));
    EXPECT_TRUE(FileFormat::ReadEntry(path, "a.txt", data));
    EXPECT_EQ(data, QByteArray("second"));
    EXPECT_FALSE(FileFormat::ReadEntry(path, "b.txt", data, 2));
    write_file(folder.Path("plain.txt"), "not a zip");
    EXPECT_FALSE(FileFormat::ReadEntry(folder.Path("plain.txt"), "a.txt", data));

    QDomDocument document;
    document.setContent(QString("<root><paint_params/></root>"));
    EXPECT_EQ(FileFormat::GetRequiredChild(document.documentElement(), "paint_params").tagName(), "paint_params");
    try {
        FileFormat::GetRequiredChild(document.documentElement(), "palette");
        FAIL() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "error: missing <palette> tag");
    }
}

TEST(ArtworkContainer, ArtworkInfoAndPreviewOfASavedDocument)
{
    Document document(2);
    QString const path = document.Write();
    float size[2] = {0, 0};
    int layers = 0, boundary = -1, units = -1;
    float sampling = 0;
    ASSERT_TRUE(FileFormat::ReadArtworkInfo(path, size, &layers, &boundary, &units, &sampling));
    EXPECT_EQ(size[0], 6.0f);
    EXPECT_EQ(size[1], 4.0f);
    // Child nodes, the white space between the layer elements included.
    EXPECT_GE(layers, 2);
    EXPECT_EQ(FileFormat::LoadPreview(path).size(), QSize(6, 4));
    EXPECT_TRUE(FileFormat::LoadPreview(document.folder.Path("nothing.vel")).isNull());
}

} // namespace
