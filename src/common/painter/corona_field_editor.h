#pragma once

// The Corona field editor as the painter and the canvas widget use it: never
// active, no field set. The field editor proper takes this class's place.
class CoronaFieldEditor
{
public:
    virtual ~CoronaFieldEditor() = default;

    virtual bool IsActive() const { return false; }
    virtual void ClearSelection() {}
};
