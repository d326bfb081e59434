#pragma once

#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"

#include <vector>

// A frame that keeps only a touched-pixel list, given by the test.
class TestFrame : public ImageOneFrame
{
public:
    TestFrame(int width, int height, Palette* palette = nullptr)
        : ImageOneFrame(width, height, palette)
    {
        Resize(width, height);
    }

    // Entries after the sentinel.
    void SetList(std::vector<int> const& entries)
    {
        mList.assign(1, 0);
        mList.insert(mList.end(), entries.begin(), entries.end());
        mPixelsIndicesCount = static_cast<int>(mList.size());
    }

    void CheckIsCleared() override {}
    BoundingBox<int> DrawOnImage(Image*, ImageOneFrameMixMode::Enum) override { return {}; }
    BoundingBox<int> DrawOnImageEx(Image*, ImageOneFrameMixMode::Enum, bool, float, float, float) override { return {}; }
    BoundingBox<int> ComputeBoundingBox() override { return {}; }
    void SaveAsText(QString const&) override {}
    void SaveToTiff(float, float, QString const&) override {}
    void Clear() override { mList.assign(1, 0); }
    int const* GetPixelsIndices() const override { return mList.data(); }

    std::vector<int> mList = std::vector<int>(1, 0);
};
