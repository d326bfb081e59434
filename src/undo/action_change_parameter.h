#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "undo/action.h"

class ParameterInt;
class ParameterFloat;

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

// The change of parameter P, whose value is a T, from mValueOld to
// mValueNew. Numbers (ParameterInt, ParameterFloat) may record and restore
// their input values (the user-interface range of their range map) instead
// of their stored ones; the other classes always use the stored value.
//
// Undo and Redo write the value and let the parameter tell its listeners
// (nobody when its callbacks are blocked or the value is the one last told);
// they touch nothing else of it.
template <class P, class T>
class ActionChangeParameter : public ActionChangeParameterInterface
{
public:
    static constexpr bool kIsNumber = std::is_same_v<P, ParameterInt> || std::is_same_v<P, ParameterFloat>;

    // Nothing recorded yet; Start takes the "before" value.
    explicit ActionChangeParameter(P* parameter)
        : ActionChangeParameter(parameter, std::nullopt, false)
    {
    }

    // With a "before" value (or none, for Start to take), the "after" value
    // for Finish to take.
    ActionChangeParameter(P* parameter, std::optional<T> valueOld, bool useInputValue = false)
        : mpParameter(parameter)
        , mValueOld(std::move(valueOld))
        , mUseInputValue(kIsNumber && useInputValue)
    {
    }

    // The parameter's present value: its input value with useInputValue (for
    // numbers), else its stored value.
    static T ReadValue(P const* parameter, bool useInputValue)
    {
        if constexpr (kIsNumber) {
            if (useInputValue)
                return parameter->GetInputValue();
        }
        return parameter->mValue;
    }

    void Start() override
    {
        mValueOld = ReadValue(mpParameter, mUseInputValue);
        mValueNew.reset();
    }

    void Finish() override { mValueNew = ReadValue(mpParameter, mUseInputValue); }

    bool IsValid() const override
    {
        if (!mValueOld.has_value() || !mValueNew.has_value())
            return false;
        return !(mValueOld.value() == mValueNew.value());
    }

    bool IsMergableWith(Action* other) override
    {
        auto* const change = dynamic_cast<ActionChangeParameter*>(other);
        return change && change->IsValid() && change->mpParameter == mpParameter;
    }

    void MergeWith(Action* other) override
    {
        if (auto* const change = dynamic_cast<ActionChangeParameter*>(other))
            mValueNew = change->mValueNew;
    }

    void Undo() override
    {
        if (mValueOld)
            Write(*mValueOld);
    }

    void Redo() override
    {
        if (mValueNew)
            Write(*mValueNew);
    }

    P* mpParameter;
    std::optional<T> mValueOld;
    std::optional<T> mValueNew;
    bool mUseInputValue;

private:
    void Write(T const& value)
    {
        if constexpr (kIsNumber) {
            if (mUseInputValue)
                mpParameter->SetInputValue(value);
            else
                mpParameter->SetOutputValue(value);
        } else {
            mpParameter->mValue = value;
            mpParameter->OnChange();
        }
    }
};
