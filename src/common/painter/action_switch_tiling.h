#pragma once

#include "undo/action.h"

// Whatever switches seamless tiling on and off: the main window.
class TilingSwitch
{
public:
    virtual ~TilingSwitch() = default;
    // Toggles tiling.
    virtual void SetTiling() = 0;
};

// A switch of seamless tiling: Undo and Redo each toggle it once.
class ActionSwitchTiling : public Action
{
public:
    explicit ActionSwitchTiling(TilingSwitch* mainWindow);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    TilingSwitch* const mpMainWindow;
};
