#pragma once

#include <stdexcept>
#include <string>

// A fluid engine could not be made ready.
class FluidException : public std::runtime_error
{
public:
    explicit FluidException(std::string const& message) : std::runtime_error(message) {}
};
