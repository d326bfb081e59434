#include "common/painter/painter_qt_interface.h"

PainterQtInterface::PainterQtInterface(QObject* parent)
    : QObject(parent)
{
}

PainterQtInterface::~PainterQtInterface() = default;
