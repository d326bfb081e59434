#include "fluid/fluid_plane_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Flow levels into a wetness plane or back; the value then follows the
// element rules below.
template <class D, class S>
void copy_flow_cells(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        int const d0 = dst.CanvasCellIndex(0, y);
        int const s0 = src.CanvasCellIndex(0, y);
        for (int x = 0; x < width; ++x) {
            float const v = float(src.At<S>(s0 + x));
            float const f = dst.wetness ? flow_level_to_wetness(v) : flow_wetness_to_level(v);
            dst.At<D>(d0 + x) = D(f);
        }
    }
}

template <class D, class S>
void copy_cells(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height)
{
    if (dst.wetness != src.wetness) {
        copy_flow_cells<D, S>(dst, src, width, height);
        return;
    }
    for (int y = 0; y < height; ++y) {
        int const d0 = dst.CanvasCellIndex(0, y);
        int const s0 = src.CanvasCellIndex(0, y);
        for (int x = 0; x < width; ++x) {
            S const v = src.At<S>(s0 + x);
            D& out = dst.At<D>(d0 + x);
            if constexpr (std::is_same<D, S>::value) {
                out = v;
            } else if constexpr (std::is_same<D, std::uint8_t>::value) {
                float const f = float(v);
                out = std::uint8_t(f >= 255.0f ? 255 : (f > 0.0f ? int(f) : 0));
            } else if constexpr (std::is_same<D, std::int32_t>::value) {
                float const f = float(v);
                out = std::isfinite(f) ? std::int32_t(std::clamp(f, -2147483520.0f, 2147483520.0f)) : 0;
            } else {
                out = D(v);
            }
        }
    }
}

template <class D>
void copy_from(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height)
{
    switch (src.element) {
    case FluidPlaneElement::Float:
        copy_cells<D, float>(dst, src, width, height);
        break;
    case FluidPlaneElement::Int:
        copy_cells<D, std::int32_t>(dst, src, width, height);
        break;
    case FluidPlaneElement::Byte:
        copy_cells<D, std::uint8_t>(dst, src, width, height);
        break;
    }
}

} // namespace

void copy_plane_canvas_cells(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height)
{
    if (!dst.IsValid() || !src.IsValid())
        return;
    switch (dst.element) {
    case FluidPlaneElement::Float:
        copy_from<float>(dst, src, width, height);
        break;
    case FluidPlaneElement::Int:
        copy_from<std::int32_t>(dst, src, width, height);
        break;
    case FluidPlaneElement::Byte:
        copy_from<std::uint8_t>(dst, src, width, height);
        break;
    }
}

void clear_plane(FluidPlaneView const& plane)
{
    if (!plane.IsValid())
        return;
    int const n = plane.stride * plane.rows;
    if (plane.step == 1) {
        std::size_t const bytes = plane.element == FluidPlaneElement::Byte ? 1 : 4;
        std::memset(plane.data, 0, std::size_t(n) * bytes);
        return;
    }
    for (int k = 0; k < n; ++k) {
        switch (plane.element) {
        case FluidPlaneElement::Float:
            plane.At<float>(k) = 0.0f;
            break;
        case FluidPlaneElement::Int:
            plane.At<std::int32_t>(k) = 0;
            break;
        case FluidPlaneElement::Byte:
            plane.At<std::uint8_t>(k) = 0;
            break;
        }
    }
}

namespace {

// One element into another: bit for bit between 32-bit types, clamped into
// bytes, converted otherwise.
template <class D, class S>
inline void put(D& d, S const& s)
{
    if constexpr (std::is_same<D, S>::value) {
        d = s;
    } else if constexpr (sizeof(D) == 4 && sizeof(S) == 4) {
        std::memcpy(&d, &s, 4);
    } else if constexpr (std::is_same<D, std::uint8_t>::value) {
        float const f = float(s);
        d = !(f > 0.0f) ? 0 : (f >= 255.0f ? 255 : std::uint8_t(int(f)));
    } else {
        d = D(s);
    }
}

template <class A, class E>
void box_to_array(FluidPlaneView const& v, A* array, int width, int ox, int oy, BoundingBox<int> const& b)
{
    int const n = b.x1 - b.x0 + 1;
    for (int y = b.y0; y <= b.y1; ++y) {
        A* out = array + std::ptrdiff_t(y - oy) * width + (b.x0 - ox);
        int const cell = v.CellIndex(b.x0, y);
        if (sizeof(A) == sizeof(E) && v.step == 1) {
            std::memcpy(out, &v.At<E>(cell), std::size_t(n) * sizeof(A));
            continue;
        }
        for (int i = 0; i < n; ++i)
            put(out[i], v.At<E>(cell + i));
    }
}

template <class A, class E>
void array_to_box(FluidPlaneView const& v, A const* array, int width, int ox, int oy, BoundingBox<int> const& b)
{
    int const n = b.x1 - b.x0 + 1;
    for (int y = b.y0; y <= b.y1; ++y) {
        A const* in = array + std::ptrdiff_t(y - oy) * width + (b.x0 - ox);
        int const cell = v.CellIndex(b.x0, y);
        if (sizeof(A) == sizeof(E) && v.step == 1) {
            std::memcpy(&v.At<E>(cell), in, std::size_t(n) * sizeof(A));
            continue;
        }
        for (int i = 0; i < n; ++i)
            put(v.At<E>(cell + i), in[i]);
    }
}

} // namespace

void fill_plane(FluidPlaneView const& plane, int value)
{
    if (!plane.IsValid())
        return;
    int const n = plane.stride * plane.rows;
    with_plane_element(plane.element, [&](auto tag) {
        using T = decltype(tag);
        T const v = T(value);
        for (int k = 0; k < n; ++k)
            plane.At<T>(k) = v;
    });
}

void copy_plane_box(FluidPlaneView const& dst, FluidPlaneView const& src, BoundingBox<int> const& box)
{
    if (!dst.IsValid() || !src.IsValid() || dst.stride != src.stride)
        return;
    BoundingBox<int> const b = box.Intersected(BoundingBox<int>(0, 0, dst.stride - 1, std::min(dst.rows, src.rows) - 1));
    if (b.IsEmpty())
        return;
    with_plane_element(dst.element, [&](auto dtag) {
        using D = decltype(dtag);
        with_plane_element(src.element, [&](auto stag) {
            using S = decltype(stag);
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x)
                    put(dst.At<D>(dst.CellIndex(x, y)), src.At<S>(src.CellIndex(x, y)));
        });
    });
}

void copy_plane_box_to_array(FluidPlaneView const& plane, void* array, bool bytes, int width, int originX, int originY,
                             BoundingBox<int> const& box)
{
    if (!plane.IsValid() || !array || box.IsEmpty())
        return;
    with_plane_element(plane.element, [&](auto tag) {
        using E = decltype(tag);
        if (bytes)
            box_to_array<std::uint8_t, E>(plane, static_cast<std::uint8_t*>(array), width, originX, originY, box);
        else
            box_to_array<std::uint32_t, E>(plane, static_cast<std::uint32_t*>(array), width, originX, originY, box);
    });
}

void copy_array_to_plane_box(FluidPlaneView const& plane, void const* array, bool bytes, int width, int originX,
                             int originY, BoundingBox<int> const& box)
{
    if (!plane.IsValid() || !array || box.IsEmpty())
        return;
    with_plane_element(plane.element, [&](auto tag) {
        using E = decltype(tag);
        if (bytes)
            array_to_box<std::uint8_t, E>(plane, static_cast<std::uint8_t const*>(array), width, originX, originY, box);
        else
            array_to_box<std::uint32_t, E>(plane, static_cast<std::uint32_t const*>(array), width, originX, originY,
                                           box);
    });
}
