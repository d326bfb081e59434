#include "parameters/parameter_coord.h"

template class Parameter_Impl<ParameterCoord2f, Coord2d<float>, ParameterType::COORD2F>;
template class Parameter_Impl_Target<ParameterCoord2f, Coord2d<float>, ParameterType::COORD2F>;
template class Parameter_Impl<ParameterCoord2i, Coord2d<int>, ParameterType::COORD2I>;
template class Parameter_Impl_Target<ParameterCoord2i, Coord2d<int>, ParameterType::COORD2I>;

ParameterCoord2f::ParameterCoord2f(Coord2d<float>* target, int id, std::string name, Coord2d<float> value)
    : Parameter_Impl_Target(target, id, std::move(name), value)
{
}

ParameterCoord2i::ParameterCoord2i(Coord2d<int>* target, int id, std::string name, Coord2d<int> value)
    : Parameter_Impl_Target(target, id, std::move(name), value)
{
}
