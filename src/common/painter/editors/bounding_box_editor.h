#pragma once

#include "common/painter/editors/bounding_box_editable_object.h"
#include "parameters/bounding_box.h"

#include <QColor>

#include <memory>

class Mouse;
class Viewport;
class BoundingBoxEditor;

// Pulls a dragged handle of a box editor onto nearby guides.
class SnapHandlerInterface
{
public:
    virtual ~SnapHandlerInterface() = default;
};

// The snap handler of a box editor: snaps within mSnapDistance view pixels.
class BboxEditorSnapHandler : public SnapHandlerInterface
{
public:
    BboxEditorSnapHandler(Viewport* viewport, BoundingBoxEditor* editor);

    Viewport* mpViewport;
    BoundingBoxEditor* mpEditor;
    float mSnapDistance = 10.0f;
};

// An on-canvas box around an editable object, with handles that move, scale
// and rotate it. Its state copies member by member (the snap handler is
// shared); the owner then points mpObject at its own object.
class BoundingBoxEditor
{
public:
    BoundingBoxEditor(Mouse* mouse, Viewport* viewport);

    BoundingBoxEditor(BoundingBoxEditor const&) = default;
    BoundingBoxEditor& operator=(BoundingBoxEditor const&) = default;

    void SetSnapHandler(std::shared_ptr<SnapHandlerInterface> const& handler) { mpSnapHandler = handler; }
    std::shared_ptr<SnapHandlerInterface> const& GetSnapHandler() const { return mpSnapHandler; }

    // An inverted box asks the edited object for its own.
    void SetBoundingBox(BoundingBox<float> const& box);
    // Reads the edited object's box again.
    void UpdateFromObject();
    BoundingBox<float> const& GetBox() const { return mBox; }

    BoundingBoxEditableObject* mpObject = nullptr;
    Mouse* mpMouse;
    Viewport* mpViewport;
    bool mRefreshCursor = false;
    int mCornerMode = 0;
    bool mRotation = true;
    bool mCentredScaling = true;
    QColor mFrameColor{"#c8c8c8"};

private:
    BoundingBox<float> mBox;
    std::shared_ptr<SnapHandlerInterface> mpSnapHandler;
};
