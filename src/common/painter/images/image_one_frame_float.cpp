#include "common/painter/images/image_one_frame_float.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "common/core/color_qt.h"
#include "common/core/gradient.h"
#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/images/tiff_writer.h"
#include "debug/debug_log.h"
#include "parameters/parallel_chunks.h"

namespace {

// The cells of a frame of this size; bad_array_new_length for a negative one.
std::size_t float_frame_cell_count(int width, int height)
{
    long long const n = (static_cast<long long>(width) + 2) * (static_cast<long long>(height) + 2);
    if (width < -2 || height < -2 || n < 0)
        throw std::bad_array_new_length();
    return std::size_t(n);
}

// The table index of the opacity ramp at curve c (cubed first).
struct AlphaRamp
{
    float scale = 0;
    float offset = 0;
};

AlphaRamp float_frame_alpha_ramp(float curve)
{
    constexpr double kScale = 1732.84375;
    constexpr double kOffset = 55451;
    double const g = double(curve) * double(curve) * double(curve);
    AlphaRamp r;
    if (g < 0.5) {
        r.scale = float(std::clamp(g * 3465.6875, 0.0, kScale));
    } else {
        r.scale = float(std::clamp(kScale - (g - 0.5) * 2 * kScale, 0.0, kScale));
        r.offset = float(std::clamp((g - 0.5) * 2 * kOffset, 0.0, kOffset));
    }
    return r;
}

} // namespace

ImageOneFrameFloat::ImageOneFrameFloat(int width, int height, Palette* palette)
    : ImageOneFrame(width, height, palette)
{
    ImageOneFrameFloat::Resize(width, height);
    mColors.assign(palette ? palette->mColors.size() : std::size_t(Palette::COLOR_COUNT), ColorA8(0, 0, 0, 0));
    SetBackgroundColor(qRgba(0, 0, 0, 255));
}

ImageOneFrameFloat::~ImageOneFrameFloat() = default;

void ImageOneFrameFloat::Resize(int width, int height)
{
    float_frame_cell_count(width, height);
    ImageOneFrame::Resize(width, height);
    mStride = width + 2;
    mRows = height + 2;
    mpCellStorage.reset();
    mpCells = nullptr;
}

float* ImageOneFrameFloat::GetCells()
{
    if (!mpCells && GetCellCount() > 0) {
        mpCellStorage.reset(new float[GetCellCount()]());
        mpCells = mpCellStorage.get();
    }
    return mpCells;
}

void ImageOneFrameFloat::Clear()
{
    if (mpCells)
        std::fill(mpCells, mpCells + GetCellCount(), 0.0f);
    ResetMeanDensity();
}

void ImageOneFrameFloat::ResetMeanDensity()
{
    mMeanDensity = mAntiAliasing ? 0.01f : 0.1f;
}

void ImageOneFrameFloat::ApplySqrt()
{
    if (!mpCells)
        return; // 5 sqrt(0) is 0
    std::size_t const n = GetCellCount();
    for (std::size_t i = 0; i < n; ++i)
        mpCells[i] = float(5.0 * std::sqrt(double(mpCells[i])));
}

BoundingBox<int> ImageOneFrameFloat::DrawOnImage(Image*, ImageOneFrameMixMode::Enum)
{
    return BoundingBox<int>();
}

BoundingBox<int> ImageOneFrameFloat::ComputeBoundingBox()
{
    return BoundingBox<int>();
}

void ImageOneFrameFloat::FoldMargin()
{
    int const s = mStride, h = mHeight, w = mWidth;
    float* const v = mpCells;
    for (int c = 0; c < s; ++c) {
        v[s + c] += v[(h + 1) * s + c];
        v[(h + 1) * s + c] = 0;
        v[h * s + c] += v[c];
        v[c] = 0;
    }
    for (int start = 0; start <= (h + 1) * s; start += s) {
        v[start + w] += v[start];
        v[start] = 0;
        v[start + 1] += v[start + w + 1];
        v[start + w + 1] = 0;
    }
}

BoundingBox<int> ImageOneFrameFloat::DrawOnImageEx(Image* image, ImageOneFrameMixMode::Enum, bool recompute,
                                                   float opacity, float alphaCurve, float paletteRange)
{
    if (!image || !image->mpPixels || image->mWidth != mWidth || image->mHeight < mHeight || mWidth <= 0
        || mHeight <= 0 || !GetCells())
        return BoundingBox<int>();
    bool const border = mAntiAliasing;
    bool const background = mPreview;
    ColorA8* const pixels = image->mpPixels;
    if (border && background)
        DrawOnImage_Impl<false, true, true>(pixels, nullptr, opacity, alphaCurve, paletteRange, recompute);
    else if (border)
        DrawOnImage_Impl<false, true, false>(pixels, nullptr, opacity, alphaCurve, paletteRange, recompute);
    else if (background)
        DrawOnImage_Impl<false, false, true>(pixels, nullptr, opacity, alphaCurve, paletteRange, recompute);
    else
        DrawOnImage_Impl<false, false, false>(pixels, nullptr, opacity, alphaCurve, paletteRange, recompute);
    BoundingBox<int> const whole{0, 0, image->mWidth - 1, image->mHeight - 1};
    image->Update(whole);
    return whole;
}

namespace {

// Rows per piece of the parallel passes over the frame: a few thousand
// cells each, enough to pay for handing a piece out.
constexpr int kRowsPerPiece = 4;

} // namespace

template <bool Save, bool Border, bool Background>
void ImageOneFrameFloat::DrawOnImage_Impl(ColorA8* pixels, std::uint16_t* samples, float opacity, float alphaCurve,
                                          float paletteRange, bool recompute)
{
    auto const start = std::chrono::steady_clock::now();
    if (Border && mTiling)
        FoldMargin();
    int const w = mWidth, h = mHeight, stride = mStride;
    float const* const cells = mpCells + (Border ? stride + 1 : 0);
    // Per-row sums added up in row order afterwards: the same bits for any
    // team size. A density that is negative or not a number counts as 0.
    std::vector<double> rowSum(std::size_t(h), 0.0);
    std::vector<int> rowCount(std::size_t(h), 0);
    if (recompute) {
        parallel_chunks(h, kRowsPerPiece, kRowsPerPiece, [&](int first, int end) {
            for (int r = first; r < end; ++r) {
                double sum = 0;
                float const* row = cells + std::size_t(r) * std::size_t(stride);
                for (int c = 0; c < w; ++c)
                    sum += row[c] > 0.0f ? double(row[c]) : 0.0;
                rowSum[std::size_t(r)] = sum;
            }
        });
        double total = 0;
        for (double const s : rowSum)
            total += s;
        mMeanDensity = float(total / (double(w) * double(h)));
    }

    double const m = mMeanDensity;
    double const hi = 300.0 * m, lo = 8.0 * m;
    float const t = float((hi - lo) * double(paletteRange) * double(paletteRange) * double(paletteRange) + lo);
    float const o = std::clamp(t, float(std::min(lo, hi)), float(std::max(lo, hi)));
    float paletteScale = o != 0.0f ? 3199.0f / o : 0.1f;
    if (!std::isfinite(paletteScale))
        paletteScale = 0.1f;
    // Saving reads the palette's own colours and blends two neighbours, so
    // it needs a list of at least two (checked by the caller).
    std::vector<ColorA8> const& list = Save && mpPalette && mpPalette->mColors.size() >= 2 ? mpPalette->mColors
                                                                                           : mColors;
    float const last = float(std::max<std::size_t>(list.size(), 1) - 1);
    float const maxIndex = std::min(3199.0f, last);
    AlphaRamp const ramp = float_frame_alpha_ramp(alphaCurve);
    float const* const table = mpOpacityTable;
    ColorA8 const* const colours = list.data();
    bool const opaque = Background && !list.empty() && list[0].a == 255;
    float const alphaFactor = (Save ? 65535.0f : 255.0f) * opacity;

    std::fill(rowSum.begin(), rowSum.end(), 0.0);
    parallel_chunks(h, kRowsPerPiece, kRowsPerPiece, [&](int first, int end) {
        for (int r = first; r < end; ++r) {
            float const* row = cells + std::size_t(r) * std::size_t(stride);
            ColorA8* out = Save ? nullptr : pixels + std::size_t(r) * std::size_t(w);
            // The sample: every 32nd cell of the block, counting across rows.
            long long const first = std::size_t(r) * std::size_t(w);
            int c0 = int((32 - first % 32) % 32);
            double sum = 0;
            int count = 0;
            for (int c = c0; c < w; c += 32) {
                sum += row[c] > 0.0f ? double(row[c]) : 0.0;
                ++count;
            }
            rowSum[std::size_t(r)] = sum;
            rowCount[std::size_t(r)] = count;
            for (int c = 0; c < w; ++c) {
                float const d = row[c] > 0.0f ? row[c] : 0.0f;
                float const p = std::min(d * paletteScale, maxIndex);
                if constexpr (Save) {
                    // The top of the list is reached with the upper neighbour at
                    // full weight, so a full cell takes the last colour.
                    int const i = std::min(int(p), int(last) - 1);
                    float const f = p - float(i);
                    ColorA8 const lo = colours[i], hi = colours[i + 1];
                    float const index = std::min(p * ramp.scale + ramp.offset, 99998.0f);
                    int const k = int(index);
                    float const alpha = table[k] + (table[k + 1] - table[k]) * (index - float(k));
                    auto channel = [f](unsigned char a, unsigned char b) {
                        float const v = float(a) + (float(b) - float(a)) * f;
                        return static_cast<std::uint16_t>(std::clamp(v * 257.0f, 0.0f, 65535.0f));
                    };
                    std::uint16_t* s = samples + (std::size_t(r) * std::size_t(w) + std::size_t(c)) * 4;
                    s[0] = channel(lo.r, hi.r);
                    s[1] = channel(lo.g, hi.g);
                    s[2] = channel(lo.b, hi.b);
                    s[3] = static_cast<std::uint16_t>(std::clamp(alpha * alphaFactor, 0.0f, 65535.0f));
                    continue;
                }
                ColorA8 const colour = colours[int(p)];
                int a;
                if (opaque) {
                    a = 255;
                } else {
                    int const index = int(std::min(p * ramp.scale + ramp.offset, 99998.0f));
                    a = int(table[index] * alphaFactor) & 255;
                }
                float const fa = float(a);
                float const k = fa * 0.003921569f;
                auto channel = [&](unsigned char v) {
                    return static_cast<unsigned char>(int(std::min(float(v) * k + 0.5f, fa)));
                };
                out[c] = ColorA8(channel(colour.b), channel(colour.g), channel(colour.r), static_cast<unsigned char>(a));
            }
        }
    });
    double sampleSum = 0;
    long long sampleCount = 0;
    for (int r = 0; r < h; ++r) {
        sampleSum += rowSum[std::size_t(r)];
        sampleCount += rowCount[std::size_t(r)];
    }
    if (sampleCount > 0)
        mMeanDensity = float(sampleSum / double(sampleCount));
    // The frame keeps no touched list: the pixels drawn, not divided by 0.
    int const touched = mPixelsIndicesCount - 1;
    mStatistics.Add("pixels_drawn", float(double(w) * double(h) / double(std::max(touched, 1))));
    std::chrono::duration<float> const elapsed = std::chrono::steady_clock::now() - start;
    mStatistics.Add("timer_one_frame_draw_on_img", elapsed.count());
}

void ImageOneFrameFloat::SetBackgroundColor(QRgb colour)
{
    int const r = qRed(colour), g = qGreen(colour), b = qBlue(colour), a = qAlpha(colour);
    DBG_LINE(QString("bgColor:(%1,%2,%3,%4)").arg(r, 3).arg(g, 3).arg(b, 3).arg(a, 3));
    Gradient gradient(QColor(0, 0, 0, 0));
    gradient.SetColor(0, QColor(r, g, b, a));
    gradient.SetColor(8, QColor(r + g + b < 387 ? "#b0b0b0" : "#505050"));
    for (int i = 1; i < 8; ++i)
        gradient.SetColorActive(i, false);
    int const n = int(mColors.size());
    if (n <= 0)
        return;
    QImage row(n, 1, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    gradient.Draw(&row, false);
    for (int i = 0; i < n; ++i) {
        QRgb const p = row.pixel(i, 0);
        mColors[std::size_t(i)] = ColorA8((unsigned char)qBlue(p), (unsigned char)qGreen(p), (unsigned char)qRed(p),
                                          (unsigned char)qAlpha(p));
    }
    if (mpPalette)
        mpPalette->ApplyNonlinearity(mColors);
}

void ImageOneFrameFloat::SaveAsText(QString const& path)
{
    if (!WriteText(path))
        DBG_LINE(QString("The frame could not be written to '%1'.").arg(path));
}

bool ImageOneFrameFloat::WriteText(QString const& path)
{
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    {
        QTextStream out(&file);
        float const* const cells = mpCells;
        for (int r = 0; r < mRows; ++r) {
            for (int c = 0; c < mStride; ++c) {
                if (c > 0)
                    out << ' ';
                out << (cells ? cells[std::size_t(r) * std::size_t(mStride) + std::size_t(c)] : 0.0f);
            }
            out << '\n';
        }
        out.flush();
        if (out.status() != QTextStream::Ok)
            return false;
    }
    return file.commit();
}

void ImageOneFrameFloat::SaveToTiff(float a, float b, QString const& path)
{
    if (!WriteTiff(a, b, path))
        DBG_LINE(QString("The frame could not be written to '%1'.").arg(path));
}

bool ImageOneFrameFloat::WriteTiff(float alphaCurve, float paletteRange, QString const& path)
{
    // Refused before colouring: the colouring folds the margin and sets the mean.
    if (path.isEmpty() || QFileInfo(path).isRelative() || mWidth <= 0 || mHeight <= 0 || !GetCells())
        return false;
    if ((mpPalette ? std::max(mpPalette->mColors.size(), mColors.size()) : mColors.size()) < 2)
        return false;
    std::vector<std::uint16_t> samples(std::size_t(mWidth) * std::size_t(mHeight) * 4);
    if (mAntiAliasing)
        DrawOnImage_Impl<true, true, false>(nullptr, samples.data(), 1.0f, alphaCurve, paletteRange, true);
    else
        DrawOnImage_Impl<true, false, false>(nullptr, samples.data(), 1.0f, alphaCurve, paletteRange, true);
    return write_tiff_rgba16(path, mWidth, mHeight, samples.data());
}
