// The part of the Corona palette record that needs the painter, which sits
// above the layers.
#include "common/painter/layers/palette_settings.h"

#include <functional>

#include "common/painter/images/palette.h"
#include "common/painter/tools/painter_interface.h"
#include "parameters/parameter_enum.h"

void PaletteSettings::ApplyToPainter(PainterInterface* painter) const
{
    if (!painter)
        return;
    try {
        painter->SetGradient(mGradient);
    } catch (std::bad_function_call const&) {
        // No colour panel to take the gradient.
    }
    if (Palette* const palette = painter->GetPalette()) {
        ParameterEnum* const target = palette->mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR);
        target->mValue = mTargetColor;
        target->OnChange();
    }
}
