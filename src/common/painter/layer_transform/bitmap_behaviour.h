#pragma once

#include "common/painter/layers/transform_behaviour.h"
#include "parameters/bounding_box.h"
#include "parameters/qmutex_log.h"

#include <QImage>

class Painter;

// A transform behaviour whose content is a picture held as a QImage: it
// draws the preview, gives the size and the framed part; what Confirm and
// Cancel do is the subclass's.
class BitmapBehaviour : public TransformBehaviour
{
public:
    explicit BitmapBehaviour(Painter* painter);
    ~BitmapBehaviour() override;

    void Draw(QPainter& painter, AffineTransformMapper const& contentToCanvas,
              AffineTransformMapper const& canvasToView) override;
    float GetWidth() override;
    float GetHeight() override;
    // The content box; the whole picture while it is empty.
    QRect GetRect() override;
    bool IsImageValid() const override;

    // A preview shown reduced is smoothed; at or above its size it keeps
    // hard pixel edges.
    static bool PreviewSmoothed(AffineTransformMapper const& contentToCanvas,
                                AffineTransformMapper const& canvasToView);
    // Content first, then view.
    static QTransform Compose(AffineTransformMapper const& contentToCanvas,
                              AffineTransformMapper const& canvasToView);
    static QTransform ToQTransform(AffineTransformMapper const& mapper);

protected:
    // What the preview shows; the picture by default.
    virtual QImage PreviewPicture();

    // Guards the confirm and cancel steps of the subclasses.
    QMutexLog mMutex{"BitmapBehaviour_mutex", QMutex::Recursive};
    Painter* mpPainter;
    QImage mPicture;
    BoundingBox<int> mContentBox;
};
