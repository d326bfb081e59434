#pragma once

#include <iosfwd>

#include "parameters/color_a.h"
#include "parameters/parameter_impl.h"

// The text form of a colour value: "(" red "," green "," blue "," alpha ")",
// each channel right-aligned in three characters, so opaque red is
// "(255,  0,  0,255)".
void write_parameter_value(std::ostream& os, ColorA8 const& color);
// Skips everything up to the first "(", then reads red, green, blue and alpha,
// skipping up to and including a "," before each of the last three; what
// follows alpha is not looked at. A channel outside 0..255 fails the read.
bool read_parameter_value(std::istream& is, ColorA8& color);

// A straight 8-bit colour (the paper colour, a field's tint).
class ParameterColor : public Parameter_Impl_Target<ParameterColor, ColorA8, ParameterType::COLOR>
{
public:
    ParameterColor(ColorA8* target, int id, std::string name, ColorA8 value);
};

extern template class Parameter_Impl<ParameterColor, ColorA8, ParameterType::COLOR>;
extern template class Parameter_Impl_Target<ParameterColor, ColorA8, ParameterType::COLOR>;
