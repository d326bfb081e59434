#pragma once

class PainterHooks;

// Keeps the painter still while a main-window command works on the artwork
// from the GUI thread: for the guard's lifetime no main-loop pass runs and no
// stroke can be drawn. Work posted to the painter thread still runs, so a
// command takes the guard first and then posts its work. Guards nest: the
// painter counts the pauses and the drawing flag comes back in reverse order.
//
// Made on the painter thread it does nothing. It must not be made while the
// calling thread holds a lock the main loop takes, since it waits for the
// running pass to end.
class PainterPauseGuard
{
public:
    // Disables drawing, then pauses the painter; returns once it is paused.
    explicit PainterPauseGuard(PainterHooks* painter);
    // Gives drawing back the flag it had, then resumes the painter.
    ~PainterPauseGuard();

    PainterPauseGuard(PainterPauseGuard const&) = delete;
    PainterPauseGuard& operator=(PainterPauseGuard const&) = delete;

private:
    bool Active() const;

    PainterHooks* mpPainter;
    // The drawing-enabled flag as found; true when there was none.
    bool mSavedCanDraw = true;
};
