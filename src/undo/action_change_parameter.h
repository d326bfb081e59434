#pragma once

#include "undo/action.h"

// The common base of the actions that record one change of one typed
// parameter. Start takes the parameter's present value as "before" and
// forgets any "after"; Finish takes it as "after".
class ActionChangeParameterInterface : public Action
{
public:
    ActionChangeParameterInterface();
    ~ActionChangeParameterInterface() override;

    void PrintName() const override;
    int GetType() const override;
    int WorksOnLayerWithId() const override;

    virtual void Start() = 0;
    virtual void Finish() = 0;
};
