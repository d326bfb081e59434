#include "common/painter/images/image.h"
#include "common/painter/images/row_partition.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport.h"
#include "common/painter/viewport/viewport_grid.h"
#include "common/core/color_qt.h"
#include "common/core/memory_retry.h"
#include "debug/debug_log.h"
#include "parameters/owning_thread.h"
#include "parameters/parallel_chunks.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// Pieces of the view painted apart, at multiples of this many view rows,
// and the least a helper thread is woken for: each piece starts a painter
// of its own.
constexpr int kBandRows = 32;
constexpr int kRowsPerThread = 96;

float seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

// (ceil(view / 256) + 1) * 256 when the current size is too small, else the
// current size; at least 1024 either way.
int needed_render_size(int current, int view)
{
    int const n = current < view ? (int(std::ceil(double(view) / 256.0)) + 1) * 256 : current;
    return std::max(n, 1024);
}

QTransform to_qtransform(AffineTransformMapper const& m)
{
    return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
}

int round_away(double v)
{
    return int(std::lround(v));
}

ColorA8 as_bytes(ColorA8P c)
{
    return ColorA8(c.b, c.g, c.r, c.a);
}

} // namespace

void Viewport::Allocate()
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Viewport::Allocate");
    QMutexLocker lock(&mMutex);
    int const cw = mpRenderImage ? mpRenderImage->mWidth : 0;
    int const ch = mpRenderImage ? mpRenderImage->mHeight : 0;
    int const nw = needed_render_size(cw, mWidth);
    int const nh = needed_render_size(ch, mHeight);
    if (!mpRenderImage || cw < nw || ch < nh) {
        std::unique_ptr<Image> image;
        if (retry_on_bad_alloc([&] { image = std::make_unique<Image>(nw, nh); }, mFreeMemory))
            mpRenderImage = std::move(image);
        if (mpRenderImage) {
            mpRenderImage->Fill(as_bytes(mBackgroundColor));
            mpRenderImage->Update(BoundingBox<int>(0, 0, mpRenderImage->mWidth - 1, mpRenderImage->mHeight - 1));
        }
    }
    InvalidateAll();
    Publish(0, 0, true);
}

int Viewport::RenderWidth() const
{
    return mpRenderImage ? std::min(mWidth, mpRenderImage->mWidth) : 0;
}

int Viewport::RenderHeight() const
{
    return mpRenderImage ? std::min(mHeight, mpRenderImage->mHeight) : 0;
}

bool Viewport::IsSmoothSampling() const
{
    return !mIsGestureActive && !mIsMoving && 2.0f / mpCanvas->mSampleFactor > float(mTransform.sx);
}

void Viewport::Update()
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Viewport::Update");
    mUpdateScheduled = false;
    QMutexLogPairLocker locks(mMutex, mpCanvas->mMutex);
    try {
        mDelayedEvents.Process();
    } catch (std::exception const& e) {
        DBG_LINE(QString("a view change failed: ") + e.what());
    }
    bool const rendered = !mDirtyBox.IsEmpty();
    QRectF const changed = rendered ? RenderDirtyBox() : QRectF();
    // Published before it is announced: a repaint the signal starts shows it.
    Publish(mRenderedRowStart, mRenderedRowEnd, false);
    mRenderedRowStart = mRenderedRowEnd = 0;
    if (rendered)
        emit Updated(changed);
    if (mWholeViewChanged) {
        mWholeViewChanged = false;
        emit Updated(QRectF(0, 0, mWidth, mHeight));
    }
    mDirtyBox.Clear();
    if (mShowGuides)
        mpGrid->Update();
}

void Viewport::Publish(int rowStart, int rowEnd, bool all)
{
    if (!mpRenderImage)
        return;
    int const w = mpRenderImage->mWidth;
    int const h = mpRenderImage->mHeight;
    // Only this thread replaces the published image, so its size can be
    // looked at without the lock, and a new one made before taking it.
    std::unique_ptr<Image> fresh;
    if (!mpShownImage || mpShownImage->mWidth != w || mpShownImage->mHeight != h) {
        if (!retry_on_bad_alloc([&] { fresh = std::make_unique<Image>(w, h); }, mFreeMemory))
            fresh.reset();
    }
    QMutexLocker lock(&mShownMutex);
    if (fresh) {
        mpShownImage = std::move(fresh);
        all = true;
    }
    // A failed allocation keeps the previous frame; the view still follows.
    bool const fits = mpShownImage && mpShownImage->mWidth == w && mpShownImage->mHeight == h;
    if (fits) {
        if (all) {
            rowStart = 0;
            rowEnd = h;
        }
        rowStart = std::clamp(rowStart, 0, h);
        rowEnd = std::clamp(rowEnd, rowStart, h);
        std::ptrdiff_t const from = std::ptrdiff_t(rowStart) * w;
        std::memcpy(static_cast<void*>(mpShownImage->mpPixels + from), mpRenderImage->mpPixels + from,
                    std::size_t(rowEnd - rowStart) * std::size_t(w) * sizeof(ColorA8));
    }
    mShown.width = mWidth;
    mShown.height = mHeight;
    mShown.renderWidth = mpShownImage ? std::min(mWidth, mpShownImage->mWidth) : 0;
    mShown.renderHeight = mpShownImage ? std::min(mHeight, mpShownImage->mHeight) : 0;
    mShown.transform = mTransform;
    QSize const canvas = CanvasFullSize();
    mShown.canvasWidth = canvas.width();
    mShown.canvasHeight = canvas.height();
    mShown.background = mBackgroundColor;
    mShown.canvasFill = mCanvasFillColor;
}

void Viewport::WithShownFrame(std::function<void(Image const*, AffineTransformMapper const&)> const& draw) const
{
    QMutexLocker lock(&mShownMutex);
    draw(mpShownImage.get(), mShown.transform);
}

QRectF Viewport::RenderDirtyBox()
{
    auto const start = std::chrono::steady_clock::now();
    Image const* const canvasImage = mpCanvas->GetImage();
    ColorA8 const fill = canvasImage->mFillColor;
    mCanvasFillColor = ColorA8P(fill.b, fill.g, fill.r, fill.a);

    BoundingBox<int> box = mDirtyBox;
    if (!mSafeBoundaryVisible) {
        BoundingBox<int> const border = mpCanvas->GetBorderBox();
        box = BoundingBox<int>(std::max(box.x0, border.x0), std::max(box.y0, border.y0), std::min(box.x1, border.x1),
                               std::min(box.y1, border.y1));
    }

    int const W = canvasImage->mWidth;
    int const H = canvasImage->mHeight;
    int const vw = RenderWidth();
    int const vh = RenderHeight();
    if (W <= 0 || H <= 0 || vw <= 0 || vh <= 0)
        return QRectF();

    QImage const source(reinterpret_cast<uchar const*>(canvasImage->mpPixels), W, H, W * 4, QImage::Format_RGB32);
    bool const smooth = IsSmoothSampling();
    bool const rotated = mTransform.kind & AffineTransformPart::ROTATION;
    bool const clearFirst = mFullRepaint && rotated;
    QTransform const T = QTransform::fromScale(double(float(canvasImage->mFullWidth) / float(W)),
                                               double(float(canvasImage->mFullHeight) / float(H)))
                         * to_qtransform(mTransform);
    QRectF const D = box.IsEmpty() ? QRectF() : QRectF(box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
    QRectF const target = T.mapRect(D) & QRectF(0, 0, mWidth, mHeight);

    // The rows to touch, painted in bands of fixed rows of the view. Every
    // band paints with the same transform and differs only in its clip. The
    // bands are the same whatever the team, so also a rotated view, whose
    // edge rasteriser steps from the top of its clip, comes out the same on
    // any number of threads.
    int rowStart = 0;
    int rowEnd = vh;
    if (!clearFirst) {
        rowStart = std::clamp(int(std::floor(target.top())), 0, vh);
        rowEnd = std::clamp(int(std::ceil(target.bottom())), 0, vh);
        if (target.isEmpty())
            rowEnd = rowStart;
    }
    int const rows = rowEnd - rowStart;
    if (rows > 0) {
        bool const first = mRenderedRowStart == mRenderedRowEnd;
        mRenderedRowStart = first ? rowStart : std::min(mRenderedRowStart, rowStart);
        mRenderedRowEnd = first ? rowEnd : std::max(mRenderedRowEnd, rowEnd);
    }
    uchar* const bits = reinterpret_cast<uchar*>(mpRenderImage->mpPixels);
    int const stride = mpRenderImage->mWidth * 4;
    QColor const background = color_premultiplied_to_qcolor(mBackgroundColor);
    bool const drawCanvas = !D.isEmpty();

    // The painter copies the canvas's alpha bytes as they are; the view shows
    // the canvas opaque, so the drawn columns get full alpha afterwards.
    int const opaqueX0 = std::clamp(int(std::floor(target.left())), 0, vw);
    int const opaqueX1 = target.isEmpty() ? opaqueX0 : std::clamp(int(std::ceil(target.right())), 0, vw);
    auto paintBand = [&](RowBlock band) {
        if (band.count <= 0)
            return;
        int const y0 = rowStart + band.start;
        {
            QImage view(bits, vw, vh, stride, Image::GetQImageFormat());
            QPainter painter(&view);
            painter.setClipRect(QRect(0, y0, vw, band.count));
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            if (clearFirst)
                painter.fillRect(QRect(0, y0, vw, band.count), background);
            if (drawCanvas) {
                painter.setTransform(T);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                painter.setRenderHint(QPainter::Antialiasing, rotated);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::NoBrush);
                painter.drawImage(D, source, D);
            }
        }
        if (!drawCanvas)
            return;
        for (int y = y0; y < y0 + band.count; ++y) {
            auto* const row = reinterpret_cast<std::uint32_t*>(bits + std::ptrdiff_t(y) * stride);
            for (int x = opaqueX0; x < opaqueX1; ++x)
                row[x] |= 0xff000000u;
        }
    };
    if (rows <= 0) {
        paintBand(RowBlock{0, rows});
    } else {
        // Bands at multiples of kBandRows of the view, the first and last cut
        // to the rows touched.
        int const firstBand = rowStart / kBandRows;
        int const bands = (rowEnd - 1) / kBandRows - firstBand + 1;
        parallel_chunks(bands, 1, std::max(1, kRowsPerThread / kBandRows), [&](int first, int last) {
            for (int b = first; b < last; ++b) {
                int const y0 = std::max((firstBand + b) * kBandRows, rowStart);
                int const y1 = std::min((firstBand + b + 1) * kBandRows, rowEnd);
                paintBand(RowBlock{y0 - rowStart, y1 - y0});
            }
        });
    }
    if (clearFirst)
        mFullRepaint = false;

    {
        QMutexLocker lock(&mShownMutex);
        mStatistics->Add("viewport_transform", seconds_since(start));
    }
    return target;
}

// ---- drawing onto the widget ---------------------------------------------

void Viewport::DrawOnWidget(QPainter* painter, QRectF const& paintRect, bool drawChecker)
{
    // The guides are the viewport's own state: drawn under its lock, taken first.
    bool const guides = mShowGuides;
    std::unique_ptr<QMutexLocker> guidesLock;
    if (guides)
        guidesLock = std::make_unique<QMutexLocker>(&mMutex);
    QMutexLocker lock(&mShownMutex);
    auto const start = std::chrono::steady_clock::now();
    DrawRenderImagePart(painter, paintRect, drawChecker);
    if (guides)
        mpGrid->Draw(painter);
    mStatistics->Add("timer_copy_vp_to_widget", seconds_since(start));
}

void Viewport::DrawBoxOnWidget(QPainter* painter, BoundingBox<int> const& box, bool drawChecker)
{
    QMutexLocker lock(&mShownMutex);
    auto const start = std::chrono::steady_clock::now();
    if (!box.IsEmpty()) {
        QRectF const r(box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
        DrawRenderImagePart(painter, to_qtransform(mShown.transform).mapRect(r), drawChecker);
    }
    mStatistics->Add("timer_cursor_clear", seconds_since(start));
}

void Viewport::DrawRenderImagePart(QPainter* painter, QRectF const& paintRect, bool drawChecker)
{
    Shown const& v = mShown;
    QRectF const viewRect(0, 0, v.width, v.height);
    QRectF const M = to_qtransform(v.transform).mapRect(QRectF(0, 0, v.canvasWidth, v.canvasHeight));
    QRectF const R = (M & paintRect) & viewRect & M;
    // Only what the render image holds is copied, also when a larger
    // allocation failed and the view outgrew it.
    int const x0 = std::max(0, round_away(R.x()));
    int const y0 = std::max(0, round_away(R.y()));
    int const x1 = std::min(v.renderWidth, round_away(R.x() + R.width()));
    int const y1 = std::min(v.renderHeight, round_away(R.y() + R.height()));

    painter->save();
    painter->setTransform(QTransform());
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(paintRect & viewRect, color_premultiplied_to_qcolor(v.background));
    if (x1 > x0 && y1 > y0 && mpShownImage) {
        if (drawChecker && v.canvasFill.a != 255) {
            QBrush checker(mCheckerPixmap);
            QTransform brushTransform;
            brushTransform.translate(v.transform.dx, v.transform.dy);
            brushTransform.rotate(v.transform.angle);
            checker.setTransform(brushTransform);
            painter->setPen(Qt::NoPen);
            painter->setBrush(checker);
            painter->drawRect(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        QImage const image(reinterpret_cast<uchar const*>(mpShownImage->mpPixels), mpShownImage->mWidth,
                           mpShownImage->mHeight, mpShownImage->mWidth * 4, Image::GetQImageFormat());
        painter->drawImage(QPoint(x0, y0), image, QRect(x0, y0, x1 - x0, y1 - y0));
    }
    painter->restore();
}

void Viewport::DrawSafeBoundary(Image* target)
{
    QMutexLocker lock(&mMutex);
    if (!target || !target->mpPixels)
        return;
    double const b = mpCanvas->mBorder;
    QSize const canvas = CanvasSize();
    double const W = canvas.width();
    double const H = canvas.height();
    QImage image(reinterpret_cast<uchar*>(target->mpPixels), target->mWidth, target->mHeight, target->mWidth * 4,
                 Image::GetQImageFormat());
    QPainter painter(&image);
    painter.setTransform(to_qtransform(mTransform));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (mSafeBoundaryVisible && !mDirtyBox.IsEmpty()) {
        QRectF const dirty(mDirtyBox.x0, mDirtyBox.y0, mDirtyBox.x1 - mDirtyBox.x0 + 1, mDirtyBox.y1 - mDirtyBox.y0 + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mSafeBoundaryColor);
        for (QRectF const& band : {QRectF(0, 0, W, b), QRectF(0, b, b, H - 2 * b), QRectF(W - b, b, b, H - 2 * b),
                                   QRectF(0, H - b, W, b)}) {
            QRectF const part = band & dirty;
            if (!part.isEmpty())
                painter.drawConvexPolygon(QPolygonF(part));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen edge(QColor(180, 180, 180), 2.5);
    edge.setCosmetic(true);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(b, b), QPointF(W - b, b));
    painter.drawLine(QPointF(W - b, b), QPointF(W - b, H - b));
    painter.drawLine(QPointF(W - b, H - b), QPointF(b, H - b));
    painter.drawLine(QPointF(b, H - b), QPointF(b, b));
}

#ifndef NDEBUG
void Viewport::DebugSaveRenderImage(bool force)
{
    static int calls = 0;
    int const n = calls++;
    if (n % 200 != 0 && !force)
        return;
    QMutexLocker lock(&mMutex);
    if (!mpRenderImage)
        return;
    QImage const image(reinterpret_cast<uchar const*>(mpRenderImage->mpPixels), mpRenderImage->mWidth,
                       mpRenderImage->mHeight, mpRenderImage->mWidth * 4, Image::GetQImageFormat());
    image.save(QString("mpRenderImage_%1.png").arg(n));
}

void Viewport::DebugSaveViewportImage(bool force)
{
    static int calls = 0;
    int const n = calls++;
    if (n % 200 != 0 && !force)
        return;
    QMutexLocker lock(&mMutex);
    if (!mpRenderImage)
        return;
    QImage const image(reinterpret_cast<uchar const*>(mpRenderImage->mpPixels), mpRenderImage->mWidth,
                       mpRenderImage->mHeight, mpRenderImage->mWidth * 4, Image::GetQImageFormat());
    image.copy(0, 0, RenderWidth(), RenderHeight()).save(QString("viewport_%1.png").arg(n));
}

void Viewport::DebugDrawBox(BoundingBox<int> const& box)
{
    QMutexLocker lock(&mMutex);
    if (!mpRenderImage || box.IsEmpty() || RenderWidth() <= 0 || RenderHeight() <= 0)
        return;
    QImage view(reinterpret_cast<uchar*>(mpRenderImage->mpPixels), RenderWidth(), RenderHeight(),
                mpRenderImage->mWidth * 4, QImage::Format_RGB32);
    QPainter painter(&view);
    painter.setPen(QPen(Qt::red, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(box.x0, box.y0), QPoint(box.x1, box.y1)));
}
#endif
