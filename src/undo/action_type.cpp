#include "undo/action_type.h"

namespace ActionType {

namespace {

char const* const kNames[COUNT] = {
    "MULTIACTION",
    "ACTION_ADD_POINT",
    "ACTION_REMOVE_POINT",
    "ACTION_BRUSH_STROKE_BITMAP",
    "ACTION_BRUSH_STROKE_EDITABLE",
    "ACTION_BRUSH_STROKE_FLUID",
    "ACTION_CHANGE_LAYER_ORDER",
    "ACTION_CHANGE_POINT_TYPE",
    "ACTION_GROUP_CHANGE_POINT_TYPE",
    "ACTION_COLLAPSE_LAYER",
    "ACTION_DELETE_LAYER",
    "ACTION_DUPLICATE_LAYER",
    "ACTION_LAYER_PARAMETERS_CHANGE",
    "ACTION_MANIPULATE_BOUNDING_BOX",
    "ACTION_MOVE_POINTS",
    "ACTION_NEW_LAYER",
    "ACTION_REMOVE_LAYER",
    "ACTION_VECTOR_STROKE_PARAMETERS_CHANGE",
    "ACTION_CONVERT_LAYER_TO_BITMAP",
    "ACTION_TILT",
    "ACTION_CHANGE_CORONA_FIELDS",
    "ACTION_CHANGE_PARAMETER",
    "ACTION_CHANGE_PARAMETERS",
    "ACTION_CHANGE_GRADIENT",
    "ACTION_ADD_KEYFRAMES",
    "ACTION_REMOVE_KEYFRAMES",
    "ACTION_MOVE_KEYFRAMES",
    "ACTION_CHANGE_SAMPLE_FACTOR",
    "ACTION_SWITCH_TILING",
    "ACTION_MODIFY_CURVE",
};

} // namespace

char const* ToString(int type)
{
    // Unsigned, so negative numbers fall out with the large ones.
    unsigned const index = static_cast<unsigned>(type);
    return index < static_cast<unsigned>(COUNT) ? kNames[index] : "";
}

} // namespace ActionType
