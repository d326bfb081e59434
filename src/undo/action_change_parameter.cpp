#include "undo/action_change_parameter.h"

ActionChangeParameterInterface::ActionChangeParameterInterface()
    : Action(ActionType::ACTION_CHANGE_PARAMETER)
{
}

ActionChangeParameterInterface::~ActionChangeParameterInterface() = default;

void ActionChangeParameterInterface::PrintName() const
{
}

int ActionChangeParameterInterface::GetType() const
{
    return ActionType::ACTION_CHANGE_PARAMETER;
}

int ActionChangeParameterInterface::WorksOnLayerWithId() const
{
    return -1;
}
