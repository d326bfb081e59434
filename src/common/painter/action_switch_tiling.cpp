#include "common/painter/action_switch_tiling.h"

ActionSwitchTiling::ActionSwitchTiling(TilingSwitch* mainWindow)
    : Action(ActionType::ACTION_SWITCH_TILING)
    , mpMainWindow(mainWindow)
{
}

int ActionSwitchTiling::GetType() const
{
    return ActionType::ACTION_SWITCH_TILING;
}

void ActionSwitchTiling::Undo()
{
    if (mpMainWindow)
        mpMainWindow->SetTiling();
}

void ActionSwitchTiling::Redo()
{
    if (mpMainWindow)
        mpMainWindow->SetTiling();
}
