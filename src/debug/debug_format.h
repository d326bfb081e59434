#pragma once

#include <iosfwd>
#include <string>

// Formatting aids for debugging output.

// A duration in microseconds as " 1h 2min 3s 4ms 5us" (the larger units only
// where they are non-zero together with every smaller one); a value of 0 or
// less as the number directly followed by "us".
std::ostream& print_duration(std::ostream& out, double microseconds);

// "QEvent::" and the name of the Qt event type; the empty string for a type
// without a name. The table is filled by the first call: make it from one
// thread.
std::string const& qevent_type_name(int type);
