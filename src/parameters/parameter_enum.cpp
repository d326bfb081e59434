#include "parameters/parameter_enum.h"

#include <stdexcept>

template class Parameter_Impl<ParameterEnum, int, ParameterType::ENUM>;

namespace {

[[noreturn]] void not_overridden(char const* operation)
{
    throw std::runtime_error(std::string("ParameterEnum::") + operation + " should be overriden by a derived class!");
}

} // namespace

ParameterEnum::ParameterEnum(int id, std::string name, int value)
    : Parameter_Impl(id, std::move(name), value)
{
}

ParameterEnum::ParameterEnum(ParameterEnum const& other)
    : Parameter_Impl(other)
{
    mValueOnChange = other.mValueOnChange;
    mOnChangeCallbacks = other.mOnChangeCallbacks;
    mOnChangeCallbacksTyped = other.mOnChangeCallbacksTyped;
}

Parameter* ParameterEnum::Clone() const { not_overridden("Clone()"); }

bool ParameterEnum::Changed() { not_overridden("Changed()"); }

bool ParameterEnum::UpdateTargetVar() { not_overridden("UpdateTargetVar()"); }

bool ParameterEnum::IsEnum(std::type_info const&) const { not_overridden("IsEnum(e)"); }

std::ostream& ParameterEnum::Print(std::ostream& os) const
{
    return Parameter::Print(os) << " val:" << mValue << " mValueOnChange:" << mValueOnChange;
}
