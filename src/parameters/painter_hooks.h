#pragma once

#include <atomic>

class QThread;

// What the pause guard and keep-state execution use of the painter, whose
// interface derives from this. The defaults describe a painter that is not
// set up: no thread of its own, no tool manager, no undo stack, stroke repaint
// on, pausing does nothing.
//
// The flag and the two counts are read and written from the GUI thread as
// well as the painter thread, so the painter keeps them atomic.
class PainterHooks
{
public:
    virtual ~PainterHooks();

    // The thread the painter lives in. With null, every thread counts as off
    // the painter thread.
    virtual QThread* thread() const;

    // Counts a pause. From another thread than the painter's, while the update
    // timer runs, it returns only once the painter sits between two passes
    // with the timer stopped (PainterPauseControl does this for the painter).
    virtual void Pause();
    // Takes a pause away and has the painter thread start the timer again.
    virtual void Resume();

    // The tool manager's drawing-enabled flag: while false, pointer input that
    // reaches the painter draws nothing. Null while there is no tool manager.
    virtual std::atomic<bool>* DrawingEnabledFlag();

    // Whether the undo stack records new actions, that is its count of
    // requests that disable them is 0; true without an undo stack.
    virtual bool RecordsNewActions() const;
    // Actions::CreateNewActions on the current undo stack: false adds one
    // disabling request, true takes one away. Nothing without an undo stack.
    virtual void CreateNewActions(bool enable);

    // True while the stroke-repaint count is 0.
    virtual bool IsStrokeRepaintEnabled() const;
    // false adds one disabling step, true takes one away.
    virtual void SetStrokeRepaintEnabled(bool enable);
};
