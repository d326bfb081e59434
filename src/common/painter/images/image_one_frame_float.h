#pragma once

#include <QRgb>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/painter/images/image_one_frame.h"
#include "debug/statistics_bunch.h"
#include "parameters/color_a.h"

// An accumulation frame of one float density per pixel: the painter's
// frame, the target of the brushes that count hits (the Corona brush).
// Drawing colours every pixel from its density through the colour list and
// the opacity table, scaled by the frame's mean density, and replaces the
// image's pixels.
//
// The cells carry a one-cell margin for deposits that fall just outside:
// (width + 2) x (height + 2) floats, row after row, picture cell (r, c) at
// array row r + 1, column c + 1. They are allocated on first use, not by
// Resize, so a painter that never runs a Corona stroke pays nothing for
// them; 4 bytes a cell once they exist.
//
// The painter thread draws and clears; the drawing passes are OpenMP teams
// whose results do not depend on the team size. The two mode flags may be
// written from other threads.
class ImageOneFrameFloat : public ImageOneFrame
{
public:
    ImageOneFrameFloat(int width, int height, Palette* palette);
    ~ImageOneFrameFloat() override;

    // The base part, then the new size; the cells are dropped and come back
    // zeroed on first use.
    void Resize(int width, int height) override;
    void CheckIsCleared() override {}
    // The float frame is drawn only with colouring parameters: nothing here.
    BoundingBox<int> DrawOnImage(Image* image, ImageOneFrameMixMode::Enum mode) override;
    // Colours the whole image from the densities (the mode is not used) and
    // returns the whole image's box. The image must be as wide as the frame
    // and at least as high; any other image is left alone (empty box).
    BoundingBox<int> DrawOnImageEx(Image* image, ImageOneFrameMixMode::Enum mode, bool recompute, float opacity,
                                   float alphaCurve, float paletteRange) override;
    BoundingBox<int> ComputeBoundingBox() override;
    // Writes the cells, margin included, one line a row, to the caller's
    // path; see WriteText.
    void SaveAsText(QString const& path) override;
    // The same, with the outcome: false for a relative path (never the
    // working folder) or a file that could not be written, which then keeps
    // its previous content.
    bool WriteText(QString const& path);
    // Writes the picture coloured with alpha curve a and palette range b as
    // a 16-bit RGBA file; see WriteTiff.
    void SaveToTiff(float a, float b, QString const& path) override;
    // The same, with the outcome (false as for WriteText). The colours come
    // from the palette's own list, blended between neighbours, with the
    // opacity blended between neighbouring table entries; the channels are
    // straight, not premultiplied. Like a drawing with recompute set, it
    // folds the margin and updates the mean density.
    bool WriteTiff(float alphaCurve, float paletteRange, QString const& path);
    // Zeroes the cells, margin included, and resets the mean density.
    void Clear() override;
    // The frame keeps no touched-pixel list.
    int const* GetPixelsIndices() const override { return nullptr; }

    // Rebuilds the colour list: a ramp from the colour (0xAARRGGBB) to a
    // grey that stands out from it, reshaped by the palette's curve.
    void SetBackgroundColor(QRgb colour);
    // 0.01 with anti-aliasing, 0.1 without; the cells stay.
    void ResetMeanDensity();
    // Every cell v, margin included, becomes 5 sqrt(v).
    void ApplySqrt();

    // The cells, allocated zeroed on first use; null only for a frame of no size.
    float* GetCells();
    bool HasCells() const { return mpCells != nullptr; }
    std::size_t GetCellCount() const { return std::size_t(mStride) * std::size_t(mRows); }

    int mStride = 2;
    int mRows = 2;
    float mMeanDensity = 0.1f;
    // Anti-aliasing: the picture is the interior of the cells and tiling
    // folds the margin onto the opposite edges; off, the first height rows
    // and width columns are read and nothing is folded.
    std::atomic<bool> mAntiAliasing{true};
    // Preview: with an opaque first colour every pixel is opaque.
    std::atomic<bool> mPreview{false};
    // One straight colour per palette colour.
    std::vector<ColorA8> mColors;
    // "pixels_drawn" and "timer_one_frame_draw_on_img".
    StatisticsBunch mStatistics;

private:
    // Drawing writes premultiplied 8-bit pixels; saving writes straight
    // 16-bit red, green, blue, alpha samples, four a pixel.
    template <bool Save, bool Border, bool Background>
    void DrawOnImage_Impl(ColorA8* pixels, std::uint16_t* samples, float opacity, float alphaCurve,
                          float paletteRange, bool recompute);
    // Adds the margin onto the opposite picture edges and empties it.
    void FoldMargin();

    std::unique_ptr<float[]> mpCellStorage;
    float* mpCells = nullptr;
};
