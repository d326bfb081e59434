#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <optional>

#include "parameters/delayed_events.h"
#include "parameters/painter_pause_control.h"
#include "parameters/qmutex_log.h"

class QTimer;

// The painter's loop: the update timer and its wake-up, the lock a pass
// holds, the work queued for the passes, the frame times, the pauses and the
// GUI hand-over. Owned by the painter, used on its thread unless said
// otherwise; the painter's loop methods (Update, MainLoop, Exec, the pauses)
// work on it.
struct PainterLoop
{
    using Clock = std::chrono::steady_clock;

    // The 33 ms update timer, a Qt child of the painter; null until the core
    // set-up makes it.
    QTimer* mpTimer = nullptr;
    // Single shot, 0 ms: runs a pass as soon as an event waits for one.
    QTimer* mpWakeTimer = nullptr;
    // The last up to 10 pass intervals, whole milliseconds.
    float mFrameTimes[10] = {};
    int mFrameTimesCount = 0;
    int mFrameTimesPos = 0;
    Clock::time_point mLastFrameTime = Clock::now();
    // When the last artwork set-up began, while its first pass is to come.
    std::optional<Clock::time_point> mSetupAwaitingPass;
    // Held by a tick for its whole pass, by a new artwork's set-up and by a
    // layer switch loading the wet planes.
    QMutexLog mMainLoopMutex{"MainLoopMutex", QMutex::Recursive};
    // Raised by the core set-up once it has finished: until then a pass does
    // nothing. Any thread.
    std::atomic<bool> mCoreInitialized{false};
    // Run before the next pass; run when the stroke-repaint thread finished.
    DelayedEvents mBeforeMainLoopEvents{"mBeforeMainLoopEvents"};
    DelayedEvents mStrokeRepaintThreadFinishedEvents{"mStrokeRepaintThreadFinishedEvents"};
    // The update timer's pause hand-over ("Painter_pause_mutex").
    PainterPauseControl mPauseControl;
    // The GUI hand-over: a session runs from the first GuiPause to the
    // GuiResume that brings the count back to 0. The GUI thread parks for a
    // session and is released when that session ends; every wait loops on
    // these numbers, never on a bare wake-up.
    QMutexLog mGuiPauseMutex{"Painter_guipause_mutex", QMutex::NonRecursive};
    QWaitCondition mGuiPauseCondition;
    int mGuiPauseCount = 0;
    int mGuiSession = 0;
    int mGuiParkedSession = 0;
    int mGuiReleasedSession = 0;
    // The pass's brush step already closed or kept the open fluid stroke:
    // a pass does that once.
    bool mFluidStrokeUpdated = false;
    // Switches of the fluid engine to a wet layer queued and not yet done:
    // the sheet does not step while there are any. Any thread.
    std::atomic<int> mFluidSwitchCount{0};
};
