#include "parameters/painter_pause_guard.h"

#include <QThread>

#include "parameters/painter_hooks.h"

PainterPauseGuard::PainterPauseGuard(PainterHooks* painter)
    : mpPainter(painter)
{
    if (!Active())
        return;
    if (std::atomic<bool>* const canDraw = mpPainter->DrawingEnabledFlag())
        mSavedCanDraw = canDraw->exchange(false);
    mpPainter->Pause();
}

PainterPauseGuard::~PainterPauseGuard()
{
    if (!Active())
        return;
    if (std::atomic<bool>* const canDraw = mpPainter->DrawingEnabledFlag())
        canDraw->store(mSavedCanDraw);
    mpPainter->Resume();
}

bool PainterPauseGuard::Active() const
{
    return mpPainter && QThread::currentThread() != mpPainter->thread();
}
