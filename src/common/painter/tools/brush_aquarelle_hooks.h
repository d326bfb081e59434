#pragma once

class ParameterEnum;
class ParameterFloat;

// How much colour a paint medium's brush holds at the start of a stroke.
// Stored in presets: never renumber.
namespace LoadingType {
enum Enum : int
{
    EMPTY = 1,
    FULL = 2,
    DIRTY = 3,
    NORMAL = 4,
};
}

// What the tool manager uses of the watercolour brushes, which implement it
// beside their Brush base.
class BrushAquarelleHooks
{
public:
    virtual ~BrushAquarelleHooks() = default;

    // The brush's size parameter; null where a brush has none.
    virtual ParameterFloat* GetBrushSizeParam() { return nullptr; }

    // The LOADING_TYPE parameter of a paint medium (the registry's fallback
    // when the medium has none); null for the other tools.
    virtual ParameterEnum* GetLoadingTypeParameter() { return nullptr; }
};
