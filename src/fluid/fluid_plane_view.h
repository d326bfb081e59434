#pragma once

#include <cstdint>

#include "fluid/fluid_layer_type.h"
#include "parameters/bounding_box.h"

// Where one plane of an engine lives: the element of cell 0, the distance in
// elements between neighbouring cells (1 for a plane of its own, 2 or 3 inside
// an interleaved group) and the element type. Cell (cx, cy) is cell index
// cy * stride + cx; canvas pixel (x, y) is cell (x + borderLeft, y + borderTop).
// Everything that exchanges planes with an engine (state copy, undo, wet layer)
// goes through a view, so it works with every engine's memory layout.
struct FluidPlaneView
{
    void* data = nullptr;
    int step = 1;
    FluidPlaneElement::Enum element = FluidPlaneElement::Float;
    int width = 0;
    int height = 0;
    int stride = 0;
    int rows = 0;
    int borderLeft = 0;
    int borderTop = 0;
    // A flow plane kept as a wetness in [0, 1] rather than as a flow level
    // 0..255; copies between the two convert (see flow_level_to_wetness).
    bool wetness = false;

    bool IsValid() const { return data != nullptr; }

    int CellIndex(int cx, int cy) const { return cy * stride + cx; }
    int CanvasCellIndex(int x, int y) const { return (y + borderTop) * stride + x + borderLeft; }

    template <class T>
    T& At(int cell) const
    {
        return static_cast<T*>(data)[std::int64_t(cell) * step];
    }

    // The value of a cell whatever the element type.
    float GetAsFloat(int cell) const
    {
        switch (element) {
        case FluidPlaneElement::Float:
            return At<float>(cell);
        case FluidPlaneElement::Int:
            return float(At<std::int32_t>(cell));
        case FluidPlaneElement::Byte:
            return float(At<std::uint8_t>(cell));
        }
        return 0.0f;
    }
};

// The two ways engines keep the paper's wetness: a flow level (0 dry, 255
// and above soaked) and a wetness in [0, 1]. Levels 0..255 survive the way
// there and back.
inline float flow_level_to_wetness(float level)
{
    return !(level > 0.0f) ? 0.0f : (level >= 255.0f ? 1.0f : level / 255.0f);
}
inline float flow_wetness_to_level(float wetness)
{
    return !(wetness > 0.0f) ? 0.0f : (wetness >= 1.0f ? 255.0f : float(int(wetness * 255.0f + 0.5f)));
}

// Calls f with a value of the C++ type of the element (float, std::int32_t or
// std::uint8_t), so that a loop over cells is instantiated per type and
// chosen once per call.
template <class F>
void with_plane_element(FluidPlaneElement::Enum element, F&& f)
{
    switch (element) {
    case FluidPlaneElement::Float:
        f(float());
        break;
    case FluidPlaneElement::Int:
        f(std::int32_t());
        break;
    case FluidPlaneElement::Byte:
        f(std::uint8_t());
        break;
    }
}

// Copies the value of every canvas cell (0 <= x < width, 0 <= y < height) of
// src into dst, each addressed with its own geometry and layout. Elements of
// the same type are copied bit for bit; otherwise the value is converted (to
// an integer plane truncated, to a byte plane clamped to 0..255); a flow
// level and a wetness are converted into each other.
void copy_plane_canvas_cells(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height);

// Sets every one of the stride * rows cells of the plane to zero.
void clear_plane(FluidPlaneView const& plane);

// Every one of the stride * rows cells of the plane takes the value.
void fill_plane(FluidPlaneView const& plane, int value);

// The cells of box (cell coordinates) from one plane into another of the same
// grid, converting the element type as copy_plane_canvas_cells does.
void copy_plane_box(FluidPlaneView const& dst, FluidPlaneView const& src, BoundingBox<int> const& box);

// The cells of box (cell coordinates, inside the grid) between a plane and
// an array that holds cell (x, y) at (y - originY) * width + (x - originX).
// The array's elements are 32-bit words, which keep a plane's 32-bit values
// bit for bit whatever their type, or, with bytes, bytes (a plane of another
// element type is converted: clamped to 0..255 into bytes, widened out).
void copy_plane_box_to_array(FluidPlaneView const& plane, void* array, bool bytes, int width, int originX, int originY,
                             BoundingBox<int> const& box);
void copy_array_to_plane_box(FluidPlaneView const& plane, void const* array, bool bytes, int width, int originX,
                             int originY, BoundingBox<int> const& box);
