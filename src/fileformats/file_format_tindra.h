#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

#include <map>

#include "fileformats/file_format.h"

class ArtworkLayerCreator;
class BoundingBoxEditor;
class EditorPath;
class LayerBitmap;
class PainterInterface;
class QImage;

// The Tindra painter document (".tpa"): a zip container holding
// "artwork.xml" (canvas and the bitmap and editable layers, an editable one
// with its stroke and its two box editors), the picture of every layer of
// the bitmap family as "layer<position>.png" and the composited
// "canvas.png". Wet and Corona layers get a picture but no description.
//
// Loading appends the described layers after those the artwork has and
// gives each the picture it was saved with, wherever the stack starts.
class FileFormatTindra : public FileFormat
{
public:
    // The tindra_version this writer stores. Readers add one to the particle
    // count of strokes from before it (older writers stored one less).
    static constexpr int kFormatVersion = 400;
    // A stroke with more control points than this is refused.
    static constexpr int kMaxPathPoints = 1 << 18;

    // Neither is owned. Without a layer creator, loaded layers are appended
    // through the layer manager, without an undo action.
    explicit FileFormatTindra(PainterInterface* painter, ArtworkLayerCreator* layers = nullptr);

    // "tpa"
    static QString GetExtension();

    // Writes the document through a temporary file beside path that replaces
    // path only when complete. work is an image of the canvas size every
    // picture passes through. Throws std::runtime_error naming the failed step.
    void Save(QString const& path, QImage* work);
    // The text of "artwork.xml" for the artwork as it is now.
    QByteArray ArtworkXml() const;

    // LoadLayers, LoadLayerImages, then the current layer's update; false
    // as soon as one of the two fails. Stroke errors throw.
    bool Load(QString const& path);
    bool LoadLayers(QString const& path);
    // Surface scale and the two axis scales; 1 for each one missing.
    static void LoadBoundingBoxEditor(BoundingBoxEditor* editor, QDomElement const& element);
    bool LoadLayerImages(QString const& path);
    // Reads a path element into the stroke; a null element changes nothing.
    // version is the layer's tindra_version. Throws std::runtime_error for a
    // missing part, an unknown strings parameter or a value not accepted.
    bool LoadPath(EditorPath* path, QDomElement const& element, int version);

private:
    PainterInterface* mpPainter;
    ArtworkLayerCreator* mpLayers;
    // The layers the last LoadLayers made, by the position they were saved at.
    std::map<int, LayerBitmap*> mLoaded;
};
