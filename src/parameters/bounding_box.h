#pragma once

#include <algorithm>
#include <climits>
#include <ostream>

// An inclusive box. The empty box has x0 = y0 = INT_MAX and x1 = y1 = INT_MIN
// so that the union with any point or box is that point or box.
template <class T>
struct BoundingBox
{
    T x0 = T(INT_MAX);
    T y0 = T(INT_MAX);
    T x1 = T(INT_MIN);
    T y1 = T(INT_MIN);

    BoundingBox() = default;
    BoundingBox(T x0_, T y0_, T x1_, T y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}

    bool IsEmpty() const { return x0 > x1 || y0 > y1; }
    void Clear() { *this = BoundingBox(); }

    // Union growth.
    void Add(T x, T y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void Add(BoundingBox const& b)
    {
        if (b.IsEmpty())
            return;
        Add(b.x0, b.y0);
        Add(b.x1, b.y1);
    }

    bool Contains(T x, T y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

    // Intersection; empty when the boxes do not meet.
    BoundingBox Intersected(BoundingBox const& b) const
    {
        BoundingBox r(std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1));
        return r.IsEmpty() ? BoundingBox() : r;
    }

    // Inclusive extents; 0 for an empty box.
    T Width() const { return IsEmpty() ? T(0) : x1 - x0 + 1; }
    T Height() const { return IsEmpty() ? T(0) : y1 - y0 + 1; }

    bool operator==(BoundingBox const& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(BoundingBox const& o) const { return !(*this == o); }
};

template <class T>
std::ostream& operator<<(std::ostream& os, BoundingBox<T> const& b)
{
    return os << "(" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
}

// "(x0,y0 x1,y1 +w+h)" with the inclusive width and height, or
// "(empty_box)"; the form of debug lines and statistics reports.
inline std::ostream& operator<<(std::ostream& os, BoundingBox<int> const& b)
{
    if (b.x1 >= b.x0 && b.y1 >= b.y0)
        return os << "(" << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << " +"
                  << (long long)(b.x1) - b.x0 + 1 << "+" << (long long)(b.y1) - b.y0 + 1 << ")";
    return os << "(empty_box)";
}
