#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "fileformats/file_format.h"
#include "fluid/fluid_plane_view.h"

class ArtworkLayerCreator;
class Canvas;
class Image;
class LayerFluid;
class LayerManager;
class PainterInterface;
class QImage;
class ReplacingFile;

// What a document holds, as the writer reads it: the text of "artwork.xml",
// the resolution, per stored layer its picture and planes (count values
// each), the composited canvas and the paper texture's file.
struct ArtworkContent
{
    struct Layer
    {
        Image const* picture = nullptr;
        std::int32_t const* flow = nullptr;
        float const* midA = nullptr;
        int count = 0;
    };
    QByteArray xml;
    float dpi = 0.0f;
    std::vector<Layer> layers;
    Image const* canvas = nullptr;
    QString paperFile;
};

// The sizes of what a snapshot of an artwork holds: the pictures (the stored
// layers', then the canvas), the planes of each stored layer, and the bytes
// of the sheet's two planes of the current layer.
struct SnapshotShape
{
    std::vector<std::pair<int, int>> pictures;
    std::vector<int> planes;
    std::size_t sheetFlowBytes = 0;
    std::size_t sheetMidABytes = 0;

    bool operator==(SnapshotShape const& other) const
    {
        return pictures == other.pictures && planes == other.planes && sheetFlowBytes == other.sheetFlowBytes
               && sheetMidABytes == other.sheetMidABytes;
    }
    bool operator!=(SnapshotShape const& other) const { return !(*this == other); }
};

// The content copied out of the artwork, so that it can be written on
// another thread while the artwork goes on changing.
struct ArtworkSnapshot
{
    // Buffers of the shape, every page touched: made on any thread, so that
    // the copy itself only copies.
    explicit ArtworkSnapshot(SnapshotShape const& shape);
    ~ArtworkSnapshot();
    ArtworkSnapshot(ArtworkSnapshot const&) = delete;
    ArtworkSnapshot& operator=(ArtworkSnapshot const&) = delete;

    // Puts the sheet's planes, copied as the sheet lays them out, into the
    // current layer's; on the writing thread, before the content is written.
    void Finish();

    SnapshotShape shape;
    // Points into the members below.
    ArtworkContent content;
    std::vector<std::unique_ptr<Image>> pictures;
    std::vector<std::vector<std::int32_t>> flows;
    std::vector<std::vector<float>> midAs;
    // The stored layer whose planes are on the sheet, -1 when none, and
    // the sheet's planes word for word, with views of them in its layout.
    int sheetLayer = -1;
    std::vector<std::uint32_t> sheetFlow;
    std::vector<std::uint32_t> sheetMidA;
    FluidPlaneView sheetFlowView;
    FluidPlaneView sheetMidAView;
    bool finished = false;
};

// The program's artwork document (".vel"): a zip container holding
// "artwork.xml" (canvas, paper, layer list), for every wet layer its picture
// and its Flow and MidA planes as typed arrays, the composited "canvas.png"
// and a copy of the paper texture. Only wet layers are stored; their entries
// and the active position are numbered among the stored layers, so a stack
// with other layers reloads each wet layer with its own data.
//
// Save and Load run on the caller's thread with the painter paused and take
// no lock of their own.
class FileFormatAquarelle : public FileFormat
{
public:
    // Neither is owned. Without a layer creator, loaded layers are appended
    // through the layer manager, without an undo action.
    explicit FileFormatAquarelle(PainterInterface* painter, ArtworkLayerCreator* layers = nullptr);

    // "vel"
    static QString GetExtension();

    // Writes the artwork to path through a temporary file in the same folder,
    // which is read back whole and then renamed over path: a failure leaves
    // an existing file as it was. scratch is an ARGB32 image of the canvas
    // size that every picture passes through (its content is overwritten; a
    // null one throws std::bad_alloc). The entries are compressed on all
    // threads. Throws std::runtime_error with the failed step's text.
    void Save(QString const& path, QImage* scratch);

    // Painter thread, between passes: copies what Save would write, except
    // that the current wet layer's planes are read from the sheet as they
    // stand rather than after drying it; the sheet and the layers are left
    // untouched. Null while the sheet's picture is held back (the next pass
    // draws it); throws as Save does when there is no artwork. Copies into
    // buffers, the ones given when they have the artwork's shape.
    std::unique_ptr<ArtworkSnapshot> TakeSnapshot(std::unique_ptr<ArtworkSnapshot> buffers = {}) const;
    // What a snapshot of the artwork as it is now needs; cheap.
    SnapshotShape GetSnapshotShape() const;
    // Writes a snapshot as Save writes the artwork, on any thread. commit,
    // when given, replaces ReplacingFile::Commit (false fails the write).
    static void SaveSnapshot(ArtworkSnapshot& snapshot, QString const& path, QImage* scratch,
                             std::function<bool(ReplacingFile&)> const& commit = {});

    // Reads the document into the painter's artwork (set up beforehand at
    // the document's size). The text, the container's entries and their
    // sizes are checked before anything changes: a document that is refused
    // there returns false (or throws "Invalid layer dimensions") with the
    // artwork untouched.
    bool Load(QString const& path);
    // Why the last Load returned false, with the figures, where a bound of
    // the reader refused the document (an entry that unpacks past what its
    // layer can hold, a layer picture beyond ArtworkLimits); empty otherwise.
    QString const& GetProblem() const { return mProblem; }

    // The parts of Load.
    bool LoadArtworkXml(QString const& path);
    bool LoadLayerFiles(QString const& path);
    // Decodes the picture into the layer's image from its top-left corner;
    // dotsPerMeterX, when given, receives the picture's horizontal
    // resolution. False for data that is no picture, an empty one or one
    // beyond ArtworkLimits.
    bool LoadLayerImage(LayerFluid* layer, QByteArray const& data, int* dotsPerMeterX);
    // Adopts the paper picture into the user's "Papers" folder (an identical
    // file there is reused) and points the paper parameter at it. name is
    // data from the file: only a plain file stem made of it is used.
    bool ImportPaper(QByteArray const& picture, QString const& name);

    // The text of "artwork.xml" for the painter's artwork as it is now.
    QByteArray ArtworkXml() const;

    // The stem the paper picture of a document is stored under: name without
    // folders, control characters and leading dots, at most 100 characters,
    // "paper" when nothing is left.
    static QString PaperStem(QString const& name);

private:
    // A layer entry of the container: its place in the container, its name's
    // suffix, the layer it fills (null for one that names no layer) and what
    // reading it gave.
    struct LayerEntry
    {
        int index = 0;
        QString name;
        QString suffix;
        LayerFluid* layer = nullptr;
        bool ok = true;
        int dotsPerMeter = 0;
        bool midaRead = false;
        // Why the entry did not read, where a bound refused it.
        QString problem;
    };

    // Reads the entries of one layer, in the container's order, through a
    // reader of its own; an entry that fails and those after it stay not ok.
    void ReadLayerEntries(QString const& path, std::vector<LayerEntry*> const& entries);
    // LoadLayerImage without the image's change notification.
    bool DecodeLayerImage(LayerFluid* layer, QByteArray const& data, int* dotsPerMeterX);
    bool CheckDocument(QString const& path, QByteArray& xml);
    bool CheckEntries(QString const& path, int layerCount, int newLayers);
    void WriteArchive(QString const& path, QImage* scratch);
    static void WriteArchive(ArtworkContent const& artwork, QString const& path, QImage* scratch);
    // Pointers into the painter's artwork as it is now.
    ArtworkContent LiveContent() const;

    PainterInterface* mpPainter;
    ArtworkLayerCreator* mpLayers;
    // Where the layers of the current load start: the layers the artwork had before.
    int mFirstLoadedPosition = 0;
    QString mProblem;
};
