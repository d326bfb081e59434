#include "common/painter/tools/brush_tindra.h"

#include "parameters/parameter_id_name.h"

namespace {

using Ids = BrushTindraParameterIds::Enum;

} // namespace

BrushTindra::BrushTindra()
{
    Parameters<Ids>& p = mParameters;
    auto const flag = [&](Ids id, bool* target, bool value) {
        p.AddParameter(id, new ParameterBool(target, id, parameter_id_name(id), value));
    };
    auto const whole = [&](Ids id, int* target, int min, int max, int value) {
        p.AddParameter(id, new ParameterInt(target, id, parameter_id_name(id), min, max, value));
    };
    auto const real = [&](Ids id, float* target, float min, float max, float value) {
        p.AddParameter(id, new ParameterFloat(target, id, parameter_id_name(id), min, max, value));
    };
    // The ranges map one to one onto what the user interface shows.
    flag(Ids::DO_FILL, &mDoFill, true);
    real(Ids::FADE, &mFade, 0.0f, 10.0f, 1.0f);
    whole(Ids::DETAIL, &mDetail, 1, 4, 1);
    real(Ids::OPACITY, &mOpacity, 0.0f, 1.0f, 0.3f);
    flag(Ids::USE_SPLINES, &mUseSplines, true);
    whole(Ids::STEP, &mStep, 1, 20, 1);
    flag(Ids::USE_ANTI_ALIASING, &mUseAntiAliasing, true);
    p.AddParameter(Ids::BLENDING_MODE,
                   new ParameterEnumTarget<ImageOneFrameMixMode::Enum>(&mBlendingMode, Ids::BLENDING_MODE,
                                                                       parameter_id_name(Ids::BLENDING_MODE),
                                                                       ImageOneFrameMixMode::NORMAL));
    flag(Ids::DRAW_STRINGS, &mDrawStrings, false);
    flag(Ids::DO_FILL_POLYGONS, &mDoFillPolygons, false);
    whole(Ids::FILL_POLYGONS_DETAIL, &mFillPolygonsDetail, 1, 10, 1);
}
