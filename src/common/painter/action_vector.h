#pragma once

#include "undo/action.h"

class Editor;
class EditorPath;
class LayerEditable;

// The base of every action that edits the stroke of an editable layer. Each
// works on the path of one layer, reports that layer's id, never merges and
// is always valid; it holds the editor, the path and the layer manager
// without owning them and relies on the stack undoing in reverse order, so
// that the path is exactly as the action left it whenever it runs.
class ActionVector : public Action
{
protected:
    explicit ActionVector(int type)
        : Action(type)
    {
    }
};

// A point moved by an edit: before minus after, and the point's index.
struct TDifference
{
    float x = 0;
    float y = 0;
    int index = 0;
};

// After an edit of a vector stroke: the curve rebuilt, the layer's two box
// editors re-read (when refitBoxes), the editor out of its initial mode, the
// Tindra brush current with the stroke's parameters loaded, and a repaint of
// the stroke asked for without an undo action of its own. Painter thread.
void refresh_vector_stroke(Editor* editor, EditorPath* path, int layerId, LayerEditable* layer, bool refitBoxes);

// The editable layer with the id in the editor's painter, or null.
LayerEditable* find_editable_layer(Editor* editor, int layerId);
