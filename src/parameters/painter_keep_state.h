#pragma once

#include <functional>

class PainterHooks;
class QThread;

// The undo-recording and stroke-repaint state of the painter when work was
// posted to it: work posted while either was switched off runs with it
// switched off, even if it has been switched on again meanwhile; work posted
// while they were on runs in whatever state it finds.
class PainterKeepState
{
public:
    // Captures the state now; both flags true without a painter.
    explicit PainterKeepState(PainterHooks* painter);

    // Before the work: switches off again what was off at capture.
    void Enter();
    // After the work: undoes what Enter did.
    void Leave();

    PainterHooks* mpPainter;
    bool mRecordsNewActions = true;
    bool mStrokeRepaintEnabled = true;
};

// Work with the state captured when it is made: runs the function between
// Enter and Leave, and Leave also when the function throws (the exception
// passes on).
class PainterKeepStateCall
{
public:
    PainterKeepStateCall(PainterHooks* painter, std::function<void ()> function);

    void operator()() const;

private:
    PainterKeepState mState;
    std::function<void ()> mFunction;
};

// Runs function on thread: at once when the caller is on it; otherwise posts
// it, wrapped in a PainterKeepStateCall captured now, and returns without
// waiting. The painter's Exec is this with the painter thread.
void exec_in_thread_keepstate(PainterHooks* painter, QThread* thread, std::function<void ()>&& function,
                              char const* name);
void exec_in_thread_keepstate(PainterHooks* painter, QThread* thread, std::function<void ()> const& function,
                              char const* name);
