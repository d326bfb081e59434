#pragma once

#include <memory>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/action_vector.h"

class LayerManager;

// A change of an editable layer as a whole (a Tindra stroke drawn on it, or
// clearing it): full copies of the layer's path and of both its box editors
// from before and after, one set or the other put back.
class ActionBrushStrokeEditable : public ActionVector
{
public:
    ActionBrushStrokeEditable(Editor* editor, int layerId, LayerManager* layers);
    ~ActionBrushStrokeEditable() override;

    // The state before the change, from the layer's own path and box editors.
    void Start(EditorPath* path);
    // The state after it.
    void Finish(EditorPath* path);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_BRUSH_STROKE_EDITABLE; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    std::unique_ptr<EditorPath> mpPathOld;
    std::unique_ptr<EditorPath> mpPathNew;
    Editor* mpEditor;
    int mLayerId;
    LayerManager* mpLayerManager;
    BoundingBoxEditor mBBoxEditorOld;
    BoundingBoxEditor mBBoxEditorNew;
    BoundingBoxEditor mBBoxEditorFirstStringOld;
    BoundingBoxEditor mBBoxEditorFirstStringNew;

private:
    void Record(EditorPath* path, EditorPath& copy, BoundingBoxEditor& box, BoundingBoxEditor& stringsBox);
    void PutBack(EditorPath const& copy, BoundingBoxEditor const& box, BoundingBoxEditor const& stringsBox);
    LayerEditable* Layer() const;
};
