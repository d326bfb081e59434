#include "undo/action_change_parameter_handler.h"

#include <string>
#include <utility>

#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "undo/action_change_parameter.h"
#include "undo/actions.h"
#include "undo/multi_action.h"
#include "undo/painter_actions_interface.h"

namespace {

template <class P, class T>
struct Kind
{
    using Class = P;
    using Value = T;
};

// Calls visit with the Kind that belongs to the parameter's type, the
// parameter seen as that class, and the snapshot seen as one of that value
// type; nothing when the type is unknown or either object is not of the
// expected class.
template <class Visit>
void visit(Parameter* parameter, ActionChangeParameterHandler::ParameterPropertiesBase* properties, Visit&& visit)
{
    auto as = [&](auto kind) {
        using P = typename decltype(kind)::Class;
        using T = typename decltype(kind)::Value;
        auto* const typed = dynamic_cast<P*>(parameter);
        auto* const snapshot = dynamic_cast<ActionChangeParameterHandler::ParameterProperties<T>*>(properties);
        if (typed && snapshot)
            visit(kind, typed, snapshot);
    };
    switch (parameter->mType) {
    case ParameterType::INT:
        return as(Kind<ParameterInt, int>());
    case ParameterType::FLOAT:
        return as(Kind<ParameterFloat, float>());
    case ParameterType::BOOL:
        return as(Kind<ParameterBool, bool>());
    case ParameterType::ENUM:
        return as(Kind<ParameterEnum, int>());
    case ParameterType::STRING:
        return as(Kind<ParameterString, std::string>());
    case ParameterType::COLOR:
        return as(Kind<ParameterColor, ColorA8>());
    case ParameterType::COORD2I:
        return as(Kind<ParameterCoord2i, Coord2d<int>>());
    case ParameterType::COORD2F:
        return as(Kind<ParameterCoord2f, Coord2d<float>>());
    }
}

template <class P, class T>
std::shared_ptr<ActionChangeParameterHandler::ParameterProperties<T>> snapshot_of(P* parameter, bool allowMerge,
                                                                                   bool useInputValue)
{
    auto properties = std::make_shared<ActionChangeParameterHandler::ParameterProperties<T>>();
    properties->mAllowMerge = allowMerge;
    properties->mUseInputValue = ActionChangeParameter<P, T>::kIsNumber && useInputValue;
    properties->mValue = ActionChangeParameter<P, T>::ReadValue(parameter, properties->mUseInputValue);
    return properties;
}

} // namespace

ActionChangeParameterHandler::ParameterPropertiesBase::~ParameterPropertiesBase() = default;

ActionChangeParameterHandler::ActionChangeParameterHandler(PainterActionsInterface* painter)
    : mpPainter(painter)
{
}

ActionChangeParameterHandler::~ActionChangeParameterHandler() = default;

void ActionChangeParameterHandler::AddParameter(ParameterInt* parameter, bool allowMerge, bool useInputValue)
{
    mParameterProperties[parameter] = snapshot_of<ParameterInt, int>(parameter, allowMerge, useInputValue);
}

void ActionChangeParameterHandler::AddParameter(ParameterFloat* parameter, bool allowMerge, bool useInputValue)
{
    mParameterProperties[parameter] = snapshot_of<ParameterFloat, float>(parameter, allowMerge, useInputValue);
}

void ActionChangeParameterHandler::AddParameter(ParameterBool* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterBool, bool>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::AddParameter(ParameterEnum* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterEnum, int>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::AddParameter(ParameterString* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterString, std::string>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::AddParameter(ParameterColor* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterColor, ColorA8>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::AddParameter(ParameterCoord2i* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterCoord2i, Coord2d<int>>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::AddParameter(ParameterCoord2f* parameter, bool allowMerge)
{
    mParameterProperties[parameter] = snapshot_of<ParameterCoord2f, Coord2d<float>>(parameter, allowMerge, false);
}

void ActionChangeParameterHandler::UpdateParameter(Parameter* parameter)
{
    std::shared_ptr<ParameterPropertiesBase> const properties = Find(parameter);
    if (!properties)
        return;
    visit(parameter, properties.get(), [](auto kind, auto* typed, auto* snapshot) {
        using P = typename decltype(kind)::Class;
        using T = typename decltype(kind)::Value;
        snapshot->mValue = ActionChangeParameter<P, T>::ReadValue(typed, snapshot->mUseInputValue);
    });
}

void ActionChangeParameterHandler::UpdateParameters(std::list<Parameter*> const& parameters)
{
    for (Parameter* parameter : parameters)
        UpdateParameter(parameter);
}

void ActionChangeParameterHandler::SetAllowMerge(Parameter* parameter, bool allowMerge)
{
    if (std::shared_ptr<ParameterPropertiesBase> const properties = Find(parameter))
        properties->mAllowMerge = allowMerge;
}

std::unique_ptr<ActionChangeParameterInterface>
ActionChangeParameterHandler::CreateAction(Parameter* parameter,
                                           std::shared_ptr<ParameterPropertiesBase> const& properties)
{
    std::unique_ptr<ActionChangeParameterInterface> action;
    if (!parameter || !properties)
        return action;
    visit(parameter, properties.get(), [&action](auto kind, auto* typed, auto* snapshot) {
        using P = typename decltype(kind)::Class;
        using T = typename decltype(kind)::Value;
        action = std::make_unique<ActionChangeParameter<P, T>>(typed, snapshot->mValue, snapshot->mUseInputValue);
    });
    return action;
}

bool ActionChangeParameterHandler::AddAction(Parameter* parameter)
{
    // Held here, so that a snapshot replaced meanwhile stays until the end.
    std::shared_ptr<ParameterPropertiesBase> const properties = Find(parameter);
    if (!properties)
        return false;
    std::unique_ptr<ActionChangeParameterInterface> action = CreateAction(parameter, properties);
    Actions* const actions = mpPainter ? mpPainter->GetActions() : nullptr;
    if (!action || !actions)
        return false;
    action->Finish();
    bool const added = actions->Add(std::move(action));
    // Also when the stack discarded the action: the step that was current
    // is closed all the same.
    if (!properties->mAllowMerge)
        actions->DisallowMergeWithCurrent();
    return added;
}

bool ActionChangeParameterHandler::AddActions(std::list<Parameter*> const& parameters, bool disallowMerge)
{
    if (parameters.empty())
        return false;
    return AddActions(std::make_unique<ActionChangeParameters>(), parameters, disallowMerge);
}

bool ActionChangeParameterHandler::AddActions(std::unique_ptr<ActionChangeParameters> group,
                                              std::list<Parameter*> const& parameters, bool disallowMerge)
{
    if (!group || parameters.empty())
        return false;
    for (Parameter* parameter : parameters) {
        std::shared_ptr<ParameterPropertiesBase> const properties = Find(parameter);
        std::unique_ptr<ActionChangeParameterInterface> action = CreateAction(parameter, properties);
        if (!action)
            return false;
        group->AddAction(std::move(action));
    }
    Actions* const actions = mpPainter ? mpPainter->GetActions() : nullptr;
    if (!actions)
        return false;
    group->Finish();
    bool const added = actions->Add(std::move(group));
    if (disallowMerge)
        actions->DisallowMergeWithCurrent();
    return added;
}

void ActionChangeParameterHandler::Clear()
{
    mParameterProperties.clear();
}

std::shared_ptr<ActionChangeParameterHandler::ParameterPropertiesBase>
ActionChangeParameterHandler::Find(Parameter* parameter) const
{
    auto const it = mParameterProperties.find(parameter);
    return it == mParameterProperties.end() ? nullptr : it->second;
}
