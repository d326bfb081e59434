#pragma once

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/transparent_tiles.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

class QThread;
struct ImageOneFrame_PixelsIndicesIterator;

// The raster of the painting core: premultiplied 8-bit pixels in the byte
// order blue, green, red, alpha (QImage::Format_ARGB32_Premultiplied), rows
// without gaps, a dirty box and "updated" listeners that each run on the
// thread they were registered for.
//
// The buffer is allocated for the full size; a smaller working size (only
// the canvas uses one) is packed from the start of the buffer and is what
// every clamp uses. The fields are the image's interface: owners write the
// working size, scale, opacity and fill colour directly.
//
// Pixels, sizes and dirty state have no lock; their owner guards them. The
// listener list has its own recursive "Callbacks_mutex".
class Image
{
public:
    using UpdatedCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, BoundingBox<int> const>;
    using UpdatedCallback = std::function<void(BoundingBox<int> const)>;

    Image(int width, int height);
    Image();
    // A blank image of other's geometry and state, sharing its listeners:
    // pixels are not copied but left transparent black.
    Image(Image const& other);
    // Takes the pixels and state of other (Swap); other keeps its listeners.
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image& operator=(Image const&) = delete;
    virtual ~Image();

    // All sizes become width x height, every pixel transparent black, scale
    // 1, fill colour transparent black; listeners hear of the whole new box.
    // The new buffer is allocated before anything changes: a size that does
    // not fit (negative, or more than INT_MAX pixels) or a failed
    // allocation throws std::bad_alloc and leaves the image as it was.
    void Resize(int width, int height);

    static QImage::Format GetQImageFormat() { return QImage::Format_ARGB32_Premultiplied; }
    static unsigned GetGLFormat() { return 0x80E1; } // GL_BGRA
    static unsigned GetGLType() { return 0x1401; }   // GL_UNSIGNED_BYTE

    // None of the writers below calls Update; the caller reports the change.
    // Boxes and offsets are not clamped: they must lie inside the image(s).

    // Every pixel of the buffer, also beyond a reduced working size; sets
    // the fill colour.
    void Fill(ColorA8 color);
    void FillBBox(BoundingBox<int> const& box, ColorA8 color);
    // colorA where (x / cell + y / cell) is odd, colorB where even, over the
    // working size; the fill colour becomes transparent black.
    void FillChessboard(int cell, ColorA8 colorA, ColorA8 colorB);
    // Clamped: points outside the working size are skipped.
    void DrawLine(int x0, int y0, int x1, int y1, ColorA8 color);
    void DrawRectangle(int x, int y, int w, int h, ColorA8 color);

    // This image's pixel count, as one block, and other's fill colour.
    void CopyFrom(Image const& other);
    // The box, addressed with this image's working width in both images.
    void CopyBBoxFrom(Image const& other, BoundingBox<int> const& box);
    // The pixels of box that lie outside keep, as CopyBBoxFrom.
    void CopyBBoxFromOutside(Image const& other, BoundingBox<int> const& box, BoundingBox<int> const& keep);
    // Pixel (x0 + i, y0 + j) from other's (offset.x + i, offset.y + j).
    void CopyBBoxFromOffset(Image const& other, Coord2d<int> offset, BoundingBox<int> const& box);
    void CopyIndicesFrom(Image const& other, ImageOneFrame_PixelsIndicesIterator const* pixels);
    // Exchanges pixels, sizes, scale, opacity, fill colour and dirty state;
    // listener lists stay with their images and nobody is called.
    void Swap(Image& other);
    // The same between images of one geometry, leaving the sizes and scale
    // untouched: readers of a canvas's size take no lock while another
    // thread hands a composite over.
    void SwapContents(Image& other);

    // The smallest box of the working size holding every pixel with alpha
    // above 0; a transparent image gives (full width, full height, 0, 0),
    // which holds no pixel, and an image without pixels the empty box.
    BoundingBox<int> GetNonTransparentBBox() const;
    bool IsTransparent() const;
    std::ostream& Print(std::ostream& os) const;

    // Straight to premultiplied and back, over the whole buffer; alpha stays.
    void PremultiplyAlpha();
    void UnpremultiplyAlpha();

    // Blends src into this image over box (this image's coordinates) with the
    // mode and src's opacity, rows split over an OpenMP team. The box is
    // clipped so that nothing outside either image is touched.
    void Mix_BBox(Image const* src, ColorMixMode::Enum mode, BoundingBox<int> const& box);
    // The same at the pixels an index list names, in list order.
    void Mix_Iterator(Image const* src, ColorMixMode::Enum mode, ImageOneFrame_PixelsIndicesIterator const* pixels);
    // Mix_BBox leaving out the parts of box where src holds only transparent
    // pixels, which change nothing in any mode: the same pixels, less read.
    // The tiles src keeps (KeepTransparentTiles) are learned on the way, on
    // the calling thread; a source without them is mixed whole.
    void Mix_BBoxSkippingTransparent(Image const* src, ColorMixMode::Enum mode, BoundingBox<int> const& box);

    // A record of which tiles of the working picture are transparent, for
    // mixing this image into others; made when missing (or of another size),
    // false when there is no memory for it. Call it where nobody else uses
    // the image. Every writer here and Update forget the tiles they touch.
    bool KeepTransparentTiles();
    // What was learned of the tiles goes, as pixels written without a report
    // ask for (those learned painted stay: mixed whole, any tile gives the
    // same bits).
    void ForgetTransparentTiles();

    // Reports that the pixels of box changed: clamps it to the working size,
    // grows the dirty box by it and calls the listeners with the clamped box,
    // those of the calling thread (or of any thread) before returning. A box
    // without pixels changes and calls nothing.
    void Update(BoundingBox<int> box);
    void ResetUpdate();
    // Registers a listener for thread (CALLBACKS_ANY_THREAD: whichever thread
    // updates). With call_now it hears the whole image box at once. The
    // handle silences it (mDisabled) in every list sharing the record.
    std::weak_ptr<UpdatedCallbacks::Callback> AddUpdatedCallback(QThread* thread, UpdatedCallback const& callback,
                                                                 bool call_now);
    // other's listener list becomes a copy of this one, sharing the records.
    void CopyCallbacksTo(Image& other) const;
    // A stamp that changes whenever Update reports pixels or the pixels are
    // exchanged, unique among all images: whoever keeps something made of
    // the pixels compares it instead of watching the listeners.
    std::uint64_t GetVersion() const { return mVersion.load(std::memory_order_acquire); }

    ColorA8* mpPixels = nullptr;
    int mCount = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mFullWidth = 0;
    int mFullHeight = 0;
    float mScale = 1.0f;
    float mOpacity = 1.0f;
    ColorA8 mFillColor;
    BoundingBox<int> mUpdatedBBox;
    bool mUpdated = false;
    UpdatedCallbacks mUpdatedCallbacks;

private:
    void NewVersion();

    // Learned by mixers reading the image, hence mutable; thread-safe.
    mutable TransparentTiles mTransparentTiles;

    std::atomic<std::uint64_t> mVersion{0};
};

inline std::ostream& operator<<(std::ostream& os, Image const& image)
{
    return image.Print(os);
}
