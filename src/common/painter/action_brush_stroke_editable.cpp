#include "common/painter/action_brush_stroke_editable.h"

#include <stdexcept>

#include "common/painter/editors/editor_path.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/editor.h"

ActionBrushStrokeEditable::ActionBrushStrokeEditable(Editor* editor, int layerId, LayerManager* layers)
    : ActionVector(ActionType::ACTION_BRUSH_STROKE_EDITABLE)
    , mpPathOld(std::make_unique<EditorPath>())
    , mpPathNew(std::make_unique<EditorPath>())
    , mpEditor(editor)
    , mLayerId(layerId)
    , mpLayerManager(layers)
    , mBBoxEditorOld(editor ? editor->GetMouse() : nullptr, editor ? editor->GetViewport() : nullptr)
    , mBBoxEditorNew(mBBoxEditorOld)
    , mBBoxEditorFirstStringOld(mBBoxEditorOld)
    , mBBoxEditorFirstStringNew(mBBoxEditorOld)
{
    mOpenForMerging = true;
}

ActionBrushStrokeEditable::~ActionBrushStrokeEditable() = default;

LayerEditable* ActionBrushStrokeEditable::Layer() const
{
    auto* const layer = mpLayerManager ? dynamic_cast<LayerEditable*>(mpLayerManager->GetLayer(mLayerId)) : nullptr;
    if (!layer)
        throw std::runtime_error("The editable layer of the stroke is missing.");
    return layer;
}

void ActionBrushStrokeEditable::Record(EditorPath* path, EditorPath& copy, BoundingBoxEditor& box,
                                       BoundingBoxEditor& stringsBox)
{
    LayerEditable* const layer = Layer();
    copy = *path;
    box = *layer->mpPathBoxEditor;
    stringsBox = *layer->mpStringBoxEditor;
}

void ActionBrushStrokeEditable::Start(EditorPath* path)
{
    Record(path, *mpPathOld, mBBoxEditorOld, mBBoxEditorFirstStringOld);
}

void ActionBrushStrokeEditable::Finish(EditorPath* path)
{
    Record(path, *mpPathNew, mBBoxEditorNew, mBBoxEditorFirstStringNew);
}

void ActionBrushStrokeEditable::PutBack(EditorPath const& copy, BoundingBoxEditor const& box,
                                        BoundingBoxEditor const& stringsBox)
{
    LayerEditable* const layer = Layer();
    EditorPath* const path = layer->mpPath;
    *path = copy;
    *layer->mpPathBoxEditor = box;
    layer->mpPathBoxEditor->mpObject = path;
    *layer->mpStringBoxEditor = stringsBox;
    layer->mpStringBoxEditor->mpObject = &path->first_frame_string;
    // The boxes were put back whole: they are not re-read.
    refresh_vector_stroke(mpEditor, path, mLayerId, layer, false);
    if (path->points.empty() && mpEditor)
        mpEditor->SetMode(EditorMode::OFF);
}

void ActionBrushStrokeEditable::Undo()
{
    PutBack(*mpPathOld, mBBoxEditorOld, mBBoxEditorFirstStringOld);
}

void ActionBrushStrokeEditable::Redo()
{
    PutBack(*mpPathNew, mBBoxEditorNew, mBBoxEditorFirstStringNew);
}
