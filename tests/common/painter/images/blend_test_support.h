#pragma once

#include "common/painter/images/color_blending.h"
#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/mix_rows.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The per-pixel functor of a mode known at run time.
inline ColorA8P mix_one(ColorMixMode::Enum mode, ColorA8P dst, ColorA8P src, float opacity)
{
    ColorMixMode::EnumToFunctionTemplateArg<ColorBlending::Mix_Functor>(mode, &dst, src, opacity);
    return dst;
}

inline std::string mode_name(int mode)
{
    return ColorMixMode::ToString(static_cast<ColorMixMode::Enum>(mode));
}

// A premultiplied colour: no channel above alpha.
inline ColorA8P random_premultiplied(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    int const a = byte(rng);
    std::uniform_int_distribution<int> channel(0, a);
    return ColorA8P(static_cast<unsigned char>(channel(rng)), static_cast<unsigned char>(channel(rng)),
                    static_cast<unsigned char>(channel(rng)), static_cast<unsigned char>(a));
}

// Pixels that a mixer meets: random premultiplied ones with a share of the
// corner cases (transparent, opaque, black, white, equal channels).
inline std::vector<ColorA8> test_pixels(std::mt19937& rng, std::size_t n)
{
    std::vector<ColorA8> v(n);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    for (ColorA8& c : v) {
        ColorA8P p = random_premultiplied(rng);
        switch (pick(rng)) {
        case 0: p = ColorA8P(0, 0, 0, 0); break;
        case 1: p.a = 255; break;
        case 2: p = ColorA8P(255, 255, 255, 255); break;
        case 3: p = ColorA8P(p.a, p.a, 0, p.a); break;
        case 4: { unsigned char const x = static_cast<unsigned char>(byte(rng) * p.a / 255); p = ColorA8P(x, x, x, p.a); } break;
        default: break;
        }
        c = ColorA8(p.b, p.g, p.r, p.a);
    }
    return v;
}

inline std::vector<mix_rows::InstructionSet> supported_instruction_sets()
{
    std::vector<mix_rows::InstructionSet> sets;
    for (auto s : {mix_rows::InstructionSet::BASELINE, mix_rows::InstructionSet::AVX2, mix_rows::InstructionSet::AVX512}) {
        if (mix_rows::is_supported(s))
            sets.push_back(s);
    }
    return sets;
}

inline mix_rows::Table table_of(mix_rows::InstructionSet set)
{
    switch (set) {
    case mix_rows::InstructionSet::AVX2: return mix_rows::make_table_avx2();
    case mix_rows::InstructionSet::AVX512: return mix_rows::make_table_avx512();
    default: return mix_rows::make_table_baseline();
    }
}
