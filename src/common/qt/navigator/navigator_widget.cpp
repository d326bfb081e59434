#include "common/qt/navigator/navigator_widget.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <new>

#include "animation/animation_manager.h"
#include "common/painter/images/image.h"
#include "common/painter/images/resample_bilinear.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/dpi_manager.h"
#include "common/qt/navigator/ui_navigator_widget.h"
#include "parameters/exec_in_thread.h"
#include "parameters/qmutex_log.h"

// What the painter thread writes. The back buffer is written only under
// mTempMutex, the thumbnail read under mThumbnailMutex; swaps and resizes
// take both through std::lock. Both are recursive: the resize runs the
// refresh while it holds them.
struct NavigatorThumbnailBuffers
{
    explicit NavigatorThumbnailBuffers(QWidget* widget) : mWidget(widget) {}

    QMutexLog mTempMutex{"CanvasThumbnailTempMutex", QMutex::Recursive};
    Image mTemp;
    QMutexLog mThumbnailMutex{"CanvasThumbnailMutex", QMutex::Recursive};
    Image mThumbnail;
    // Under mTempMutex: the refresh keeps it in step with the picture it reads.
    QRect mCanvasRect;
    // Made on the GUI thread and only looked at there.
    QPointer<QWidget> mWidget;
};

namespace {

using Buffers = std::shared_ptr<NavigatorThumbnailBuffers>;

// The wheel turn collected toward a whole notch, by every navigator.
int gWheelAccumulator = 0;

void request_repaint(QPointer<QWidget> const& widget)
{
    exec_in_gui_thread([widget] {
        if (widget)
            widget->update();
    }, "");
}

float sample_factor(Painter* painter)
{
    Canvas* const canvas = painter ? painter->GetCanvas() : nullptr;
    return canvas ? canvas->mSampleFactor : 1.0f;
}

// Painter thread: the back buffer made from the animation frame in the
// cache, else from the composited canvas, then swapped in.
void refresh_thumbnail(Painter* painter, NavigatorThumbnailBuffers& buffers)
{
    {
        QMutexLocker lock(&buffers.mTempMutex);
        Image& temp = buffers.mTemp;
        if (temp.mCount <= 0 || !temp.mpPixels)
            return;
        QImage const frame = AnimationManager::GetInstance()->GetCurrentFrameImage();
        if (!frame.isNull()) {
            buffers.mCanvasRect = QRect(0, 0, frame.width(), frame.height());
            QImage target = wrap_image_in_qimage(&temp);
            QPainter painter(&target);
            painter.drawImage(QRectF(0, 0, temp.mWidth, temp.mHeight), frame, QRectF(buffers.mCanvasRect));
        } else {
            Canvas* const canvas = painter->GetCanvas();
            Image const* const image = canvas ? canvas->GetImage() : nullptr;
            if (!image || !image->mpPixels || image->mWidth < 1 || image->mHeight < 1)
                return;
            buffers.mCanvasRect = QRect(0, 0, image->mWidth, image->mHeight);
            Coord2d<int> const size(temp.mWidth, temp.mHeight);
            resample_bilinear_rgba(image->mpPixels, temp.mpPixels, Coord2d<int>(image->mWidth, image->mHeight), size,
                                   Coord2d<int>(0, 0), size, false, false);
        }
    }
    {
        QMutexLogPairLocker both(buffers.mTempMutex, buffers.mThumbnailMutex);
        buffers.mThumbnail.Swap(buffers.mTemp);
        buffers.mThumbnail.Update(
            BoundingBox<int>(0, 0, buffers.mThumbnail.mWidth - 1, buffers.mThumbnail.mHeight - 1));
    }
    request_repaint(buffers.mWidget);
}

// Any thread: the refresh handed to the painter, unless there is no
// thumbnail to refresh.
void update_thumbnail(Painter* painter, Buffers const& buffers)
{
    if (!painter)
        return;
    {
        QMutexLocker lock(&buffers->mThumbnailMutex);
        if (buffers->mThumbnail.mCount <= 0)
            return;
    }
    painter->Exec([painter, buffers] { refresh_thumbnail(painter, *buffers); }, "");
}

} // namespace

NavigatorWidget::NavigatorWidget(QWidget* parent)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_NavigatorWidget>())
    , mpBuffers(std::make_shared<NavigatorThumbnailBuffers>(this))
{
    mpUi->setupUi(this);
}

NavigatorWidget::~NavigatorWidget() = default;

void NavigatorWidget::SetPainter(Painter* painter)
{
    mpPainter = painter;
    ReinitCanvasThumbnail(size());
}

void NavigatorWidget::ReinitCanvasThumbnail(QSize size)
{
    int const w = size.width();
    int const h = size.height();
    QRect const canvas = GetCanvasRect();
    if (w < 0 || h < 0 || canvas.right() < canvas.left() || canvas.bottom() < canvas.top())
        return;
    float const cw = float(canvas.width());
    float const ch = float(canvas.height());
    int const fitWidth = int(cw / ch * float(h));
    int thumbWidth = fitWidth;
    int thumbHeight = h;
    if (w < fitWidth) {
        thumbWidth = w;
        thumbHeight = int(ch / cw * float(w));
    }
    if (!mpPainter)
        return;
    Painter* const painter = mpPainter;
    Buffers const buffers = mpBuffers;
    painter->Exec([painter, buffers, thumbWidth, thumbHeight] {
        QMutexLogPairLocker both(buffers->mTempMutex, buffers->mThumbnailMutex);
        try {
            buffers->mThumbnail.Resize(thumbWidth, thumbHeight);
            buffers->mTemp.Resize(thumbWidth, thumbHeight);
        } catch (std::bad_alloc const&) {
            // No thumbnail rather than two of different sizes.
            buffers->mThumbnail.Resize(0, 0);
            buffers->mTemp.Resize(0, 0);
            request_repaint(buffers->mWidget);
            return;
        }
        update_thumbnail(painter, buffers);
    }, "");
    emit Resized(w, h);
}

QRectF NavigatorWidget::GetThumbnailRect() const
{
    QMutexLocker lock(&mpBuffers->mThumbnailMutex);
    Image const& thumbnail = mpBuffers->mThumbnail;
    if (thumbnail.mWidth <= 0 || thumbnail.mHeight <= 0)
        return QRectF();
    // Not rounded: an odd difference puts the thumbnail on half pixels.
    float const x0 = float(width() - thumbnail.mWidth) * 0.5f;
    float const y0 = float(height() - thumbnail.mHeight) * 0.5f;
    return QRectF(x0, y0, thumbnail.mWidth, thumbnail.mHeight);
}

QRect NavigatorWidget::GetCanvasRect() const
{
    QMutexLocker lock(&mpBuffers->mTempMutex);
    return mpBuffers->mCanvasRect;
}

QImage NavigatorWidget::GetThumbnailImage() const
{
    QMutexLocker lock(&mpBuffers->mThumbnailMutex);
    return wrap_image_in_qimage(&mpBuffers->mThumbnail).copy();
}

void NavigatorWidget::Redraw() { RequestRepaint(); }

void NavigatorWidget::SetTransform(QTransform const& transform)
{
    mViewToCanvas = transform.inverted();
    RequestRepaint();
}

void NavigatorWidget::SetViewportRect(QRectF const& rect)
{
    mViewportRect = rect;
    RequestRepaint();
}

void NavigatorWidget::SetCanvasRect(QRect const& rect)
{
    {
        QMutexLocker lock(&mpBuffers->mTempMutex);
        mpBuffers->mCanvasRect = rect;
    }
    ReinitCanvasThumbnail(size());
    RequestRepaint();
}

void NavigatorWidget::UpdateCanvasThumbnail() { update_thumbnail(mpPainter, mpBuffers); }

void NavigatorWidget::RequestRepaint() { request_repaint(mpBuffers->mWidget); }

bool NavigatorWidget::MapToCanvas(QPoint position, QPointF* mapped) const
{
    if (mViewportRect.width() == 0 && mViewportRect.height() == 0)
        return false;
    QRect const canvas = GetCanvasRect();
    if (canvas.isNull())
        return false;
    QRectF const thumbnail = GetThumbnailRect();
    // Without a thumbnail the scale would divide by zero.
    if (thumbnail.isEmpty())
        return false;
    float const tw = float(thumbnail.width());
    float const th = float(thumbnail.height());
    QTransform toCanvas;
    toCanvas.scale(float(canvas.width()) / tw, float(canvas.height()) / th);
    toCanvas.translate((tw - float(width())) * 0.5f, (th - float(height())) * 0.5f);
    float const factor = sample_factor(mpPainter);
    QPointF const scaled(std::lround(float(position.x()) * factor), std::lround(float(position.y()) * factor));
    *mapped = toCanvas.map(scaled);
    return true;
}

void NavigatorWidget::mousePressEvent(QMouseEvent* event)
{
    QPointF position;
    if (MapToCanvas(event->pos(), &position))
        mLastPosition = position;
}

void NavigatorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!rect().contains(event->pos()))
        return;
    QPointF position;
    if (!MapToCanvas(event->pos(), &position))
        return;
    emit Moved(int(position.x()), int(position.y()), int(mLastPosition.x()), int(mLastPosition.y()));
    mLastPosition = position;
}

void NavigatorWidget::mouseReleaseEvent(QMouseEvent*) { emit MovingFinished(); }

void NavigatorWidget::wheelEvent(QWheelEvent* event)
{
    QPoint const angle = event->angleDelta();
    gWheelAccumulator += std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    float const steps = float(gWheelAccumulator) * 0.008333334f;
    if (std::abs(steps) < 1.0f)
        return;
    // A held modifier drops what was turned.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        emit Scaled(steps);
    gWheelAccumulator = 0;
}

void NavigatorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF thumbnailRect;
    QRectF frame;
    {
        QMutexLocker lock(&mpBuffers->mThumbnailMutex);
        thumbnailRect = GetThumbnailRect();
        if (!thumbnailRect.isEmpty()) {
            painter.drawImage(thumbnailRect.topLeft(), wrap_image_in_qimage(&mpBuffers->mThumbnail));
            frame = QRectF(thumbnailRect.x() + 0.5, thumbnailRect.y() + 0.5, thumbnailRect.width() - 1,
                           thumbnailRect.height() - 1);
        }
    }

    painter.save();
    QRect const canvas = GetCanvasRect();
    if ((mViewportRect.width() != 0 || mViewportRect.height() != 0) && !canvas.isNull()) {
        int const dpi = DpiManager::GetInstance().GetCurrentDpi();
        QPen black(Qt::black, float(dpi) * 0.013888889f);
        black.setCosmetic(true);
        QPen white(Qt::white, float(dpi) * 0.027777778f);
        white.setCosmetic(true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipRect(thumbnailRect, Qt::ReplaceClip);

        float const factor = sample_factor(mpPainter);
        QTransform toWidget;
        toWidget.translate(thumbnailRect.x(), thumbnailRect.y());
        toWidget.scale(float(thumbnailRect.width()) / (float(canvas.width()) * factor),
                       float(thumbnailRect.height()) / (float(canvas.height()) * factor));
        painter.setTransform(mViewToCanvas * toWidget, false);

        Viewport* const viewport = mpPainter ? mpPainter->GetViewport() : nullptr;
        double const zoom = viewport ? viewport->GetTransforms().forward.sx : 1.0;
        // The frame keeps its look on screen whatever the zoom.
        double const inset = float(dpi) * 0.010416667f * zoom;
        QRectF const& r = mViewportRect;
        painter.setPen(white);
        painter.drawRect(QRectF(r.x() + inset, r.y() + inset, r.width() - 2 * inset, r.height() - 2 * inset));
        painter.setPen(black);
        painter.drawRect(QRectF(r.x() - inset, r.y() - inset, r.width() + 2 * inset, r.height() + 2 * inset));
    }
    painter.restore();

    if (frame.width() > 0 && frame.height() > 0) {
        QPen pen(Qt::black, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawRect(frame);
    }
}

void NavigatorWidget::resizeEvent(QResizeEvent* event)
{
    ReinitCanvasThumbnail(event->size());
    QWidget::resizeEvent(event);
}
