#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <map>

#include "fileformats/file_format.h"

class ArtworkLayerCreator;
class CoronaFields;
class LayerBitmap;
class PainterInterface;
class QImage;
class Settings;

// The Corona artwork document (".lum"): a zip container holding
// "artwork.xml" (canvas, the bitmap and Corona layers with their field sets
// and palettes, the animation timeline and the final-render settings), the
// picture of every layer of the bitmap family as "layer<position>.png" and
// the composited "canvas.png". Wet and editable layers get a picture but no
// description.
//
// Loading appends the described layers after those the artwork has and
// gives each the picture it was saved with. Nothing in the program opens or
// saves this document yet; it runs on the caller's thread with the painter
// paused and takes no lock of its own.
class FileFormatCorona : public FileFormat
{
public:
    // Timeline frames a document may set, each way from 0.
    static constexpr int kMaxFrame = 1000000;
    // Guides a document may ask for in either direction.
    static constexpr int kMaxGuides = 999;

    // Neither is owned. Without a layer creator, loaded layers are appended
    // through the layer manager, without an undo action.
    explicit FileFormatCorona(PainterInterface* painter, ArtworkLayerCreator* layers = nullptr);

    // "lum"
    static QString GetExtension();

    // Writes the document through a temporary file beside path that replaces
    // path only when complete. work is an image of the canvas size every
    // picture passes through. Throws std::runtime_error naming the failed step.
    void Save(QString const& path, QImage* work);
    // The text of "artwork.xml" for the artwork as it is now, the render path
    // made relative to folder when it lies inside it.
    QByteArray ArtworkXml(QString const& folder) const;

    // Sets the artwork up for the document: setup is handed the stored canvas
    // size and a step that loads the document into the fresh artwork, which
    // it runs once the artwork of that size is there (the painter's new
    // artwork set-up does). False, with problem saying why, for a document
    // whose canvas is unusable, before setup is called; otherwise what Load
    // gave. Exceptions of Load leave it.
    using ArtworkSetup = std::function<void(float width, float height, std::function<void()> const& load)>;
    bool Open(QString const& path, ArtworkSetup const& setup, QString* problem = nullptr);

    // LoadTimeline, SetupLayers, LoadLayerImages and LoadFinalRender, then the
    // current layer's update; false as soon as one of the first three fails.
    bool Load(QString const& path);
    bool LoadTimeline(QString const& path);
    bool SetupLayers(QString const& path);
    bool LoadLayerImages(QString const& path);
    bool LoadFinalRender(QString const& path);
    // Applies a Corona layer element (tiling, field set, keyframes, palette)
    // to the layer's field set and the painter; a null element changes
    // nothing. Throws std::runtime_error for a missing part of the palette.
    bool SetupCoronaLayer(CoronaFields* fields, QDomElement const& element);

    // The parts of loading that need no container. The settings object has
    // the group "final_render" open.
    void ApplyTimeline(QDomElement const& root);
    static void ApplyFinalRender(QDomElement const& element, QString const& folder, ::Settings& settings);

    // The canvas resolution as the pictures store it: dots per inch times
    // 39.37..., truncated.
    static int StoredDotsPerMeter(float dotsPerInch);

private:
    // The parsed "artwork.xml" of the document: the one Load holds for its
    // steps when the path is its own, else read anew. False when it cannot
    // be read or parsed.
    bool ReadDocument(QString const& path, QDomDocument& document) const;

    PainterInterface* mpPainter;
    ArtworkLayerCreator* mpLayers;
    // While Load runs: its document, parsed once for all its steps (a
    // document of a hundred thousand keyframes takes most of a second).
    QString mHeldPath;
    QDomDocument mHeldDocument;
    // The layers the last SetupLayers made, by the position they were saved at.
    std::map<int, LayerBitmap*> mLoaded;
};
