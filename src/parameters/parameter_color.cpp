#include "parameters/parameter_color.h"

#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

void write_parameter_value(std::ostream& os, ColorA8 const& color)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%3d,%3d,%3d,%3d)", int(color.r), int(color.g), int(color.b), int(color.a));
    os << text;
}

bool read_parameter_value(std::istream& is, ColorA8& color)
{
    constexpr auto anything = std::numeric_limits<std::streamsize>::max();
    is.ignore(anything, '(');
    if (!is || is.eof())
        return false;
    int channels[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            is.ignore(anything, ',');
            if (!is || is.eof())
                return false;
        }
        if (!(is >> channels[i]) || channels[i] < 0 || channels[i] > 255)
            return false;
    }
    color = ColorA8(static_cast<unsigned char>(channels[2]), static_cast<unsigned char>(channels[1]),
                    static_cast<unsigned char>(channels[0]), static_cast<unsigned char>(channels[3]));
    return true;
}

template class Parameter_Impl<ParameterColor, ColorA8, ParameterType::COLOR>;
template class Parameter_Impl_Target<ParameterColor, ColorA8, ParameterType::COLOR>;

ParameterColor::ParameterColor(ColorA8* target, int id, std::string name, ColorA8 value)
    : Parameter_Impl_Target(target, id, std::move(name), value)
{
}
