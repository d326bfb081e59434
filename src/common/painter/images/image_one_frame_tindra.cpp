#include "common/painter/images/image_one_frame_tindra.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

#include <mutex>

#include "common/painter/images/image.h"
#include "parameters/parallel_chunks.h"

namespace {

// Below this many entries one thread composes.
constexpr int PARALLEL_FROM = 1000;
constexpr int ENTRIES_PER_PIECE = 256;

// Guards the look again at a pixel listed twice.
std::mutex duplicates;

BoundingBox<int> empty_box()
{
    return BoundingBox<int>(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
}

unsigned char truncated_byte(float v)
{
    return static_cast<unsigned char>(int(v));
}

} // namespace

ImageOneFrameTindra::ImageOneFrameTindra(int width, int height, Palette* palette)
    : ImageOneFrame(width, height, palette)
{
    Resize(width, height);
    for (int r = 0; r < KERNEL_SIZE; ++r) {
        for (int c = 0; c < KERNEL_SIZE; ++c) {
            float const a = float(31 - c), b = float(31 - r);
            int const t = int((1.0f - 0.025f * std::sqrt(a * a + b * b)) * 64.0f);
            mKernel[r][c] = std::max(1, t);
        }
    }
}

ImageOneFrameTindra::~ImageOneFrameTindra() = default;

void ImageOneFrameTindra::Resize(int width, int height)
{
    std::int64_t const cells = std::int64_t(width) * std::int64_t(height);
    if (width < 0 || height < 0 || cells > INT_MAX)
        throw std::bad_array_new_length();
    std::unique_ptr<int[]> data(new int[std::size_t(cells)]());
    std::unique_ptr<int[]> list(new int[LIST_CAPACITY]());
    std::unique_ptr<int[][4]> sums(new int[LIST_CAPACITY][4]());
    ImageOneFrame::Resize(width, height);
    mpPixelData = std::move(data);
    mpPixelList = std::move(list);
    mpColorSums = std::move(sums);
}

void ImageOneFrameTindra::Clear()
{
    std::fill(mpPixelData.get(), mpPixelData.get() + std::size_t(mWidth) * std::size_t(mHeight), 0);
}

BoundingBox<int> ImageOneFrameTindra::DrawOnImageEx(Image* image, ImageOneFrameMixMode::Enum mode, bool, float,
                                                    float, float)
{
    return DrawOnImage(image, mode);
}

void ImageOneFrameTindra::ComposeEntry(int entry, unsigned char* pixels, ImageOneFrameMixMode::Enum mode,
                                       BoundingBox<int>& box)
{
    int const u = mpPixelList[entry];
    if (u < 0)
        return;
    unsigned char* const px = pixels + std::size_t(u) * 4;
    float const V = !mFill ? 128.0f : (mSmooth ? 100.0f : 1.0f);

    float G;
    float s[3];
    if (mDrawMode == 2) {
        int counter = mpPixelData[u];
        if (counter == 0) {
            // Listed twice: the earlier entry composed it already, and a
            // second pass would darken it again in mix mode 2.
            bool duplicate = false;
            {
                std::lock_guard<std::mutex> lock(duplicates);
                counter = mpPixelData[u];
                if (counter == 0) {
                    mpPixelList[entry] = -1;
                    duplicate = true;
                }
            }
            if (duplicate)
                return;
        }
        G = float(counter);
        s[0] = mColor[0];
        s[1] = mColor[1];
        s[2] = mColor[2];
    } else {
        int const* const sums = mpColorSums[entry];
        G = float(sums[0]);
        float const d = G > 0.0f ? G : 1.0f;
        s[2] = float(sums[1]) / d;
        s[1] = float(sums[2]) / d;
        s[0] = float(sums[3]) / d;
    }

    float const D = G * (float(mIntensity) / V);
    float const K = float(px[3]) * 0.003921569f;
    float w, A, B, R, T;
    int alpha;
    if (D > 4294966272.0f) {
        w = 1.0f, A = 0.0f, B = 1.0f, R = 1.0f, alpha = 255, T = 6871.9458f;
    } else {
        std::uint32_t const L = std::uint32_t(D);
        T = float(double(L) * 0.0000016);
        std::uint32_t const k = L / 32;
        if (k < std::uint32_t(OPACITY_TABLE_SIZE)) {
            w = mpOpacityTable[k];
            A = 1.0f - w;
            B = K * A + w;
            alpha = int(B * 255.0f);
            R = 1.0f / B;
        } else {
            w = 1.0f, A = 0.0f, B = 1.0f, R = 1.0f, alpha = 255;
        }
    }

    switch (mode) {
    case ImageOneFrameMixMode::NORMAL:
        for (int c = 0; c < 3; ++c)
            px[c] = truncated_byte(s[c] * w + float(px[c]) * A);
        break;
    case ImageOneFrameMixMode::ADDITIVE:
        for (int c = 0; c < 3; ++c)
            px[c] = truncated_byte(std::min(255.0f, float(int(std::max(s[c], 10.0f) * T + float(px[c])))));
        break;
    case ImageOneFrameMixMode::DARKEN: {
        float out[3];
        if (K > 0.0f) {
            float const f = 254.99998f / float(px[3]);
            for (int c = 0; c < 3; ++c) {
                float const d = std::min(255.0f, float(px[c]) * f);
                float const m = std::min(s[c], d);
                out[c] = (d * K * A + m * w) * R;
            }
        } else {
            bool const black = px[0] == 0 && px[1] == 0 && px[2] == 0;
            for (int c = 0; c < 3; ++c)
                out[c] = black ? s[c] : float(px[c]);
        }
        for (int c = 0; c < 3; ++c) {
            int const v = int(float(int(out[c] - T * 100.0f)) * B);
            px[c] = truncated_byte(float(std::min(255, std::max(0, v))));
        }
        break;
    }
    default:
        px[0] = px[1] = px[2] = 0;
        break;
    }
    px[3] = static_cast<unsigned char>(std::min(255, std::max(0, alpha)));
    mpPixelData[u] = 0;
    box.Add(u % mWidth, u / mWidth);
}

BoundingBox<int> ImageOneFrameTindra::DrawOnImage(Image* image, ImageOneFrameMixMode::Enum mode)
{
    auto const start = std::chrono::steady_clock::now();
    BoundingBox<int> box = empty_box();
    int const count = std::min(mPixelsIndicesCount, LIST_CAPACITY);
    int const pixelCount = mWidth * mHeight;
    if (!image || !image->mpPixels || image->mWidth != mWidth || image->mHeight != mHeight)
        return box;

    if (mIntensity < 1) {
        for (int i = 1; i < count; ++i) {
            int const u = mpPixelList[i];
            if (u < 0 || u >= pixelCount)
                continue;
            mpPixelData[u] = 0;
            box.Add(u % mWidth, u / mWidth);
        }
    } else {
        unsigned char* const pixels = reinterpret_cast<unsigned char*>(image->mpPixels);
        int const entries = count - 1;
        // Pieces of entries on a team leased from the thread budget, their
        // boxes joined as they end (a union: the order does not matter).
        std::mutex joining;
        parallel_chunks(entries, ENTRIES_PER_PIECE, PARALLEL_FROM, [&](int first, int end) {
            BoundingBox<int> own = empty_box();
            for (int i = 1 + first; i < 1 + end; ++i) {
                if (mpPixelList[i] < pixelCount)
                    ComposeEntry(i, pixels, mode, own);
            }
            std::lock_guard<std::mutex> lock(joining);
            box.Add(own);
        });
    }

    if (!box.IsEmpty()) {
        box = BoundingBox<int>(std::max(0, box.x0 - 10), std::max(0, box.y0 - 10), std::min(image->mWidth - 1, box.x1 + 10),
                               std::min(image->mHeight - 1, box.y1 + 10));
    }
    image->Update(box);
    std::chrono::duration<float> const elapsed = std::chrono::steady_clock::now() - start;
    mStatistics.Add("timer_one_frame_draw_on_img", elapsed.count());
    return box;
}

BoundingBox<int> ImageOneFrameTindra::ComputeBoundingBox()
{
    BoundingBox<int> box = empty_box();
    int const count = std::min(mPixelsIndicesCount, LIST_CAPACITY);
    for (int i = 1; i < count; ++i) {
        int const u = mpPixelList[i];
        if (u >= 0)
            box.Add(u % mWidth, u / mWidth);
    }
    return BoundingBox<int>(box.x0 - 10, box.y0 - 10, box.x1 + 10, box.y1 + 10);
}

void ImageOneFrameTindra::SaveAsText(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            if (x > 0)
                out << ' ';
            out << unsigned(mpPixelData[std::size_t(y) * mWidth + x]);
        }
        out << '\n';
    }
}
