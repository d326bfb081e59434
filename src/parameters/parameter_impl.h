#pragma once

#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "parameters/parameter.h"

// The text form of a parameter value in ValueToString, ValueFromString and
// Print: the stream's own form by default. A value type with a form of its
// own overloads these beside its parameter class, before the class.
template <class T>
void write_parameter_value(std::ostream& os, T const& value)
{
    os << value;
}

template <class T>
bool read_parameter_value(std::istream& is, T& value)
{
    return static_cast<bool>(is >> value);
}

// A value of type T under the parameter type E, for the concrete class P:
// change detection against the value last reported, and a typed listener
// list whose listeners receive P*.
template <class P, class T, ParameterType::Enum E>
class Parameter_Impl : public Parameter
{
public:
    Parameter_Impl(int id, std::string name, T value)
        : Parameter(E, id, name)
        , mValue(value)
        , mValueOnChange(value)
    {
    }

    // Same identity, value and outside variable; no listeners.
    Parameter* Clone() const override { return new P(static_cast<P const&>(*this)); }

    bool Changed() override
    {
        throw std::runtime_error("Parameter_Impl::Changed() should be overriden by a derived class!");
    }

    bool UpdateTargetVar() override
    {
        throw std::runtime_error("Parameter_Impl::UpdateTargetVar() should be overriden by a derived class!");
    }

    void ResetOnChange() override
    {
        throw std::runtime_error("Parameter_Impl::ResetOnChange() should be overriden by a derived class!");
    }

    void CopyValueFrom(Parameter* other) override { TakeValueFrom("CopyValueFrom", other); }

    void SetValueFrom(Parameter* other) override { TakeValueFrom("SetValueFrom", other); }

    void ClearOnChangeCallbacks() override
    {
        mOnChangeCallbacks.Clear();
        mOnChangeCallbacksTyped.Clear();
    }

    // Reports a value that differs from the one last reported, to the
    // generic listeners and then the typed ones. While blocked nothing is
    // reported and the change waits for the first call after unblocking.
    void OnChange() override
    {
        if (mOnChangeCallbacks.IsBlocked())
            return;
        if (mValue == mValueOnChange)
            return;
        mValueOnChange = mValue;
        mOnChangeCallbacks.Process("", this);
        mOnChangeCallbacksTyped.Process("", static_cast<P*>(this));
    }

    bool HasSameValueAs(Parameter const* other) const override
    {
        auto const source = dynamic_cast<Parameter_Impl const*>(other);
        return source && mValue == source->mValue;
    }

    std::string ValueToString() const override
    {
        std::ostringstream os;
        os.imbue(std::locale::classic());
        write_parameter_value(os, mValue);
        return os.str();
    }

    // Reads one value after optional white space and ignores what follows;
    // stores it as read, without clamping.
    bool ValueFromString(std::string const& text) override
    {
        std::istringstream is(text);
        is.imbue(std::locale::classic());
        T value{};
        if (!read_parameter_value(is, value))
            return false;
        mValue = value;
        OnChange();
        return true;
    }

    void BlockCallbacks(bool blocked) override
    {
        mOnChangeCallbacks.SetBlocked(blocked);
        mOnChangeCallbacksTyped.SetBlocked(blocked);
    }

    std::ostream& Print(std::ostream& os) const override
    {
        Parameter::Print(os) << " val:";
        write_parameter_value(os, mValue);
        return os;
    }

    T mValue;
    T mValueOnChange;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, P*> mOnChangeCallbacksTyped;

protected:
    // For clones: both values are the source's current value, no listeners.
    Parameter_Impl(Parameter_Impl const& other)
        : Parameter(other)
        , mValue(other.mValue)
        , mValueOnChange(other.mValue)
    {
    }

private:
    void TakeValueFrom(char const* operation, Parameter* other)
    {
        auto const source = dynamic_cast<Parameter_Impl const*>(other);
        if (!source) {
            ReportClassMismatch(operation, other);
            return;
        }
        mValue = source->mValue;
        OnChange();
    }
};

// Adds the owner's variable that mirrors the value. The variable is never
// null, is shared with the clones and must outlive them all.
template <class P, class T, ParameterType::Enum E>
class Parameter_Impl_Target : public Parameter_Impl<P, T, E>
{
public:
    // Writes value into the target variable; notifies nobody.
    Parameter_Impl_Target(T* target, int id, std::string name, T value)
        : Parameter_Impl<P, T, E>(id, std::move(name), value)
        , mpTargetVar(target)
    {
        *mpTargetVar = value;
    }

    bool Changed() override { return !(*mpTargetVar == this->mValue); }

    // Owners call it before they use their settings; notifies nobody.
    bool UpdateTargetVar() override
    {
        bool const changed = this->Changed();
        if (changed)
            *mpTargetVar = this->mValue;
        return changed;
    }

    void ResetOnChange() override { this->mValueOnChange = *mpTargetVar; }

    std::ostream& Print(std::ostream& os) const override
    {
        Parameter_Impl<P, T, E>::Print(os) << " target_var:";
        write_parameter_value(os, *mpTargetVar);
        return os;
    }

    T* mpTargetVar;

protected:
    Parameter_Impl_Target(Parameter_Impl_Target const& other) = default;
};
