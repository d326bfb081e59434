#pragma once

// The numbered planes of a fluid engine. Dab engines, the wet layer, the undo
// snapshot and the debug views address planes by these numbers.
struct FluidEngine_LayerType
{
    // Any int is a value: a number read from outside is checked against the
    // planes, not undefined before the check.
    enum Enum : int
    {
        LayerU = 0,
        LayerV = 1,
        LayerFlow = 2,
        LayerMass = 3,
        LayerDensR = 4,
        LayerDensG = 5,
        LayerDensB = 6,
        LayerDensA = 7,
        LayerMidR = 8,
        LayerMidG = 9,
        LayerMidB = 10,
        LayerMidA = 11,
        LayerChangeMap = 12,
        LayerTemp1 = 13,
        LayerTemp2 = 14,
        LayerMidAWholeCanvas = 15,
        LayerPaper = 16,
        LayerNone = 17,
    };
};

// Element types of a plane, as FluidEngine::Layer_GetTypeId gives them.
struct FluidPlaneElement
{
    enum Enum
    {
        Float = 0,
        Int = 1,
        Byte = 2,
    };
};
