#pragma once

#include <QPoint>
#include <QSize>

#include <functional>

class QThread;

// What the tool options panel reads and sets of the canvas's transform
// overlay: the placement of the contents in canvas pixels and degrees, and
// a listener for every change. GUI thread.
class TransformOverlayControls
{
public:
    virtual ~TransformOverlayControls() = default;

    virtual QPoint GetContentsPosition() const = 0;
    virtual QSize GetContentsSize() const = 0;
    virtual double GetContentsRotationAngle() const = 0;
    virtual void SetContentsX(int x) = 0;
    virtual void SetContentsY(int y) = 0;
    virtual void SetContentsWidth(int w) = 0;
    virtual void SetContentsHeight(int h) = 0;
    virtual void SetContentsRotationAngle(double a) = 0;
    // 1 horizontally, 2 vertically, about the contents' centre.
    virtual void Flip(int mask) = 0;
    virtual void AddOnContentsChangedCallback(QThread* thread, std::function<void()> const& function) = 0;
};
