#pragma once

#include <type_traits>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "colours are read as little-endian 32-bit words"
#endif

// Names for the second argument of ColorA: whether the colour channels are
// premultiplied by alpha.
constexpr bool straight = false;
constexpr bool premultiplied = true;

// A four-channel colour stored blue, green, red, alpha, so that its four
// bytes read as one little-endian 32-bit word are 0xAARRGGBB, the layout of
// Qt's ARGB32 images. Straight and premultiplied colours share the layout, so
// one buffer of pixels can be viewed either way. Copied and compared as a
// whole value.
template <class T, bool Premultiplied = straight>
struct ColorA
{
    T b = T();
    T g = T();
    T r = T();
    T a = T();

    ColorA() = default;
    // Arguments in memory order.
    constexpr ColorA(T b_, T g_, T r_, T a_) : b(b_), g(g_), r(r_), a(a_) {}

    bool operator==(ColorA const& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
    bool operator!=(ColorA const& o) const { return !(*this == o); }
};

using ColorA8 = ColorA<unsigned char, straight>;
using ColorA8P = ColorA<unsigned char, premultiplied>;

static_assert(sizeof(ColorA8) == 4 && sizeof(ColorA8P) == 4, "a pixel is one 32-bit word");
static_assert(std::is_trivially_copyable<ColorA8>::value && std::is_standard_layout<ColorA8>::value,
              "pixels are copied as bytes");
