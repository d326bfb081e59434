#include "undo/multi_action.h"

#include <QtGlobal>

#include <algorithm>

#include "undo/action_change_parameter.h"

namespace {

// Applies step to children [0, done) from the last back to the first, after
// the child at done failed. A second failure cannot be put right here; the
// first one is what the caller reports.
void put_back(std::vector<std::unique_ptr<Action>> const& children, std::size_t done, void (Action::*step)())
{
    while (done > 0) {
        --done;
        try {
            (children[done].get()->*step)();
        } catch (...) {
        }
    }
}

} // namespace

MultiAction::MultiAction(int type)
    : Action(type)
{
}

MultiAction::~MultiAction() = default;

void MultiAction::Undo()
{
    for (std::size_t i = 0; i < mActions.size(); ++i) {
        try {
            mActions[i]->Undo();
        } catch (...) {
            put_back(mActions, i, &Action::Redo);
            throw;
        }
    }
}

void MultiAction::Redo()
{
    for (std::size_t i = 0; i < mActions.size(); ++i) {
        try {
            mActions[i]->Redo();
        } catch (...) {
            put_back(mActions, i, &Action::Undo);
            throw;
        }
    }
}

void MultiAction::PrintName() const
{
}

int MultiAction::GetType() const
{
    return ActionType::MULTIACTION;
}

int MultiAction::WorksOnLayerWithId() const
{
    return -1;
}

void MultiAction::MergeWith(Action* other)
{
    auto* const group = dynamic_cast<MultiAction*>(other);
    if (!group || group->mActions.size() != mActions.size())
        return;
    for (std::size_t i = 0; i < mActions.size(); ++i)
        mActions[i]->MergeWith(group->mActions[i].get());
}

bool MultiAction::IsMergableWith(Action* other)
{
    auto* const group = dynamic_cast<MultiAction*>(other);
    if (!group || !group->IsValid() || group->mActions.size() != mActions.size())
        return false;
    for (std::size_t i = 0; i < mActions.size(); ++i) {
        if (!mActions[i]->IsMergableWith(group->mActions[i].get()))
            return false;
    }
    return true;
}

bool MultiAction::IsValid() const
{
    // One child that changed something is a change worth undoing; an
    // unchanged child beside it (a layer already at the new value) must not
    // make the others' changes go unrecorded.
    for (auto const& action : mActions) {
        if (action->IsValid())
            return true;
    }
    return false;
}

void MultiAction::RemoveInvalidActions()
{
    mActions.erase(std::remove_if(mActions.begin(), mActions.end(),
                                  [](std::unique_ptr<Action> const& action) { return !action->IsValid(); }),
                   mActions.end());
}

void MultiAction::AddAction(std::unique_ptr<Action> action)
{
    mActions.push_back(std::move(action));
}

ActionChangeParameters::ActionChangeParameters()
    : MultiAction(ActionType::ACTION_CHANGE_PARAMETERS)
{
}

void ActionChangeParameters::Start()
{
    for (auto const& action : mActions) {
        Q_ASSERT(dynamic_cast<ActionChangeParameterInterface*>(action.get()));
        static_cast<ActionChangeParameterInterface*>(action.get())->Start();
    }
}

void ActionChangeParameters::Finish()
{
    for (auto const& action : mActions) {
        Q_ASSERT(dynamic_cast<ActionChangeParameterInterface*>(action.get()));
        static_cast<ActionChangeParameterInterface*>(action.get())->Finish();
    }
}
