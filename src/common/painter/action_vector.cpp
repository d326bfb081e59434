#include "common/painter/action_vector.h"

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/editor.h"

LayerEditable* find_editable_layer(Editor* editor, int layerId)
{
    Painter* const painter = editor ? editor->GetPainter() : nullptr;
    LayerManager* const layers = painter ? painter->GetLayerManager() : nullptr;
    return layers ? dynamic_cast<LayerEditable*>(layers->GetLayer(layerId)) : nullptr;
}

void refresh_vector_stroke(Editor* editor, EditorPath* path, int layerId, LayerEditable* layer, bool refitBoxes)
{
    path->UpdateCurve();
    if (refitBoxes && layer) {
        if (layer->mpPathBoxEditor)
            layer->mpPathBoxEditor->UpdateFromObject();
        if (layer->mpStringBoxEditor)
            layer->mpStringBoxEditor->UpdateFromObject();
    }
    if (!editor)
        return;
    if (editor->GetMode() == 1)
        editor->SetMode(0);
    Painter* const painter = editor->GetPainter();
    if (!painter)
        return;
    // Without a Tindra brush the current tool stays: selecting an
    // unregistered tool would leave no current tool at all.
    ToolManager* const tools = painter->GetBrushManager();
    if (tools && painter->GetBrushTindra())
        tools->SelectBrush(ToolId::TINDRA);
    EditorPath* const stroke = layer ? layer->mpPath : path;
    if (stroke && !stroke->points.empty() && painter->GetBrushTindra())
        stroke->paint_params.ApplyToPainter(painter);
    painter->CreateActionAfterRepaint(false);
    painter->RepaintEditorTindraStroke(false, path, layerId);
    painter->CreateActionAfterRepaint(true);
}
