#pragma once

// What the colour picker uses of the watercolour brush manager, which
// implements it beside its ToolManager base.
class AquarelleEnginesHooks
{
public:
    virtual ~AquarelleEnginesHooks() = default;

    // The paint engines take the palette's colour afresh at their next dab.
    virtual void FlagEnginesColorChanged() = 0;
};
