#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <vector>

#include "common/painter/layers/transform_resample.h"

namespace {

// A plane in a heap block of exactly its size, rows `stride` bytes apart, so
// that the address checker sees any read past its last row.
template <class T>
struct Plane
{
    Plane(int width_, int height_, int stride_elements)
        : width(width_)
        , height(height_)
        , stride(stride_elements * int(sizeof(T)))
        , count(std::size_t(height_) * std::size_t(stride_elements))
        , data(new T[count == 0 ? 1 : count])
    {
        std::fill(data.get(), data.get() + count, T(0));
    }

    T& at(int x, int y, int c = 0, int channels = 1) { return data[std::size_t(y) * (stride / sizeof(T)) + x * channels + c]; }
    std::vector<T> all() const { return std::vector<T>(data.get(), data.get() + count); }

    int width;
    int height;
    int stride;
    std::size_t count;
    std::unique_ptr<T[]> data;
};

TEST(TransformResample, IdentityCopiesExactly)
{
    std::mt19937 rng(1);
    int const w = 17, h = 9;
    Plane<float> f(w, h, w + 3);
    Plane<std::int32_t> n(w, h, w);
    Plane<unsigned char> b(w, h, 4 * w + 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            f.at(x, y) = float(int(rng() % 200001) - 100000) / 3.0f;
            // Integers survive the float arithmetic up to 2^24 in magnitude.
            n.at(x, y) = int(rng() % (2 * 16777216 + 1)) - 16777216;
            for (int c = 0; c < 4; ++c)
                b.at(x, y, c, 4) = static_cast<unsigned char>(rng());
        }
    n.at(0, 0) = 16777216;
    n.at(1, 0) = -16777216;

    Plane<float> f_out(w, h, w + 3);
    Plane<std::int32_t> n_out(w, h, w);
    Plane<unsigned char> b_out(w, h, 4 * w + 8);
    transform_resample_float(f_out.data.get(), w, h, f_out.stride, f.data.get(), w, h, f.stride, QTransform());
    transform_resample_int(n_out.data.get(), w, h, n_out.stride, n.data.get(), w, h, n.stride, QTransform());
    transform_resample_rgba(b_out.data.get(), w, h, b_out.stride, b.data.get(), w, h, b.stride, QTransform());
    // The padding of each row is not written either: both are 0 there.
    EXPECT_EQ(f_out.all(), f.all());
    EXPECT_EQ(n_out.all(), n.all());
    EXPECT_EQ(b_out.all(), b.all());

    auto const alloc = transform_resample_float_alloc(f.data.get(), w, h, f.stride, QTransform());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(alloc[std::size_t(y) * (w + 3) + x], f.at(x, y));
    auto const alloc_int = transform_resample_int_alloc(n.data.get(), w, h, n.stride, QTransform());
    EXPECT_EQ(std::vector<std::int32_t>(alloc_int.get(), alloc_int.get() + n.count), n.all());
}

TEST(TransformResample, HalfPixelTranslation)
{
    int const w = 5, h = 2;
    Plane<unsigned char> src(w, h, 4 * w);
    Plane<std::int32_t> ints(w, h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c)
                src.at(x, y, c, 4) = static_cast<unsigned char>(3 + x + 10 * c);
            ints.at(x, y) = -7 * x;
        }
    Plane<unsigned char> out(w, h, 4 * w);
    Plane<std::int32_t> ints_out(w, h, w);
    QTransform const half = QTransform::fromTranslate(0.5, 0.0);
    transform_resample_rgba(out.data.get(), w, h, out.stride, src.data.get(), w, h, src.stride, half);
    transform_resample_int(ints_out.data.get(), w, h, ints_out.stride, ints.data.get(), w, h, ints.stride, half);
    for (int y = 0; y < h; ++y) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.at(0, y, c, 4), 0) << "column 0 samples outside";
        EXPECT_EQ(ints_out.at(0, y), 0);
        for (int x = 1; x < w; ++x) {
            // Bytes 3 and 4 give 3: the mean is truncated, never rounded.
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out.at(x, y, c, 4), 3 + x - 1 + 10 * c) << x << "," << y;
            // -7(x - 1) and -7x average to -7x + 3.5, truncated toward zero.
            EXPECT_EQ(ints_out.at(x, y), -7 * x + 4) << x;
        }
    }
}

TEST(TransformResample, ScaleByTwoFadesPastTheLastColumn)
{
    int const w = 4, h = 3;
    Plane<float> src(w, h, w);
    Plane<std::int32_t> ints(w, h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            src.at(x, y) = float(10 * (x + 1) + 100 * y);
            ints.at(x, y) = 11 * (x + 1) + 100 * y;
        }
    int const dw = 2 * w + 2;
    Plane<float> out(dw, h, dw);
    Plane<std::int32_t> ints_out(dw, h, dw);
    QTransform const scale = QTransform::fromScale(2.0, 1.0);
    transform_resample_float(out.data.get(), dw, h, out.stride, src.data.get(), w, h, src.stride, scale);
    transform_resample_int(ints_out.data.get(), dw, h, ints_out.stride, ints.data.get(), w, h, ints.stride, scale);
    for (int y = 0; y < h; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(out.at(2 * (w - 1), y), src.at(w - 1, y));
        EXPECT_EQ(out.at(2 * w - 1, y), src.at(w - 1, y) / 2);
        EXPECT_EQ(ints_out.at(2 * (w - 1), y), ints.at(w - 1, y));
        EXPECT_EQ(ints_out.at(2 * w - 1, y), ints.at(w - 1, y) / 2); // 44 + 100y is even; 22 + 50y
        EXPECT_EQ(out.at(2 * w, y), 0.0f);
        EXPECT_EQ(out.at(2 * w + 1, y), 0.0f);
        EXPECT_EQ(out.at(1, y), (src.at(0, y) + src.at(1, y)) / 2);
    }
}

TEST(TransformResample, SingularMatrixCopiesAndQuarterTurnRotates)
{
    std::mt19937 rng(2);
    int const w = 6, h = 4;
    Plane<float> src(w, h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.at(x, y) = float(rng() % 1000);

    Plane<float> copy(w, h, w);
    transform_resample_float(copy.data.get(), w, h, copy.stride, src.data.get(), w, h, src.stride,
                             QTransform(0.0, 0.0, 0.0, 0.0, 5.0, 7.0));
    EXPECT_EQ(copy.all(), src.all());

    // (x, y) -> (h - 1 - y, x): the source turned a quarter clockwise.
    QTransform rotation;
    rotation.translate(h - 1, 0).rotate(90);
    Plane<float> turned(h, w, h);
    transform_resample_float(turned.data.get(), h, w, turned.stride, src.data.get(), w, h, src.stride, rotation);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            ASSERT_EQ(turned.at(x, y), src.at(y, h - 1 - x)) << x << "," << y;
}

TEST(TransformResample, EmptyDestinationWritesNothing)
{
    Plane<float> src(3, 3, 3);
    std::vector<float> sentinel(9, 42.0f);
    transform_resample_float(sentinel.data(), 0, 3, 12, src.data.get(), 3, 3, 12, QTransform());
    transform_resample_float(sentinel.data(), 3, 0, 12, src.data.get(), 3, 3, 12, QTransform());
    EXPECT_EQ(sentinel, std::vector<float>(9, 42.0f));
}

// Sampling the last source row and column reads only the pixels its case
// weighs: with the source in a block of exactly its size, a read of the row
// below the last would leave the block.
TEST(TransformResample, ReadsNoNeighbourPastTheLastRowOrColumn)
{
    int const w = 5, h = 4;
    Plane<unsigned char> src(w, h, 4 * w);
    Plane<float> fsrc(w, h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c)
                src.at(x, y, c, 4) = 200;
            fsrc.at(x, y) = 160.0f;
        }
    // Destination (x, y) samples (x + 0.25, y + 0.25).
    QTransform const shift = QTransform::fromTranslate(-0.25, -0.25);
    Plane<unsigned char> out(w, h, 4 * w);
    Plane<float> fout(w, h, w);
    transform_resample_rgba(out.data.get(), w, h, out.stride, src.data.get(), w, h, src.stride, shift);
    transform_resample_float(fout.data.get(), w, h, fout.stride, fsrc.data.get(), w, h, fsrc.stride, shift);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool const last_column = x == w - 1;
            bool const last_row = y == h - 1;
            // Beyond the last column or row the neighbour counts as 0.
            float const weight = (last_column ? 0.75f : 1.0f) * (last_row ? 0.75f : 1.0f);
            EXPECT_EQ(fout.at(x, y), 160.0f * weight) << x << "," << y;
            EXPECT_EQ(out.at(x, y, 0, 4), int(200.0f * weight)) << x << "," << y;
        }
}

TEST(TransformResample, AllocatingFormRejectsImpossibleSizes)
{
    float const one = 1.0f;
    EXPECT_THROW(transform_resample_float_alloc(&one, 1, -1, 4, QTransform()), std::bad_array_new_length);
    EXPECT_THROW(transform_resample_float_alloc(&one, 1, 1, -4, QTransform()), std::bad_array_new_length);
    EXPECT_THROW(transform_resample_int_alloc(nullptr, 2, 1, 4, QTransform()), std::bad_array_new_length);
    auto const empty = transform_resample_int_alloc(nullptr, 0, 0, 0, QTransform());
    EXPECT_NE(empty.get(), nullptr);
}

} // namespace
