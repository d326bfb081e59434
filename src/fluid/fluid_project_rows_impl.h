#pragma once

// The plain engine's projection over N-cell vectors; included once per
// instruction set. Every lane repeats the operations of the cell loop
// (fluid_project_rows.cpp) in the same order; an unmarked lane writes back
// the value it read, so the plane keeps its bits.

#include <cstddef>
#include <cstdint>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_project_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_project_rows {
inline namespace VELLORA_ISA {

template <int N>
using Marks = typename fluid_simdmp::CellVectors<N>::I;

template <int N>
VELLORA_PIXEL_INLINE void divergence_block(ProjectRowPlanes const& p, std::ptrdiff_t k, Marks<N> marked)
{
    using V = fluid_simdmp::CellVectors<N>;
    std::ptrdiff_t const stride = p.stride;
    typename V::F const d = V::load(p.splitV + k - stride) - V::load(p.splitU + k + 1) + V::load(p.splitU + k - 1) -
                            V::load(p.splitV + k + stride);
    V::store(p.temp2 + k, V::sel(marked, d, V::load(p.temp2 + k)));
}

template <int N>
VELLORA_PIXEL_INLINE void smoothing_block(ProjectRowPlanes const& p, std::ptrdiff_t k, Marks<N> marked)
{
    using V = fluid_simdmp::CellVectors<N>;
    std::ptrdiff_t const stride = p.stride;
    float const* const t = p.temp2;
    typename V::F const quarter = V::splat(0.25f);
    typename V::F const s =
        ((V::load(t + k + 1) + V::load(t + k - 1) + V::load(t + k - stride) + V::load(t + k + stride)) * quarter +
         V::load(t + k)) *
        quarter;
    V::store(p.temp1 + k, V::sel(marked, s, V::load(p.temp1 + k)));
}

template <int N>
VELLORA_PIXEL_INLINE void velocity_block(ProjectRowPlanes const& p, int xb, int y, std::ptrdiff_t k, Marks<N> marked)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::ptrdiff_t const stride = p.stride;
    float const* const t = p.temp1;
    F const force = V::splat(p.force);
    F u0, v0;
    V::load_pairs(p.uv + 2 * k, u0, v0);
    F const fx = __builtin_convertvector(V::iota() + V::splat(xb), F);
    F const fy = V::splat(float(y));
    F const u = u0 + (V::load(t + k - 1) - V::load(t + k + 1)) * force;
    I const uOut = (fx - u < V::splat(p.bx0)) | (fx - u > V::splat(p.bx1));
    F const v = v0 + (V::load(t + k - stride) - V::load(t + k + stride)) * force;
    I const vOut = (fy - v < V::splat(p.by0)) | (fy - v > V::splat(p.by1));
    V::store_pairs(p.uv + 2 * k, V::sel(marked, V::sel(uOut, F{}, u), u0), V::sel(marked, V::sel(vOut, F{}, v), v0));
}

// Whole blocks of cells x0 .. x1 of row y for one pass; blocks with no
// marked cell are passed over. The rest from the returned column on is left
// to the cell loop.
template <int N, ProjectPass Pass>
int project_blocks(ProjectRowPlanes const& p, int y, int x0, int x1)
{
    using V = fluid_simdmp::CellVectors<N>;
    using I = typename V::I;
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + N - 1 <= x1; x += N) {
        std::ptrdiff_t const k = row + x;
        I const marked = V::load_bytes(p.changeMap + k) != I{};
        if (!V::any(marked))
            continue;
        if constexpr (Pass == ProjectPass::Divergence)
            divergence_block<N>(p, k, marked);
        else if constexpr (Pass == ProjectPass::Smoothing)
            smoothing_block<N>(p, k, marked);
        else
            velocity_block<N>(p, x, y, k, marked);
    }
    return x;
}

template <int N>
PlainProjectRows project_rows()
{
    return {&project_blocks<N, ProjectPass::Divergence>, &project_blocks<N, ProjectPass::Smoothing>,
            &project_blocks<N, ProjectPass::Velocity>};
}

} // namespace VELLORA_ISA
} // namespace fluid_project_rows
