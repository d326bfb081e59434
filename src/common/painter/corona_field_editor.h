#pragma once

class CoronaFields;
class Mouse;

// The Corona field editor as the painter and the canvas widget use it: never
// active or shown, no field set, so pointer and key input pass it by. The
// field editor proper takes this class's place.
class CoronaFieldEditor
{
public:
    virtual ~CoronaFieldEditor() = default;

    virtual bool IsActive() const { return false; }
    virtual bool IsShown() const { return false; }
    virtual CoronaFields* GetCoronaFields() const { return nullptr; }
    virtual void ClearSelection() {}
    // A drag at the canvas widget's pointer state.
    virtual void MousePress(Mouse const&) {}
    virtual void MouseRelease(Mouse const&) {}
    // The Shift state and the held modifier (0 none, 1 Control, 2 Shift).
    virtual void SetBboxShiftMode(bool) {}
    virtual void SetBboxKeyModifier(int) {}
};
