#pragma once

#include "common/painter/tools/tool.h"

// What the transform tool uses of the canvas widget, which implements it:
// the transform overlay that does the interactive work.
class TransformToolWidget
{
public:
    virtual ~TransformToolWidget() = default;

    virtual bool IsTransformOverlayVisible() const = 0;
    // Has the painter start moving the current layer with the transform tool.
    virtual void StartMovingLayer() = 0;
    // Applies the overlay's pending transform.
    virtual void ConfirmTransform() = 0;
    // The overlay's flag for a view being moved, set and cleared by the
    // painter thread.
    virtual void SetTransformOverlayViewportMoving(bool) {}
};

// The tool that moves, scales and rotates the current layer through the
// canvas widget's transform overlay.
class ToolTransform : public Tool
{
public:
    explicit ToolTransform(TransformToolWidget* widget);

    // Opens the overlay unless it is already open.
    void StartMovingLayer();
    // Applies a pending transform; nothing while the overlay is closed.
    void ConfirmTransform();

    TransformToolWidget* mpGLWidget;
};
