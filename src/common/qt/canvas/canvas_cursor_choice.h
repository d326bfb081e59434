#pragma once

#include "common/painter/tools/tool.h"
#include "common/qt/canvas/cursor_manager.h"

// What the canvas's cursor depends on, gathered by the canvas widget.
struct CanvasCursorState
{
    // The current layer as the cursor sees it.
    enum class Layer
    {
        NONE,
        // a bitmap or a wet layer
        PICTURE,
        // another layer of the bitmap family (editable, Corona)
        OTHER,
    };

    ToolId::Enum tool = ToolId::NONE;
    bool showCursor = true;
    bool showDots = true;
    // The tool manager lets brushes paint on the current layer.
    bool drawingEnabled = true;
    Layer layer = Layer::NONE;
    bool layerVisible = true;
    bool layerLocked = false;
    // The stroke editor has an editable layer; its mode and its own cursor.
    bool editorHasLayer = false;
    int editorMode = 0;
    int editorCursor = CursorType::BASIC;
    // The Corona field editor is shown or cropping; its own cursor.
    bool coronaEditorShown = false;
    int coronaEditorCursor = CursorType::BASIC;
    bool brushIconCapture = false;
    bool viewMoving = false;
    bool viewRotating = false;
    bool layerUpdatePending = false;
    bool modalOrPopupActive = false;
    bool childUnderPointer = false;
};

struct CanvasCursorChoice
{
    // False: leave the current cursor as it is.
    bool setCursor = true;
    int cursor = CursorType::BASIC;
    // Whether the tool manager's brush outline changes, and to what.
    bool setOutline = false;
    bool outline = false;
};

// The canvas cursor for a state: by tool, then the editors, the current
// layer's state when drawing is disabled, the view being moved or rotated,
// a layer update pending and a modal window open.
CanvasCursorChoice choose_canvas_cursor(CanvasCursorState const& state);
