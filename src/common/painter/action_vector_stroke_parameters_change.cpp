#include "common/painter/action_vector_stroke_parameters_change.h"

#include "common/painter/editors/editor_path.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/editor.h"

ActionVectorStrokeParametersChange::ActionVectorStrokeParametersChange(Painter* painter, EditorPath* path,
                                                                       EditorPathPaintParams const& paramsOld,
                                                                       int layerId)
    : ActionVector(ActionType::ACTION_VECTOR_STROKE_PARAMETERS_CHANGE)
    , mpPainter(painter)
    , mpPath(path)
    , mParamsOld(paramsOld)
    , mLayerId(layerId)
{
    mOpenForMerging = true;
    mParamsNew = path->paint_params;
}

void ActionVectorStrokeParametersChange::Apply(EditorPathPaintParams& params)
{
    Painter* const painter = mpPainter;
    ToolManager* const tools = painter->GetBrushManager();
    if (tools && painter->GetBrushTindra())
        tools->SelectBrush(ToolId::TINDRA);
    painter->CreateActionAfterRepaint(false);
    if (Editor* const editor = painter->GetEditor(); editor && editor->GetMode() == EditorMode::INITIAL)
        editor->SetMode(EditorMode::OFF);
    EditorPathPaintParams const copy(params);
    mpPath->paint_params = copy;
    if (painter->GetBrushTindra())
        params.ApplyToPainter(painter);
    painter->RepaintEditorTindraStroke(false, mpPath, mLayerId);
    painter->CreateActionAfterRepaint(true);
}
