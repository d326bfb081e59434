#pragma once

#include <memory>
#include <vector>

#include "undo/action.h"

// Several actions as one undo step: undone, redone, validated and merged
// together, child by child. Children run first to last in both directions.
class MultiAction : public Action
{
public:
    // type: the value Print names (MULTIACTION, or ACTION_CHANGE_PARAMETERS
    // for ActionChangeParameters); GetType reports MULTIACTION either way.
    explicit MultiAction(int type);
    ~MultiAction() override;

    // A child throwing stops the walk; the children it already did are
    // put back, last first, before the exception goes on, so that the group
    // stays wholly in its earlier state.
    void Undo() override;
    void Redo() override;
    void PrintName() const override;
    int GetType() const override;
    int WorksOnLayerWithId() const override;
    void MergeWith(Action* other) override;
    // A valid group of as many children, each accepted by the child at the
    // same place.
    bool IsMergableWith(Action* other) override;
    // Valid when at least one child is.
    bool IsValid() const override;

    // Appends a child; the group owns it from then on.
    void AddAction(std::unique_ptr<Action> action);
    // Drops the children that record no change, for a group whose children
    // are all finished.
    void RemoveInvalidActions();

    std::vector<std::unique_ptr<Action>> const& GetActions() const { return mActions; }

protected:
    std::vector<std::unique_ptr<Action>> mActions;
};

// The group the parameter change handler builds: every child is an
// ActionChangeParameterInterface, and the group captures their values at once.
class ActionChangeParameters : public MultiAction
{
public:
    ActionChangeParameters();

    // Start (Finish) of every child, first to last.
    virtual void Start();
    virtual void Finish();
};
