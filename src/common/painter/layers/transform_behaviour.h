#pragma once

#include "common/painter/editors/affine_transform.h"

#include <QRect>

#include <memory>

class QPainter;

// What the transform overlay places on the canvas: a layer being moved or a
// picture being imported. The overlay draws nothing of the content itself;
// it asks the behaviour for a preview and hands it the result.
//
// The overlay holds its behaviour through a shared pointer and lets it go
// once it was confirmed, cancelled or replaced. Confirm and Cancel hand
// their work to the painter thread and return at once: work that refers to
// the behaviour holds shared_from_this(), so the behaviour outlives it.
class TransformBehaviour : public std::enable_shared_from_this<TransformBehaviour>
{
public:
    virtual ~TransformBehaviour() = default;

    // The live preview of the content through the two mappers.
    virtual void Draw(QPainter& painter, AffineTransformMapper const& contentToCanvas,
                      AffineTransformMapper const& canvasToView) = 0;
    // The content image's size.
    virtual float GetWidth() = 0;
    virtual float GetHeight() = 0;
    // The content rectangle (inclusive); the whole image when none is stored.
    virtual QRect GetRect() = 0;
    virtual void Cancel() = 0;
    virtual void Confirm(AffineTransformMapper const& contentToCanvas) = 0;
    // False for a null content image.
    virtual bool IsImageValid() const = 0;
    // A layer transform (behaviour kind 1) rather than a picture being
    // placed (kind 2, which the overlay fits into the canvas when opening).
    virtual bool IsLayerTransform() const { return false; }
};
