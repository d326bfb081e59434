#pragma once

#include "parameters/coord2d.h"

class Canvas;
class ImageOneFrameTindra;

// The capture a new brush preset's icon is painted into, as the painter sees
// it: while it is active the painter's canvas and the brushes' targets are
// the capture's own. The canvas widget owns it; only the painter thread
// switches it.
class NewBrushIconCapture
{
public:
    virtual ~NewBrushIconCapture() = default;

    // Any thread.
    virtual bool IsActive() const = 0;
    // Painter thread: switching on clears the capture canvas first.
    virtual void SetActive(bool active) = 0;
    virtual Canvas* GetCaptureCanvas() = 0;
    virtual ImageOneFrameTindra* GetCaptureFrame() = 0;
    // Painter thread: fills the capture canvas with its fill colour.
    virtual void ClearCanvas() = 0;
    // The capture canvas's top-left corner in the canvas widget.
    virtual Coord2d<float> GetOffset() const = 0;
    // True when the press at the widget position was the capture's own.
    virtual bool OnPointerPress(Coord2d<float> position) = 0;
};
