#pragma once

#include <QPointF>

// What the remembered widget states need of the canvas tilt view, which lives
// above the toolkit: the view implements it beside its QObject base.
class TiltViewInterface
{
public:
    virtual ~TiltViewInterface() = default;

    // The remembered old tilt and the present tilt, in the view's own terms.
    virtual QPointF GetTiltOld() const = 0;
    virtual QPointF GetTiltCurrent() const = 0;
    virtual bool IsActive() const = 0;
    // Switches the view to active when it differs, then keeps oldTilt as the
    // remembered point and applies currentTilt to the canvas.
    virtual void SetState(QPointF const& oldTilt, QPointF const& currentTilt, bool active) = 0;
};
