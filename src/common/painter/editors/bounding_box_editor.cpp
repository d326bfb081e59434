#include "common/painter/editors/bounding_box_editor.h"

BboxEditorSnapHandler::BboxEditorSnapHandler(Viewport* viewport, BoundingBoxEditor* editor)
    : mpViewport(viewport)
    , mpEditor(editor)
{
}

BoundingBoxEditor::BoundingBoxEditor(Mouse* mouse, Viewport* viewport)
    : mpMouse(mouse)
    , mpViewport(viewport)
{
}

void BoundingBoxEditor::SetBoundingBox(BoundingBox<float> const& box)
{
    if (box.x1 < box.x0 || box.y1 < box.y0) {
        UpdateFromObject();
        return;
    }
    mBox = box;
}

void BoundingBoxEditor::UpdateFromObject()
{
    mBox = mpObject ? mpObject->GetBoundingBox(false, false) : BoundingBox<float>();
}
