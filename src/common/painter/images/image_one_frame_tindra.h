#pragma once

#include <memory>

#include "common/painter/images/image_one_frame.h"
#include "debug/statistics_bunch.h"

// The accumulation frame of the Tindra brush: for one chunk of a stroke it
// collects which pixels the string polygons touched and how much, then
// composes that coverage onto an 8-bit image in one pass over the touched
// pixels. The brush writes the buffers directly.
class ImageOneFrameTindra : public ImageOneFrame
{
public:
    // Entries of the touched-pixel list and of the colour sums.
    static constexpr int LIST_CAPACITY = 2100000;
    static constexpr int KERNEL_SIZE = 64;

    ImageOneFrameTindra(int width, int height, Palette* palette = nullptr);
    ~ImageOneFrameTindra() override;

    void Resize(int width, int height) override;
    void CheckIsCleared() override {}
    BoundingBox<int> DrawOnImage(Image* image, ImageOneFrameMixMode::Enum mode) override;
    // The further options are not used.
    BoundingBox<int> DrawOnImageEx(Image* image, ImageOneFrameMixMode::Enum mode, bool recompute, float opacity,
                                   float alphaCurve, float paletteRange) override;
    // The listed pixels grown by 10 on every side, not clamped.
    BoundingBox<int> ComputeBoundingBox() override;
    // mPixelData as text, a line per row.
    void SaveAsText(QString const& path) override;
    void SaveToTiff(float, float, QString const&) override {}
    void Clear() override;
    int const* GetPixelsIndices() const override { return mpPixelList.get(); }

    // Density scale; below 1 the composition only clears.
    int mIntensity = 1;
    bool mFill = false;
    bool mSmooth = false;
    // The source colour of draw mode 2 in pixel byte order (blue, green, red).
    unsigned char mColor[3] = {0, 0, 0};
    // Draw mode 2: density counters; draw mode 1: the pixel's list entry.
    std::unique_ptr<int[]> mpPixelData;
    // Pixel numbers y * width + x; entry 0 unused.
    std::unique_ptr<int[]> mpPixelList;
    // Draw mode 1, per list entry: weight, weighted red, green, blue.
    std::unique_ptr<int[][4]> mpColorSums;
    int mKernel[KERNEL_SIZE][KERNEL_SIZE];

    StatisticsBunch mStatistics;

private:
    void ComposeEntry(int entry, unsigned char* pixels, ImageOneFrameMixMode::Enum mode, BoundingBox<int>& box);
};
