#include "undo/action_tilt.h"

#include <cmath>

#include "fluid/fluid_interface.h"
#include "parameters/parameter_number.h"

ActionTilt::ActionTilt(FluidInterface* fluid, Coord2d<float> oldTilt, Coord2d<float> newTilt)
    : Action(ActionType::ACTION_TILT)
    , mpFluid(fluid)
    , mOldTilt(oldTilt)
    , mNewTilt(newTilt)
{
}

void ActionTilt::WriteTilt(FluidInterface* fluid, Coord2d<float> t)
{
    Parameters<FluidParameterIds::Enum>* const parameters = fluid ? fluid->GetFluidParameters() : nullptr;
    if (!parameters)
        return;
    // The parameter would take a NaN for its maximum.
    auto finite = [](float v) { return std::isnan(v) ? 0.0f : v; };
    parameters->GetFloat(FluidParameterIds::tiltSpeedX)->SetOutputValue(finite(t.x));
    parameters->GetFloat(FluidParameterIds::tiltSpeedY)->SetOutputValue(finite(t.y));
}

Coord2d<float> ActionTilt::ReadTilt(FluidInterface* fluid)
{
    Parameters<FluidParameterIds::Enum>* const parameters = fluid ? fluid->GetFluidParameters() : nullptr;
    if (!parameters)
        return {};
    return {parameters->GetFloat(FluidParameterIds::tiltSpeedX)->mValue,
            parameters->GetFloat(FluidParameterIds::tiltSpeedY)->mValue};
}

void ActionTilt::Undo()
{
    WriteTilt(mpFluid, mOldTilt);
}

void ActionTilt::Redo()
{
    WriteTilt(mpFluid, mNewTilt);
}

void ActionTilt::PrintName() const {}

int ActionTilt::GetType() const
{
    return ActionType::ACTION_TILT;
}

int ActionTilt::WorksOnLayerWithId() const
{
    return -1;
}

bool ActionTilt::IsValid() const
{
    return true;
}
