#pragma once

#include <QCursor>
#include <QLineEdit>

#include "common/qt/toolkit/pointer_sensitivity.h"

// What a spin box gives its line edit for the drag on the number.
class SpinboxDragTarget
{
public:
    virtual ~SpinboxDragTarget() = default;
    // A left press on the number starts a drag rather than editing.
    virtual bool TakesDrags() const = 0;
    virtual void DragSteps(int steps) = 0;
    // A press and release that never left the dead zone: a click on the text.
    virtual void BeginEditing() = 0;
    virtual void NoteMousePressed() = 0;
};

// The text field of Spinbox and DoubleSpinbox. While its box takes drags, a
// left press and drag changes the value by steps (PointerSensitivity): a real
// mouse is hidden and held at the point where the axis locked, pointer events
// made from another device (a tablet pen) move the reference point instead.
class SpinboxLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    SpinboxLineEdit(SpinboxDragTarget* target, QWidget* parent);

    PointerSensitivity& GetSensitivity() { return mSensitivity; }
    bool IsDragging() const { return mDragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    void EndDrag();

    SpinboxDragTarget* mpTarget;
    PointerSensitivity mSensitivity;
    bool mDragging = false;
    bool mPointerHidden = false;
    QCursor mCursorBefore;
};
