#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "common/painter/tools/mouse_pos_buffer.h"
#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"

struct AffineTransformMapper;

// The stroke machinery the simple brush and the raster eraser share: the
// soft round dab, the Catmull-Rom path through the last four pointer
// positions, the dither noise and the loop that stamps one dab.
namespace raster_dab {

// Spline samples per step, whatever the segment's length.
constexpr int SAMPLES_PER_STEP = 1000;

// A dab of radius r lives in a table of SIDE x SIDE cells centred on
// (CENTRE, CENTRE): cell (CENTRE + dy, CENTRE + dx) is the offset (dx, dy).
constexpr int SIDE = 501;
constexpr int CENTRE = 250;
// The largest radius whose square of offsets fits the table.
constexpr float MAX_RADIUS = 249.0f;

// The radius a dab is drawn with: the size, kept where the table reaches
// (a NaN size draws the smallest dab).
inline float dab_radius(float size)
{
    return !(size >= 0.0f) ? 0.0f : size > MAX_RADIUS ? MAX_RADIUS : size;
}

// The dab table. Allocated once; regenerating writes only the square of the
// current radius, which is all a dab of that radius reads.
class DabMask
{
public:
    DabMask();

    // Every cell of the square -e..e (e = trunc(r + 1)) gets, at the squared
    // distance d2 from the centre, inside + scale * S when d2 <= trunc(r * r)
    // and outside otherwise. S is the smoothstep of f = (r - sqrt(d2)) K / r,
    // K = H * H with H = min(max(hardness, 1), r / 2), while f < 1, and
    // min(r, 1) beyond: flat in the middle, falling to 0 at the rim.
    void Generate(float size, float hardness, float inside, float scale, float outside);

    float At(int dx, int dy) const { return mCells[std::size_t(CENTRE + dy) * SIDE + std::size_t(CENTRE + dx)]; }
    // The row of offset dy, indexed by dx from -CENTRE to CENTRE.
    float const* Row(int dy) const { return mCells.get() + std::size_t(CENTRE + dy) * SIDE + CENTRE; }

private:
    std::unique_ptr<float[]> mCells;
};

// The dither noise: draws in 0..2^31 - 1 from a generator of the brush's
// own, restarted with the same seed at every stroke start, so a stroke's
// pixels depend only on its input.
class DitherNoise
{
public:
    static constexpr std::uint64_t DEFAULT_SEED = 0x2545F4914F6CDD1DULL;

    void Seed(std::uint64_t seed) { mState = seed; }

    std::uint32_t Next()
    {
        // 64-bit LCG; the top 31 bits are the draw.
        mState = mState * kMultiplier + kIncrement;
        return std::uint32_t(mState >> 33);
    }

    // a - 0.002 + a draw scaled to 0..0.004, limited to 0..1.
    float Dither(float a) { return Dither(a, Next()); }
    static float Dither(float a, std::uint32_t draw)
    {
        // A draw is below 2^31: as a signed number it converts alike, and
        // in vectors without an unsigned conversion.
        float const v = a - 0.002f + float(std::int32_t(draw)) * 1.8626452e-12f;
        return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    }

    // The next n draws, as n calls of Next give them and leaving the same
    // state, four chains at a time: each step then waits for the one four
    // draws back rather than for the last.
    void Fill(std::uint32_t* out, int n)
    {
        constexpr std::uint64_t A = kMultiplier;
        constexpr std::uint64_t A4 = A * A * A * A;
        constexpr std::uint64_t C4 = kIncrement * (A * A * A + A * A + A + 1);
        std::uint64_t s0 = mState * A + kIncrement;
        std::uint64_t s1 = s0 * A + kIncrement;
        std::uint64_t s2 = s1 * A + kIncrement;
        std::uint64_t s3 = s2 * A + kIncrement;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            out[i] = std::uint32_t(s0 >> 33);
            out[i + 1] = std::uint32_t(s1 >> 33);
            out[i + 2] = std::uint32_t(s2 >> 33);
            out[i + 3] = std::uint32_t(s3 >> 33);
            mState = s3;
            s0 = s0 * A4 + C4;
            s1 = s1 * A4 + C4;
            s2 = s2 * A4 + C4;
            s3 = s3 * A4 + C4;
        }
        for (; i < n; ++i)
            out[i] = Next();
    }

private:
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

    std::uint64_t mState = DEFAULT_SEED;
};

// The pointer position in target pixels: the mapper's affine part in double
// precision, stored as floats.
Coord2d<float> map_position(AffineTransformMapper const& m, Coord2d<float> p);

// The uniform Catmull-Rom segment from p[1] to p[2] at t, in floats.
inline Coord2d<float> catmull_rom(MousePosBuffer const& p, float t)
{
    float const t2 = t * t;
    float const t3 = t2 * t;
    auto axis = [&](float p0, float p1, float p2, float p3) {
        return 0.5f
            * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2
               + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
    };
    return Coord2d<float>(axis(p[0].x, p[1].x, p[2].x, p[3].x), axis(p[0].y, p[1].y, p[2].y, p[3].y));
}

inline float sample_t(int i)
{
    return 0.001f * float(i);
}

// The dab spacing: STEP percent of the diameter.
inline float spacing(float size, float step)
{
    return size * step * 0.02f;
}

// The pixels a dab at centre may touch, (trunc(c - r - 1), trunc(c + r + 1))
// on each axis, as they grow a step's box. A centre that is not a finite
// number in reach of int is no dab at all: false, box unchanged.
bool grow_by_dab(BoundingBox<int>& box, Coord2d<float> centre, float r);

// The range of offsets o in trunc(-r)..r for which trunc(o + c) lies in
// 0..limit - 1 (contiguous, since that is monotonic in o); empty when
// first > last.
struct OffsetRange
{
    int first;
    int last;
};
OffsetRange offsets_inside(float c, float r, int limit);

// Stamps one dab at centre over a width x height image's pixels: for
// every offset (j, k) of the dab's square whose pixel trunc(j + cx),
// trunc(k + cy) lies in the image and whose mask value a passes touches(a),
// apply(pixel, noise.Dither(a)). Rows top to bottom, columns left to right.
template <class Touches, class Apply>
void stamp_dab(ColorA8* pixels, int width, int height, DabMask const& mask, Coord2d<float> centre, float r,
               DitherNoise& noise, Touches touches, Apply apply)
{
    OffsetRange const rows = offsets_inside(centre.y, r, height);
    OffsetRange const cols = offsets_inside(centre.x, r, width);
    for (int k = rows.first; k <= rows.last; ++k) {
        int const py = int(float(k) + centre.y);
        ColorA8* const row = pixels + std::size_t(py) * std::size_t(width);
        float const* const m = mask.Row(k);
        for (int j = cols.first; j <= cols.last; ++j) {
            float const a = m[j];
            if (!touches(a))
                continue;
            apply(row[int(float(j) + centre.x)], noise.Dither(a));
        }
    }
}

// The dab of stamp_dab a row at a time, with the same pixels, the same
// noise draws in the same order and the same weights: row(pixels, cover,
// count) gets each row's run of pixels from the first touched to the last
// and their weights, -1 where the mask does not touch. Only where the
// centre takes the dab's columns to adjacent pixels (trunc(j + cx) rising
// by one with j, as it does unless the sum rounds across a whole number);
// otherwise false, having stamped and drawn nothing.
template <class Touches, class Row>
bool stamp_dab_rows(ColorA8* pixels, int width, int height, DabMask const& mask, Coord2d<float> centre, float r,
                    DitherNoise& noise, Touches touches, Row row)
{
    OffsetRange const rows = offsets_inside(centre.y, r, height);
    OffsetRange const cols = offsets_inside(centre.x, r, width);
    if (rows.first > rows.last || cols.first > cols.last)
        return true;
    int const x0 = int(float(cols.first) + centre.x);
    for (int j = cols.first; j <= cols.last; ++j)
        if (int(float(j) + centre.x) != x0 + (j - cols.first))
            return false;
    float cover[SIDE];
    std::uint32_t draws[SIDE];
    int const count = cols.last - cols.first + 1;
    for (int k = rows.first; k <= rows.last; ++k) {
        int const py = int(float(k) + centre.y);
        float const* const m = mask.Row(k) + cols.first;
        int lo = 0;
        while (lo < count && !touches(m[lo]))
            ++lo;
        if (lo == count)
            continue;
        int hi = count - 1;
        while (!touches(m[hi]))
            --hi;
        int touched = 0;
        for (int i = lo; i <= hi; ++i)
            touched += touches(m[i]) ? 1 : 0;
        // The draws first, then handed out in pixel order: one each to a
        // run without gaps, the usual round dab.
        noise.Fill(draws, touched);
        if (touched == hi - lo + 1) {
            for (int i = lo; i <= hi; ++i)
                cover[i] = DitherNoise::Dither(m[i], draws[i - lo]);
        } else {
            int d = 0;
            for (int i = lo; i <= hi; ++i) {
                float const a = m[i];
                cover[i] = touches(a) ? DitherNoise::Dither(a, draws[d++]) : -1.0f;
            }
        }
        row(pixels + std::size_t(py) * std::size_t(width) + std::size_t(x0 + lo), cover + lo, hi - lo + 1);
    }
    return true;
}

} // namespace raster_dab
