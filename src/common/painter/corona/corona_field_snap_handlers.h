#pragma once

#include <memory>

#include "common/painter/corona/corona_fields_snap_lines.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/snap_handler.h"

class Canvas;
class CoronaFieldEditor;
class Viewport;

// Snaps the dragged centre of one field onto the x and y of the other
// (unselected) fields and onto the view's grid. Dragging a handle never
// snaps. Starts switched off.
class CoronaFieldsSnapHandler : public SnapHandlerInterface
{
public:
    CoronaFieldsSnapHandler(CoronaFieldEditor* editor, Viewport* viewport, Canvas* canvas);

    std::vector<float> GetLinesX() override { return mpLines->GetLinesX(); }
    std::vector<float> GetLinesY() override { return mpLines->GetLinesY(); }
    // The first selected field's position, in canvas pixels, while one
    // field's centre is dragged; nothing otherwise.
    SnappedObjects GetSnappedObjects() override;
    // The artwork's canvas may be replaced while the editor lives.
    void SetCanvas(Canvas* canvas)
    {
        mpCanvas = canvas;
        mpLines->mpCanvas = canvas;
    }

    CoronaFieldEditor* mpEditor;
    Canvas* mpCanvas;
    std::unique_ptr<CoronaFieldsSnapLines> mpLines;
};

// The box editor's snapping over several fields: onto the other fields and
// the grid instead of the canvas edges; a moved box snaps its centre.
class CoronaBboxSnapHandler : public BboxEditorSnapHandler
{
public:
    CoronaBboxSnapHandler(CoronaFieldEditor* fieldEditor, Viewport* viewport, BoundingBoxEditor* editor,
                          Canvas* canvas);

    std::vector<float> GetLinesX() override { return mpLines->GetLinesX(); }
    std::vector<float> GetLinesY() override { return mpLines->GetLinesY(); }
    SnappedObjects GetSnappedObjects() override;

    std::unique_ptr<CoronaFieldsSnapLines> mpLines;
};
