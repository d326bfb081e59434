#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "pixels are read as little-endian 32-bit words"
#endif

// The second argument of ColorA: whether the colour bytes are premultiplied
// by alpha. Both forms share one layout so that a pixel buffer can be viewed
// either way.
constexpr bool straight = false;
constexpr bool premultiplied = true;

template <class T, bool Premultiplied = straight>
struct ColorA;

using ColorA8 = ColorA<unsigned char, straight>;
using ColorA8P = ColorA<unsigned char, premultiplied>;

// Each colour byte becomes trunc(min(c * (alpha * 1/255) + 0.5, alpha)),
// in single precision.
ColorA8P premultiply(ColorA8 c);

// A four-channel colour stored blue, green, red, alpha: the 32-bit word
// 0xAARRGGBB read little-endian, the layout of Qt's ARGB32 formats. Copied
// and compared as a whole value.
template <class T, bool Premultiplied>
struct ColorA
{
    T b = T();
    T g = T();
    T r = T();
    T a = T();

    ColorA() = default;
    // Arguments in memory order.
    constexpr ColorA(T b_, T g_, T r_, T a_) : b(b_), g(g_), r(r_), a(a_) {}

    // A straight 8-bit colour given to a premultiplied one is premultiplied.
    template <bool P = Premultiplied, class = std::enable_if_t<P && std::is_same<T, unsigned char>::value>>
    ColorA(ColorA<unsigned char, straight> const& c) : ColorA(premultiply(c)) {}

    bool operator==(ColorA const& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
    bool operator!=(ColorA const& o) const { return !(*this == o); }
};

static_assert(sizeof(ColorA8) == 4 && sizeof(ColorA8P) == 4, "a pixel is one 32-bit word");
static_assert(std::is_trivially_copyable<ColorA8>::value && std::is_trivially_copyable<ColorA8P>::value,
              "pixels are copied as bytes");

inline ColorA8P premultiply(ColorA8 c)
{
    float const f = float(c.a) * 0.003921569f;
    float const alpha = float(c.a);
    auto one = [&](unsigned char v) {
        float const x = float(v) * f + 0.5f;
        return static_cast<unsigned char>(x < alpha ? x : alpha);
    };
    return ColorA8P(one(c.b), one(c.g), one(c.r), c.a);
}

// The 32-bit word 0xAARRGGBB of a colour, and back.
template <bool P>
inline std::uint32_t color_to_word(ColorA<unsigned char, P> c)
{
    std::uint32_t w;
    std::memcpy(&w, static_cast<void const*>(&c), 4);
    return w;
}

template <bool P = straight>
inline ColorA<unsigned char, P> word_to_color(std::uint32_t w)
{
    ColorA<unsigned char, P> c;
    std::memcpy(static_cast<void*>(&c), &w, 4);
    return c;
}

// Printed as (blue, green, red, alpha), the order of the bytes in memory.
// A colour parameter's text is another form, with red first.
template <class T, bool P>
std::ostream& operator<<(std::ostream& os, ColorA<T, P> const& c)
{
    return os << "(" << +c.b << ", " << +c.g << ", " << +c.r << ", " << +c.a << ")";
}
