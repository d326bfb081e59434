#include "common/painter/images/image.h"

#include "common/painter/images/image_mix.h"
#include "common/painter/images/image_one_frame.h"

#include <QThread>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <new>

namespace {

// Pixel buffers are aligned for the widest vector loads.
constexpr std::align_val_t kPixelAlignment{64};

// A zeroed buffer of width x height pixels, none for 0 pixels. Sizes that do
// not fit an int pixel count are refused like a failed allocation, so that
// every pixel number y * width + x stays an int.
ColorA8* allocate_pixels(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::bad_array_new_length();
    std::int64_t const count = std::int64_t(width) * std::int64_t(height);
    if (count > INT_MAX)
        throw std::bad_array_new_length();
    if (count == 0)
        return nullptr;
    std::size_t const bytes = std::size_t(count) * sizeof(ColorA8);
    void* const p = ::operator new[](bytes, kPixelAlignment);
    std::memset(p, 0, bytes);
    return static_cast<ColorA8*>(p);
}

void free_pixels(ColorA8* pixels)
{
    if (pixels)
        ::operator delete[](pixels, kPixelAlignment);
}

bool all_bytes_equal(ColorA8 c)
{
    return c.b == c.g && c.g == c.r && c.r == c.a;
}

std::atomic<std::uint64_t> gNextVersion{1};

void fill_span(ColorA8* p, std::size_t n, ColorA8 color)
{
    if (all_bytes_equal(color))
        std::memset(static_cast<void*>(p), color.b, n * sizeof(ColorA8));
    else
        std::fill_n(p, n, color);
}

} // namespace

Image::Image(int width, int height)
{
    NewVersion();
    Resize(width, height);
}

Image::Image()
{
    NewVersion();
}

Image::Image(Image const& other)
    : mpPixels(allocate_pixels(other.mFullWidth, other.mFullHeight))
    , mCount(other.mCount)
    , mWidth(other.mWidth)
    , mHeight(other.mHeight)
    , mFullWidth(other.mFullWidth)
    , mFullHeight(other.mFullHeight)
    , mScale(other.mScale)
    , mOpacity(other.mOpacity)
    , mFillColor(other.mFillColor)
    , mUpdatedBBox(other.mUpdatedBBox)
    , mUpdated(other.mUpdated)
    , mUpdatedCallbacks(other.mUpdatedCallbacks)
{
    NewVersion();
}

Image::Image(Image&& other) noexcept
{
    NewVersion();
    Swap(other);
}

Image& Image::operator=(Image&& other) noexcept
{
    Swap(other);
    return *this;
}

Image::~Image()
{
    free_pixels(mpPixels);
}

void Image::Resize(int width, int height)
{
    ColorA8* const pixels = allocate_pixels(width, height);
    free_pixels(mpPixels);
    mpPixels = pixels;
    mWidth = mFullWidth = width;
    mHeight = mFullHeight = height;
    mScale = 1.0f;
    mCount = width * height;
    mFillColor = ColorA8();
    mUpdatedBBox = BoundingBox<int>();
    mTransparentTiles.Release();
    NewVersion();
    Update(BoundingBox<int>(0, 0, width - 1, height - 1));
}

void Image::Fill(ColorA8 color)
{
    mFillColor = color;
    mTransparentTiles.ForgetAll();
    if (mCount > 0)
        fill_span(mpPixels, std::size_t(mCount), color);
}

void Image::FillBBox(BoundingBox<int> const& box, ColorA8 color)
{
    if (box.IsEmpty())
        return;
    mTransparentTiles.Forget(box);
    std::size_t const n = std::size_t(box.x1 - box.x0 + 1);
    for (int y = box.y0; y <= box.y1; ++y)
        fill_span(mpPixels + std::ptrdiff_t(y) * mWidth + box.x0, n, color);
}

void Image::FillChessboard(int cell, ColorA8 colorA, ColorA8 colorB)
{
    mFillColor = ColorA8();
    mTransparentTiles.ForgetAll();
    cell = std::max(cell, 1);
    for (int y = 0; y < mHeight; ++y) {
        ColorA8* const row = mpPixels + std::ptrdiff_t(y) * mWidth;
        for (int x = 0; x < mWidth; ++x)
            row[x] = ((x / cell + y / cell) & 1) ? colorA : colorB;
    }
}

void Image::DrawLine(int x0, int y0, int x1, int y1, ColorA8 color)
{
    mTransparentTiles.Forget(BoundingBox<int>(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)));
    int const dx = std::abs(x1 - x0);
    int const sx = x0 < x1 ? 1 : -1;
    int const dy = std::abs(y1 - y0);
    int const sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    for (;;) {
        if (x0 >= 0 && x0 < mWidth && y0 >= 0 && y0 < mHeight)
            mpPixels[std::ptrdiff_t(y0) * mWidth + x0] = color;
        if (x0 == x1 && y0 == y1)
            break;
        int const e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Image::DrawRectangle(int x, int y, int w, int h, ColorA8 color)
{
    int const xe = x + w - 1;
    int const ye = y + h - 1;
    DrawLine(x, y, xe, y, color);
    DrawLine(xe, y, xe, ye, color);
    DrawLine(xe, ye, x, ye, color);
    DrawLine(x, ye, x, y, color);
}

void Image::CopyFrom(Image const& other)
{
    mTransparentTiles.ForgetAll();
    if (mCount > 0)
        std::memcpy(static_cast<void*>(mpPixels), other.mpPixels, std::size_t(mCount) * sizeof(ColorA8));
    mFillColor = other.mFillColor;
}

void Image::CopyBBoxFrom(Image const& other, BoundingBox<int> const& box)
{
    if (box.IsEmpty())
        return;
    mTransparentTiles.Forget(box);
    std::size_t const n = std::size_t(box.x1 - box.x0 + 1) * sizeof(ColorA8);
    for (int y = box.y0; y <= box.y1; ++y) {
        std::ptrdiff_t const i = std::ptrdiff_t(y) * mWidth + box.x0;
        std::memcpy(static_cast<void*>(mpPixels + i), other.mpPixels + i, n);
    }
}

void Image::CopyBBoxFromOutside(Image const& other, BoundingBox<int> const& box, BoundingBox<int> const& keep)
{
    BoundingBox<int> const kept = keep.Intersected(box);
    if (box.IsEmpty() || kept == box)
        return;
    mTransparentTiles.Forget(box);
    auto copy = [&](int y, int x0, int x1) {
        if (x0 > x1)
            return;
        std::ptrdiff_t const i = std::ptrdiff_t(y) * mWidth + x0;
        std::memcpy(static_cast<void*>(mpPixels + i), other.mpPixels + i, std::size_t(x1 - x0 + 1) * sizeof(ColorA8));
    };
    for (int y = box.y0; y <= box.y1; ++y) {
        if (kept.IsEmpty() || y < kept.y0 || y > kept.y1) {
            copy(y, box.x0, box.x1);
            continue;
        }
        copy(y, box.x0, kept.x0 - 1);
        copy(y, kept.x1 + 1, box.x1);
    }
}

void Image::CopyBBoxFromOffset(Image const& other, Coord2d<int> offset, BoundingBox<int> const& box)
{
    if (box.IsEmpty())
        return;
    mTransparentTiles.Forget(box);
    std::size_t const n = std::size_t(box.x1 - box.x0 + 1) * sizeof(ColorA8);
    for (int j = 0; j <= box.y1 - box.y0; ++j) {
        ColorA8* const d = mpPixels + std::ptrdiff_t(box.y0 + j) * mWidth + box.x0;
        ColorA8 const* const s = other.mpPixels + std::ptrdiff_t(offset.y + j) * other.mWidth + offset.x;
        std::memcpy(static_cast<void*>(d), s, n);
    }
}

void Image::CopyIndicesFrom(Image const& other, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    mTransparentTiles.ForgetAll();
    pixels->ForEach([&](int i) { mpPixels[i] = other.mpPixels[i]; });
}

void Image::Swap(Image& other)
{
    std::swap(mpPixels, other.mpPixels);
    std::swap(mCount, other.mCount);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mFullWidth, other.mFullWidth);
    std::swap(mFullHeight, other.mFullHeight);
    std::swap(mScale, other.mScale);
    std::swap(mOpacity, other.mOpacity);
    std::swap(mFillColor, other.mFillColor);
    std::swap(mUpdatedBBox, other.mUpdatedBBox);
    std::swap(mUpdated, other.mUpdated);
    mTransparentTiles.Swap(other.mTransparentTiles);
    NewVersion();
    other.NewVersion();
}

void Image::NewVersion()
{
    mVersion.store(gNextVersion.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

void Image::SwapContents(Image& other)
{
    if (mCount != other.mCount || mWidth != other.mWidth || mHeight != other.mHeight ||
        mFullWidth != other.mFullWidth || mFullHeight != other.mFullHeight || mScale != other.mScale) {
        Swap(other);
        return;
    }
    std::swap(mpPixels, other.mpPixels);
    std::swap(mOpacity, other.mOpacity);
    std::swap(mFillColor, other.mFillColor);
    std::swap(mUpdatedBBox, other.mUpdatedBBox);
    std::swap(mUpdated, other.mUpdated);
    mTransparentTiles.Swap(other.mTransparentTiles);
    NewVersion();
    other.NewVersion();
}

BoundingBox<int> Image::GetNonTransparentBBox() const
{
    // A 0 x 0 image would give (0, 0, 0, 0), a box of one pixel.
    if (mFullWidth == 0 && mFullHeight == 0)
        return BoundingBox<int>();
    BoundingBox<int> box(mFullWidth, mFullHeight, 0, 0);
    for (int y = 0; y < mHeight; ++y) {
        ColorA8 const* const row = mpPixels + std::ptrdiff_t(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            if (row[x].a != 0) {
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
        }
    }
    return box;
}

bool Image::IsTransparent() const
{
    for (int y = 0; y < mHeight; ++y) {
        ColorA8 const* const row = mpPixels + std::ptrdiff_t(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            if (row[x].a != 0)
                return false;
        }
    }
    return true;
}

std::ostream& Image::Print(std::ostream& os) const
{
    os << "Image[" << mWidth << ", " << mHeight << "]" << std::endl;
    for (int y = 0; y < mHeight; ++y) {
        os << "  [" << y << "]:";
        for (int x = 0; x < mWidth; ++x) {
            ColorA8 const c = mpPixels[std::ptrdiff_t(y) * mWidth + x];
            os << " (" << std::setw(3) << int(c.r) << "," << std::setw(3) << int(c.g) << "," << std::setw(3)
               << int(c.b) << "," << std::setw(3) << int(c.a) << ")'";
        }
        os << std::endl;
    }
    return os;
}

void Image::PremultiplyAlpha()
{
    for (int i = 0; i < mCount; ++i) {
        ColorA8& c = mpPixels[i];
        float const f = float(c.a) * 0.003921569f;
        c.b = static_cast<unsigned char>(std::min(float(c.b) * f, 255.0f));
        c.g = static_cast<unsigned char>(std::min(float(c.g) * f, 255.0f));
        c.r = static_cast<unsigned char>(std::min(float(c.r) * f, 255.0f));
    }
}

void Image::UnpremultiplyAlpha()
{
    // The exact quotient, truncated: an opaque pixel keeps its colour.
    for (int i = 0; i < mCount; ++i) {
        ColorA8& c = mpPixels[i];
        if (c.a == 0)
            continue;
        unsigned const a = c.a;
        c.b = static_cast<unsigned char>(std::min(c.b * 255u / a, 255u));
        c.g = static_cast<unsigned char>(std::min(c.g * 255u / a, 255u));
        c.r = static_cast<unsigned char>(std::min(c.r * 255u / a, 255u));
    }
}

void Image::Mix_BBox(Image const* src, ColorMixMode::Enum mode, BoundingBox<int> const& box)
{
    mTransparentTiles.Forget(box);
    ColorMixMode::EnumToFunctionTemplateArg<Mix_Impl_BBox>(mode, this, src, BoundingBox<int>(box));
}

void Image::Mix_Iterator(Image const* src, ColorMixMode::Enum mode, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    mTransparentTiles.ForgetAll();
    ColorMixMode::EnumToFunctionTemplateArg<Mix_Impl_Iterator>(mode, this, src, pixels);
}

void Image::Mix_BBoxSkippingTransparent(Image const* src, ColorMixMode::Enum mode, BoundingBox<int> const& box)
{
    TransparentTiles& tiles = src->mTransparentTiles;
    int const ws = src->mWidth;
    int const hs = src->mHeight;
    BoundingBox<int> b = box.Intersected(BoundingBox<int>(0, 0, mWidth - 1, mHeight - 1));
    // A source of a reduced working size is read beyond it by the direct
    // loop, where no tile looks.
    if (!tiles.Covers(ws, hs) || std::int64_t(ws) * hs != src->mCount || b.IsEmpty() || src == this) {
        Mix_BBox(src, mode, box);
        return;
    }
    constexpr int kRows = TransparentTiles::kRows;
    constexpr int kColumns = TransparentTiles::kColumns;
    int const gd = static_cast<int>(mScale);
    int g = 1;
    if (gd == static_cast<int>(src->mScale)) {
        if (mWidth != ws) {
            // The direct loop reads source rows of this image's width: the
            // pixels it reads lie in the source rows that hold pixel numbers
            // y0 w + x0 to y1 w + x1.
            std::int64_t const first = std::int64_t(b.y0) * mWidth + b.x0;
            std::int64_t const last = std::int64_t(b.y1) * mWidth + b.x1;
            if (ws < 1 || first >= std::int64_t(ws) * hs) {
                Mix_BBox(src, mode, box);
                return;
            }
            int const row0 = int(first / ws) / kRows;
            int const row1 = int(std::min<std::int64_t>(last / ws, hs - 1)) / kRows;
            bool painted = false;
            tiles.ForEachPaintedRun(src->mpPixels, 0, tiles.TilesX() - 1, row0, row1, [&](int, int) { painted = true; });
            if (painted)
                Mix_BBox(src, mode, b);
            return;
        }
    } else {
        g = gd;
        if (g < 1) {
            Mix_BBox(src, mode, box);
            return;
        }
    }
    // Pixel (x, y) takes source pixel (g x, g y); what lies beyond the source
    // is left alone, as the mixer does.
    b.x1 = std::min(b.x1, (ws - 1) / g);
    b.y1 = std::min(b.y1, (hs - 1) / g);
    if (b.IsEmpty())
        return;
    int const row0 = g * b.y0 / kRows;
    int const row1 = g * b.y1 / kRows;
    tiles.ForEachPaintedRun(src->mpPixels, g * b.x0 / kColumns, g * b.x1 / kColumns, row0, row1,
                            [&](int first, int last) {
                                int const x0 = std::max(b.x0, (first * kColumns + g - 1) / g);
                                int const x1 = std::min(b.x1, (last * kColumns + kColumns - 1) / g);
                                if (x0 <= x1)
                                    Mix_BBox(src, mode, BoundingBox<int>(x0, b.y0, x1, b.y1));
                            });
}

bool Image::KeepTransparentTiles()
{
    if (mTransparentTiles.Covers(mWidth, mHeight))
        return true;
    try {
        mTransparentTiles.Reset(mWidth, mHeight);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return mTransparentTiles.Covers(mWidth, mHeight);
}

void Image::ForgetTransparentTiles()
{
    mTransparentTiles.ForgetAll();
}

void Image::Update(BoundingBox<int> box)
{
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, mWidth - 1);
    box.y1 = std::min(box.y1, mHeight - 1);
    if (box.IsEmpty())
        return;
    mTransparentTiles.Forget(box);
    if (mUpdatedBBox.IsEmpty())
        mUpdatedBBox = box;
    else
        mUpdatedBBox.Add(box);
    mUpdated = true;
    NewVersion();
    mUpdatedCallbacks.Process("", box);
}

void Image::ResetUpdate()
{
    mUpdated = false;
    mUpdatedBBox = BoundingBox<int>();
}

std::weak_ptr<Image::UpdatedCallbacks::Callback> Image::AddUpdatedCallback(QThread* thread,
                                                                           UpdatedCallback const& callback,
                                                                           bool call_now)
{
    BoundingBox<int> const whole(0, 0, mWidth - 1, mHeight - 1);
    return mUpdatedCallbacks.Add("", thread, callback, call_now, whole);
}

void Image::CopyCallbacksTo(Image& other) const
{
    if (&other != this)
        other.mUpdatedCallbacks = mUpdatedCallbacks;
}
