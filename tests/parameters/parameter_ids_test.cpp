#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "parameters/parameter_ids.h"

namespace {

// One id as the lists of the enumerations give it.
struct ExpectedId
{
    int enumerator; // the C++ enumerator, which must carry the value
    int value;
    char const* enumeratorName;
    char const* name;
    ParameterType::Enum type;
};

// LayerParameterIds: 6 ids
ExpectedId const kLayerParameterIds[] = {
    {LayerParameterIds::OPACITY, 0, "OPACITY", "LayerParameterIds::OPACITY", ParameterType::FLOAT},
    {LayerParameterIds::VISIBLE, 1, "VISIBLE", "LayerParameterIds::VISIBLE", ParameterType::BOOL},
    {LayerParameterIds::LOCKED, 2, "LOCKED", "LayerParameterIds::LOCKED", ParameterType::BOOL},
    {LayerParameterIds::BLENDING_MODE, 3, "BLENDING_MODE", "LayerParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {LayerParameterIds::NAME, 4, "NAME", "LayerParameterIds::NAME", ParameterType::STRING},
    {LayerParameterIds::IS_REFERENTIAL, 5, "IS_REFERENTIAL", "LayerParameterIds::IS_REFERENTIAL", ParameterType::BOOL},
};
// PaletteParameterIds: 7 ids
ExpectedId const kPaletteParameterIds[] = {
    {PaletteParameterIds::USE_GRADIENT, 0, "USE_GRADIENT", "PaletteParameterIds::USE_GRADIENT", ParameterType::BOOL},
    {PaletteParameterIds::USE_GRADIENT_TIMING, 1, "USE_GRADIENT_TIMING", "PaletteParameterIds::USE_GRADIENT_TIMING", ParameterType::BOOL},
    {PaletteParameterIds::GRADIENT_SPEED, 2, "GRADIENT_SPEED", "PaletteParameterIds::GRADIENT_SPEED", ParameterType::FLOAT},
    {PaletteParameterIds::GRADIENT_EXP_COEFF1, 3, "GRADIENT_EXP_COEFF1", "PaletteParameterIds::GRADIENT_EXP_COEFF1", ParameterType::FLOAT},
    {PaletteParameterIds::GRADIENT_EXP_COEFF2, 4, "GRADIENT_EXP_COEFF2", "PaletteParameterIds::GRADIENT_EXP_COEFF2", ParameterType::FLOAT},
    {PaletteParameterIds::GRADIENT_NORM_MAX, 5, "GRADIENT_NORM_MAX", "PaletteParameterIds::GRADIENT_NORM_MAX", ParameterType::FLOAT},
    {PaletteParameterIds::GRADIENT_TARGET_COLOR, 6, "GRADIENT_TARGET_COLOR", "PaletteParameterIds::GRADIENT_TARGET_COLOR", ParameterType::ENUM},
};
// StringsParameterIds: 9 ids
ExpectedId const kStringsParameterIds[] = {
    {StringsParameterIds::MOUSE_FOLLOW_MODE, 0, "MOUSE_FOLLOW_MODE", "StringsParameterIds::MOUSE_FOLLOW_MODE", ParameterType::ENUM},
    {StringsParameterIds::PART_NUM, 1, "PART_NUM", "StringsParameterIds::PART_NUM", ParameterType::INT},
    {StringsParameterIds::MASS_1, 2, "MASS_1", "StringsParameterIds::MASS_1", ParameterType::FLOAT},
    {StringsParameterIds::MASS_2, 3, "MASS_2", "StringsParameterIds::MASS_2", ParameterType::FLOAT},
    {StringsParameterIds::RANDD, 4, "RANDD", "StringsParameterIds::RANDD", ParameterType::FLOAT},
    {StringsParameterIds::SLOW_1, 5, "SLOW_1", "StringsParameterIds::SLOW_1", ParameterType::FLOAT},
    {StringsParameterIds::NORM_LEN, 6, "NORM_LEN", "StringsParameterIds::NORM_LEN", ParameterType::FLOAT},
    {StringsParameterIds::VEL_INF, 7, "VEL_INF", "StringsParameterIds::VEL_INF", ParameterType::FLOAT},
    {StringsParameterIds::DIST_Z, 8, "DIST_Z", "StringsParameterIds::DIST_Z", ParameterType::FLOAT},
};
// BrushTindraParameterIds: 11 ids
ExpectedId const kBrushTindraParameterIds[] = {
    {BrushTindraParameterIds::DO_FILL, 0, "DO_FILL", "BrushTindraParameterIds::DO_FILL", ParameterType::BOOL},
    {BrushTindraParameterIds::DO_FILL_POLYGONS, 1, "DO_FILL_POLYGONS", "BrushTindraParameterIds::DO_FILL_POLYGONS", ParameterType::BOOL},
    {BrushTindraParameterIds::FILL_POLYGONS_DETAIL, 2, "FILL_POLYGONS_DETAIL", "BrushTindraParameterIds::FILL_POLYGONS_DETAIL", ParameterType::INT},
    {BrushTindraParameterIds::FADE, 3, "FADE", "BrushTindraParameterIds::FADE", ParameterType::FLOAT},
    {BrushTindraParameterIds::DETAIL, 4, "DETAIL", "BrushTindraParameterIds::DETAIL", ParameterType::INT},
    {BrushTindraParameterIds::OPACITY, 5, "OPACITY", "BrushTindraParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushTindraParameterIds::USE_SPLINES, 6, "USE_SPLINES", "BrushTindraParameterIds::USE_SPLINES", ParameterType::BOOL},
    {BrushTindraParameterIds::STEP, 7, "STEP", "BrushTindraParameterIds::STEP", ParameterType::INT},
    {BrushTindraParameterIds::USE_ANTI_ALIASING, 8, "USE_ANTI_ALIASING", "BrushTindraParameterIds::USE_ANTI_ALIASING", ParameterType::BOOL},
    {BrushTindraParameterIds::BLENDING_MODE, 9, "BLENDING_MODE", "BrushTindraParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {BrushTindraParameterIds::DRAW_STRINGS, 10, "DRAW_STRINGS", "BrushTindraParameterIds::DRAW_STRINGS", ParameterType::BOOL},
};
// CoronaBrushParameterIds: 6 ids
ExpectedId const kCoronaBrushParameterIds[] = {
    {CoronaBrushParameterIds::VARIATIONS_TYPE, 0, "VARIATIONS_TYPE", "CoronaBrushParameterIds::VARIATIONS_TYPE", ParameterType::ENUM},
    {CoronaBrushParameterIds::VARIATIONS_NUMBER, 1, "VARIATIONS_NUMBER", "CoronaBrushParameterIds::VARIATIONS_NUMBER", ParameterType::INT},
    {CoronaBrushParameterIds::VARIATIONS_SCALE, 2, "VARIATIONS_SCALE", "CoronaBrushParameterIds::VARIATIONS_SCALE", ParameterType::FLOAT},
    {CoronaBrushParameterIds::WAVE_TYPE, 3, "WAVE_TYPE", "CoronaBrushParameterIds::WAVE_TYPE", ParameterType::ENUM},
    {CoronaBrushParameterIds::WAVE_LENGTH, 4, "WAVE_LENGTH", "CoronaBrushParameterIds::WAVE_LENGTH", ParameterType::FLOAT},
    {CoronaBrushParameterIds::WAVE_AMPLITUDE, 5, "WAVE_AMPLITUDE", "CoronaBrushParameterIds::WAVE_AMPLITUDE", ParameterType::FLOAT},
};
// CoronaFieldsParameterIds: 17 ids
ExpectedId const kCoronaFieldsParameterIds[] = {
    {CoronaFieldsParameterIds::COUNT, 50, "COUNT", "CoronaFieldsParameterIds::COUNT", ParameterType::INT},
    {CoronaFieldsParameterIds::OPACITY, 51, "OPACITY", "CoronaFieldsParameterIds::OPACITY", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::TARGET_ITERATIONS, 52, "TARGET_ITERATIONS", "CoronaFieldsParameterIds::TARGET_ITERATIONS", ParameterType::INT},
    {CoronaFieldsParameterIds::TARGET_ITERATIONS_OVERRIDE, 53, "TARGET_ITERATIONS_OVERRIDE", "CoronaFieldsParameterIds::TARGET_ITERATIONS_OVERRIDE", ParameterType::BOOL},
    {CoronaFieldsParameterIds::DO_TINT, 54, "DO_TINT", "CoronaFieldsParameterIds::DO_TINT", ParameterType::BOOL},
    {CoronaFieldsParameterIds::DO_GLOW, 55, "DO_GLOW", "CoronaFieldsParameterIds::DO_GLOW", ParameterType::BOOL},
    {CoronaFieldsParameterIds::DO_BLUR, 56, "DO_BLUR", "CoronaFieldsParameterIds::DO_BLUR", ParameterType::BOOL},
    {CoronaFieldsParameterIds::TINT_STRENGTH, 57, "TINT_STRENGTH", "CoronaFieldsParameterIds::TINT_STRENGTH", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::TINT_DIRECTION, 58, "TINT_DIRECTION", "CoronaFieldsParameterIds::TINT_DIRECTION", ParameterType::ENUM},
    {CoronaFieldsParameterIds::TINT_COLOR, 59, "TINT_COLOR", "CoronaFieldsParameterIds::TINT_COLOR", ParameterType::COLOR},
    {CoronaFieldsParameterIds::GLOW_STRENGTH, 60, "GLOW_STRENGTH", "CoronaFieldsParameterIds::GLOW_STRENGTH", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::GLOW_RADIUS, 61, "GLOW_RADIUS", "CoronaFieldsParameterIds::GLOW_RADIUS", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::BLUR_RADIUS, 62, "BLUR_RADIUS", "CoronaFieldsParameterIds::BLUR_RADIUS", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::FIELD_POS, 63, "FIELD_POS", "CoronaFieldsParameterIds::FIELD_POS", ParameterType::COORD2F},
    {CoronaFieldsParameterIds::FIELD_MASS, 64, "FIELD_MASS", "CoronaFieldsParameterIds::FIELD_MASS", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::FIELD_DIST_Z, 65, "FIELD_DIST_Z", "CoronaFieldsParameterIds::FIELD_DIST_Z", ParameterType::FLOAT},
    {CoronaFieldsParameterIds::FIELD_DIST_LENGTH, 66, "FIELD_DIST_LENGTH", "CoronaFieldsParameterIds::FIELD_DIST_LENGTH", ParameterType::FLOAT},
};
// FluidParameterIds: 48 ids
ExpectedId const kFluidParameterIds[] = {
    {FluidParameterIds::mPaperFilename, 0, "mPaperFilename", "FluidParameterIds::mPaperFilename", ParameterType::STRING},
    {FluidParameterIds::mPaperTile, 1, "mPaperTile", "FluidParameterIds::mPaperTile", ParameterType::BOOL},
    {FluidParameterIds::mPaperVisible, 2, "mPaperVisible", "FluidParameterIds::mPaperVisible", ParameterType::BOOL},
    {FluidParameterIds::mPaperColor, 3, "mPaperColor", "FluidParameterIds::mPaperColor", ParameterType::COLOR},
    {FluidParameterIds::mPaperScale, 4, "mPaperScale", "FluidParameterIds::mPaperScale", ParameterType::FLOAT},
    {FluidParameterIds::mPaused, 5, "mPaused", "FluidParameterIds::mPaused", ParameterType::BOOL},
    {FluidParameterIds::dryme, 6, "dryme", "FluidParameterIds::dryme", ParameterType::FLOAT},
    {FluidParameterIds::drymeSub, 7, "drymeSub", "FluidParameterIds::drymeSub", ParameterType::FLOAT},
    {FluidParameterIds::drymeEdge, 8, "drymeEdge", "FluidParameterIds::drymeEdge", ParameterType::FLOAT},
    {FluidParameterIds::drymeStruct, 9, "drymeStruct", "FluidParameterIds::drymeStruct", ParameterType::FLOAT},
    {FluidParameterIds::wetme, 10, "wetme", "FluidParameterIds::wetme", ParameterType::FLOAT},
    {FluidParameterIds::wetWater, 11, "wetWater", "FluidParameterIds::wetWater", ParameterType::FLOAT},
    {FluidParameterIds::dryTotal, 12, "dryTotal", "FluidParameterIds::dryTotal", ParameterType::FLOAT},
    {FluidParameterIds::force, 13, "force", "FluidParameterIds::force", ParameterType::FLOAT},
    {FluidParameterIds::smoothCycles, 14, "smoothCycles", "FluidParameterIds::smoothCycles", ParameterType::FLOAT},
    {FluidParameterIds::diffuseUV, 15, "diffuseUV", "FluidParameterIds::diffuseUV", ParameterType::FLOAT},
    {FluidParameterIds::flowStart, 18, "flowStart", "FluidParameterIds::flowStart", ParameterType::FLOAT},
    {FluidParameterIds::flowDry, 19, "flowDry", "FluidParameterIds::flowDry", ParameterType::FLOAT},
    {FluidParameterIds::flowMax, 20, "flowMax", "FluidParameterIds::flowMax", ParameterType::INT},
    {FluidParameterIds::massMax, 21, "massMax", "FluidParameterIds::massMax", ParameterType::FLOAT},
    {FluidParameterIds::projectCycles, 22, "projectCycles", "FluidParameterIds::projectCycles", ParameterType::INT},
    {FluidParameterIds::projectForce, 23, "projectForce", "FluidParameterIds::projectForce", ParameterType::FLOAT},
    {FluidParameterIds::paperStruct, 24, "paperStruct", "FluidParameterIds::paperStruct", ParameterType::FLOAT},
    {FluidParameterIds::paintStruct, 27, "paintStruct", "FluidParameterIds::paintStruct", ParameterType::FLOAT},
    {FluidParameterIds::paintStructLimit, 28, "paintStructLimit", "FluidParameterIds::paintStructLimit", ParameterType::FLOAT},
    {FluidParameterIds::plaster, 31, "plaster", "FluidParameterIds::plaster", ParameterType::BOOL},
    {FluidParameterIds::plasterBlendSpeed, 32, "plasterBlendSpeed", "FluidParameterIds::plasterBlendSpeed", ParameterType::FLOAT},
    {FluidParameterIds::plasterLimit, 33, "plasterLimit", "FluidParameterIds::plasterLimit", ParameterType::FLOAT},
    {FluidParameterIds::plasterPaintLimit, 34, "plasterPaintLimit", "FluidParameterIds::plasterPaintLimit", ParameterType::FLOAT},
    {FluidParameterIds::plasterFlowLimit, 35, "plasterFlowLimit", "FluidParameterIds::plasterFlowLimit", ParameterType::FLOAT},
    {FluidParameterIds::plasterShiness, 36, "plasterShiness", "FluidParameterIds::plasterShiness", ParameterType::FLOAT},
    {FluidParameterIds::plasterContrastLimit, 37, "plasterContrastLimit", "FluidParameterIds::plasterContrastLimit", ParameterType::FLOAT},
    {FluidParameterIds::renderPaintContrast, 38, "renderPaintContrast", "FluidParameterIds::renderPaintContrast", ParameterType::FLOAT},
    {FluidParameterIds::renderPaintLightness, 39, "renderPaintLightness", "FluidParameterIds::renderPaintLightness", ParameterType::FLOAT},
    {FluidParameterIds::renderPaperContrast, 40, "renderPaperContrast", "FluidParameterIds::renderPaperContrast", ParameterType::FLOAT},
    {FluidParameterIds::renderPaperLightness, 41, "renderPaperLightness", "FluidParameterIds::renderPaperLightness", ParameterType::FLOAT},
    {FluidParameterIds::renderPaperMultiplier, 42, "renderPaperMultiplier", "FluidParameterIds::renderPaperMultiplier", ParameterType::FLOAT},
    {FluidParameterIds::massLimit, 43, "massLimit", "FluidParameterIds::massLimit", ParameterType::FLOAT},
    {FluidParameterIds::massLimit2, 44, "massLimit2", "FluidParameterIds::massLimit2", ParameterType::FLOAT},
    {FluidParameterIds::maxDiffuseUV, 45, "maxDiffuseUV", "FluidParameterIds::maxDiffuseUV", ParameterType::FLOAT},
    {FluidParameterIds::maxLimitUV, 46, "maxLimitUV", "FluidParameterIds::maxLimitUV", ParameterType::FLOAT},
    {FluidParameterIds::paintStepMax, 47, "paintStepMax", "FluidParameterIds::paintStepMax", ParameterType::INT},
    {FluidParameterIds::structToBrush, 48, "structToBrush", "FluidParameterIds::structToBrush", ParameterType::FLOAT},
    {FluidParameterIds::blendMidRatio, 49, "blendMidRatio", "FluidParameterIds::blendMidRatio", ParameterType::FLOAT},
    {FluidParameterIds::showWater, 51, "showWater", "FluidParameterIds::showWater", ParameterType::BOOL},
    {FluidParameterIds::tiltSpeedX, 54, "tiltSpeedX", "FluidParameterIds::tiltSpeedX", ParameterType::FLOAT},
    {FluidParameterIds::tiltSpeedY, 55, "tiltSpeedY", "FluidParameterIds::tiltSpeedY", ParameterType::FLOAT},
    {FluidParameterIds::waterSpeed, 56, "waterSpeed", "FluidParameterIds::waterSpeed", ParameterType::FLOAT},
};

ExpectedId const kBrushAquarellePaintParameterIds[] = {
    {BrushAquarellePaintParameterIds::SIZE, 0, "SIZE", "BrushAquarellePaintParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::OPACITY, 1, "OPACITY", "BrushAquarellePaintParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarellePaintParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarellePaintParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::STEP, 4, "STEP", "BrushAquarellePaintParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::ADD_WATER, 5, "ADD_WATER", "BrushAquarellePaintParameterIds::ADD_WATER", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::FORCE, 6, "FORCE", "BrushAquarellePaintParameterIds::FORCE", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::SPREAD, 7, "SPREAD", "BrushAquarellePaintParameterIds::SPREAD", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::SMUDGE, 8, "SMUDGE", "BrushAquarellePaintParameterIds::SMUDGE", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::SMUDGE_ADD, 9, "SMUDGE_ADD", "BrushAquarellePaintParameterIds::SMUDGE_ADD", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::MIX_RATIO, 10, "MIX_RATIO", "BrushAquarellePaintParameterIds::MIX_RATIO", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::MID_RATIO, 11, "MID_RATIO", "BrushAquarellePaintParameterIds::MID_RATIO", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::PICK_RATIO, 12, "PICK_RATIO", "BrushAquarellePaintParameterIds::PICK_RATIO", ParameterType::FLOAT},
    {BrushAquarellePaintParameterIds::BLENDING_MODE, 13, "BLENDING_MODE", "BrushAquarellePaintParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {BrushAquarellePaintParameterIds::LOADING_TYPE, 14, "LOADING_TYPE", "BrushAquarellePaintParameterIds::LOADING_TYPE", ParameterType::ENUM},
};

ExpectedId const kBrushAquarelleEraserParameterIds[] = {
    {BrushAquarelleEraserParameterIds::SIZE, 0, "SIZE", "BrushAquarelleEraserParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleEraserParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleEraserParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleEraserParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::STEP, 4, "STEP", "BrushAquarelleEraserParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::ADD_WATER, 5, "ADD_WATER", "BrushAquarelleEraserParameterIds::ADD_WATER", ParameterType::FLOAT},
    {BrushAquarelleEraserParameterIds::BLENDING_MODE, 6, "BLENDING_MODE", "BrushAquarelleEraserParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {BrushAquarelleEraserParameterIds::KEEP_LAYER_WET, 7, "KEEP_LAYER_WET", "BrushAquarelleEraserParameterIds::KEEP_LAYER_WET", ParameterType::BOOL},
};

ExpectedId const kBrushAquarelleBlendParameterIds[] = {
    {BrushAquarelleBlendParameterIds::SIZE, 0, "SIZE", "BrushAquarelleBlendParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleBlendParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleBlendParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleBlendParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleBlendParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleBlendParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleBlendParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleBlendParameterIds::STEP, 4, "STEP", "BrushAquarelleBlendParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleBlendParameterIds::STRENGTH, 5, "STRENGTH", "BrushAquarelleBlendParameterIds::STRENGTH", ParameterType::FLOAT},
};

ExpectedId const kBrushAquarelleBlowParameterIds[] = {
    {BrushAquarelleBlowParameterIds::SIZE, 0, "SIZE", "BrushAquarelleBlowParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleBlowParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleBlowParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleBlowParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::STEP, 4, "STEP", "BrushAquarelleBlowParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::STRENGTH, 5, "STRENGTH", "BrushAquarelleBlowParameterIds::STRENGTH", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::MAX_LIMIT, 6, "MAX_LIMIT", "BrushAquarelleBlowParameterIds::MAX_LIMIT", ParameterType::FLOAT},
    {BrushAquarelleBlowParameterIds::SMUDGE, 7, "SMUDGE", "BrushAquarelleBlowParameterIds::SMUDGE", ParameterType::FLOAT},
};

ExpectedId const kBrushAquarelleDryParameterIds[] = {
    {BrushAquarelleDryParameterIds::SIZE, 0, "SIZE", "BrushAquarelleDryParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleDryParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleDryParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleDryParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleDryParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleDryParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleDryParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleDryParameterIds::STEP, 4, "STEP", "BrushAquarelleDryParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleDryParameterIds::BLENDING_MODE, 5, "BLENDING_MODE", "BrushAquarelleDryParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {BrushAquarelleDryParameterIds::KEEP_LAYER_WET, 6, "KEEP_LAYER_WET", "BrushAquarelleDryParameterIds::KEEP_LAYER_WET", ParameterType::BOOL},
};

ExpectedId const kBrushAquarelleSmudgeParameterIds[] = {
    {BrushAquarelleSmudgeParameterIds::SIZE, 0, "SIZE", "BrushAquarelleSmudgeParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleSmudgeParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleSmudgeParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleSmudgeParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::STEP, 4, "STEP", "BrushAquarelleSmudgeParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::MID_RATIO, 5, "MID_RATIO", "BrushAquarelleSmudgeParameterIds::MID_RATIO", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::BLEND_VOLUME, 6, "BLEND_VOLUME", "BrushAquarelleSmudgeParameterIds::BLEND_VOLUME", ParameterType::FLOAT},
    {BrushAquarelleSmudgeParameterIds::BLENDING_MODE, 7, "BLENDING_MODE", "BrushAquarelleSmudgeParameterIds::BLENDING_MODE", ParameterType::ENUM},
    {BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET, 8, "SMEAR_ONLY_WET", "BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET", ParameterType::BOOL},
};

ExpectedId const kBrushAquarelleWetParameterIds[] = {
    {BrushAquarelleWetParameterIds::SIZE, 0, "SIZE", "BrushAquarelleWetParameterIds::SIZE", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::OPACITY, 1, "OPACITY", "BrushAquarelleWetParameterIds::OPACITY", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::HARDNESS, 2, "HARDNESS", "BrushAquarelleWetParameterIds::HARDNESS", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::PRESSURE, 3, "PRESSURE", "BrushAquarelleWetParameterIds::PRESSURE", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::STEP, 4, "STEP", "BrushAquarelleWetParameterIds::STEP", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::ADD_WATER, 5, "ADD_WATER", "BrushAquarelleWetParameterIds::ADD_WATER", ParameterType::FLOAT},
    {BrushAquarelleWetParameterIds::BLENDING_MODE, 6, "BLENDING_MODE", "BrushAquarelleWetParameterIds::BLENDING_MODE", ParameterType::ENUM},
};

template <class Ids, std::size_t N>
void expect_table(char const* scope, ExpectedId const (&expected)[N])
{
    ParameterIdTable const table = parameter_id_table(Ids());
    ASSERT_EQ(table.size(), N) << scope;
    for (std::size_t i = 0; i < N; ++i) {
        ExpectedId const& e = expected[i];
        ParameterIdInfo const& row = table.begin()[i];
        EXPECT_EQ(e.enumerator, e.value) << e.name;
        EXPECT_EQ(row.mValue, e.value) << e.name;
        EXPECT_STREQ(row.mEnumerator, e.enumeratorName) << e.name;
        EXPECT_STREQ(row.mName, e.name);
        EXPECT_EQ(row.mType, e.type) << e.name;
        EXPECT_EQ(to_string(Ids(e.value)), std::to_string(e.value)) << e.name;
    }
}

TEST(ParameterIds, EveryEnumerationMatchesItsList)
{
    expect_table<LayerParameterIds::Enum>("LayerParameterIds", kLayerParameterIds);
    expect_table<PaletteParameterIds::Enum>("PaletteParameterIds", kPaletteParameterIds);
    expect_table<StringsParameterIds::Enum>("StringsParameterIds", kStringsParameterIds);
    expect_table<BrushTindraParameterIds::Enum>("BrushTindraParameterIds", kBrushTindraParameterIds);
    expect_table<CoronaBrushParameterIds::Enum>("CoronaBrushParameterIds", kCoronaBrushParameterIds);
    expect_table<CoronaFieldsParameterIds::Enum>("CoronaFieldsParameterIds", kCoronaFieldsParameterIds);
    expect_table<FluidParameterIds::Enum>("FluidParameterIds", kFluidParameterIds);
    expect_table<BrushAquarellePaintParameterIds::Enum>("BrushAquarellePaintParameterIds",
                                                        kBrushAquarellePaintParameterIds);
    expect_table<BrushAquarelleEraserParameterIds::Enum>("BrushAquarelleEraserParameterIds",
                                                         kBrushAquarelleEraserParameterIds);
    expect_table<BrushAquarelleBlendParameterIds::Enum>("BrushAquarelleBlendParameterIds",
                                                        kBrushAquarelleBlendParameterIds);
    expect_table<BrushAquarelleBlowParameterIds::Enum>("BrushAquarelleBlowParameterIds",
                                                       kBrushAquarelleBlowParameterIds);
    expect_table<BrushAquarelleDryParameterIds::Enum>("BrushAquarelleDryParameterIds",
                                                      kBrushAquarelleDryParameterIds);
    expect_table<BrushAquarelleSmudgeParameterIds::Enum>("BrushAquarelleSmudgeParameterIds",
                                                         kBrushAquarelleSmudgeParameterIds);
    expect_table<BrushAquarelleWetParameterIds::Enum>("BrushAquarelleWetParameterIds",
                                                      kBrushAquarelleWetParameterIds);
}

TEST(ParameterIds, FluidIdsLeaveTheirGaps)
{
    std::set<int> used;
    for (ParameterIdInfo const& row : parameter_id_table(FluidParameterIds::Enum()))
        used.insert(row.mValue);
    EXPECT_EQ(used.size(), 48u);
    std::vector<int> gaps;
    for (int v = 0; v <= 56; ++v) {
        if (!used.count(v))
            gaps.push_back(v);
    }
    EXPECT_EQ(gaps, (std::vector<int>{16, 17, 25, 26, 29, 30, 50, 52, 53}));
    EXPECT_EQ(*used.rbegin(), 56);
}

TEST(ParameterIds, ToStringWritesTheNumberNotTheName)
{
    EXPECT_EQ(to_string(LayerParameterIds::OPACITY), "0");
    EXPECT_EQ(to_string(FluidParameterIds::mPaperFilename), "0");
    EXPECT_EQ(to_string(LayerParameterIds::BLENDING_MODE), "3");
    EXPECT_EQ(to_string(CoronaFieldsParameterIds::FIELD_DIST_LENGTH), "66");
    EXPECT_EQ(to_string(FluidParameterIds::showWater), "51");
    EXPECT_EQ(to_string(LayerParameterIds::Enum(-4)), "-4");
}

} // namespace
