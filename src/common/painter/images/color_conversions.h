#pragma once

#include "common/painter/images/isa_namespace.h"
#include "common/painter/images/pixel_math.h"

// Conversions between red-green-blue and three cylindrical models. Hue is in
// degrees [0, 360) for HSV and HSL and in turns [0, 1) for HCY; the other
// components are fractions 0..1. 8-bit channels are given red, green, blue.

void rgb_to_hsv(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v);
void hsv_to_rgb(float h, float s, float v, unsigned char& r, unsigned char& g, unsigned char& b);
void rgb_to_hsl(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& l);
void hsl_to_rgb(float h, float s, float l, unsigned char& r, unsigned char& g, unsigned char& b);
void rgb_to_hcy(unsigned char r, unsigned char g, unsigned char b, float& h, float& c, float& y);
void hcy_to_rgb(float h, float c, float y, unsigned char& r, unsigned char& g, unsigned char& b);

// Float forms. rgb_to_hsv takes whole numbers 0..255 and matches the byte
// form; hsv_to_rgb and hsl_to_rgb give fractions; rgb_to_hsl takes fractions;
// rgb_to_hcy takes 0..255; hcy_to_rgb gives fractions clamped to 0..1.
void rgb_to_hsv(float r, float g, float b, float& h, float& s, float& v);
void hsv_to_rgb(float h, float s, float v, float& r, float& g, float& b);
void rgb_to_hsl(float r, float g, float b, float& h, float& s, float& l);
void hsl_to_rgb(float h, float s, float l, float& r, float& g, float& b);
void rgb_to_hcy(float r, float g, float b, float& h, float& c, float& y);
void hcy_to_rgb(float h, float c, float y, float& r, float& g, float& b);

// The HSV pair on whole-number channels, over lanes (pixel_math.h): the
// component blend modes run it for every pixel, one at a time or in vector
// registers. Selects only, no branches.
namespace hsv {
inline namespace VELLORA_ISA {

// Channels given as floats holding whole numbers 0..255.
template <class L>
VELLORA_PIXEL_INLINE void from_rgb_values(typename L::F R, typename L::F G, typename L::F B,
                            typename L::F& H, typename L::F& S, typename L::F& V)
{
    using namespace pixel_math;
    using F = typename L::F;
    F const mx = max_of(R, max_of(G, B));
    F const mn = min_of(R, min_of(G, B));
    V = byte_fraction<L>(mx);
    F const m = byte_fraction<L>(mn);
    F const r = R * k;
    F const g = G * k;
    F const b = B * k;
    // Infinite for a grey, which takes hue 0 below.
    F const o = 60.0f / (V - m);
    F const xr = o * (g - b);
    F const hr = xr >= 0.0f ? xr : 360.0f + xr;
    F const hg = (b - r) * o + 120.0f;
    F const hb = (r - g) * o + 240.0f;
    // Ties go to red, then green.
    H = mn == mx ? F{} : (R == mx ? hr : (G == mx ? hg : hb));
    S = mx != F{} ? 1.0f - m / V : F{};
}

template <class L>
VELLORA_PIXEL_INLINE void from_rgb(typename L::I R, typename L::I G, typename L::I B,
                     typename L::F& H, typename L::F& S, typename L::F& V)
{
    from_rgb_values<L>(L::to_float(R), L::to_float(G), L::to_float(B), H, S, V);
}

// Fractions before the conversion to bytes. The hue must lie in [0, 360).
template <class L>
VELLORA_PIXEL_INLINE void to_rgb_fractions(typename L::F H, typename L::F S, typename L::F V,
                             typename L::F& r, typename L::F& g, typename L::F& b)
{
    using F = typename L::F;
    F const d = H * 0.016666668f;
    auto const i = L::trunc_to_int(d);
    F const f = d - L::to_float(i);
    F const p = (1.0f - S) * V;
    F const q = (1.0f - f * S) * V;
    F const t = ((f - 1.0f) * S + 1.0f) * V;
    // Sectors 0..5: (V,t,p) (q,V,p) (p,V,t) (p,q,V) (t,p,V) (V,p,q).
    r = i == 0 ? V : i == 1 ? q : i == 2 ? p : i == 3 ? p : i == 4 ? t : V;
    g = i == 0 ? t : i == 1 ? V : i == 2 ? V : i == 3 ? q : p;
    b = i == 0 ? p : i == 1 ? p : i == 2 ? t : i == 3 ? V : i == 4 ? V : q;
}

// The channels 0..255, whole numbers held in floats.
template <class L>
VELLORA_PIXEL_INLINE void to_rgb_values(typename L::F H, typename L::F S, typename L::F V,
                          typename L::F& R, typename L::F& G, typename L::F& B)
{
    typename L::F r, g, b;
    to_rgb_fractions<L>(H, S, V, r, g, b);
    R = pixel_math::nearest_value<L>(r * 255.0f);
    G = pixel_math::nearest_value<L>(g * 255.0f);
    B = pixel_math::nearest_value<L>(b * 255.0f);
}

// The same as integers: whole numbers convert exactly.
template <class L>
VELLORA_PIXEL_INLINE void to_rgb(typename L::F H, typename L::F S, typename L::F V,
                   typename L::I& R, typename L::I& G, typename L::I& B)
{
    typename L::F r, g, b;
    to_rgb_values<L>(H, S, V, r, g, b);
    R = L::trunc_to_int(r);
    G = L::trunc_to_int(g);
    B = L::trunc_to_int(b);
}

} // namespace VELLORA_ISA
} // namespace hsv
