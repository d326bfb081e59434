#pragma once

// The 23 blend modes as per-pixel formulas: the one place they are written.
// The layer compositor, the colour picker, the simple brush and the image
// mixers all reach them, through ColorBlending::Mix_Functor<mode>::f for one
// pixel or through the word kernel mix_word<mode> that the row loops run in
// vector registers (pixel_math.h explains the lanes).
//
// Single-precision arithmetic on 0..255 values. The early exits of the
// formulas (transparent source, transparent destination, the cases of the
// piecewise modes) are selects, so one text serves one pixel and a vector
// of pixels alike.

#include "common/painter/images/byte_scale.h"
#include "common/painter/images/color_conversions.h"
#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/isa_namespace.h"
#include "common/painter/images/pixel_math.h"
#include "parameters/color_a.h"

#include <cstdint>
#include <type_traits>

namespace ColorBlending {
inline namespace VELLORA_ISA {

// base + sd * k2 rounded once, for the low halves of OVERLAY and HARD_LIGHT:
// sd, a product of two channels, is a whole number of at most 65025, so its
// product with k2 is exact in double precision; base is 0 or at least about
// 1/255, so the double sum is exact too and the double form rounds only when
// narrowed, as a fused multiply-add does. The two agree on all 2^32 bytes
// (s, d, sa, da); the tests go over every pair of channels.
template <class L>
VELLORA_PIXEL_INLINE typename L::F plus_double_k_product(typename L::F base, typename L::F sd)
{
    using namespace pixel_math;
    if constexpr (L::kFused)
        return L::fused_multiply_add(sd, typename L::F{} + k2, base);
    else
        return L::narrow(L::widen(base) + L::widen(sd) * k2d);
}

// Colour value v of a separable mode for one channel: s and d are the
// (opacity-scaled) source and the destination channel, sa and da their
// alphas, a = sa/255 and b = da/255 the coverages. The caller clamps v to the
// output alpha and rounds it.
template <ColorMixMode::Enum M, class L>
VELLORA_PIXEL_INLINE typename L::F separable_value(typename L::F s, typename L::F d, typename L::F sa, typename L::F da,
                                     typename L::F a, typename L::F b)
{
    using namespace pixel_math;
    using CM = ColorMixMode;
    using F = typename L::F;
    // The part of the result outside the overlap of the two coverages.
    F const base = s * (1.0f - b) + d * (1.0f - a);

    if constexpr (M == CM::NORMAL) {
        return d * (1.0f - a) + s;
    } else if constexpr (M == CM::ADDITIVE) {
        return d + s;
    } else if constexpr (M == CM::SUBTRACTIVE) {
        return s * (1.0f - k2 * da) + d;
    } else if constexpr (M == CM::LINEAR_BURN) {
        return d + s - da * a;
    } else if constexpr (M == CM::DARKEN) {
        return base + min_of(a * d, b * s);
    } else if constexpr (M == CM::LIGHTEN) {
        return base + max_of(a * d, b * s);
    } else if constexpr (M == CM::MULTIPLY) {
        return base + s * d * k;
    } else if constexpr (M == CM::SCREEN) {
        return d + s - d * k * s;
    } else if constexpr (M == CM::COLOR_DODGE) {
        // min(1, Cb / (1 - Cs)); Cb = 0 gives 0 before Cs = 1 gives 1.
        F const q = ((255.0f / da) * d) / (255.0f - (255.0f / sa) * s);
        F const dodge = base + min_c(q, 1.0f) * a * da;
        return s != sa ? dodge : (d != 0.0f ? base + a * da : base);
    } else if constexpr (M == CM::COLOR_BURN) {
        // 1 - min(1, (1 - Cb) / Cs); Cb = 1 gives 1 before Cs = 0 gives 0.
        F const q = (255.0f - (255.0f / da) * d) / ((255.0f / sa) * s);
        F const burn = base + (1.0f - min_c(q, 1.0f)) * a * da;
        return s != 0.0f ? burn : (d == da ? base + a * da : base);
    } else if constexpr (M == CM::OVERLAY) {
        F const low = plus_double_k_product<L>(base, s * d);
        F const high = base + 2.0f * (sa - s) * (d * k - b) + b * sa;
        return da > 2.0f * d ? low : high;
    } else if constexpr (M == CM::HARD_LIGHT) {
        F const low = plus_double_k_product<L>(base, s * d);
        F const high = base + 2.0f * (s * k - a) * (da - d) + a * da;
        return sa > 2.0f * s ? low : high;
    } else if constexpr (M == CM::SOFT_LIGHT) {
        F const cb = d / da;
        F const dark = d * (1.0f + (k2 * s - a) * (1.0f - cb)) + s * (1.0f - b);
        F const cube = d + s * (1.0f - b) + (2.0f * s - sa) * b * cb * (16.0f * cb * cb - 12.0f * cb + 3.0f);
        F const root = d + s * (1.0f - b) + (2.0f * s - sa) * b * (L::sqrt(cb) - cb);
        return sa >= 2.0f * s ? dark : (4.0f * d <= da ? cube : root);
    } else if constexpr (M == CM::VIVID_LIGHT) {
        // Colour burn of 2Cs below the middle, colour dodge of 2Cs - 1 above,
        // neither clamped; the quotients in double precision. A source
        // channel of 0 under a destination below its alpha makes the burn
        // minus infinity (channel 0); at the destination alpha it is 0/0,
        // which the clamp of the caller turns into the output alpha.
        // Each channel takes one of the two quotients, so their operands are
        // chosen first and one division serves both: (d - da) a / (s k2) for
        // the burn, a a d / ((a - s k) 2) for the dodge.
        auto const below = sa >= 2.0f * s;
        F const num = below ? (d - da) * a : a * a * d;
        F const den = below ? s : a - s * k;
        F const scale = below ? F{} + k2 : F{} + 2.0f;
        auto const q = L::widen(num) / (L::widen(den) * L::widen(scale));
        // The burn adds a (da + q) to base, the dodge 1 (0 + q), the same
        // bits as q: base is never -0, so a -0 turned +0 changes no sum.
        F const wa = below ? a : F{} + 1.0f;
        F const wd = below ? da : F{};
        F const v = L::narrow(L::widen(base) + L::widen(wa) * (L::widen(wd) + q));
        // a < 1e-15 and |s - sa| < 1e-15 mean sa = 0 and s = sa on whole-number channels.
        return ((sa == 0.0f) | (s == sa)) ? base + a * da : v;
    } else if constexpr (M == CM::LINEAR_LIGHT) {
        return s * (1.0f + b) + d - a * da;
    } else if constexpr (M == CM::PIN_LIGHT) {
        F const above = s * (1.0f + b) + d * (1.0f - a) - a * da;
        F const below = s * (1.0f + b) + d * (1.0f - a);
        F const between = s * (1.0f - b) + d;
        return (2.0f * s - sa) * b > a * d ? above : (a * d > 2.0f * b * s ? below : between);
    } else if constexpr (M == CM::HARD_MIX) {
        return 1.0f - d / da > s / sa ? base : base + a * da;
    } else if constexpr (M == CM::DIFFERENCE) {
        return d + s - 2.0f * min_of(d * a, s * b);
    } else if constexpr (M == CM::EXCLUSION) {
        return d + s - d * k2 * s;
    } else {
        static_assert(ColorMixMode::IsSeparable(M), "component modes have their own procedure");
        return base;
    }
}

// Separable modes over a destination with alpha > 0.
template <ColorMixMode::Enum M, class L>
VELLORA_PIXEL_INLINE typename L::U separable_word(typename L::I sb, typename L::I sg, typename L::I sr, typename L::I sa,
                                    typename L::I db, typename L::I dg, typename L::I dr, typename L::I da)
{
    using namespace pixel_math;
    using F = typename L::F;
    using I = typename L::I;
    F const fsa = L::to_float(sa);
    F const fda = L::to_float(da);
    F const a = fsa * k;
    F const b = fda * k;
    F const ao = min_c(fsa + fda * (1.0f - a), 255.0f);
    // min(v, ao), then nearest(v) when v > 0 and 0 otherwise; rounding
    // max(v, 0) instead keeps the vector loops free of branches.
    auto channel = [&](I s, I d) VELLORA_LAMBDA_INLINE {
        F const v = min_of(separable_value<M, L>(L::to_float(s), L::to_float(d), fsa, fda, a, b), ao);
        return nearest<L>(max_c(v, 0.0f));
    };
    return make_word<L>(channel(sb, db), channel(sg, dg), channel(sr, dr), nearest<L>(ao));
}

// Component modes: the destination recoloured with hue, saturation or value
// of the source, keeping the destination alpha.
template <ColorMixMode::Enum M, class L>
VELLORA_PIXEL_INLINE typename L::U component_word(typename L::I sb, typename L::I sg, typename L::I sr, typename L::I sa,
                                    typename L::I db, typename L::I dg, typename L::I dr, typename L::I da)
{
    using namespace pixel_math;
    using CM = ColorMixMode;
    using F = typename L::F;
    using I = typename L::I;
    // Straight colours, whole numbers kept as floats; a zero alpha gives 255
    // here, a value not used below. Every value rounded in this procedure
    // lies in 0..255, clamps included, as L::truncate asks.
    auto straight = [](I c, F f) VELLORA_LAMBDA_INLINE {
        return L::truncate(min_c(L::to_float(c) * f + 0.5f, 255.0f));
    };
    F const fs = 255.0f / L::to_float(sa);
    F const fd = 255.0f / L::to_float(da);
    F const Bs = straight(sb, fs), Gs = straight(sg, fs), Rs = straight(sr, fs);
    F const Bd = straight(db, fd), Gd = straight(dg, fd), Rd = straight(dr, fd);

    F Hs, Ss, Vs, Hd, Sd, Vd;
    hsv::from_rgb_values<L>(Rs, Gs, Bs, Hs, Ss, Vs);
    hsv::from_rgb_values<L>(Rd, Gd, Bd, Hd, Sd, Vd);
    F const H = (M == CM::HUE || M == CM::COLOR) ? Hs : Hd;
    F const S = (M == CM::SATURATION || M == CM::COLOR) ? Ss : Sd;
    F const V = M == CM::LUMINOSITY ? Vs : Vd;
    F mR, mG, mB;
    hsv::to_rgb_values<L>(H, S, V, mR, mG, mB);

    I const u = min_of(sa, da);
    F const fu = L::to_float(u);
    F const fda = L::to_float(da);
    F const dak = fda * k;
    F const E = fu * k;
    F const F1 = 1.0f - E;
    F const at = min_c(F1 * fda + fu, 255.0f);
    F const back = 255.0f / nearest_value<L>(at);
    auto channel = [&](I d, F m, F straightD) VELLORA_LAMBDA_INLINE {
        // No overlap (u = 0): the destination, rewritten from its straight value.
        I const kept = L::trunc_to_int(min_of(straightD * dak + 0.5f, fda));
        F const pm = L::truncate(min_of(m * E + 0.5f, fu));
        F const x = min_of(L::to_float(d) * F1 + pm, at);
        F const st = L::truncate(min_c(nearest_value<L>(x) * back + 0.5f, 255.0f));
        F const y = x > 0.0f ? st * dak + 0.5f : F{} + 0.5f;
        I const mixed = L::trunc_to_int(min_of(y, fda));
        return u == 0 ? kept : mixed;
    };
    return make_word<L>(channel(db, mB, Bd), channel(dg, mG, Gd), channel(dr, mR, Rd), da);
}

// A source byte weakened by the opacity (0 <= opacity < 1): one for all
// lanes (float) or one per lane (L::F).
template <class L, class O = float>
VELLORA_PIXEL_INLINE typename L::I scale_byte(typename L::I v, O opacity)
{
    return pixel_math::nearest<L>(L::to_float(v) * opacity);
}

// The source bytes weakened by the opacity. The integer form of an opacity
// takes two channels to a word, in the 16-bit halves (vector lanes only).
template <bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE typename L::U scaled_source(typename L::U src, O opacity)
{
    using namespace pixel_math;
    using U = typename L::U;
    if constexpr (Scaled && std::is_same_v<O, ByteScale>) {
        using H = typename L::H;
        // One instruction a half where the opacity has a rounding multiplier
        // and the lanes a rounding multiply; the bytes are the same.
        if constexpr (L::kRoundingMultiply) {
            if (opacity.round >= 0) {
                H const m = H{} + std::uint16_t(opacity.round);
                U const br = L::as_words(L::mulhrs(L::as_halves(src & 0x00FF00FFu), m));
                U const ga = L::as_words(L::mulhrs(L::as_halves((src >> 8) & 0x00FF00FFu), m));
                return br | (ga << 8);
            }
        }
        // x mul + add is the high half of the product plus the carry out of
        // the low half.
        H const mul = H{} + std::uint16_t(opacity.mul);
        H const add = H{} + std::uint16_t(opacity.add);
        auto scale = [&](H x) VELLORA_LAMBDA_INLINE {
            H const low = x * mul;
            H const sum = low + add;
            return L::mulhi(x, mul) - reinterpret_cast<H>(sum < low);
        };
        U const br = L::as_words(scale(L::as_halves(src & 0x00FF00FFu)));
        U const ga = L::as_words(scale(L::as_halves((src >> 8) & 0x00FF00FFu)));
        return br | (ga << 8);
    } else if constexpr (Scaled) {
        return make_word<L>(scale_byte<L, O>(blue_of<L>(src), opacity), scale_byte<L, O>(green_of<L>(src), opacity),
                            scale_byte<L, O>(red_of<L>(src), opacity), scale_byte<L, O>(alpha_of<L>(src), opacity));
    } else {
        return src;
    }
}

// Pixel words 0xAARRGGBB of a source blended into a destination. Scaled says
// that the opacity is below 1 and applies; it then lies in [0, 1).
template <ColorMixMode::Enum M, bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE typename L::U mix_word(typename L::U dst, typename L::U src, O opacity)
{
    using namespace pixel_math;
    using I = typename L::I;
    using U = typename L::U;
    I const sa0 = alpha_of<L>(src);
    I sb = blue_of<L>(src), sg = green_of<L>(src), sr = red_of<L>(src), sa = sa0;
    if constexpr (Scaled && std::is_same_v<O, ByteScale>) {
        U const s = scaled_source<true, L, O>(src, opacity);
        sb = blue_of<L>(s);
        sg = green_of<L>(s);
        sr = red_of<L>(s);
        sa = alpha_of<L>(s);
    } else if constexpr (Scaled) {
        sb = scale_byte<L, O>(sb, opacity);
        sg = scale_byte<L, O>(sg, opacity);
        sr = scale_byte<L, O>(sr, opacity);
        sa = scale_byte<L, O>(sa, opacity);
    }
    I const db = blue_of<L>(dst), dg = green_of<L>(dst), dr = red_of<L>(dst), da = alpha_of<L>(dst);
    U out;
    if constexpr (ColorMixMode::IsSeparable(M)) {
        out = separable_word<M, L>(sb, sg, sr, sa, db, dg, dr, da);
        // Onto a transparent destination the scaled source lands as it is.
        out = da == 0 ? make_word<L>(sb, sg, sr, sa) : out;
    } else {
        out = component_word<M, L>(sb, sg, sr, sa, db, dg, dr, da);
    }
    // A transparent source changes nothing, whatever its colour bytes hold.
    return sa0 == 0 ? dst : out;
}

// NORMAL and ADDITIVE in integers, for the vector lanes (simd_lanes.h). For
// these two modes the float formula rounds to exactly
//   channel = min(T + s, A)   with T = d (255 - sa) / 255 rounded (NORMAL) or T = d (ADDITIVE),
//   alpha   = A = sa + da (255 - sa) / 255 rounded,
// because the exact quotients never come nearer to a half than 1/510, far
// beyond the float error; the tests hold both forms to the float formula
// over every combination of bytes.

// Whether the alpha of a pixel word is 0, as one test of the alpha byte:
// AVX-512 takes the test straight into a mask register, where a shift first
// costs an instruction more.
template <class U>
VELLORA_PIXEL_INLINE auto alpha_is_zero(U w)
{
    return (w & 0xFF000000u) == 0;
}

// n / 255 rounded, in 16-bit lanes, for n <= 65025.
template <class L>
VELLORA_PIXEL_INLINE typename L::H over_255(typename L::H n)
{
    return L::mulhi(n + 128, typename L::H{} + 257);
}

// The output alpha of the separable modes, sa + da (255 - sa) / 255
// rounded, from alpha words below 256: the products fit the low 16 bits.
template <class L>
VELLORA_PIXEL_INLINE typename L::U output_alpha(typename L::U sa, typename L::U da)
{
    return sa + L::as_words(over_255<L>(L::as_halves(da) * L::as_halves(sa ^ 255u)));
}

// NORMAL with two channels in each 32-bit word (16-bit halves, L::H).
template <bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE typename L::U normal_word_integer(typename L::U dst, typename L::U src, O opacity)
{
    using namespace pixel_math;
    using U = typename L::U;
    using H = typename L::H;
    U const s = scaled_source<Scaled, L, O>(src, opacity);
    H const mm = L::as_halves(0x00FF00FFu - L::alpha_to_both_halves(s));
    auto mul = [&](H x) VELLORA_LAMBDA_INLINE { return over_255<L>(x * mm); };
    // T of each channel back in its byte ((x >> 8) & 0x00FF00FF as one shift
    // of the halves). T + s of the alpha is A, which never passes 255, so
    // bytes that saturate at 255 and are then clamped to A give min(T + s, A).
    U const t = L::as_words(mul(L::as_halves(dst & 0x00FF00FFu))) | (L::as_words(mul(L::as_halves(dst) >> 8)) << 8);
    U const sum = L::bytes_as_words(L::adds(L::as_bytes(t), L::as_bytes(s)));
    U out = L::bytes_as_words(min_of(L::as_bytes(sum), L::as_bytes(L::spread_byte_3(sum))));
    out = alpha_is_zero(dst) ? s : out;
    return alpha_is_zero(src) ? dst : out;
}

// ADDITIVE in saturating bytes (L::B): min(d + s, A) on all four bytes
// gives A in the alpha byte as well, since A <= sa + da.
template <bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE typename L::U additive_word_integer(typename L::U dst, typename L::U src, O opacity)
{
    using namespace pixel_math;
    using U = typename L::U;
    using B = typename L::B;
    U const s = scaled_source<Scaled, L, O>(src, opacity);
    U const sa = s >> 24;
    U const da = dst >> 24;
    U const A = output_alpha<L>(sa, da);
    B const sum = L::adds(L::as_bytes(dst), L::as_bytes(s));
    U out = L::bytes_as_words(min_of(sum, L::as_bytes(L::spread_low_byte(A))));
    out = alpha_is_zero(dst) ? s : out;
    return alpha_is_zero(src) ? dst : out;
}

// ADDITIVE on two vectors at once, the same bits as one at a time: the
// output alpha, the costly part, of both in one set of 16-bit products. It
// is taken from the complements of the alphas, 255 - A = (255 - sa)(255 -
// da) / 255 rounded, which needs no sum of the alphas. Where every alpha of
// the pair is above 0 the clamp alone gives the bits. Lanes with masked
// selects take the selects for transparent pixels on every pair; the others
// only on a pair that holds one, behind a branch. That branch misses on
// scattered transparent pixels, and where the loads come from memory each
// miss also throws away the loads issued past it.
template <bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE void additive_pair_integer(typename L::U& dst0, typename L::U src0, typename L::U& dst1,
                                                typename L::U src1, O opacity)
{
    using namespace pixel_math;
    using U = typename L::U;
    using H = typename L::H;
    U const s0 = scaled_source<Scaled, L, O>(src0, opacity);
    U const s1 = scaled_source<Scaled, L, O>(src1, opacity);
    // a: the output alpha in all four bytes.
    auto clamp = [](U d, U s, U a) VELLORA_LAMBDA_INLINE {
        return L::bytes_as_words(min_of(L::adds(L::as_bytes(d), L::as_bytes(s)), L::as_bytes(a)));
    };
    U out0, out1;
    bool transparent;
    if constexpr (L::kTernaryLogic) {
        // The first vector's complements in the low halves, the second's in
        // the high ones: a shift, a byte multiply-add and one instruction for
        // the or and the xor place them.
        auto complements = [](U first, U second) VELLORA_LAMBDA_INLINE {
            return L::as_halves(((first >> 24) | L::alpha_to_high_half(second)) ^ 0x00FF00FFu);
        };
        H const ns = complements(s0, s1), nd = complements(dst0, dst1);
        U const A = L::as_words(over_255<L>(65025 - ns * nd));
        out0 = clamp(dst0, s0, L::spread_byte_0(A));
        out1 = clamp(dst1, s1, L::spread_byte_2(A));
        transparent = L::kMaskedSelect || L::any_half_equal(max_of(ns, nd), H{} + 255);
    } else {
        // The first vector's complements in the high halves, the second's in
        // the low ones, each in the high byte of its half: the high half of
        // their product is the product itself, and one blend, with no
        // multiply-add, places them.
        auto complements = [](U first, U second) VELLORA_LAMBDA_INLINE {
            return L::as_halves(~L::high_halves_with(first, second >> 16) & 0xFF00FF00u);
        };
        H const ns = complements(s0, s1), nd = complements(dst0, dst1);
        U const A = L::as_words(over_255<L>(65025 - L::mulhi(ns, nd)));
        out0 = clamp(dst0, s0, L::spread_byte_2(A));
        out1 = clamp(dst1, s1, L::spread_byte_0(A));
        transparent = L::kMaskedSelect || L::any_half_equal(max_of(ns, nd), H{} + 0xFF00);
    }
    if (transparent) {
        // As in the single form, the source's alpha before scaling decides
        // whether it is transparent.
        auto select = [](U out, U d, U s, U src) VELLORA_LAMBDA_INLINE {
            out = alpha_is_zero(d) ? s : out;
            return alpha_is_zero(src) ? d : out;
        };
        out0 = select(out0, dst0, s0, src0);
        out1 = select(out1, dst1, s1, src1);
    }
    dst0 = out0;
    dst1 = out1;
}

// Separable modes in 16-bit integers, two channels to a 32-bit word as in
// NORMAL. On premultiplied pixels the exact value of each of these modes is a
// whole number over 255 (or a sum of channels less one such quotient), which
// never lies nearer to a half than 1/510, far beyond the error of the float
// formula: rounding the exact value gives the float formula's bits. HARD_MIX
// compares two quotients; where they are equal, the float rounding decides,
// and such pixels take the float formula, as do pixels not premultiplied.
// The tests hold both forms together.
template <ColorMixMode::Enum M>
constexpr bool has_integer_form()
{
    using CM = ColorMixMode;
    return M == CM::SUBTRACTIVE || M == CM::LINEAR_BURN || M == CM::DARKEN || M == CM::LIGHTEN ||
           M == CM::MULTIPLY || M == CM::SCREEN || M == CM::OVERLAY || M == CM::HARD_LIGHT ||
           M == CM::LINEAR_LIGHT || M == CM::PIN_LIGHT || M == CM::HARD_MIX || M == CM::DIFFERENCE ||
           M == CM::EXCLUSION;
}

// Whether no channel of either pixel word exceeds its alpha.
template <class L>
VELLORA_PIXEL_INLINE bool both_premultiplied(typename L::U a, typename L::U b)
{
    using B = typename L::B;
    auto excess = [](typename L::U w) VELLORA_LAMBDA_INLINE {
        B const bytes = L::as_bytes(w);
        return L::bytes_as_words(bytes - pixel_math::min_of(bytes, L::as_bytes(L::spread_low_byte(w >> 24))));
    };
    return L::all_zero(excess(a) | excess(b));
}

// The value of one channel of a separable mode on premultiplied whole
// numbers: s, d, sa, da in 16-bit lanes. The modes that may leave 0..255
// (SUBTRACTIVE, LINEAR_BURN, LINEAR_LIGHT) give it plus 255, the others
// lie in 0..alpha. The sums wrap modulo 2^16; each ends in 0..65025.
// HARD_MIX sets the lanes of ties in ties.
template <ColorMixMode::Enum M, class L>
VELLORA_PIXEL_INLINE typename L::H integer_value(typename L::H s, typename L::H d, typename L::H sa, typename L::H da,
                                                 typename L::H& ties)
{
    using CM = ColorMixMode;
    using H = typename L::H;
    using pixel_math::max_of;
    using pixel_math::min_of;
    auto quotient = [](H n) VELLORA_LAMBDA_INLINE { return over_255<L>(n); };
    H const base = s * (255 - da) + d * (255 - sa);
    if constexpr (M == CM::MULTIPLY) {
        return quotient(base + s * d);
    } else if constexpr (M == CM::SCREEN) {
        return quotient((s + d) * 255 - s * d);
    } else if constexpr (M == CM::DARKEN) {
        return quotient(base + min_of(sa * d, da * s));
    } else if constexpr (M == CM::LIGHTEN) {
        return quotient(base + max_of(sa * d, da * s));
    } else if constexpr (M == CM::EXCLUSION) {
        return quotient((s + d) * 255 - 2 * s * d);
    } else if constexpr (M == CM::DIFFERENCE) {
        return quotient((s + d) * 255 - 2 * min_of(d * sa, s * da));
    } else if constexpr (M == CM::OVERLAY || M == CM::HARD_LIGHT) {
        H const low = base + 2 * s * d;
        H const high = base + da * sa - 2 * ((sa - s) * (da - d));
        if constexpr (M == CM::OVERLAY)
            return quotient(da > 2 * d ? low : high);
        else
            return quotient(sa > 2 * s ? low : high);
    } else if constexpr (M == CM::PIN_LIGHT) {
        // (2s - sa) da > sa d, and sa d > 2 da s, without leaving 16 bits.
        H const sad = sa * d;
        H const over = 2 * s - sa;
        auto const above = (2 * s > sa) & (over * da > sad);
        auto const below = ((sad + 1) >> 1) > da * s;
        H const n = above ? (s + d) * 255 + s * da - d * sa - sa * da
                          : (below ? (s + d) * 255 + s * da - d * sa : s * (255 - da) + 255 * d);
        return quotient(n);
    } else if constexpr (M == CM::HARD_MIX) {
        // 1 - d / da > s / sa.
        H const left = (da - d) * sa;
        H const right = s * da;
        ties |= reinterpret_cast<H>(left == right);
        return quotient(left > right ? base : base + sa * da);
    } else if constexpr (M == CM::SUBTRACTIVE) {
        // 2 s da / 255 rounded, from the quotient and remainder of s da / 255.
        H const x = s * da;
        H const q = L::mulhi(x, H{} + 32897) >> 7;
        H const r = x - q * 255;
        H const extra = (r >= 64 ? H{} + 1 : H{}) + (r >= 192 ? H{} + 1 : H{});
        return s + d + 255 - (2 * q + extra);
    } else if constexpr (M == CM::LINEAR_BURN) {
        return s + d + 255 - quotient(sa * da);
    } else {
        static_assert(M == CM::LINEAR_LIGHT, "a mode without an integer form");
        return s + d + 255 - quotient(da * (sa - s));
    }
}

// Exact says whether the word holds the float formula's bits; it may not
// for HARD_MIX alone.
template <ColorMixMode::Enum M, bool Scaled, class L, class O = float>
VELLORA_PIXEL_INLINE typename L::U separable_word_integer(typename L::U dst, typename L::U src, O opacity, bool& exact)
{
    using CM = ColorMixMode;
    using U = typename L::U;
    using H = typename L::H;
    using pixel_math::max_of;
    using pixel_math::min_of;
    U const s = scaled_source<Scaled, L, O>(src, opacity);
    U const sa = s >> 24;
    U const da = dst >> 24;
    U const A = output_alpha<L>(sa, da);
    H const SA = L::as_halves(sa | (sa << 16));
    H const DA = L::as_halves(da | (da << 16));
    H const AA = L::as_halves(A | (A << 16));
    H ties{};
    auto channels = [&](H sh, H dh) VELLORA_LAMBDA_INLINE {
        H const v = integer_value<M, L>(sh, dh, SA, DA, ties);
        if constexpr (M == CM::SUBTRACTIVE || M == CM::LINEAR_BURN || M == CM::LINEAR_LIGHT)
            return L::as_words(min_of(max_of(v, H{} + 255), AA + 255) - 255);
        else
            return L::as_words(min_of(v, AA));
    };
    // The alpha half of the second pair holds the channel formula of the
    // alphas; the output alpha replaces it.
    // (x >> 8) & 0x00FF00FF as one shift of the halves.
    U out = channels(L::as_halves(s & 0x00FF00FFu), L::as_halves(dst & 0x00FF00FFu)) |
            ((channels(L::as_halves(s) >> 8, L::as_halves(dst) >> 8) & 0xFFu) << 8) | (A << 24);
    if constexpr (M == CM::HARD_MIX) {
        // Ties count in colour channels over two alphas above 0 only.
        U const kept = ((sa == 0) | (da == 0)) ? U{} : U{} + 0x00FFFFFFu;
        exact = L::all_zero(L::as_words(ties) & kept);
    }
    out = da == 0 ? s : out;
    return (src >> 24) == 0 ? dst : out;
}

// The per-pixel blend of a premultiplied colour into another with an
// opacity, the weight of the source: 1 or more, or NaN, leaves the source as
// it is; below 0 counts as 0.
template <ColorMixMode::Enum M>
struct Mix_Functor
{
    static void f(ColorA8P* dst, ColorA8P src, float opacity)
    {
        using L = pixel_math::ScalarLanes;
        if (src.a == 0)
            return;
        std::uint32_t const d = color_to_word(*dst);
        std::uint32_t const s = color_to_word(src);
        std::uint32_t const out = opacity < 1.0f ? mix_word<M, true, L>(d, s, pixel_math::max_of(opacity, 0.0f))
                                                 : mix_word<M, false, L>(d, s, 1.0f);
        *dst = word_to_color<premultiplied>(out);
    }
};

} // namespace VELLORA_ISA
} // namespace ColorBlending
