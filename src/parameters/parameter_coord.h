#pragma once

#include "parameters/coord2d.h"
#include "parameters/parameter_impl.h"

// A point of two floats (a field's position). Its text is "[x, y]"; it
// reads back from the two numbers separated by white space only.
class ParameterCoord2f : public Parameter_Impl_Target<ParameterCoord2f, Coord2d<float>, ParameterType::COORD2F>
{
public:
    ParameterCoord2f(Coord2d<float>* target, int id, std::string name, Coord2d<float> value);
};

// The same with two ints.
class ParameterCoord2i : public Parameter_Impl_Target<ParameterCoord2i, Coord2d<int>, ParameterType::COORD2I>
{
public:
    ParameterCoord2i(Coord2d<int>* target, int id, std::string name, Coord2d<int> value);
};

extern template class Parameter_Impl<ParameterCoord2f, Coord2d<float>, ParameterType::COORD2F>;
extern template class Parameter_Impl_Target<ParameterCoord2f, Coord2d<float>, ParameterType::COORD2F>;
extern template class Parameter_Impl<ParameterCoord2i, Coord2d<int>, ParameterType::COORD2I>;
extern template class Parameter_Impl_Target<ParameterCoord2i, Coord2d<int>, ParameterType::COORD2I>;
