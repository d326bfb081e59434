#include "common/qt/toolkit/core/fader.h"

Fader::Fader(QObject* target, QObject* parent)
    : QObject(parent)
    , mpTarget(target)
{
}
