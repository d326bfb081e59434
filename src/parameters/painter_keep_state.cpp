#include "parameters/painter_keep_state.h"

#include <QThread>

#include "parameters/exec_in_thread.h"
#include "parameters/painter_hooks.h"
#include "parameters/scoped_guard.h"

PainterKeepState::PainterKeepState(PainterHooks* painter)
    : mpPainter(painter)
{
    if (!mpPainter)
        return;
    mRecordsNewActions = mpPainter->RecordsNewActions();
    mStrokeRepaintEnabled = mpPainter->IsStrokeRepaintEnabled();
}

void PainterKeepState::Enter()
{
    if (!mpPainter)
        return;
    if (!mRecordsNewActions)
        mpPainter->CreateNewActions(false);
    if (!mStrokeRepaintEnabled)
        mpPainter->SetStrokeRepaintEnabled(false);
}

void PainterKeepState::Leave()
{
    if (!mpPainter)
        return;
    if (!mRecordsNewActions)
        mpPainter->CreateNewActions(true);
    if (!mStrokeRepaintEnabled)
        mpPainter->SetStrokeRepaintEnabled(true);
}

PainterKeepStateCall::PainterKeepStateCall(PainterHooks* painter, std::function<void ()> function)
    : mState(painter)
    , mFunction(std::move(function))
{
}

void PainterKeepStateCall::operator()() const
{
    PainterKeepState state = mState;
    state.Enter();
    ScopedGuard leave([&state] { state.Leave(); });
    mFunction();
}

void exec_in_thread_keepstate(PainterHooks* painter, QThread* thread, std::function<void ()> const& function,
                              char const* name)
{
    if (thread == QThread::currentThread()) {
        exec_in_thread(thread, function, true, name);
        return;
    }
    exec_in_thread(thread, PainterKeepStateCall(painter, function), true, name);
}

void exec_in_thread_keepstate(PainterHooks* painter, QThread* thread, std::function<void ()>&& function,
                              char const* name)
{
    if (thread == QThread::currentThread()) {
        exec_in_thread(thread, std::move(function), true, name);
        return;
    }
    exec_in_thread(thread, PainterKeepStateCall(painter, std::move(function)), true, name);
}
