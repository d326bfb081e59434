#include "common/painter/layer_transform/bitmap_behaviour.h"

#include "common/painter/layers/canvas.h"
#include "common/painter/painter.h"
#include "common/painter/viewport/viewport.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

BitmapBehaviour::BitmapBehaviour(Painter* painter)
    : mpPainter(painter)
{
}

BitmapBehaviour::~BitmapBehaviour() = default;

QTransform BitmapBehaviour::ToQTransform(AffineTransformMapper const& m)
{
    return QTransform(m.m11, m.m12, 0, m.m21, m.m22, 0, m.dx, m.dy, 1);
}

QTransform BitmapBehaviour::Compose(AffineTransformMapper const& c, AffineTransformMapper const& v)
{
    return QTransform(c.m11 * v.m11 + c.m12 * v.m21, c.m11 * v.m12 + c.m12 * v.m22, 0,
                      c.m21 * v.m11 + c.m22 * v.m21, c.m21 * v.m12 + c.m22 * v.m22, 0,
                      c.dx * v.m11 + c.dy * v.m21 + v.dx, c.dx * v.m12 + c.dy * v.m22 + v.dy, 1);
}

bool BitmapBehaviour::PreviewSmoothed(AffineTransformMapper const& c, AffineTransformMapper const& v)
{
    return std::min(c.sx * v.sx, c.sy * v.sy) < 1;
}

QImage BitmapBehaviour::PreviewPicture() { return mPicture; }

void BitmapBehaviour::Draw(QPainter& painter, AffineTransformMapper const& contentToCanvas,
                           AffineTransformMapper const& canvasToView)
{
    QImage const picture = PreviewPicture();
    if (picture.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, PreviewSmoothed(contentToCanvas, canvasToView));
    // What is dragged beyond the canvas edge is not drawn.
    Viewport* const viewport = mpPainter ? mpPainter->GetViewport() : nullptr;
    if (Canvas const* const canvas = viewport ? viewport->mpCanvas : nullptr) {
        BoundingBox<int> const full = canvas->GetFullBBox();
        QPolygonF const area = ToQTransform(canvasToView).map(QPolygonF(QRectF(0, 0, full.x1 + 1, full.y1 + 1)));
        QPainterPath clip;
        clip.addPolygon(area);
        painter.setClipPath(clip, Qt::ReplaceClip);
    }
    painter.setTransform(Compose(contentToCanvas, canvasToView), false);
    QRectF const whole(0, 0, picture.width(), picture.height());
    painter.drawImage(whole, picture, whole);
    painter.restore();
}

float BitmapBehaviour::GetWidth() { return float(mPicture.width()); }

float BitmapBehaviour::GetHeight() { return float(mPicture.height()); }

QRect BitmapBehaviour::GetRect()
{
    if (!mContentBox.IsEmpty())
        return QRect(QPoint(mContentBox.x0, mContentBox.y0), QPoint(mContentBox.x1, mContentBox.y1));
    return QRect(0, 0, mPicture.width(), mPicture.height());
}

bool BitmapBehaviour::IsImageValid() const { return !mPicture.isNull(); }
