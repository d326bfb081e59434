#include "fluid/fluid_plane_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

template <class D, class S>
void copy_cells(FluidPlaneView const& dst, FluidPlaneView const& src, int width, int height)
{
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
