#include "common/qt/canvas/canvas_cursor_choice.h"

CanvasCursorChoice choose_canvas_cursor(CanvasCursorState const& s)
{
    CanvasCursorChoice choice;
    auto const outline = [&choice](bool value) {
        choice.setOutline = true;
        choice.outline = value;
    };

    int c = CursorType::BASIC;
    if (s.tool == ToolId::ERASER || (s.tool >= ToolId::SIMPLE && s.tool <= ToolId::AQUARELLE_DRY)) {
        outline(true);
        c = CursorType::TRANSPARENT;
    } else if (s.tool == ToolId::TINDRA) {
        c = CursorType::BRUSH;
    } else if (s.tool == ToolId::FILL) {
        outline(false);
        c = s.layerVisible ? CursorType::BUCKET : CursorType::BASIC;
    }
    if (!s.showCursor)
        c = CursorType::TRANSPARENT;

    // A layer's locked or hidden state stands as it is.
    bool layerState = false;
    if (s.editorHasLayer && !s.brushIconCapture && s.drawingEnabled) {
        if (s.editorMode <= 1) {
            outline(s.showDots);
            c = s.showCursor ? CursorType::BRUSH : CursorType::TRANSPARENT;
        } else {
            c = s.editorCursor;
            outline(false);
        }
    } else {
        if (s.coronaEditorShown)
            c = s.coronaEditorCursor;
        else
            outline(s.showDots);
        if (!s.drawingEnabled && s.layer != CanvasCursorState::Layer::NONE) {
            bool const picture = s.layer == CanvasCursorState::Layer::PICTURE;
            if (!s.layerVisible) {
                c = picture ? CursorType::LAYER_HIDDEN : CursorType::LAYER_HIDDEN_2;
                layerState = true;
            } else if (s.layerLocked) {
                c = picture ? CursorType::LAYER_LOCKED : CursorType::LAYER_LOCKED_2;
                layerState = true;
            }
        }
    }
    if (!layerState && c == CursorType::BASIC && !s.showCursor)
        c = CursorType::TRANSPARENT;

    if (s.viewMoving) {
        outline(false);
        c = CursorType::MOVE;
    } else if (s.viewRotating) {
        outline(false);
        c = CursorType::ROTATE;
    }
    if (!s.showCursor) {
        outline(false);
        c = CursorType::TRANSPARENT;
    }
    if (s.layerUpdatePending)
        c = CursorType::WAIT;
    if (s.modalOrPopupActive)
        c = CursorType::ARROW;
    if (s.childUnderPointer || s.brushIconCapture)
        choice.setCursor = false;
    choice.cursor = c;
    return choice;
}
