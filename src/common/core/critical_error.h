#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// A condition the program cannot go on from. Thrown out of an event handler it
// is shown to the user and ends the program with exit code 1; caught anywhere
// else it is an ordinary runtime error.
class critical_error : public std::runtime_error
{
public:
    // The text is UTF-8.
    explicit critical_error(char const* text) : std::runtime_error(text) {}
    explicit critical_error(std::string const& text) : std::runtime_error(text) {}
    explicit critical_error(QString const& text) : std::runtime_error(text.toUtf8().toStdString()) {}
};
