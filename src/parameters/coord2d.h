#pragma once

#include <istream>
#include <ostream>

// A point of two T, x then y.
template <class T>
struct Coord2d
{
    T x = T();
    T y = T();

    Coord2d() = default;
    Coord2d(T x_, T y_) : x(x_), y(y_) {}

    bool operator==(Coord2d const& o) const { return x == o.x && y == o.y; }
    bool operator!=(Coord2d const& o) const { return !(*this == o); }
};

using Coord2i = Coord2d<int>;
using Coord2f = Coord2d<float>;

// "[" x ", " y "]", numbers in the stream's notation.
template <class T>
std::ostream& operator<<(std::ostream& os, Coord2d<T> const& c)
{
    return os << "[" << c.x << ", " << c.y << "]";
}

// x, then y, as two numbers separated by white space; nothing else is
// consumed, so the bracketed output form does not read back.
template <class T>
std::istream& operator>>(std::istream& is, Coord2d<T>& c)
{
    return is >> c.x >> c.y;
}
