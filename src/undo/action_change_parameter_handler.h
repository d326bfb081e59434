#pragma once

#include <list>
#include <memory>
#include <unordered_map>

class Action;
class ActionChangeParameterInterface;
class ActionChangeParameters;
class Parameter;
class ParameterBool;
class ParameterColor;
class ParameterCoord2f;
class ParameterCoord2i;
class ParameterEnum;
class ParameterFloat;
class ParameterInt;
class ParameterString;
class PainterActionsInterface;

// Turns changes of registered parameters into undo steps. For each parameter
// it keeps a snapshot of the value it had when registered or last updated;
// an action goes from that snapshot to the parameter's present value and
// is handed to the painter's undo stack. A snapshot is never consumed: the
// next action starts from it again unless UpdateParameter moved it on.
//
// Not synchronised: used from one thread at a time. Registered parameters
// are removed with Clear before they are destroyed.
class ActionChangeParameterHandler
{
public:
    struct ParameterPropertiesBase
    {
        virtual ~ParameterPropertiesBase();

        // When false, the undo stack's current action is closed right after
        // this parameter's action was handed over, so that its next change
        // is a step of its own.
        bool mAllowMerge = true;
    };

    template <class T>
    struct ParameterProperties : ParameterPropertiesBase
    {
        T mValue{};
        // mValue is an input value; only numbers can have it set.
        bool mUseInputValue = false;
    };

    explicit ActionChangeParameterHandler(PainterActionsInterface* painter);
    ~ActionChangeParameterHandler();

    ActionChangeParameterHandler(ActionChangeParameterHandler const&) = delete;
    ActionChangeParameterHandler& operator=(ActionChangeParameterHandler const&) = delete;

    // Registers the parameter with a snapshot of its present value, replacing
    // any earlier snapshot of it.
    void AddParameter(ParameterInt* parameter, bool allowMerge, bool useInputValue);
    void AddParameter(ParameterFloat* parameter, bool allowMerge, bool useInputValue);
    void AddParameter(ParameterBool* parameter, bool allowMerge);
    void AddParameter(ParameterEnum* parameter, bool allowMerge);
    void AddParameter(ParameterString* parameter, bool allowMerge);
    void AddParameter(ParameterColor* parameter, bool allowMerge);
    void AddParameter(ParameterCoord2i* parameter, bool allowMerge);
    void AddParameter(ParameterCoord2f* parameter, bool allowMerge);

    // Moves the snapshot to the present value; both settings stay. Nothing
    // for a parameter not registered.
    void UpdateParameter(Parameter* parameter);
    void UpdateParameters(std::list<Parameter*> const& parameters);
    void SetAllowMerge(Parameter* parameter, bool allowMerge);

    // An action of the parameter's class from the snapshot's value, with no
    // "after" value yet; null for an unknown parameter type or a snapshot
    // that does not fit the parameter.
    std::unique_ptr<ActionChangeParameterInterface>
    CreateAction(Parameter* parameter, std::shared_ptr<ParameterPropertiesBase> const& properties);

    // Records the change of one parameter. True when the undo stack took it
    // as a step or merged it; false when the parameter is not registered,
    // nothing changed, or the merge brought the current step back to its
    // start.
    bool AddAction(Parameter* parameter);
    // Records the changes of several parameters as one step; nothing when
    // any of them is not registered. disallowMerge closes the step after.
    bool AddActions(std::list<Parameter*> const& parameters, bool disallowMerge);
    // The same into the given group, which it takes over.
    bool AddActions(std::unique_ptr<ActionChangeParameters> group, std::list<Parameter*> const& parameters,
                    bool disallowMerge);

    void Clear();

private:
    std::shared_ptr<ParameterPropertiesBase> Find(Parameter* parameter) const;

    PainterActionsInterface* mpPainter;
    std::unordered_map<Parameter*, std::shared_ptr<ParameterPropertiesBase>> mParameterProperties;
};
