#pragma once

#include <QObject>
#include <QPoint>

// The measuring part of a drag on a spin box's number. Moves within a small
// dead zone around the press are jitter; the first move past it fixes the
// axis (vertical only when the vertical part is the larger); after that the
// movement along the axis, averaged over the last two moves, adds to a
// signed distance (right and up count positive). The owner starts each drag
// with StartDrag, keeps the reference point current and takes whole steps of
// DragPixelsPerStep out of mDistance. GUI thread.
class PointerSensitivity : public QObject
{
    Q_OBJECT
public:
    PointerSensitivity();

    // Pixels of drag per value step, from "general"/"spinbox_tablet_sensitivity"
    // or "general"/"spinbox_mouse_sensitivity" (1 to 100, higher is faster),
    // scaled to the screen's DPI. Read at every call; a stored value outside
    // 1 to 100 or no number counts as the nearest end, so a step is never
    // shorter than one pixel.
    int GetPixelsPerStep() const;
    // The step length at 72 DPI for a sensitivity of 1 to 100.
    static int PixelsPerStepAt72Dpi(bool tablet, int sensitivity);

    // A press: the reference point, and the step length read once for the
    // whole drag (the settings are not read on every move; a saved change
    // applies to the next drag).
    void StartDrag(QPoint const& position);
    int DragPixelsPerStep() const { return mDragPixelsPerStep; }

    void SetStartPos(QPoint const& position) { mStartPos = position; }
    QPoint GetStartPos() const { return mStartPos; }
    void AddMove(QPoint const& position);
    // Back to idle; the reference point and the ring's old entries stay.
    void Reset();

    int GetAxis() const { return mAxis; }

    int mDistance = 0;
    bool mIsTablet = false;
    bool mAxisLocked = false;

private:
    // 0 none yet, 1 horizontal, 2 vertical.
    int mAxis = 0;
    int mDragPixelsPerStep = 1;
    QPoint mStartPos;
    QPoint mMoves[2];
    int mMovesCount = 0;
    int mMovesIndex = 0;
};
