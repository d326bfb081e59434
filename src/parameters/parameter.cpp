#include "parameters/parameter.h"

#include <ostream>
#include <stdexcept>

#include "parameters/diagnostics.h"
#include "parameters/parameter_number.h"

namespace {

[[noreturn]] void not_overridden(char const* operation)
{
    throw std::runtime_error(std::string("Parameter::") + operation + "() should be overriden by a derived class!");
}

template <class P>
bool same_input_value(Parameter const* a, Parameter const* b)
{
    auto const pa = dynamic_cast<P const*>(a);
    auto const pb = dynamic_cast<P const*>(b);
    return pa && pb && pa->GetInputValue() == pb->GetInputValue();
}

} // namespace

char const* ParameterType::ToString(Enum type)
{
    switch (type) {
    case INT: return "INT";
    case FLOAT: return "FLOAT";
    case BOOL: return "BOOL";
    case ENUM: return "ENUM";
    case STRING: return "STRING";
    case COLOR: return "COLOR";
    case COORD2I: return "COORD2I";
    case COORD2F: return "COORD2F";
    }
    return "!!!UNKNOWN_TYPE!!!";
}

Parameter::Parameter(ParameterType::Enum type, int id, std::string const& name)
    : mId(id)
    , mType(type)
    , mName(name)
{
}

Parameter::Parameter(Parameter const& other)
    : mId(other.mId)
    , mType(other.mType)
    , mName(other.mName)
{
}

Parameter::~Parameter() = default;

bool Parameter::Changed() { not_overridden("Changed"); }

bool Parameter::UpdateTargetVar() { not_overridden("UpdateTargetVar"); }

void Parameter::CopyValueFrom(Parameter*) { not_overridden("CopyValueFrom"); }

void Parameter::ClearOnChangeCallbacks() { mOnChangeCallbacks.Clear(); }

void Parameter::OnChange() { mOnChangeCallbacks.Process("", this); }

void Parameter::ResetOnChange() { not_overridden("ResetOnChange"); }

void Parameter::SetValueFrom(Parameter*) { not_overridden("SetValueFrom"); }

bool Parameter::HasSameValueAs(Parameter const*) const { not_overridden("HasSameValueAs"); }

bool Parameter::HasSameInputValueAs(Parameter const* other) const
{
    if (!other || other->mType != mType)
        return false;
    switch (mType) {
    case ParameterType::INT:
        return same_input_value<ParameterInt>(this, other);
    case ParameterType::FLOAT:
        return same_input_value<ParameterFloat>(this, other);
    case ParameterType::BOOL:
    case ParameterType::ENUM:
    case ParameterType::STRING:
    case ParameterType::COLOR:
    case ParameterType::COORD2I:
    case ParameterType::COORD2F:
        // Stored and shown values are the same for these types.
        return HasSameValueAs(other);
    }
    return false;
}

std::string Parameter::ValueToString() const { not_overridden("ValueToString"); }

bool Parameter::ValueFromString(std::string const&) { not_overridden("ValueFromString"); }

void Parameter::ReportClassMismatch(char const* operation, Parameter const* other) const
{
    print_error(mName + ": " + operation + "() ignores " + (other ? other->mName : std::string("a null parameter"))
                + ", a parameter of another class");
}

void Parameter::BlockCallbacks(bool blocked) { mOnChangeCallbacks.SetBlocked(blocked); }

std::ostream& Parameter::Print(std::ostream& os) const
{
    return os << "id:" << mId << " name:" << mName << " type:" << ParameterType::ToString(mType);
}

std::ostream& operator<<(std::ostream& os, Parameter const& parameter)
{
    if (parameter.mType >= ParameterType::INT && parameter.mType <= ParameterType::COORD2F)
        parameter.Print(os);
    return os;
}
