#include "common/qt/toolkit/spinbox_line_edit.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTabletEvent>

SpinboxLineEdit::SpinboxLineEdit(SpinboxDragTarget* target, QWidget* parent)
    : QLineEdit(parent)
    , mpTarget(target)
{
}

void SpinboxLineEdit::tabletEvent(QTabletEvent* event)
{
    if (event->type() == QEvent::TabletPress)
        mSensitivity.mIsTablet = true;
    // The pen's press and moves come again as pointer events.
    event->ignore();
}

void SpinboxLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mpTarget->NoteMousePressed();
    if (event->button() != Qt::LeftButton || !mpTarget->TakesDrags()) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    mDragging = true;
    mSensitivity.StartDrag(event->globalPos());
    event->accept();
}

void SpinboxLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!mDragging || !(event->buttons() & Qt::LeftButton)) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    event->accept();
    bool const real = event->source() == Qt::MouseEventNotSynthesized;
    bool const wasLocked = mSensitivity.mAxisLocked;
    // The move back to the reference point that the warp below makes.
    if (wasLocked && event->globalPos() == mSensitivity.GetStartPos())
        return;
    mSensitivity.AddMove(event->globalPos());
    if (!mSensitivity.mAxisLocked)
        return;
    if (wasLocked) {
        int const perStep = mSensitivity.DragPixelsPerStep();
        int const steps = mSensitivity.mDistance / perStep;
        mSensitivity.mDistance -= steps * perStep;
        if (steps != 0)
            mpTarget->DragSteps(steps);
    }
    if (real) {
        if (!mPointerHidden) {
            mCursorBefore = cursor();
            setCursor(Qt::BlankCursor);
            mPointerHidden = true;
        }
        QCursor::setPos(mSensitivity.GetStartPos());
    } else {
        mSensitivity.SetStartPos(event->globalPos());
    }
}

void SpinboxLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mDragging) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    bool const click = !mSensitivity.mAxisLocked;
    EndDrag();
    if (click)
        mpTarget->BeginEditing();
}

void SpinboxLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mDragging || (event->button() == Qt::LeftButton && mpTarget->TakesDrags())) {
        // The second press of a double click starts a drag like the first.
        mousePressEvent(event);
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void SpinboxLineEdit::EndDrag()
{
    mDragging = false;
    mSensitivity.Reset();
    if (mPointerHidden) {
        setCursor(mCursorBefore);
        mPointerHidden = false;
    }
}
