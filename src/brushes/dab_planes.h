#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "fluid/fluid_engine.h"
#include "fluid/fluid_parallel_rows.h"
#include "parameters/bounding_box.h"

// How a family's fluid engine lays out the planes the tool engines reach:
// the plain family keeps a flow level per cell as a 32-bit integer, one byte
// of change mark, velocity as (u, v) pairs and colours as (r, g, b) triples;
// the second family keeps one plane per value, the flow as a float wetness
// in [0, 1] and 32-bit marks.
struct PlainDabLayout
{
    using Flow = std::int32_t;
    using Mark = std::uint8_t;
    static constexpr int kVelocityStep = 2;
    static constexpr int kColourStep = 3;
};

struct SecondDabLayout
{
    using Flow = float;
    using Mark = std::int32_t;
    static constexpr int kVelocityStep = 1;
    static constexpr int kColourStep = 1;
};

// One plane as a dab loop indexes it: cell c at p[c * Step].
template <class T, int Step = 1>
struct DabPlane
{
    T* p = nullptr;

    T& operator[](std::ptrdiff_t c) const { return p[c * Step]; }
    explicit operator bool() const { return p != nullptr; }
};

// The engine's plane of the type when it is laid out as the loop expects;
// otherwise a null plane (and the dab draws nothing).
template <class T, int Step = 1>
DabPlane<T, Step> dab_plane(FluidEngine& e, FluidEngine_LayerType::Enum type)
{
    FluidPlaneView const v = e.Layer_GetView(type, 2);
    FluidPlaneElement::Enum const element = std::is_same<T, float>::value ? FluidPlaneElement::Float
                                            : sizeof(T) == 1                ? FluidPlaneElement::Byte
                                                                            : FluidPlaneElement::Int;
    if (!v.IsValid() || v.step != Step || v.element != element)
        return {};
    return {static_cast<T*>(v.data)};
}

// One colour layer of the grid: three colour planes and the amount.
template <int ColourStep>
struct ColourLayer
{
    DabPlane<float, ColourStep> k[3];
    DabPlane<float> amount;

    ColourLayer(FluidEngine& e, FluidEngine_LayerType::Enum red, FluidEngine_LayerType::Enum a)
        : k{dab_plane<float, ColourStep>(e, red), dab_plane<float, ColourStep>(e, FluidEngine_LayerType::Enum(red + 1)),
            dab_plane<float, ColourStep>(e, FluidEngine_LayerType::Enum(red + 2))}
        , amount(dab_plane<float>(e, a))
    {
    }

    bool Valid() const { return k[0] && k[1] && k[2] && amount; }
};

// One colour channel of a cell mixed with another paint's: the cell's own
// weighed by u, the other by q, s = 1 / (q + u). SumFirst forms
// (own u + other q) s as the second family does, else own (u s) + other (q s).
template <bool SumFirst>
inline float mix_channel(float own, float other, float q, float u, float s)
{
    return SumFirst ? (own * u + other * q) * s : own * (u * s) + other * (q * s);
}

// The square x - r .. x + r by y - r .. y + r clipped to the box.
inline BoundingBox<int> clipped_dab_box(int x, int y, int r, BoundingBox<int> const& inside)
{
    return BoundingBox<int>(std::max(x - r, inside.x0), std::max(y - r, inside.y0), std::min(x + r, inside.x1),
                            std::min(y + r, inside.y1));
}

// The canvas cells of the second family's grid: its interior box.
inline BoundingBox<int> canvas_cells(FluidEngine const& e)
{
    return BoundingBox<int>(e.GetBorderLeft(), e.GetBorderTop(), e.GetBorderLeft() + e.GetWidth() - 1,
                            e.GetBorderTop() + e.GetHeight() - 1);
}

// The plain family's dab box grows by box, also by an empty one (its
// clipped bounds still count).
inline void grow_dab_box(FluidEngine& e, BoundingBox<int> const& box)
{
    e.mDabBBox = BoundingBox<int>(std::min(e.mDabBBox.x0, box.x0), std::min(e.mDabBBox.y0, box.y0),
                                  std::max(e.mDabBBox.x1, box.x1), std::max(e.mDabBBox.y1, box.y1));
}

// The last-dab extent of a square dab of half-side r.
inline void set_square_dab_extent(FluidEngine& e, int r)
{
    e.mDabExtents[0] = -r;
    e.mDabExtents[1] = r;
    e.mDabExtents[2] = -r;
    e.mDabExtents[3] = r;
}

// The columns of row offset dy inside the open disc of radius r around x
// (r^2 - dx^2 - dy^2 > 0, exact at dab sizes), clipped to x0 .. x1; false
// when the row holds none.
inline bool open_disc_row(int x, int dy, int r, int& x0, int& x1)
{
    int const room = r * r - dy * dy;
    if (room <= 0)
        return false;
    int reach = int(std::sqrt(double(room)));
    while (reach * reach >= room)
        --reach;
    while ((reach + 1) * (reach + 1) < room)
        ++reach;
    x0 = std::max(x0, x - reach);
    x1 = std::min(x1, x + reach);
    return x0 <= x1;
}

// A dab box of at least this many cells runs its rows on the OpenMP team;
// a smaller one costs less than waking the team.
constexpr int kParallelDabCells = 16384;

// Calls f(y) for every row of the box: on the OpenMP team in fixed blocks
// when the box is large enough, else in order. For passes whose rows write
// only their own cells, so either way gives the same bits.
template <class Fn>
void dab_rows(BoundingBox<int> const& box, Fn&& f)
{
    if (box.IsEmpty())
        return;
    if (double(box.x1 - box.x0 + 1) * double(box.y1 - box.y0 + 1) >= double(kParallelDabCells)) {
        fluid_parallel_rows(box.y0, box.y1, f);
        return;
    }
    for (int y = box.y0; y <= box.y1; ++y)
        f(y);
}
