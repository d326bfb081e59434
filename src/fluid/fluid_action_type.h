#pragma once

#include <QMetaType>

// What caused a fluid undo action; carried by the controller's ActionFluidEnd
// signal and stored in the action. The numbers are fixed.
struct FluidActionType
{
    enum Enum
    {
        STROKE = 0,
        CLEAR_LAYER = 1,
        DRY_ALL_CANVAS = 2,
        WET_ALL_CANVAS = 3,
        DRY_FAST_ALL_CANVAS = 4,
    };
};

Q_DECLARE_METATYPE(FluidActionType::Enum)
