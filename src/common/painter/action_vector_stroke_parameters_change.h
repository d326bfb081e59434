#pragma once

#include "common/painter/editors/editor_path_paint_params.h"
#include "undo/action.h"
#include "common/painter/action_vector.h"

class Painter;

// A change of a stroke's paint parameters: both sets kept whole, the stroke
// repainted with the one put back. Nothing records it yet.
class ActionVectorStrokeParametersChange : public ActionVector
{
public:
    // The parameters after the change are read from the path.
    ActionVectorStrokeParametersChange(Painter* painter, EditorPath* path, EditorPathPaintParams const& paramsOld,
                                       int layerId);

    void Undo() override { Apply(mParamsOld); }
    void Redo() override { Apply(mParamsNew); }
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_VECTOR_STROKE_PARAMETERS_CHANGE; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    Painter* mpPainter;
    EditorPath* mpPath;
    EditorPathPaintParams mParamsOld;
    EditorPathPaintParams mParamsNew;
    int mLayerId;

private:
    void Apply(EditorPathPaintParams& params);
};
