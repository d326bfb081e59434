#pragma once

#include <cstdint>
#include <iosfwd>

#include "undo/action_type.h"

// One undoable change. The code that makes the change builds the action,
// lets it record the states before and after, and hands it to the undo stack
// (Actions::Add), which owns it from then on and may delete it at once.
//
// An action keeps private copies of what it records and refers, without
// owning, to the long-lived objects it works on; the stack is cleared before
// those go away.
class Action
{
public:
    virtual ~Action();

    // Back to the state before the change; called only while the artwork is
    // in the state right after it.
    virtual void Undo() = 0;
    // The change again; called only while the artwork is in the state right
    // before it.
    virtual void Redo() = 0;
    // A debugging hook; prints nothing.
    virtual void PrintName() const = 0;
    virtual int GetType() const = 0;
    // The layer the change belongs to, or -1.
    virtual int WorksOnLayerWithId() const = 0;

    // Folds a newer action, accepted by IsMergableWith, into this one: this
    // keeps its "before" state and takes the other's "after" state. The other
    // is not taken over.
    virtual void MergeWith(Action* other);
    // Whether a newer action may be folded into this one.
    virtual bool IsMergableWith(Action* other);
    // Whether the action records an actual change.
    virtual bool IsValid() const;
    // Writes the name of mType, bare; nothing for an unknown type.
    virtual std::ostream& Print(std::ostream& out) const;

    std::int32_t mType;
    // Cleared when the action may no longer absorb newer ones.
    bool mOpenForMerging;

protected:
    explicit Action(int type);

    Action(Action const&) = default;
    Action& operator=(Action const&) = default;
};
