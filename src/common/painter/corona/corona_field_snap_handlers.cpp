#include "common/painter/corona/corona_field_snap_handlers.h"

#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/sampled_snapped_points.h"
#include "parameters/parameter_coord.h"

CoronaFieldsSnapHandler::CoronaFieldsSnapHandler(CoronaFieldEditor* editor, Viewport* viewport, Canvas* canvas)
    : SnapHandlerInterface(viewport, 10.0f)
    , mpEditor(editor)
    , mpCanvas(canvas)
    , mpLines(std::make_unique<CoronaFieldsSnapLines>(editor, canvas))
{
    mEnabled = false;
    mSnapToGrid = true;
}

SnappedObjects CoronaFieldsSnapHandler::GetSnappedObjects()
{
    SnappedObjects objects;
    CoronaFields* const fields = mpEditor->GetCoronaFields();
    int const position = mpEditor->GetFirstSelectedField();
    if (!fields || mpEditor->GetSelectionMode() != CoronaFieldEditor_SelectionMode::CENTRE
        || !mpEditor->IsActivePosition(position))
        return objects;
    ParameterCoord2f* const pos
        = fields->FieldAt(position).mpParameters->GetCoord2f(CoronaFieldsParameterIds::FIELD_POS);
    objects.push_back(std::make_shared<SampledParamCoord2dF>(pos, mpCanvas));
    return objects;
}

CoronaBboxSnapHandler::CoronaBboxSnapHandler(CoronaFieldEditor* fieldEditor, Viewport* viewport,
                                             BoundingBoxEditor* editor, Canvas* canvas)
    : BboxEditorSnapHandler(viewport, editor)
    , mpLines(std::make_unique<CoronaFieldsSnapLines>(fieldEditor, canvas))
{
    mSnapToGrid = true;
}

SnappedObjects CoronaBboxSnapHandler::GetSnappedObjects()
{
    if (mMode != 0)
        return BboxEditorSnapHandler::GetSnappedObjects();
    SnappedObjects objects;
    objects.push_back(std::make_shared<SnappedCoord2dF>(std::make_shared<Coord2d<float>>(mpEditor->GetCenter())));
    return objects;
}
