#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>

#include "parameters/parameter.h"

// The ids of the parameters of layers, the palette, the fluid engine, the
// Corona fields and brush, the Tindra brush and its strings, and the simple
// brush, the raster eraser and the watercolour tools. An id is the
// key of a parameter in its registry and the parameter's mId; the parameter
// is named after the enumeration and the enumerator
// ("LayerParameterIds::OPACITY"). Values are stored in files and settings
// keys embed the names: never renumber or rename. A value missing from a
// list holds no parameter.
//
// Each list below is the one source of its enumeration and of its table.
// Columns: scope, enumerator, value, parameter type.

#define VELLORA_LAYER_PARAMETER_IDS(X)      \
    X(LayerParameterIds, OPACITY, 0, FLOAT) \
    X(LayerParameterIds, VISIBLE, 1, BOOL)  \
    X(LayerParameterIds, LOCKED, 2, BOOL)   \
    X(LayerParameterIds, BLENDING_MODE, 3, ENUM) \
    X(LayerParameterIds, NAME, 4, STRING)   \
    X(LayerParameterIds, IS_REFERENTIAL, 5, BOOL)

#define VELLORA_PALETTE_PARAMETER_IDS(X)                    \
    X(PaletteParameterIds, USE_GRADIENT, 0, BOOL)           \
    X(PaletteParameterIds, USE_GRADIENT_TIMING, 1, BOOL)    \
    X(PaletteParameterIds, GRADIENT_SPEED, 2, FLOAT)        \
    X(PaletteParameterIds, GRADIENT_EXP_COEFF1, 3, FLOAT)   \
    X(PaletteParameterIds, GRADIENT_EXP_COEFF2, 4, FLOAT)   \
    X(PaletteParameterIds, GRADIENT_NORM_MAX, 5, FLOAT)     \
    X(PaletteParameterIds, GRADIENT_TARGET_COLOR, 6, ENUM)

#define VELLORA_STRINGS_PARAMETER_IDS(X)                 \
    X(StringsParameterIds, MOUSE_FOLLOW_MODE, 0, ENUM)   \
    X(StringsParameterIds, PART_NUM, 1, INT)             \
    X(StringsParameterIds, MASS_1, 2, FLOAT)             \
    X(StringsParameterIds, MASS_2, 3, FLOAT)             \
    X(StringsParameterIds, RANDD, 4, FLOAT)              \
    X(StringsParameterIds, SLOW_1, 5, FLOAT)             \
    X(StringsParameterIds, NORM_LEN, 6, FLOAT)           \
    X(StringsParameterIds, VEL_INF, 7, FLOAT)            \
    X(StringsParameterIds, DIST_Z, 8, FLOAT)

#define VELLORA_BRUSH_TINDRA_PARAMETER_IDS(X)                    \
    X(BrushTindraParameterIds, DO_FILL, 0, BOOL)                 \
    X(BrushTindraParameterIds, DO_FILL_POLYGONS, 1, BOOL)        \
    X(BrushTindraParameterIds, FILL_POLYGONS_DETAIL, 2, INT)     \
    X(BrushTindraParameterIds, FADE, 3, FLOAT)                   \
    X(BrushTindraParameterIds, DETAIL, 4, INT)                   \
    X(BrushTindraParameterIds, OPACITY, 5, FLOAT)                \
    X(BrushTindraParameterIds, USE_SPLINES, 6, BOOL)             \
    X(BrushTindraParameterIds, STEP, 7, INT)                     \
    X(BrushTindraParameterIds, USE_ANTI_ALIASING, 8, BOOL)       \
    X(BrushTindraParameterIds, BLENDING_MODE, 9, ENUM)           \
    X(BrushTindraParameterIds, DRAW_STRINGS, 10, BOOL)

#define VELLORA_CORONA_BRUSH_PARAMETER_IDS(X)                  \
    X(CoronaBrushParameterIds, VARIATIONS_TYPE, 0, ENUM)       \
    X(CoronaBrushParameterIds, VARIATIONS_NUMBER, 1, INT)      \
    X(CoronaBrushParameterIds, VARIATIONS_SCALE, 2, FLOAT)     \
    X(CoronaBrushParameterIds, WAVE_TYPE, 3, ENUM)             \
    X(CoronaBrushParameterIds, WAVE_LENGTH, 4, FLOAT)          \
    X(CoronaBrushParameterIds, WAVE_AMPLITUDE, 5, FLOAT)

// 50..62 belong to the field set, 63..66 to each field.
#define VELLORA_CORONA_FIELDS_PARAMETER_IDS(X)                          \
    X(CoronaFieldsParameterIds, COUNT, 50, INT)                         \
    X(CoronaFieldsParameterIds, OPACITY, 51, FLOAT)                     \
    X(CoronaFieldsParameterIds, TARGET_ITERATIONS, 52, INT)             \
    X(CoronaFieldsParameterIds, TARGET_ITERATIONS_OVERRIDE, 53, BOOL)   \
    X(CoronaFieldsParameterIds, DO_TINT, 54, BOOL)                      \
    X(CoronaFieldsParameterIds, DO_GLOW, 55, BOOL)                      \
    X(CoronaFieldsParameterIds, DO_BLUR, 56, BOOL)                      \
    X(CoronaFieldsParameterIds, TINT_STRENGTH, 57, FLOAT)               \
    X(CoronaFieldsParameterIds, TINT_DIRECTION, 58, ENUM)               \
    X(CoronaFieldsParameterIds, TINT_COLOR, 59, COLOR)                  \
    X(CoronaFieldsParameterIds, GLOW_STRENGTH, 60, FLOAT)               \
    X(CoronaFieldsParameterIds, GLOW_RADIUS, 61, FLOAT)                 \
    X(CoronaFieldsParameterIds, BLUR_RADIUS, 62, FLOAT)                 \
    X(CoronaFieldsParameterIds, FIELD_POS, 63, COORD2F)                 \
    X(CoronaFieldsParameterIds, FIELD_MASS, 64, FLOAT)                  \
    X(CoronaFieldsParameterIds, FIELD_DIST_Z, 65, FLOAT)                \
    X(CoronaFieldsParameterIds, FIELD_DIST_LENGTH, 66, FLOAT)

#define VELLORA_BRUSH_SIMPLE_PARAMETER_IDS(X)           \
    X(BrushSimpleParameterIds, SIZE, 0, FLOAT)          \
    X(BrushSimpleParameterIds, OPACITY, 1, FLOAT)       \
    X(BrushSimpleParameterIds, HARDNESS, 2, FLOAT)      \
    X(BrushSimpleParameterIds, STEP, 3, FLOAT)          \
    X(BrushSimpleParameterIds, BLENDING_MODE, 4, ENUM)

#define VELLORA_BRUSH_ERASER_PARAMETER_IDS(X)     \
    X(BrushEraserParameterIds, SIZE, 0, FLOAT)    \
    X(BrushEraserParameterIds, OPACITY, 1, FLOAT) \
    X(BrushEraserParameterIds, HARDNESS, 2, FLOAT) \
    X(BrushEraserParameterIds, STEP, 3, FLOAT)

#define VELLORA_BRUSH_AQUARELLE_PAINT_PARAMETER_IDS(X)  \
    X(BrushAquarellePaintParameterIds, SIZE, 0, FLOAT) \
    X(BrushAquarellePaintParameterIds, OPACITY, 1, FLOAT) \
    X(BrushAquarellePaintParameterIds, HARDNESS, 2, FLOAT) \
    X(BrushAquarellePaintParameterIds, PRESSURE, 3, FLOAT) \
    X(BrushAquarellePaintParameterIds, STEP, 4, FLOAT) \
    X(BrushAquarellePaintParameterIds, ADD_WATER, 5, FLOAT) \
    X(BrushAquarellePaintParameterIds, FORCE, 6, FLOAT) \
    X(BrushAquarellePaintParameterIds, SPREAD, 7, FLOAT) \
    X(BrushAquarellePaintParameterIds, SMUDGE, 8, FLOAT) \
    X(BrushAquarellePaintParameterIds, SMUDGE_ADD, 9, FLOAT) \
    X(BrushAquarellePaintParameterIds, MIX_RATIO, 10, FLOAT) \
    X(BrushAquarellePaintParameterIds, MID_RATIO, 11, FLOAT) \
    X(BrushAquarellePaintParameterIds, PICK_RATIO, 12, FLOAT) \
    X(BrushAquarellePaintParameterIds, BLENDING_MODE, 13, ENUM) \
    X(BrushAquarellePaintParameterIds, LOADING_TYPE, 14, ENUM)

#define VELLORA_BRUSH_AQUARELLE_ERASER_PARAMETER_IDS(X)         \
    X(BrushAquarelleEraserParameterIds, SIZE, 0, FLOAT)           \
    X(BrushAquarelleEraserParameterIds, OPACITY, 1, FLOAT)        \
    X(BrushAquarelleEraserParameterIds, HARDNESS, 2, FLOAT)       \
    X(BrushAquarelleEraserParameterIds, PRESSURE, 3, FLOAT)       \
    X(BrushAquarelleEraserParameterIds, STEP, 4, FLOAT)           \
    X(BrushAquarelleEraserParameterIds, ADD_WATER, 5, FLOAT)      \
    X(BrushAquarelleEraserParameterIds, BLENDING_MODE, 6, ENUM)   \
    X(BrushAquarelleEraserParameterIds, KEEP_LAYER_WET, 7, BOOL)

#define VELLORA_BRUSH_AQUARELLE_BLEND_PARAMETER_IDS(X)      \
    X(BrushAquarelleBlendParameterIds, SIZE, 0, FLOAT)      \
    X(BrushAquarelleBlendParameterIds, OPACITY, 1, FLOAT)   \
    X(BrushAquarelleBlendParameterIds, HARDNESS, 2, FLOAT)  \
    X(BrushAquarelleBlendParameterIds, PRESSURE, 3, FLOAT)  \
    X(BrushAquarelleBlendParameterIds, STEP, 4, FLOAT)      \
    X(BrushAquarelleBlendParameterIds, STRENGTH, 5, FLOAT)

#define VELLORA_BRUSH_AQUARELLE_BLOW_PARAMETER_IDS(X)       \
    X(BrushAquarelleBlowParameterIds, SIZE, 0, FLOAT)       \
    X(BrushAquarelleBlowParameterIds, OPACITY, 1, FLOAT)    \
    X(BrushAquarelleBlowParameterIds, HARDNESS, 2, FLOAT)   \
    X(BrushAquarelleBlowParameterIds, PRESSURE, 3, FLOAT)   \
    X(BrushAquarelleBlowParameterIds, STEP, 4, FLOAT)       \
    X(BrushAquarelleBlowParameterIds, STRENGTH, 5, FLOAT)   \
    X(BrushAquarelleBlowParameterIds, MAX_LIMIT, 6, FLOAT)  \
    X(BrushAquarelleBlowParameterIds, SMUDGE, 7, FLOAT)

#define VELLORA_BRUSH_AQUARELLE_DRY_PARAMETER_IDS(X)            \
    X(BrushAquarelleDryParameterIds, SIZE, 0, FLOAT)            \
    X(BrushAquarelleDryParameterIds, OPACITY, 1, FLOAT)         \
    X(BrushAquarelleDryParameterIds, HARDNESS, 2, FLOAT)        \
    X(BrushAquarelleDryParameterIds, PRESSURE, 3, FLOAT)        \
    X(BrushAquarelleDryParameterIds, STEP, 4, FLOAT)            \
    X(BrushAquarelleDryParameterIds, BLENDING_MODE, 5, ENUM)    \
    X(BrushAquarelleDryParameterIds, KEEP_LAYER_WET, 6, BOOL)

#define VELLORA_BRUSH_AQUARELLE_SMUDGE_PARAMETER_IDS(X)           \
    X(BrushAquarelleSmudgeParameterIds, SIZE, 0, FLOAT)           \
    X(BrushAquarelleSmudgeParameterIds, OPACITY, 1, FLOAT)        \
    X(BrushAquarelleSmudgeParameterIds, HARDNESS, 2, FLOAT)       \
    X(BrushAquarelleSmudgeParameterIds, PRESSURE, 3, FLOAT)       \
    X(BrushAquarelleSmudgeParameterIds, STEP, 4, FLOAT)           \
    X(BrushAquarelleSmudgeParameterIds, MID_RATIO, 5, FLOAT)      \
    X(BrushAquarelleSmudgeParameterIds, BLEND_VOLUME, 6, FLOAT)   \
    X(BrushAquarelleSmudgeParameterIds, BLENDING_MODE, 7, ENUM)   \
    X(BrushAquarelleSmudgeParameterIds, SMEAR_ONLY_WET, 8, BOOL)

#define VELLORA_BRUSH_AQUARELLE_WET_PARAMETER_IDS(X)            \
    X(BrushAquarelleWetParameterIds, SIZE, 0, FLOAT)            \
    X(BrushAquarelleWetParameterIds, OPACITY, 1, FLOAT)         \
    X(BrushAquarelleWetParameterIds, HARDNESS, 2, FLOAT)        \
    X(BrushAquarelleWetParameterIds, PRESSURE, 3, FLOAT)        \
    X(BrushAquarelleWetParameterIds, STEP, 4, FLOAT)            \
    X(BrushAquarelleWetParameterIds, ADD_WATER, 5, FLOAT)       \
    X(BrushAquarelleWetParameterIds, BLENDING_MODE, 6, ENUM)

// Mixed-case enumerators; 16, 17, 25, 26, 29, 30, 50, 52 and 53 are unused.
#define VELLORA_FLUID_PARAMETER_IDS(X)                         \
    X(FluidParameterIds, mPaperFilename, 0, STRING)            \
    X(FluidParameterIds, mPaperTile, 1, BOOL)                  \
    X(FluidParameterIds, mPaperVisible, 2, BOOL)               \
    X(FluidParameterIds, mPaperColor, 3, COLOR)                \
    X(FluidParameterIds, mPaperScale, 4, FLOAT)                \
    X(FluidParameterIds, mPaused, 5, BOOL)                     \
    X(FluidParameterIds, dryme, 6, FLOAT)                      \
    X(FluidParameterIds, drymeSub, 7, FLOAT)                   \
    X(FluidParameterIds, drymeEdge, 8, FLOAT)                  \
    X(FluidParameterIds, drymeStruct, 9, FLOAT)                \
    X(FluidParameterIds, wetme, 10, FLOAT)                     \
    X(FluidParameterIds, wetWater, 11, FLOAT)                  \
    X(FluidParameterIds, dryTotal, 12, FLOAT)                  \
    X(FluidParameterIds, force, 13, FLOAT)                     \
    X(FluidParameterIds, smoothCycles, 14, FLOAT)              \
    X(FluidParameterIds, diffuseUV, 15, FLOAT)                 \
    X(FluidParameterIds, flowStart, 18, FLOAT)                 \
    X(FluidParameterIds, flowDry, 19, FLOAT)                   \
    X(FluidParameterIds, flowMax, 20, INT)                     \
    X(FluidParameterIds, massMax, 21, FLOAT)                   \
    X(FluidParameterIds, projectCycles, 22, INT)               \
    X(FluidParameterIds, projectForce, 23, FLOAT)              \
    X(FluidParameterIds, paperStruct, 24, FLOAT)               \
    X(FluidParameterIds, paintStruct, 27, FLOAT)               \
    X(FluidParameterIds, paintStructLimit, 28, FLOAT)          \
    X(FluidParameterIds, plaster, 31, BOOL)                    \
    X(FluidParameterIds, plasterBlendSpeed, 32, FLOAT)         \
    X(FluidParameterIds, plasterLimit, 33, FLOAT)              \
    X(FluidParameterIds, plasterPaintLimit, 34, FLOAT)         \
    X(FluidParameterIds, plasterFlowLimit, 35, FLOAT)          \
    X(FluidParameterIds, plasterShiness, 36, FLOAT)            \
    X(FluidParameterIds, plasterContrastLimit, 37, FLOAT)      \
    X(FluidParameterIds, renderPaintContrast, 38, FLOAT)       \
    X(FluidParameterIds, renderPaintLightness, 39, FLOAT)      \
    X(FluidParameterIds, renderPaperContrast, 40, FLOAT)       \
    X(FluidParameterIds, renderPaperLightness, 41, FLOAT)      \
    X(FluidParameterIds, renderPaperMultiplier, 42, FLOAT)     \
    X(FluidParameterIds, massLimit, 43, FLOAT)                 \
    X(FluidParameterIds, massLimit2, 44, FLOAT)                \
    X(FluidParameterIds, maxDiffuseUV, 45, FLOAT)              \
    X(FluidParameterIds, maxLimitUV, 46, FLOAT)                \
    X(FluidParameterIds, paintStepMax, 47, INT)                \
    X(FluidParameterIds, structToBrush, 48, FLOAT)             \
    X(FluidParameterIds, blendMidRatio, 49, FLOAT)             \
    X(FluidParameterIds, showWater, 51, BOOL)                  \
    X(FluidParameterIds, tiltSpeedX, 54, FLOAT)                \
    X(FluidParameterIds, tiltSpeedY, 55, FLOAT)                \
    X(FluidParameterIds, waterSpeed, 56, FLOAT)

// One id of a table.
struct ParameterIdInfo
{
    int mValue;
    // The enumerator, "OPACITY".
    char const* mEnumerator;
    // The parameter's name, "LayerParameterIds::OPACITY".
    char const* mName;
    // The value type of the parameter held under the id.
    ParameterType::Enum mType;
};

// The ids of one enumeration, in increasing value.
struct ParameterIdTable
{
    ParameterIdInfo const* mBegin;
    std::size_t mCount;

    ParameterIdInfo const* begin() const { return mBegin; }
    ParameterIdInfo const* end() const { return mBegin + mCount; }
    std::size_t size() const { return mCount; }
};

#define VELLORA_PARAMETER_ID_ENUMERATOR(scope, name, value, type) name = value,

#define VELLORA_DECLARE_PARAMETER_IDS(scope, LIST)                      \
    namespace scope {                                                   \
    enum Enum : int                                                     \
    {                                                                   \
        LIST(VELLORA_PARAMETER_ID_ENUMERATOR)                           \
    };                                                                  \
    }                                                                   \
    ParameterIdTable parameter_id_table(scope::Enum);

VELLORA_DECLARE_PARAMETER_IDS(LayerParameterIds, VELLORA_LAYER_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(PaletteParameterIds, VELLORA_PALETTE_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(StringsParameterIds, VELLORA_STRINGS_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushTindraParameterIds, VELLORA_BRUSH_TINDRA_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(CoronaBrushParameterIds, VELLORA_CORONA_BRUSH_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(CoronaFieldsParameterIds, VELLORA_CORONA_FIELDS_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(FluidParameterIds, VELLORA_FLUID_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushSimpleParameterIds, VELLORA_BRUSH_SIMPLE_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushEraserParameterIds, VELLORA_BRUSH_ERASER_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarellePaintParameterIds, VELLORA_BRUSH_AQUARELLE_PAINT_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleEraserParameterIds, VELLORA_BRUSH_AQUARELLE_ERASER_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleBlendParameterIds, VELLORA_BRUSH_AQUARELLE_BLEND_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleBlowParameterIds, VELLORA_BRUSH_AQUARELLE_BLOW_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleDryParameterIds, VELLORA_BRUSH_AQUARELLE_DRY_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleSmudgeParameterIds, VELLORA_BRUSH_AQUARELLE_SMUDGE_PARAMETER_IDS)
VELLORA_DECLARE_PARAMETER_IDS(BrushAquarelleWetParameterIds, VELLORA_BRUSH_AQUARELLE_WET_PARAMETER_IDS)

#undef VELLORA_DECLARE_PARAMETER_IDS

// The id's int value in decimal, never its name: fallback parameters are
// named with it.
template <class Ids, std::enable_if_t<std::is_enum<Ids>::value, int> = 0>
std::string to_string(Ids const& id)
{
    std::ostringstream os;
    os << static_cast<std::underlying_type_t<Ids>>(id);
    return os.str();
}
