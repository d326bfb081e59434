#pragma once

#include "parameters/parameters.h"

class FluidEngine;

// What the tools reach of the painter's fluid controller; the controller
// implements it.
class FluidInterface
{
public:
    virtual ~FluidInterface() = default;

    // The registry of the simulation parameters (FluidParams), with its own
    // lock; the parameters are set from any thread and reach the engine at
    // the start of its next pass.
    virtual Parameters<FluidParameterIds::Enum>* GetFluidParameters() = 0;

    // The engine of the current family; null while there is none. Painter
    // thread only: its planes change and move with every step.
    virtual FluidEngine* GetEngine() { return nullptr; }
};
