#include "common/painter/stroke/pointer_record.h"

#include <QTabletEvent>

PenSample::PenSample(QTabletEvent const& e)
    : type(e.type())
    , pos(e.posF())
    , globalPos(e.globalPosF())
    , device(e.deviceType())
    , pointerType(e.pointerType())
    , pressure(e.pressure())
    , xTilt(e.xTilt())
    , yTilt(e.yTilt())
    , tangentialPressure(e.tangentialPressure())
    , rotation(e.rotation())
    , z(e.z())
    , modifiers(e.modifiers())
    , uniqueId(e.uniqueId())
    , button(e.button())
    , buttons(e.buttons())
{
}

QTabletEvent PenSample::ToEvent() const
{
    return QTabletEvent(type, pos, globalPos, device, pointerType, pressure, xTilt, yTilt, tangentialPressure, rotation,
                        z, modifiers, uniqueId, button, buttons);
}
