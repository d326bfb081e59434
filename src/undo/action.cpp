#include "undo/action.h"

#include <ostream>

Action::Action(int type)
    : mType(type)
    , mOpenForMerging(true)
{
}

Action::~Action() = default;

void Action::MergeWith(Action*)
{
}

bool Action::IsMergableWith(Action*)
{
    return false;
}

bool Action::IsValid() const
{
    return true;
}

std::ostream& Action::Print(std::ostream& out) const
{
    return out << ActionType::ToString(mType);
}
