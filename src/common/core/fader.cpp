#include "common/core/fader.h"

Fader::Fader(QObject* target) : QObject(nullptr), mpTarget(target) {}

void Fader::SetState(bool state)
{
    if (state == mState)
        return;
    mState = state;
    emit Toggled();
}
