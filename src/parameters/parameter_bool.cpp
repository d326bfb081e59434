#include "parameters/parameter_bool.h"

template class Parameter_Impl<ParameterBool, bool, ParameterType::BOOL>;
template class Parameter_Impl_Target<ParameterBool, bool, ParameterType::BOOL>;

ParameterBool::ParameterBool(bool* target, int id, std::string name, bool value)
    : Parameter_Impl_Target(target, id, std::move(name), value)
{
}
