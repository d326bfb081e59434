#pragma once

#include "common/painter/editors/bounding_box_editable_object.h"
#include "common/painter/editors/snap_handler.h"
#include "parameters/bounding_box.h"
#include "parameters/coord2d.h"

#include <QColor>

#include <memory>
#include <vector>

class Mouse;
class QPainter;
class Viewport;
class BoundingBoxEditor;

// One handle point of a box editor as a snapped point.
class SnappedBboxEditorPoint : public SnappedObjectInterface
{
public:
    SnappedBboxEditorPoint(BoundingBoxEditor* editor, int index)
        : mpEditor(editor)
        , mIndex(index)
    {
    }
    Coord2d<float> GetValue() override;
    void SetValue(Coord2d<float> const& value) override;

    BoundingBoxEditor* mpEditor;
    int mIndex;
};

// The snap handler of a box editor: the canvas edges and the edges of the
// area inside the border are its lines. What it snaps depends on the drag:
// corners 0 and 3 and the centre of a moved box (mode 0), the pointer of an
// edge drag (mode 1), the pivot (mode 2).
class BboxEditorSnapHandler : public SnapHandlerInterface
{
public:
    BboxEditorSnapHandler(Viewport* viewport, BoundingBoxEditor* editor);

    Coord2d<float> SnapMoveDelta(Coord2d<float> move);
    // The correction to add to the pointer.
    Coord2d<float> SnapMouseX();
    Coord2d<float> SnapMouseY();
    // Moves the pivot handle onto the guides.
    void SnapPivot();
    // Only shows the guides the pivot would snap to.
    Coord2d<float> SnapPivotDelta();

    std::vector<float> GetLinesX() override;
    std::vector<float> GetLinesY() override;
    SnappedObjects GetSnappedObjects() override;

    BoundingBoxEditor* mpEditor;
    int mMode = 0;
};

// A box with handles around an editable object on the canvas; pointer drags
// on the handles move, rotate and scale the box and the object. The owner
// feeds it pointer updates (Update), asks it for the cursor and sets its
// options. All geometry in canvas units; the pointer comes in view pixels.
//
// Handles: 0 to 3 the corners (0 and 3, 1 and 2 opposite), 4 the pivot, 5
// to 8 the edges (top, right, bottom, left of the unturned frame), unless
// mNoEdgeHandles. Update reports 9 for the rotation ring and 10 for the
// inside. A hover (button up) picks the handle; the drag that follows acts
// on it, from its second update on (the first only shows the guides).
//
// Copies member by member; a copy shares the snap handler. Angles radians.
class BoundingBoxEditor
{
public:
    BoundingBoxEditor(Mouse* mouse, Viewport* viewport);
    virtual ~BoundingBoxEditor() = default;

    BoundingBoxEditor(BoundingBoxEditor const&) = default;
    BoundingBoxEditor& operator=(BoundingBoxEditor const&) = default;

    void SetSnapHandler(std::shared_ptr<SnapHandlerInterface> const& handler) { mSnapHandler = handler; }
    std::shared_ptr<SnapHandlerInterface> GetSnapHandler() const { return mSnapHandler; }

    // The handles around the box plus the margin; an inverted box takes the
    // object's own.
    void SetBoundingBox(Coord2d<float> min, Coord2d<float> max);
    // The handles around the object in the frame turned by mAngle, centred on
    // centre; a margin of at most 0.01 becomes the distance from the centre
    // to the middle of the object's turned box.
    void SetRotatedBox(Coord2d<float> centre, float margin);
    void UpdateFromObject();
    BoundingBox<float> GetObjectBox() const;

    // The middle of the axis-aligned rectangle around the corners.
    Coord2d<float> GetCenter() const;
    // Inside the quadrilateral of the corners 0, 1, 3, 2 (even-odd rule).
    bool ContainsPoint(Coord2d<float> p) const;
    // The handles (the pivot only while it sits at the centre) and the object.
    void MoveBy(Coord2d<float> delta);

    // The per-event entry point: returns the active handle, -1 for none.
    int Update(int radius);
    // A CursorType number.
    int GetCursorType();

    // Over the view: the snap guides, the frame, the handles and, unless
    // mNoRotation, the rotation ring, in mFrameColor.
    void Draw(QPainter& painter);

    // The handle a press at the pointer would take.
    int HitTest(int radius) const;
    // The pointer in canvas units.
    Coord2d<float> MakeMousePoint() const;

    Mouse* mpMouse;
    BoundingBoxEditableObject* mpObject = nullptr;
    Viewport* mpViewport;
    std::shared_ptr<SnapHandlerInterface> mSnapHandler;
    bool mChanging = false;
    bool mButtonHeld = false;
    bool mDragContinues = false;
    int mActiveHandle = -1;
    int mCursorType = 3;
    bool mCursorDirty = false;
    float mAngle = 0;
    std::vector<Coord2d<float>> mPoints;
    int mMirror = 1;
    float mScale = 1.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    Coord2d<float> mPivot{0, 0};
    // 0 none, 1 Ctrl (corners only rotate), 2 Shift (corners only scale).
    int mKeyModifier = 0;
    bool mNoRotation = false;
    bool mNoEdgeHandles = false;
    bool mScaleAboutPivot = true;
    bool mShiftMode = false;
    bool mPivotEditable = false;
    bool mPivotAtCentre = true;
    Coord2d<float> mGrabOffset{0, 0};
    // Logical pixels around the object.
    float mMargin = 0;
    QColor mFrameColor{0xc8, 0xc8, 0xc8};

private:
    float Zoom() const;
    Coord2d<float> ToCanvas(Coord2d<float> view) const;
    BboxEditorSnapHandler* BoxSnapHandler() const;
    void DragMove();
    void DragEdge(int handle);
    void DragPivot();
    void RotateScale(bool applyToObject, bool rotate, bool scale);
    // Keeps mScaleX, mScaleY and mScale in step with a change of the corners.
    void UpdateScales(std::vector<Coord2d<float>> const& before);
};
