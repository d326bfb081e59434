#include "common/painter/layers/layer_bitmap.h"

#include "common/painter/images/image.h"
#include "common/painter/layers/color_sampling_weights.h"
#include "common/painter/layers/qimage_conversions.h"
#include "settings/settings.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr float kThumbnailSide = 56.0f;
constexpr float k255 = 0.003921569f;

// A program-wide badge picture read from the resources once; a badge that
// cannot be read is empty and draws nothing.
std::unique_ptr<Image const> load_badge(char const* path)
{
    QImage const picture(QString::fromLatin1(path));
    auto badge = std::make_unique<Image>(picture.isNull() ? 0 : picture.width(), picture.isNull() ? 0 : picture.height());
    if (!picture.isNull())
        qimage_to_image(&picture, badge.get(), BoundingBox<int>(), Coord2d<int>(0, 0));
    return badge;
}

Image const* referential_badge()
{
    static std::unique_ptr<Image const> const badge = load_badge(":/icons/16x16/referential.png");
    return badge.get();
}

} // namespace

void LayerBitmap::ThumbnailSize(int width, int height, bool atLeastOne, int& tw, int& th)
{
    int const m = std::max(width, height);
    if (m <= 0) {
        // No picture to scale: nothing to divide by.
        tw = th = atLeastOne ? 1 : 0;
        return;
    }
    // Multiplied before dividing, so that the longer side comes out at
    // exactly 56 (56 / 10000 x 10000 is 55.99999 in single precision).
    float const w = float(width) * kThumbnailSide / float(m);
    float const h = float(height) * kThumbnailSide / float(m);
    tw = int(atLeastOne ? std::max(w, 1.0f) : w);
    th = int(atLeastOne ? std::max(h, 1.0f) : h);
}

LayerBitmap::LayerBitmap(int width, int height, int id)
    : Layer(LayerType::BITMAP, id)
{
    Init(width, height);
    SetupCallbacks();
}

LayerBitmap::LayerBitmap(int id)
    : LayerBitmap(0, 0, id)
{
}

LayerBitmap::~LayerBitmap()
{
    mAlive.Release();
    // The thumbnail goes first, then the picture, both before the layer.
    mThumbnail.reset();
    mpThumbnail = nullptr;
    mImage.reset();
    mpImage = nullptr;
}

void LayerBitmap::Init(int width, int height)
{
    mImage = std::make_unique<Image>(width, height);
    mpImage = mImage.get();

    int tw, th;
    ThumbnailSize(width, height, true, tw, th);
    {
        QMutexLocker lock(&mThumbnailMutex);
        mThumbnail = std::make_unique<Image>(tw, th);
        mpThumbnail = mThumbnail.get();
    }

    referential_badge();
    OwnerAlive<LayerBitmap>::Handle const alive = mAlive.GetHandle();
    mpImage->AddUpdatedCallback(thread(), [alive](BoundingBox<int>) {
        if (LayerBitmap* const self = alive.Get())
            self->mThumbnailDirty = true;
    }, true);
}

void LayerBitmap::SetupCallbacks()
{
    OwnerAlive<LayerBitmap>::Handle const alive = mAlive.GetHandle();
    auto const announce = [alive] {
        if (LayerBitmap* const self = alive.Get())
            self->mChangeCallbacks.Process("LayerBitmap");
    };
    mpImage->AddUpdatedCallback(thread(), [announce](BoundingBox<int>) { announce(); }, true);

    QThread* const own = thread();
    mParameters.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) {
        auto const listener = [announce](Parameter*) { announce(); };
        p->mOnChangeCallbacks.Add("LayerBitmap", own, listener, true, p);
    });

    // A referential layer is locked, and its thumbnail wears the badge.
    ParameterBool* const referential = mParameters.GetBool(LayerParameterIds::IS_REFERENTIAL);
    auto const onReferential = [alive](ParameterBool* p) {
        if (LayerBitmap* const self = alive.Get()) {
            self->SetLocked(p->mValue);
            self->UpdateThumbnail();
        }
    };
    referential->mOnChangeCallbacksTyped.Add("LayerBitmap", own, onReferential, true, referential);
}

void LayerBitmap::Resize(int width, int height)
{
    int tw, th;
    ThumbnailSize(width, height, false, tw, th);
    mpThumbnail->Resize(tw, th);
    mpImage->Resize(width, height);
}

bool LayerBitmap::GetPixel(int x, int y, ColorA8& out) const
{
    if (x < 0 || y < 0 || x >= mpImage->mWidth || y >= mpImage->mHeight)
        return false;
    out = mpImage->mpPixels[std::ptrdiff_t(y) * mpImage->mWidth + x];
    return true;
}

ColorA8 LayerBitmap::GetTracingColor(int x, int y) const
{
    Settings settings;
    settings.BeginGroup("palette");
    int const size = settings.GetValue("tracing_size", 1).toInt();
    settings.endGroup();

    if (size == 0) {
        ColorA8 c(0, 0, 0, 0);
        GetPixel(x, y, c);
        return c;
    }
    if (size != 1 && size != 2)
        return ColorA8(0, 0, 0, 0);

    int W = 0;
    float A = 0.0f, B = 0.0f, G = 0.0f, R = 0.0f;
    for (int j = -size; j <= size; ++j) {
        for (int i = -size; i <= size; ++i) {
            ColorA8 c;
            if (!GetPixel(x + i, y + j, c) || c.a <= 5)
                continue;
            int const q = color_sampling_weight(size, i, j);
            float const fq = float(q);
            float const straight = float(255.0 / double(c.a));
            W += q;
            A += float(c.a) * fq;
            B += float(c.b) * straight * fq;
            G += float(c.g) * straight * fq;
            R += float(c.r) * straight * fq;
        }
    }
    if (W < 1)
        return ColorA8(0, 0, 0, 0);
    float const v = 1.0f / float(W);
    auto byte = [](float f) { return static_cast<unsigned char>(std::min(std::max(f, 0.0f), 255.0f)); };
    unsigned char const a = byte(A * v);
    float const fa = float(a);
    auto premul = [&](float sum) {
        float const c = float(byte(sum * v));
        return static_cast<unsigned char>(std::min(c * (fa * k255) + 0.5f, fa));
    };
    return ColorA8(premul(B), premul(G), premul(R), a);
}

void LayerBitmap::Update()
{
    UpdateParameters();
    // Taken before drawing, so a change during the drawing marks it again.
    if (mThumbnailDirty.exchange(false))
        UpdateThumbnail();
}

void LayerBitmap::Resize(int width, int height, bool, int oldBorder, int newBorder)
{
    int const w = mpImage->mWidth;
    int const h = mpImage->mHeight;
    // The old artwork area must hold a pixel, and the new size too: the
    // factors below divide by the first and the picture is made of the second.
    if (w - 2 * oldBorder < 1 || h - 2 * oldBorder < 1 || oldBorder < 0 || newBorder < 0 || width < 1
        || height < 1)
        throw std::runtime_error(QObject::tr("Invalid size or border for resizing the layer.").toUtf8().toStdString());

    QImage copy(w, h, QImage::Format_ARGB32);
    if (copy.isNull())
        throw std::bad_alloc();
    image_to_qimage(mpImage, &copy, BoundingBox<int>());

    float const sx = float(width) / float(w - 2 * oldBorder);
    float const sy = float(height) / float(h - 2 * oldBorder);
    QImage scaled = copy.scaled(int(float(w) * sx), int(float(h) * sy), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        throw std::bad_alloc();
    copy = QImage();

    int const W = width + 2 * newBorder;
    int const H = height + 2 * newBorder;
    int const sw = scaled.width();
    int const sh = scaled.height();
    BoundingBox<int> const box(sw / 2 - W / 2, sh / 2 - H / 2, sw / 2 + W / 2 - 1, sh / 2 + H / 2 - 1);

    Resize(W, H);
    Coord2d<int> const offset(int(std::max(float(newBorder) - sx * float(oldBorder), 0.0f)),
                              int(std::max(float(newBorder) - sy * float(oldBorder), 0.0f)));
    qimage_to_image(&scaled, mpImage, box, offset);
}

void LayerBitmap::MergeFrom(Layer* other)
{
    auto* const source = dynamic_cast<LayerBitmap*>(other);
    if (!source || source == this)
        return;
    if (source->IsVisible())
        mpImage->Mix_BBox(source->mpImage, source->GetBlendingMode(),
                          BoundingBox<int>(0, 0, mpImage->mWidth - 1, mpImage->mHeight - 1));
    UpdateAll();
}

void LayerBitmap::UpdateAll()
{
    UpdateRegion(BoundingBox<int>(0, 0, mpImage->mWidth - 1, mpImage->mHeight - 1));
}

void LayerBitmap::UpdateRegion(BoundingBox<int> const& box)
{
    mpImage->Update(box);
}

void LayerBitmap::CopyFrom(Layer* other)
{
    Layer::CopyFrom(other);
    auto* const source = dynamic_cast<LayerBitmap*>(other);
    if (source && source != this) {
        if (source->mpImage->mCount == mpImage->mCount)
            mpImage->CopyFrom(*source->mpImage);
    }
    mpImage->Update(BoundingBox<int>(0, 0, mpImage->mWidth - 1, mpImage->mHeight - 1));
}

LayerType::Enum LayerBitmap::GetType() const
{
    return LayerType::BITMAP;
}

bool LayerBitmap::UpdateParameters()
{
    float const opacity = mParameters.GetFloat(LayerParameterIds::OPACITY)->mValue;
    if (opacity != mOpacity)
        mpImage->mOpacity = opacity;
    return Layer::UpdateParameters();
}

void LayerBitmap::Clear()
{
    mpImage->Fill(ColorA8(0, 0, 0, 0));
    mpImage->Update(BoundingBox<int>(0, 0, mpImage->mWidth - 1, mpImage->mHeight - 1));
}

QImage LayerBitmap::CopyThumbnail() const
{
    QMutexLocker lock(&mThumbnailMutex);
    return mpThumbnail ? image_to_new_qimage(mpThumbnail) : QImage();
}

void LayerBitmap::UpdateThumbnail()
{
    Image* const t = mpThumbnail;
    int const w = mpImage->mWidth;
    int const h = mpImage->mHeight;
    float const f = float(std::max(w, h)) * 0.017857144f;
    {
        QMutexLocker lock(&mThumbnailMutex);
        for (int k = 0; k < t->mHeight && float(k) * f < float(h); ++k) {
            for (int l = 0; l < t->mWidth && float(l) * f < float(w); ++l)
                t->mpPixels[std::ptrdiff_t(k) * t->mWidth + l]
                    = mpImage->mpPixels[std::ptrdiff_t(int(float(k) * f)) * w + int(float(l) * f)];
        }
        if (IsReferential())
            DrawBadge(t, referential_badge());
    }
    t->Update(BoundingBox<int>(0, 0, t->mWidth - 1, t->mHeight - 1));
}

void LayerBitmap::DrawBadge(Image* thumbnail, Image const* badge)
{
    if (!badge)
        return;
    int const tw = thumbnail->mWidth, th = thumbnail->mHeight;
    int const bw = badge->mWidth, bh = badge->mHeight;
    for (int by = 0; by < bh && by < th; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            int const x = tw - bw + bx;
            if (x < 0 || x >= tw)
                continue;
            ColorA8 const s = badge->mpPixels[std::ptrdiff_t(by) * bw + bx];
            if (s.a == 0)
                continue;
            ColorA8& d = thumbnail->mpPixels[std::ptrdiff_t(by) * tw + x];
            if (d.a == 0) {
                d = s;
                continue;
            }
            float const g = 1.0f - float(s.a) * k255;
            float const a = std::min(float(d.a) * g + float(s.a), 255.0f);
            auto channel = [&](unsigned char dc, unsigned char sc) {
                float const v = std::min(float(dc) * g + float(sc), a);
                return v > 0.0f ? static_cast<unsigned char>(double(v) + 0.5) : static_cast<unsigned char>(0);
            };
            d = ColorA8(channel(d.b, s.b), channel(d.g, s.g), channel(d.r, s.r), static_cast<unsigned char>(a + 0.5f));
        }
    }
}
