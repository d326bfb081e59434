// The part of the stroke paint parameters that needs the painter and its
// Tindra brush, which sit above the editors.
#include "common/painter/editors/editor_path_paint_params.h"

#include "common/painter/painter.h"
#include "common/painter/tools/brush_tindra.h"
#include "parameters/scoped_guard.h"

void EditorPathPaintParams::ApplyToPainter(Painter* painter)
{
    if (!painter)
        return;
    // Nothing the loading triggers may start a stroke repaint; taken back
    // also when a colour hook throws.
    painter->SetStrokeRepaintEnabled(false);
    ScopedGuard const enable([painter] { painter->SetStrokeRepaintEnabled(true); });

    if (BrushTindra* const brush = painter->GetBrushTindra()) {
        using S = StringsParameterIds::Enum;
        Parameters<S>& strings = brush->mStrings.mStringsParameters;
        // The mode first: the brush may switch its parameter set on it.
        strings.GetEnum(S::MOUSE_FOLLOW_MODE)->SetValueFrom(strings_params.GetEnum(S::MOUSE_FOLLOW_MODE));
        brush->mParameters.SetValuesFrom(&brush_params);
        strings.SetValuesFrom(&strings_params);
        brush->mParameters.UpdateTargetVars();
        strings.UpdateTargetVars();
    }
    if (use_gradient)
        painter->SetGradient(gradient);
    else
        painter->SetBasicColor(basic_color);
    painter->OnParametersChanged();
}
