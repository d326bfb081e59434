// The text form of parameter values (settings, presets, artwork files):
// every kind of parameter reads the same bytes, and what it accepts must
// read back from its own text (points excepted: they are written "[x, y]"
// and read from two numbers apart).
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void read_text(Parameter& parameter, std::string const& text, bool readsItsOwnText)
{
    if (!parameter.ValueFromString(text) || !readsItsOwnText)
        return;
    std::string const written = parameter.ValueToString();
    if (!parameter.ValueFromString(written))
        __builtin_trap(); // a value's own text must read back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    float f = 0.0f;
    int i = 0;
    bool b = false;
    ColorA8 c;
    Coord2d<float> pf;
    Coord2d<int> pi;
    std::string s;
    ParameterFloat pfloat(&f, 1, "float", -10.0f, 10.0f, 0.5f);
    ParameterInt pint(&i, 2, "int", -100, 100, 3);
    ParameterBool pbool(&b, 3, "bool", false);
    ParameterColor pcolor(&c, 4, "color", ColorA8(1, 2, 3, 4));
    ParameterCoord2f pcoordf(&pf, 5, "coordf", Coord2d<float>());
    ParameterCoord2i pcoordi(&pi, 6, "coordi", Coord2d<int>());
    ParameterString pstring(&s, 7, "string", "x");
    ParameterEnum penum(8, "enum", 0);
    Parameter* const all[] = {&pfloat, &pint, &pbool, &pcolor, &pstring, &penum};
    for (Parameter* p : all)
        read_text(*p, text, true);
    read_text(pcoordf, text, false);
    read_text(pcoordi, text, false);
    return 0;
}
