#include "common/painter/images/color_conversions.h"

#include <cmath>

using pixel_math::k;

namespace {

// Whole part of x * 255 + 0.5, the addition in double precision.
unsigned char to_byte(float x)
{
    return static_cast<unsigned char>(static_cast<int>(static_cast<double>(x * 255.0f) + 0.5));
}

// The hue in degrees from fractions whose largest is mx and smallest mn
// (mn < mx); red is tested first, then green.
float hue_degrees(float r, float g, float b, float mx, float mn)
{
    float const o = 60.0f / (mx - mn);
    if (r == mx) {
        float const x = o * (g - b);
        return x >= 0.0f ? x : 360.0f + x;
    }
    if (g == mx)
        return (b - r) * o + 120.0f;
    return (r - g) * o + 240.0f;
}

void rgb_to_hsl_fractions(float r, float g, float b, float& h, float& s, float& l)
{
    float const mx = std::fmax(r, std::fmax(g, b));
    float const mn = std::fmin(r, std::fmin(g, b));
    l = (mn + mx) * 0.5f;
    if (mn == mx) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    h = hue_degrees(r, g, b, mx, mn);
    s = l <= 0.5f ? (mx - mn) / (2.0f * l) : (mx - mn) / (2.0f * (1.0f - l));
}

float hsl_channel(float t, float p, float q)
{
    if (static_cast<double>(t) < 1.0 / 6.0)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (static_cast<double>(t) < 2.0 / 3.0)
        return p + (q - p) * 6.0f * (0.6666667f - t);
    return p;
}

void hsl_to_rgb_fractions(float h, float s, float l, float& r, float& g, float& b)
{
    float const q = l < 0.5f ? (s + 1.0f) * l : l + s - s * l;
    float const p = 2.0f * l - q;
    float const hh = h * 0.0027777778f;
    // 0.6666666f is one step below the float nearest to 2/3; kept as is.
    float const tR = hh < -0.33333334f ? 1.3333334f + hh : hh > 0.6666666f ? hh - 0.6666666f : hh + 0.33333334f;
    float const tG = hh < 0.0f ? 1.0f + hh : hh > 1.0f ? hh - 1.0f : hh;
    float const tB = hh < 0.33333334f ? hh + 0.6666666f : hh > 1.3333334f ? hh - 1.3333334f : hh - 0.33333334f;
    r = hsl_channel(tR, p, q);
    g = hsl_channel(tG, p, q);
    b = hsl_channel(tB, p, q);
}

// R, G, B on the 0..255 scale.
void rgb_to_hcy_255(float R, float G, float B, float& h, float& c, float& y)
{
    float const mx = std::fmax(R, std::fmax(G, B));
    float const mn = std::fmin(R, std::fmin(G, B));
    float const l = mx - mn;
    if (l == 0.0f)
        h = 0.0f;
    else if (R == mx)
        h = static_cast<float>(std::fmod(static_cast<long double>((G - B) / l + 6.0f), 6.0L)) * 0.16666667f;
    else if (G == mx)
        h = ((B - R) / l + 2.0f) * 0.16666667f;
    else
        h = ((R - G) / l + 4.0f) * 0.16666667f;
    c = l * k;
    y = (B * 0.11434999f + G * 0.586811f + R * 0.298839f) * k;
}

// The channels before clamping.
void hcy_to_rgb_unclamped(float h, float ch, float y, float& r, float& g, float& b)
{
    float const l = h * 6.0f;
    float const x = (1.0f - std::fabs(static_cast<float>(std::fmod(static_cast<long double>(l), 2.0L)) - 1.0f)) * ch;
    r = g = b = 0.0f;
    if (l >= 0.0f && l < 1.0f) {
        r = ch; g = x;
    } else if (l >= 1.0f && l < 2.0f) {
        r = x; g = ch;
    } else if (l >= 2.0f && l < 3.0f) {
        g = ch; b = x;
    } else if (l >= 3.0f && l < 4.0f) {
        g = x; b = ch;
    } else if (l >= 4.0f && l < 5.0f) {
        r = x; b = ch;
    } else if (l >= 5.0f && l < 6.0f) {
        r = ch; b = x;
    }
    float const m = y - (0.298839f * r + 0.586811f * g + 0.11434999f * b);
    r += m;
    g += m;
    b += m;
}

unsigned char hcy_byte(float x)
{
    if (x <= 0.0f)
        return 0;
    if (x >= 1.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(x * 255.0f + 0.5f));
}

} // namespace

void rgb_to_hsv(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v)
{
    hsv::from_rgb<pixel_math::ScalarLanes>(r, g, b, h, s, v);
}

void hsv_to_rgb(float h, float s, float v, unsigned char& r, unsigned char& g, unsigned char& b)
{
    int R, G, B;
    hsv::to_rgb<pixel_math::ScalarLanes>(h, s, v, R, G, B);
    r = static_cast<unsigned char>(R);
    g = static_cast<unsigned char>(G);
    b = static_cast<unsigned char>(B);
}

void rgb_to_hsl(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& l)
{
    rgb_to_hsl_fractions(r * k, g * k, b * k, h, s, l);
}

void hsl_to_rgb(float h, float s, float l, unsigned char& r, unsigned char& g, unsigned char& b)
{
    float fr, fg, fb;
    hsl_to_rgb_fractions(h, s, l, fr, fg, fb);
    r = to_byte(fr);
    g = to_byte(fg);
    b = to_byte(fb);
}

void rgb_to_hcy(unsigned char r, unsigned char g, unsigned char b, float& h, float& c, float& y)
{
    rgb_to_hcy_255(r, g, b, h, c, y);
}

void hcy_to_rgb(float h, float c, float y, unsigned char& r, unsigned char& g, unsigned char& b)
{
    float fr, fg, fb;
    hcy_to_rgb_unclamped(h, c, y, fr, fg, fb);
    r = hcy_byte(fr);
    g = hcy_byte(fg);
    b = hcy_byte(fb);
}

void rgb_to_hsv(float r, float g, float b, float& h, float& s, float& v)
{
    float const mxf = std::fmax(r, std::fmax(g, b));
    float const mnf = std::fmin(r, std::fmin(g, b));
    int const mx = static_cast<int>(mxf);
    int const mn = static_cast<int>(mnf);
    v = static_cast<float>(mx * (1.0 / 255.0));
    float const m = static_cast<float>(mn * (1.0 / 255.0));
    if (mn == mx) {
        h = 0.0f;
    } else {
        float const o = 60.0f / (v - m);
        if (r == mxf) {
            float const x = o * (g * k - b * k);
            h = x >= 0.0f ? x : 360.0f + x;
        } else if (g == mxf) {
            h = (b * k - r * k) * o + 120.0f;
        } else {
            h = (r * k - g * k) * o + 240.0f;
        }
    }
    s = mx != 0 ? 1.0f - m / v : 0.0f;
}

void hsv_to_rgb(float h, float s, float v, float& r, float& g, float& b)
{
    hsv::to_rgb_fractions<pixel_math::ScalarLanes>(h, s, v, r, g, b);
}

void rgb_to_hsl(float r, float g, float b, float& h, float& s, float& l)
{
    rgb_to_hsl_fractions(r, g, b, h, s, l);
}

void hsl_to_rgb(float h, float s, float l, float& r, float& g, float& b)
{
    hsl_to_rgb_fractions(h, s, l, r, g, b);
}

void rgb_to_hcy(float r, float g, float b, float& h, float& c, float& y)
{
    rgb_to_hcy_255(r, g, b, h, c, y);
}

void hcy_to_rgb(float h, float c, float y, float& r, float& g, float& b)
{
    hcy_to_rgb_unclamped(h, c, y, r, g, b);
    r = std::fmin(std::fmax(r, 0.0f), 1.0f);
    g = std::fmin(std::fmax(g, 0.0f), 1.0f);
    b = std::fmin(std::fmax(b, 0.0f), 1.0f);
}
