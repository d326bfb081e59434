#include "parameters/parameter_ids.h"

#include <iterator>

#define VELLORA_PARAMETER_ID_ROW(scope, name, value, type) {value, #name, #scope "::" #name, ParameterType::type},

#define VELLORA_DEFINE_PARAMETER_IDS(scope, LIST)                                \
    namespace {                                                                  \
    ParameterIdInfo const scope##_rows[] = {LIST(VELLORA_PARAMETER_ID_ROW)};     \
    }                                                                            \
    ParameterIdTable parameter_id_table(scope::Enum)                             \
    {                                                                            \
        return {scope##_rows, std::size(scope##_rows)};                          \
    }

VELLORA_DEFINE_PARAMETER_IDS(LayerParameterIds, VELLORA_LAYER_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(PaletteParameterIds, VELLORA_PALETTE_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(StringsParameterIds, VELLORA_STRINGS_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushTindraParameterIds, VELLORA_BRUSH_TINDRA_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(CoronaBrushParameterIds, VELLORA_CORONA_BRUSH_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(CoronaFieldsParameterIds, VELLORA_CORONA_FIELDS_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(FluidParameterIds, VELLORA_FLUID_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushSimpleParameterIds, VELLORA_BRUSH_SIMPLE_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushEraserParameterIds, VELLORA_BRUSH_ERASER_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarellePaintParameterIds, VELLORA_BRUSH_AQUARELLE_PAINT_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleEraserParameterIds, VELLORA_BRUSH_AQUARELLE_ERASER_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleBlendParameterIds, VELLORA_BRUSH_AQUARELLE_BLEND_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleBlowParameterIds, VELLORA_BRUSH_AQUARELLE_BLOW_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleDryParameterIds, VELLORA_BRUSH_AQUARELLE_DRY_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleSmudgeParameterIds, VELLORA_BRUSH_AQUARELLE_SMUDGE_PARAMETER_IDS)
VELLORA_DEFINE_PARAMETER_IDS(BrushAquarelleWetParameterIds, VELLORA_BRUSH_AQUARELLE_WET_PARAMETER_IDS)
