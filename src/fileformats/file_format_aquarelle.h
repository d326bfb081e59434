#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "fileformats/file_format.h"

class ArtworkLayerCreator;
class Canvas;
class LayerFluid;
class LayerManager;
class PainterInterface;
class QImage;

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

    PainterInterface* mpPainter;
    ArtworkLayerCreator* mpLayers;
    // Where the layers of the current load start: the layers the artwork had before.
    int mFirstLoadedPosition = 0;
    QString mProblem;
};
