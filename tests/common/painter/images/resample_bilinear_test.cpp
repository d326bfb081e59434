#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/painter/images/resample_bilinear.h"

namespace {

using C = Coord2d<int>;

TEST(ResampleBilinear, FloatVectors)
{
    float const kUntouched = -99.0f;
    struct Row
    {
        char const* name;
        std::vector<float> source;
        C source_size;
        C scaled;
        C offset;
        C destination_size; // (0, 0): the scaled size
        bool flip_h;
        bool flip_v;
        std::vector<float> expected; // the whole destination
    };
    Row const rows[] = {
        {"two to four: the last sample sits on the last column", {0, 10}, {2, 1}, {4, 1}, {0, 0}, {0, 0}, false, false,
         {0, 5, 10, 10}},
        {"four to two", {0, 10, 20, 30}, {4, 1}, {2, 1}, {0, 0}, {0, 0}, false, false, {0, 20}},
        {"offset (-1, 0) leaves the last column", {0, 10}, {2, 1}, {4, 1}, {-1, 0}, {4, 1}, false, false,
         {5, 10, 10, kUntouched}},
        {"placed inside a larger plane", {1, 2}, {2, 1}, {2, 1}, {1, 1}, {3, 2}, false, false,
         {kUntouched, kUntouched, kUntouched, kUntouched, 1, 2}},
        {"mirrored left to right", {1, 2, 3}, {3, 1}, {3, 1}, {0, 0}, {0, 0}, true, false, {3, 2, 1}},
        {"mirrored top to bottom", {1, 2, 3}, {1, 3}, {1, 3}, {0, 0}, {0, 0}, false, true, {3, 2, 1}},
        // On the last source column the lower right neighbour is the element
        // itself, not the one below it: (3, 1) is 5 + (5 + 500) / 2 = 257.5
        // where a clamp to the edge gives 505. On the last row the lower pair
        // is the element alone: (1, 3) is 275 + 50 = 325, not 550.
        {"last column and last row neighbours", {0, 10, 100, 1000}, {2, 2}, {4, 4}, {0, 0}, {0, 0}, false, false,
         {0, 5, 10, 10, 50, 277.5f, 505, 257.5f, 100, 550, 1000, 1000, 100, 325, 1000, 1000}},
        {"scaled size without columns", {1, 2}, {2, 1}, {0, 1}, {0, 0}, {2, 1}, false, false, {kUntouched, kUntouched}},
        {"destination size with one zero component", {1, 2}, {2, 1}, {2, 1}, {0, 0}, {0, 1}, false, false, {}},
        {"wholly outside", {1, 2}, {2, 1}, {2, 1}, {2, 0}, {2, 1}, false, false, {kUntouched, kUntouched}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> destination(row.expected.size(), kUntouched);
        resample_bilinear_float(row.source.data(), destination.data(), row.source_size, row.scaled, row.offset,
                                row.destination_size, row.flip_h, row.flip_v);
        EXPECT_EQ(destination, row.expected);
    }
}

TEST(ResampleBilinear, IntegersAndBytesAreTruncated)
{
    // Element 1 samples halfway: -7.5 stores -7.
    std::int32_t const ints[] = {-10, -5};
    std::int32_t int_out[4] = {};
    resample_bilinear_int(ints, int_out, {2, 1}, {4, 1}, {0, 0}, {0, 0}, false, false);
    EXPECT_EQ(std::vector<std::int32_t>(int_out, int_out + 4), (std::vector<std::int32_t>{-10, -7, -5, -5}));

    // Nine to ten: element 1 samples at 0.9, 0.1 x 254 + 0.9 x 255 = 254.9.
    std::vector<unsigned char> bytes(9, 255);
    bytes[0] = 254;
    std::vector<unsigned char> byte_out(10, 0);
    resample_bilinear_uchar(bytes.data(), byte_out.data(), {9, 1}, {10, 1}, {0, 0}, {0, 0}, false, false);
    EXPECT_EQ(byte_out[1], 254);

    std::vector<unsigned char> pixels(9 * 4, 255);
    pixels[0] = 254;
    pixels[3] = 10;
    std::vector<unsigned char> pixel_out(10 * 4, 0);
    resample_bilinear_rgba(pixels.data(), pixel_out.data(), {9, 1}, {10, 1}, {0, 0}, {0, 0}, false, false);
    EXPECT_EQ(pixel_out[4], 254);
    EXPECT_EQ(pixel_out[5], 255);
    EXPECT_EQ(pixel_out[7], 230); // 0.1 x 10 + 0.9 x 255 = 230.5
}

TEST(ResampleBilinear, SameSizeCopiesEveryType)
{
    std::mt19937 rng(3);
    int const w = 13, h = 7;
    std::vector<float> f(w * h);
    std::vector<std::int32_t> n(w * h);
    std::vector<unsigned char> b(w * h * 4);
    for (auto& v : f)
        v = float(rng() % 100000) / 7.0f;
    for (auto& v : n)
        v = int(rng() % 2000000) - 1000000;
    for (auto& v : b)
        v = static_cast<unsigned char>(rng());
    std::vector<float> f_out(f.size());
    std::vector<std::int32_t> n_out(n.size());
    std::vector<unsigned char> b_out(b.size());
    std::vector<unsigned char> u_out(b.size());
    resample_bilinear_float(f.data(), f_out.data(), {w, h}, {w, h}, {0, 0}, {0, 0}, false, false);
    resample_bilinear_int(n.data(), n_out.data(), {w, h}, {w, h}, {0, 0}, {0, 0}, false, false);
    resample_bilinear_rgba(b.data(), b_out.data(), {w, h}, {w, h}, {0, 0}, {0, 0}, false, false);
    resample_bilinear_uchar(b.data(), u_out.data(), {w * 4, h}, {w * 4, h}, {0, 0}, {0, 0}, false, false);
    EXPECT_EQ(f_out, f);
    EXPECT_EQ(n_out, n);
    EXPECT_EQ(b_out, b);
    EXPECT_EQ(u_out, b);
}

// Each byte of a pixel is resampled on its own with the pixel's weights: the
// same as resampling the four byte planes apart.
TEST(ResampleBilinear, PixelsResampleLikeTheirFourBytePlanes)
{
    std::mt19937 rng(11);
    int const sw = 9, sh = 5;
    std::vector<unsigned char> pixels(sw * sh * 4);
    for (auto& v : pixels)
        v = static_cast<unsigned char>(rng());
    C const scaled(23, 4);
    C const offset(-2, 1);
    C const destination_size(17, 6);
    std::vector<unsigned char> out(destination_size.x * destination_size.y * 4, 7);
    resample_bilinear_rgba(pixels.data(), out.data(), {sw, sh}, scaled, offset, destination_size, true, false);
    for (int c = 0; c < 4; ++c) {
        std::vector<unsigned char> plane(sw * sh);
        for (int i = 0; i < sw * sh; ++i)
            plane[i] = pixels[4 * i + c];
        std::vector<unsigned char> plane_out(destination_size.x * destination_size.y, 7);
        resample_bilinear_uchar(plane.data(), plane_out.data(), {sw, sh}, scaled, offset, destination_size, true, false);
        for (int i = 0; i < destination_size.x * destination_size.y; ++i)
            ASSERT_EQ(out[4 * i + c], plane_out[i]) << "byte " << c << " element " << i;
    }
}

// Placing a mirrored picture that hangs over the right or bottom edge shows
// the same pixels as placing it whole in a plane large enough, on every side.
TEST(ResampleBilinear, MirroredPictureClippedAtTheEdgeShowsTheSamePixelsAsUnclipped)
{
    std::mt19937 rng(17);
    C const source_size(6, 5);
    std::vector<float> source(source_size.x * source_size.y);
    for (auto& v : source)
        v = float(rng() % 1000);
    C const scaled(11, 9);
    C const destination_size(8, 7);
    C const offsets[] = {{0, 0}, {3, 2}, {-4, -3}, {-2, 4}, {5, -1}};
    for (bool flip_h : {false, true}) {
        for (bool flip_v : {false, true}) {
            // The whole scaled picture at (10, 10) of a large plane.
            C const whole_size(32, 32);
            std::vector<float> whole(whole_size.x * whole_size.y, -1.0f);
            resample_bilinear_float(source.data(), whole.data(), source_size, scaled, {10, 10}, whole_size, flip_h,
                                    flip_v);
            for (C const offset : offsets) {
                SCOPED_TRACE(::testing::Message() << "flip " << flip_h << flip_v << " offset " << offset);
                std::vector<float> clipped(destination_size.x * destination_size.y, -1.0f);
                resample_bilinear_float(source.data(), clipped.data(), source_size, scaled, offset,
                                        destination_size, flip_h, flip_v);
                for (int y = 0; y < destination_size.y; ++y)
                    for (int x = 0; x < destination_size.x; ++x) {
                        int const j = x - offset.x;
                        int const i = y - offset.y;
                        bool const inside = j >= 0 && j < scaled.x && i >= 0 && i < scaled.y;
                        float const expected = inside ? whole[(10 + i) * whole_size.x + 10 + j] : -1.0f;
                        ASSERT_EQ(clipped[y * destination_size.x + x], expected) << x << "," << y;
                    }
            }
        }
    }
}

} // namespace
