#pragma once

#include <QImage>
#include <QMutex>

#include <atomic>
#include <memory>

#include "common/painter/layers/layer.h"
#include "parameters/color_a.h"
#include "parameters/owner_alive.h"

class Image;

// A layer that owns a picture as large as the artwork canvas (border
// included) and a thumbnail of it, at most 56 pixels on its longer side,
// for the layers panel. Every concrete layer class derives from it.
class LayerBitmap : public Layer
{
    Q_OBJECT

public:
    // A transparent picture of width x height.
    LayerBitmap(int width, int height, int id);
    // An empty 0 x 0 picture and a 1 x 1 thumbnail.
    explicit LayerBitmap(int id);
    ~LayerBitmap() override;

    // Thumbnail and picture to width x height; the picture becomes
    // transparent and is announced whole.
    void Resize(int width, int height);

    // False, leaving out alone, outside the picture.
    bool GetPixel(int x, int y, ColorA8& out) const;
    // The colour-tracing colour at (x, y), premultiplied: a weighted mean of
    // the window the setting "palette/tracing_size" chooses.
    ColorA8 GetTracingColor(int x, int y) const;

    void Update() override;
    // Scales the picture so that the old artwork area (without the old
    // border) lands on the new one. Throws std::runtime_error for a border
    // that leaves no old artwork area or a size below 1, std::bad_alloc when
    // the copy cannot be allocated; the layer is unchanged then.
    void Resize(int width, int height, bool scale, int oldBorder, int newBorder) override;
    void MergeFrom(Layer* other) override;
    void UpdateAll() override;
    void UpdateRegion(BoundingBox<int> const& box) override;
    void CopyFrom(Layer* other) override;
    LayerType::Enum GetType() const override;
    bool UpdateParameters() override;

    // Transparent black, announced whole.
    virtual void Clear();
    // Point-samples the picture into the thumbnail, with the referential
    // badge when the layer is referential.
    virtual void UpdateThumbnail();

    // The picture and its thumbnail, lent out: the layer owns both (mImage,
    // mThumbnail) and only it sets these.
    Image* mpImage = nullptr;
    Image* mpThumbnail = nullptr;
    // Set by the picture's change listener, taken by Update, which a repaint
    // thread may run while the layer's own thread listens.
    std::atomic<bool> mThumbnailDirty{false};

    // The thumbnail as a picture, from any thread: the layer's thread writes
    // the thumbnail under the same lock while the layers list reads it.
    QImage CopyThumbnail() const;

    // Thumbnail size for a picture: the longer side 56 pixels. With atLeastOne
    // (construction) each side is at least 1; a 0 x 0 picture gives 1 x 1
    // with it and 0 x 0 without.
    static void ThumbnailSize(int width, int height, bool atLeastOne, int& tw, int& th);
    // Draws a premultiplied badge into the thumbnail's top-right corner.
    static void DrawBadge(Image* thumbnail, Image const* badge);

protected:
    void Init(int width, int height);
    void SetupCallbacks();

    mutable QMutex mThumbnailMutex;

private:
    std::unique_ptr<Image> mImage;
    std::unique_ptr<Image> mThumbnail;
    // The picture's and the parameters' changes reach the layer's thread as
    // posted calls, which may arrive after the layer is gone.
    OwnerAlive<LayerBitmap> mAlive{this};
};
