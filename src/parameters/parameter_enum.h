#pragma once

#include <ostream>
#include <type_traits>
#include <typeinfo>

#include "parameters/parameter_impl.h"

// One choice of an enumeration, held as an int so that code that does not
// know the enumeration (registries, undo actions, bindings, file readers)
// can read, set, compare and print it. Any int is held; what it means is the
// owner's business. Every enum parameter is a ParameterEnumTarget<E>; this
// level only gives them a common class, and its typed listeners receive a
// ParameterEnum*.
class ParameterEnum : public Parameter_Impl<ParameterEnum, int, ParameterType::ENUM>
{
public:
    ParameterEnum(int id, std::string name, int value);

    Parameter* Clone() const override;
    bool Changed() override;
    bool UpdateTargetVar() override;
    // id:<id> name:<name> type:ENUM val:<value> mValueOnChange:<value>
    std::ostream& Print(std::ostream& os) const override;

    // Whether the parameter's enumeration is the one of the given type
    // identity; ask before converting the value.
    virtual bool IsEnum(std::type_info const& type) const;

protected:
    // For clones: both values as they are, and the listener records of the
    // source shared, both lists unblocked.
    ParameterEnum(ParameterEnum const& other);

    friend class Parameter_Impl<ParameterEnum, int, ParameterType::ENUM>;
};

// An enum parameter mirrored into the owner's variable of type E. E holds
// any int, so it must have the fixed underlying type int. The variable is
// never null, is shared with the clones and must outlive them all.
template <class E>
class ParameterEnumTarget : public ParameterEnum
{
    static_assert(std::is_enum<E>::value && std::is_same<std::underlying_type_t<E>, int>::value,
                  "an enum parameter holds any int: give the enumeration the fixed underlying type int");

public:
    // Writes value into the target variable; notifies nobody.
    ParameterEnumTarget(E* target, int id, std::string name, E value)
        : ParameterEnum(id, std::move(name), int(value))
        , mpTargetVar(target)
    {
        *mpTargetVar = value;
    }

    // A copy sharing the listeners registered so far; a registry taking it in
    // clears them.
    Parameter* Clone() const override { return new ParameterEnumTarget(*this); }

    bool Changed() override { return int(*mpTargetVar) != mValue; }

    bool UpdateTargetVar() override
    {
        bool const changed = Changed();
        if (changed)
            *mpTargetVar = E(mValue);
        return changed;
    }

    void ResetOnChange() override { mValueOnChange = int(*mpTargetVar); }

    bool IsEnum(std::type_info const& type) const override { return type == typeid(E); }

    // id:<id> name:<name> type:ENUM val:<value> mpTargetVar:<address>
    // *mpTargetVar:<variable> mValueOnChange:<value>
    std::ostream& Print(std::ostream& os) const override
    {
        Parameter::Print(os) << " val:" << mValue << " mpTargetVar:" << static_cast<void const*>(mpTargetVar)
                             << " *mpTargetVar:" << int(*mpTargetVar) << " mValueOnChange:" << mValueOnChange;
        return os;
    }

    E* mpTargetVar;

protected:
    ParameterEnumTarget(ParameterEnumTarget const& other) = default;
};

extern template class Parameter_Impl<ParameterEnum, int, ParameterType::ENUM>;
