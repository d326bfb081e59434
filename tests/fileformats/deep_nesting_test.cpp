// Every reader of XML from outside, given a document nesting tens of
// thousands of elements: Qt's document reader recurses once per level, so
// such a file of a few kilobytes used to take the reading thread's stack
// with it. Each reader refuses it as it refuses any damaged file, and still
// reads a document as deep as a real one may be.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>

#include <functional>
#include <string>

#include "artwork_file_support.h"
#include "common/core/xml_document.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/painter/tools/brush_tindra.h"
#include "corona_file_support.h"
#include "fileformats/file_format_corona.h"
#include "fileformats/file_format_tindra.h"
#include "message_capture.h"
#include "test_support.h"

namespace {

// The text with levels of nested elements put before its last closing tag.
QByteArray nested_inside(QByteArray const& xml, int levels)
{
    int const end = xml.lastIndexOf("</");
    return xml.left(end) + QByteArray("<n>").repeated(levels) + QByteArray("</n>").repeated(levels) + xml.mid(end);
}

// The saved artwork with its document nested so.
void nest_document(QString const& path, int levels)
{
    auto entries = read_zip(path);
    for (auto& [name, bytes] : entries) {
        if (name == "artwork.xml")
            bytes = nested_inside(bytes, levels);
    }
    write_zip(path, entries);
}

class TindraArtworkPainter : public ArtworkFilePainter
{
public:
    TindraArtworkPainter() : ArtworkFilePainter(16, 16) {}
    BrushTindra* GetBrushTindra() override { return &mBrush; }
    BrushTindra mBrush;
};

template <class Format, class Painter>
QString saved(ArtworkFolder& folder, Painter& painter, QString const& name)
{
    QString const path = folder.Path(name);
    Image const* const image = painter.GetCanvas()->GetImage();
    QImage work(image->mFullWidth, image->mFullHeight, QImage::Format_ARGB32);
    Format(&painter).Save(path, &work);
    return path;
}

// "read", or what the reader said when it refused.
template <class Format, class Painter>
std::string load_outcome(Painter& painter, QString const& path)
{
    try {
        return Format(&painter).Load(path) ? "read" : "refused";
    } catch (std::exception const& error) {
        return std::string("refused: ") + error.what();
    }
}

} // namespace

TEST(DeepNesting, EveryXmlReaderRefusesADocumentNestedPastAnyRealDepthAndReadsARealOne)
{
    ArtworkFolder folder;
    QMainWindow window;
    QAction* const command = window.menuBar()->addMenu("&File")->addAction("&New...");
    command->setProperty("id", "menuFile_new");
    command->setProperty("name", "New");
    command->setProperty("show_in_pref", true);

    struct Row
    {
        char const* reader;
        // The outcome of reading the document nested so many levels deeper.
        std::function<std::string(int levels)> read;
        // A pattern of what it says when it refuses the deeper one.
        char const* refusal;
    };
    Row const rows[] = {
        {"artwork information",
         [&](int levels) {
             QByteArray const xml = nested_inside("<aquarelle_artwork><canvas width='8' height='6'/><layers/></aquarelle_artwork>", levels);
             float size[2] = {0, 0};
             int layers = 0, boundary = 0, units = 0;
             float sampling = 0;
             QString problem;
             bool const read =
                 FileFormat::ParseArtworkInfo(xml, size, &layers, &boundary, &units, &sampling, &problem);
             return read ? std::string("read") : "refused: " + problem.toStdString();
         },
         "refused: The file is not an artwork document, or it is damaged."},
        {"artwork",
         [&](int levels) {
             ArtworkFilePainter painter(6, 4);
             use_paper(painter, folder.WritePaper());
             painter.mArtwork.AddWetLayer();
             QString const path = saved<FileFormatAquarelle>(folder, painter, "wet.vel");
             nest_document(path, levels);
             ArtworkFilePainter reader(6, 4);
             return load_outcome<FileFormatAquarelle>(reader, path);
         },
         "refused"},
        {"Tindra artwork",
         [&](int levels) {
             TindraArtworkPainter painter;
             QString const path = saved<FileFormatTindra>(folder, painter, "lines.tpa");
             nest_document(path, levels);
             TindraArtworkPainter reader;
             return load_outcome<FileFormatTindra>(reader, path);
         },
         "refused"},
        {"Corona artwork",
         [&](int levels) {
             CoronaPainter painter(16, 12);
             QString const path = saved<FileFormatCorona>(folder, painter, "glow.lum");
             nest_document(path, levels);
             CoronaPainter reader(16, 12);
             return load_outcome<FileFormatCorona>(reader, path);
         },
         "refused"},
        {"keyboard set",
         [&](int levels) {
             KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
             manager.Init(window.menuBar());
             QString const path = folder.Path("keyboard_deep.xml");
             write_file(path, "<actions>"
                                  + nested_inside("<action id=\"menuFile_new\" shortcut=\"Ctrl+K\"></action>", levels)
                                  + "</actions>");
             MessageCapture messages;
             bool const read = manager.LoadSet(path);
             // The warning is posted to the event loop.
             messages.WaitFor(1, read ? 300 : 5000);
             std::string said;
             for (auto const& message : messages.Messages())
                 said += message.text.toStdString();
             if (read && manager.GetAction("menuFile_new")->GetShortcut() == "Ctrl+K" && said.empty())
                 return std::string("read");
             return "refused: " + said;
         },
         "refused: The keyboard shortcuts in '.*keyboard_deep.xml' cannot be used: elements nested deeper than 256 "
         "levels at line 1 column [0-9]+.\n\nThe default shortcuts are used instead."},
    };
    // Real documents nest a few levels; the nesting goes below their own.
    int const realDepth = kMaxXmlDepth - 8;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reader);
        EXPECT_EQ(row.read(realDepth), "read");
        std::string const refused = row.read(30000);
        QRegularExpression const said(QRegularExpression::anchoredPattern(row.refusal));
        EXPECT_TRUE(said.match(QString::fromStdString(refused)).hasMatch()) << refused;
    }
    reset_animation();
}
