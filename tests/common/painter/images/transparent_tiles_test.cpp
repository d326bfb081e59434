#include "blend_test_support.h"

#include "common/painter/images/image.h"
#include "common/painter/images/transparent_tiles.h"

#include <gtest/gtest.h>

#include <functional>

#ifdef _OPENMP
#include <omp.h>
#endif
#include <random>
#include <string>
#include <vector>

namespace {

using CM = ColorMixMode;
using Box = BoundingBox<int>;

constexpr int kTileRows = TransparentTiles::kRows;
constexpr int kTileColumns = TransparentTiles::kColumns;

ColorA8 transparent_with_colour_bytes(std::mt19937& rng)
{
    // Alpha 0 with whatever colour bytes: still nothing for any mode to mix.
    return ColorA8(rng() % 256u, rng() % 256u, rng() % 256u, 0);
}

// Tile by tile: wholly transparent, random (some pixels transparent), or
// transparent but for one pixel somewhere in the tile.
void fill_patchy(Image& image, std::mt19937& rng)
{
    std::vector<ColorA8> const random = test_pixels(rng, std::size_t(image.mCount));
    for (int ty = 0; ty * kTileRows < image.mHeight; ++ty) {
        for (int tx = 0; tx * kTileColumns < image.mWidth; ++tx) {
            unsigned const kind = rng() % 3u;
            int const x0 = tx * kTileColumns, y0 = ty * kTileRows;
            int const x1 = std::min(x0 + kTileColumns, image.mWidth) - 1;
            int const y1 = std::min(y0 + kTileRows, image.mHeight) - 1;
            int const lone = int(rng() % unsigned((x1 - x0 + 1) * (y1 - y0 + 1)));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    int const i = y * image.mWidth + x;
                    bool const keep = kind == 1 || (kind == 2 && (y - y0) * (x1 - x0 + 1) + (x - x0) == lone);
                    image.mpPixels[i] = keep ? random[std::size_t(i)] : transparent_with_colour_bytes(rng);
                    if (kind == 2 && keep)
                        image.mpPixels[i].a = std::max<unsigned char>(image.mpPixels[i].a, 1);
                }
            }
        }
    }
}

::testing::AssertionResult same_pixels(Image const& a, Image const& b)
{
    if (a.mCount != b.mCount)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int i = 0; i < a.mCount; ++i) {
        if (a.mpPixels[i] != b.mpPixels[i])
            return ::testing::AssertionFailure() << "pixel " << i % a.mWidth << "," << i / a.mWidth << ": "
                                                 << a.mpPixels[i] << " vs " << b.mpPixels[i];
    }
    return ::testing::AssertionSuccess();
}

// The destination's working size and scale, the source's size and scale:
// the direct loop, the sampled one in either direction, and the direct loop
// reading a wider source with the destination's width.
struct Geometry
{
    char const* name;
    int dstWidth, dstHeight;
    float dstScale;
    int srcWidth, srcHeight;
    float srcScale;
};

Geometry const kGeometries[] = {
    {"direct", 300, 70, 1.0f, 300, 70, 1.0f},
    {"every second pixel", 150, 35, 2.0f, 300, 70, 1.0f},
    {"every third pixel", 101, 24, 3.0f, 300, 70, 1.0f},
    {"source scale 2", 200, 50, 1.0f, 300, 70, 2.0f},
    {"direct, narrower destination", 200, 47, 1.5f, 300, 70, 1.0f},
    {"direct, odd sizes", 131, 13, 1.0f, 131, 13, 1.0f},
    {"more tile columns than a word has bits", 4200, 9, 1.0f, 4200, 9, 1.0f},
};

// The OpenMP team of one thread while it lives.
struct OneThread
{
#ifdef _OPENMP
    OneThread()
        : threads(omp_get_max_threads())
    {
        omp_set_num_threads(1);
    }
    ~OneThread() { omp_set_num_threads(threads); }

    int const threads;
#endif
};

// Every mode with and without opacity over random boxes, on patchy sources
// whose tiles are learned in the first boxes and known in the later ones:
// the same bits as mixing the whole box. On one thread: each run of painted
// tiles would start a team of its own, and the mixers' threads are tested
// elsewhere.
TEST(TransparentTiles, SkippingTransparentTilesGivesTheMixersBitsInEveryMode)
{
    OneThread const oneThread;
    std::mt19937 rng(31);
    for (Geometry const& geometry : kGeometries) {
        Image src(geometry.srcWidth, geometry.srcHeight);
        fill_patchy(src, rng);
        src.mScale = geometry.srcScale;
        ASSERT_TRUE(src.KeepTransparentTiles());
        Image dst0(geometry.dstWidth, geometry.dstHeight);
        std::vector<ColorA8> const below = test_pixels(rng, std::size_t(dst0.mCount));
        std::copy(below.begin(), below.end(), dst0.mpPixels);
        dst0.mScale = geometry.dstScale;
        for (int mode = 0; mode < CM::COUNT; ++mode) {
            for (float opacity : {1.0f, 0.6f}) {
                src.mOpacity = opacity;
                for (int round = 0; round < 4; ++round) {
                    Box box(0, 0, geometry.dstWidth - 1, geometry.dstHeight - 1);
                    if (round == 1)
                        box = Box(-20, -3, geometry.dstWidth + 50, geometry.dstHeight + 9);
                    if (round >= 2) {
                        int const x0 = int(rng() % unsigned(geometry.dstWidth));
                        int const y0 = int(rng() % unsigned(geometry.dstHeight));
                        int const reach = geometry.dstWidth > 1000 ? 3000 : 150;
                        box = Box(x0, y0, x0 + int(rng() % unsigned(reach)), y0 + int(rng() % 20u));
                    }
                    Image whole(geometry.dstWidth, geometry.dstHeight);
                    whole.CopyFrom(dst0);
                    whole.mScale = geometry.dstScale;
                    Image skipping(geometry.dstWidth, geometry.dstHeight);
                    skipping.CopyFrom(dst0);
                    skipping.mScale = geometry.dstScale;
                    whole.Mix_BBox(&src, CM::Enum(mode), box);
                    skipping.Mix_BBoxSkippingTransparent(&src, CM::Enum(mode), box);
                    ASSERT_TRUE(same_pixels(skipping, whole)) << geometry.name << ", " << mode_name(mode)
                                                              << ", opacity " << opacity << ", round " << round;
                }
            }
        }
    }
}

// One painted tile in a picture wider than 64 tiles, at every column in
// turn and with the box starting at a tile and inside one: the tile is mixed
// wherever the tiles' words of 64 columns meet.
TEST(TransparentTiles, LonePaintedTileIsMixedAtEveryColumn)
{
    OneThread const oneThread;
    int const w = 70 * kTileColumns, h = kTileRows;
    Image src(w, h);
    ASSERT_TRUE(src.KeepTransparentTiles());
    Image dst0(w, h);
    dst0.Fill(ColorA8(50, 60, 70, 255));
    for (int tx = 0; tx < 70; ++tx) {
        // The tile's last pixel, or its first.
        int const x = tx * kTileColumns + (tx % 2 ? kTileColumns - 1 : 0);
        src.Fill(ColorA8());
        src.mpPixels[3 * w + x] = ColorA8(200, 0, 0, 200);
        src.Update(Box(x, 3, x, 3));
        for (int x0 : {0, 3 * kTileColumns + 5}) {
            Box const box(x0, 0, w - 1, h - 1);
            Image whole(w, h), skipping(w, h);
            whole.CopyFrom(dst0);
            skipping.CopyFrom(dst0);
            whole.Mix_BBox(&src, CM::NORMAL, box);
            skipping.Mix_BBoxSkippingTransparent(&src, CM::NORMAL, box);
            ASSERT_TRUE(same_pixels(skipping, whole)) << "tile " << tx << ", box from " << x0;
        }
    }
}

// A learned picture changed in a tile that was transparent: each writer (or
// the report after a plain write) makes the next skipping mix see it; a
// write nobody reports is seen once everything learned is forgotten.
TEST(TransparentTiles, ChangesReportedOrMadeByTheWritersAreSeen)
{
    int const w = 200, h = 40;
    Box const target(70, 12, 75, 14);
    Image painted(w, h);
    painted.Fill(ColorA8(10, 20, 30, 40));
    struct Writer
    {
        char const* name;
        std::function<void(Image&)> write;
    };
    Writer const writers[] = {
        {"plain write and update",
         [&](Image& image) {
             image.mpPixels[13 * w + 72] = ColorA8(1, 2, 3, 4);
             image.Update(Box(72, 13, 72, 13));
         }},
        {"fill box", [&](Image& image) { image.FillBBox(target, ColorA8(5, 5, 5, 9)); }},
        {"fill", [&](Image& image) { image.Fill(ColorA8(200, 10, 10, 200)); }},
        {"line", [&](Image& image) { image.DrawLine(75, 14, 70, 12, ColorA8(9, 9, 9, 9)); }},
        {"copy box", [&](Image& image) { image.CopyBBoxFrom(painted, target); }},
        {"copy box from offset", [&](Image& image) { image.CopyBBoxFromOffset(painted, Coord2d<int>(0, 0), target); }},
        {"copy all", [&](Image& image) { image.CopyFrom(painted); }},
        {"mix a box into it", [&](Image& image) { image.Mix_BBox(&painted, CM::NORMAL, target); }},
        {"swap", [&](Image& image) {
             // The other picture's tiles, learned painted, come along.
             Image other(w, h);
             other.Fill(ColorA8(7, 7, 7, 7));
             other.KeepTransparentTiles();
             Image scratch(w, h);
             scratch.Mix_BBoxSkippingTransparent(&other, CM::NORMAL, Box(0, 0, w - 1, h - 1));
             image.Swap(other);
         }},
        {"resize", [&](Image& image) {
             image.Resize(w, h);
             image.Fill(ColorA8(90, 10, 10, 90));
         }},
        {"unreported write, then forgetting", [&](Image& image) {
             image.mpPixels[13 * w + 72] = ColorA8(1, 2, 3, 4);
             image.ForgetTransparentTiles();
         }},
    };
    for (Writer const& writer : writers) {
        Image src(w, h);
        ASSERT_TRUE(src.KeepTransparentTiles());
        Image dst(w, h);
        dst.Fill(ColorA8(100, 100, 100, 255));
        Box const all(0, 0, w - 1, h - 1);
        // Learned: every tile transparent, nothing mixed.
        dst.Mix_BBoxSkippingTransparent(&src, CM::DIFFERENCE, all);
        writer.write(src);
        Image whole(w, h);
        whole.CopyFrom(dst);
        whole.Mix_BBox(&src, CM::DIFFERENCE, all);
        ASSERT_FALSE(same_pixels(whole, dst)) << writer.name << ": the change must show";
        src.KeepTransparentTiles();
        dst.Mix_BBoxSkippingTransparent(&src, CM::DIFFERENCE, all);
        EXPECT_TRUE(same_pixels(dst, whole)) << writer.name;
    }

    // Unreported and not forgotten, the tile stays transparent as learned:
    // the reason a redraw after unreported writes forgets everything.
    Image src(w, h);
    src.KeepTransparentTiles();
    Image dst(w, h);
    dst.Mix_BBoxSkippingTransparent(&src, CM::NORMAL, Box(0, 0, w - 1, h - 1));
    src.mpPixels[13 * w + 72] = ColorA8(1, 2, 3, 4);
    dst.Mix_BBoxSkippingTransparent(&src, CM::NORMAL, Box(0, 0, w - 1, h - 1));
    EXPECT_EQ(dst.mpPixels[13 * w + 72], ColorA8(0, 0, 0, 0));
}

TEST(TransparentTiles, TilesFollowThePictureSize)
{
    Image none;
    EXPECT_FALSE(none.KeepTransparentTiles()) << "no pixels, no tiles";
    TransparentTiles tiles;
    tiles.Reset(129, 17);
    EXPECT_TRUE(tiles.Covers(129, 17));
    EXPECT_FALSE(tiles.Covers(128, 17));
    EXPECT_EQ(tiles.TilesX(), 3);
    EXPECT_EQ(tiles.TilesY(), 3);
    tiles.Reset(0, 5);
    EXPECT_FALSE(tiles.Covers(0, 5));

    // A canvas picture working at a reduced size gets tiles of that size.
    Image image(100, 60);
    ASSERT_TRUE(image.KeepTransparentTiles());
    image.mWidth = 50;
    image.mHeight = 30;
    ASSERT_TRUE(image.KeepTransparentTiles());
}

} // namespace
