#include "common/painter/painter.h"

#include <QCoreApplication>
#include <QThread>

#include "parameters/painter_keep_state.h"
#include "parameters/scoped_guard.h"
#include "common/painter/stroke/stroke_session.h"

namespace {

QThread* gui_thread()
{
    QCoreApplication* const app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

} // namespace

void Painter::Exec(std::function<void()> const& function, char const* label)
{
    if (!function)
        throw std::bad_function_call();
    // Whatever it does may write the wet sheet's planes.
    exec_in_thread_keepstate(this, thread(), [this, function] {
        WaitForFluidCapture();
        function();
    }, label ? label : "");
}

void Painter::ExecBeforeMainLoop(std::function<void()> const& function, bool runNow)
{
    bool const now = runNow && QThread::currentThread() == thread();
    if (now)
        WaitForFluidCapture();
    mLoop.mBeforeMainLoopEvents.Add(function, now);
}

void Painter::PushToEventsBuffer(EventsBuffer::Event const& event)
{
    // Counted until it lands: a pass due meanwhile leaves the idle sheet
    // alone and lets the event's own pass come first (Update).
    bool const stroke = event.Kind() == EventKind::PRESS || event.Kind() == EventKind::RELEASE;
    StrokeSession* const session = mpStrokeSession.get();
    if (stroke)
        session->StrokeEventPosted();
    EventsBuffer* const buffer = &mpStrokeSession->GetEventsBuffer();
    Exec([session, buffer, event, stroke] {
        ScopedGuard const landed([session, stroke] {
            if (stroke)
                session->StrokeEventLanded();
        });
        buffer->Push(event);
        session->WakeForEvent(event.Kind());
    }, "");
}

void Painter::Pause()
{
    QThread* const painterThread = thread();
    if (QThread::currentThread() == gui_thread() && gui_thread() != painterThread) {
        // The painter thread may ask this thread to park before its next
        // tick; waiting without answering would hold both forever.
        mLoop.mPauseControl.Pause(painterThread, [this] { ParkGuiThread(); });
        return;
    }
    mLoop.mPauseControl.Pause(painterThread, {});
}

void Painter::Resume() { mLoop.mPauseControl.Resume(thread()); }

void Painter::GuiPause()
{
    QThread* const gui = gui_thread();
    if (!gui || gui == thread() || QThread::currentThread() == gui)
        return;
    QMutexLocker lock(&mLoop.mGuiPauseMutex);
    if (mLoop.mGuiPauseCount >= 1) {
        ++mLoop.mGuiPauseCount;
        return;
    }
    mLoop.mGuiPauseCount = 1;
    int const session = ++mLoop.mGuiSession;
    emit GuiPauseSignal();
    while (mLoop.mGuiParkedSession < session)
        mLoop.mGuiPauseCondition.wait(&mLoop.mGuiPauseMutex);
}

void Painter::GuiResume()
{
    QThread* const gui = gui_thread();
    if (!gui || gui == thread())
        return;
    QMutexLocker lock(&mLoop.mGuiPauseMutex);
    if (mLoop.mGuiPauseCount <= 0)
        return;
    if (--mLoop.mGuiPauseCount == 0) {
        mLoop.mGuiReleasedSession = mLoop.mGuiSession;
        mLoop.mGuiPauseCondition.wakeAll();
    }
}

void Painter::ParkGuiThread()
{
    QMutexLocker lock(&mLoop.mGuiPauseMutex);
    // Stale or already answered: the session asked for is over or parked.
    if (mLoop.mGuiPauseCount == 0 || mLoop.mGuiParkedSession >= mLoop.mGuiSession)
        return;
    int const session = mLoop.mGuiSession;
    mLoop.mGuiParkedSession = session;
    mLoop.mGuiPauseCondition.wakeAll();
    while (mLoop.mGuiReleasedSession < session)
        mLoop.mGuiPauseCondition.wait(&mLoop.mGuiPauseMutex);
}
