#include "common/painter/corona/corona_fields_snap_lines.h"

#include <algorithm>

#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "parameters/parameter_coord.h"

CoronaFieldsSnapLines::CoronaFieldsSnapLines(CoronaFieldEditor* editor, Canvas* canvas)
    : mpEditor(editor)
    , mpCanvas(canvas)
{
}

std::vector<float> CoronaFieldsSnapLines::GetLines(bool x) const
{
    std::vector<float> lines;
    CoronaFields* const fields = mpEditor ? mpEditor->GetCoronaFields() : nullptr;
    if (!fields)
        return lines;
    float const s = mpCanvas ? mpCanvas->mSampleFactor : 1.0f;
    int const count = std::min(fields->mCount, CoronaFields::FIELD_COUNT);
    for (int i = 0; i < count; ++i) {
        if (mpEditor->IsFieldSelected(i))
            continue;
        Coord2d<float> const p
            = fields->FieldAt(i).mpParameters->GetCoord2f(CoronaFieldsParameterIds::FIELD_POS)->mValue;
        lines.push_back((x ? p.x : p.y) * s);
    }
    return lines;
}
