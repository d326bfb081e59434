#pragma once

#include <functional>
#include <memory>

class QThread;
class QTimer;

// The painter's pause hand-over. Other threads ask the painter's update
// timer to stop and wait until the painter thread, at its next tick, has
// stopped it between two passes; the painter thread's event loop keeps
// running, so work posted to it still runs while paused.
//
// A pause waits only while the timer exists and runs: without one no tick
// would ever answer, so the pause only counts. The painter starts and stops
// its timer only through this object, so that other threads can tell
// whether it runs.
class PainterPauseControl
{
public:
    PainterPauseControl();
    // Wakes any pause still waiting.
    ~PainterPauseControl();

    PainterPauseControl(PainterPauseControl const&) = delete;
    PainterPauseControl& operator=(PainterPauseControl const&) = delete;

    // Painter thread: the update timer once the core has made it; null when
    // it goes, which releases the waiting pauses.
    void SetTimer(QTimer* timer);
    // Painter thread: starts the update timer, if there is one.
    void StartTimer();

    // Any thread: counts a pause. Off the painter thread, while the timer
    // runs, waits until a tick has stopped it.
    // While it waits, whileWaiting (when given) runs every few milliseconds
    // without the lock held: a thread the painter may be waiting for answers
    // it there.
    void Pause(QThread* painter_thread, std::function<void()> const& whileWaiting = {});
    // Any thread: takes a pause away (the count never drops below 0), then
    // has the painter thread start the timer again, even while other pauses
    // are counted (the next tick then stops it again without a pass).
    void Resume(QThread* painter_thread);

    // Painter thread, first thing at every tick: with a pause counted, stops
    // the timer, wakes the waiting pauses and returns true; the tick then
    // runs no pass.
    bool TickPaused();

    // Pauses not yet matched by a resume.
    int Count() const;

private:
    struct State;
    // Shared with the restarts posted to the painter thread.
    std::shared_ptr<State> mState;
};
