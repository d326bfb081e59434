#include "undo/action_brush_stroke_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "common/painter/images/pixel_diff_codec.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "parameters/singleton.h"
#include "undo/memory_manager.h"

namespace {

ActionBrushStrokeBitmap_Snapshot& snapshot()
{
    return Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance();
}

BoundingBox<int> image_box(Image const& image)
{
    return BoundingBox<int>(0, 0, image.mWidth - 1, int(image.mCount / std::max(1, image.mWidth)) - 1);
}

void release(std::vector<unsigned char>& bytes) { std::vector<unsigned char>().swap(bytes); }

} // namespace

void ActionBrushStrokeBitmap_Snapshot::Resize(int width, int height) { mImage.Resize(width, height); }

void ActionBrushStrokeBitmap_Snapshot::CopyBBoxFrom(Image const* layer, BoundingBox<int> const& box)
{
    if (!layer || layer->mWidth != mImage.mWidth || layer->mCount != mImage.mCount)
        return;
    mImage.CopyBBoxFrom(*layer, box.Intersected(image_box(mImage)));
}

void ActionBrushStrokeBitmap_Snapshot::CopyFrom(Image const* layer)
{
    if (!layer)
        return;
    if (layer->mWidth != mImage.mWidth || layer->mCount != mImage.mCount)
        mImage.Resize(layer->mWidth, layer->mCount / std::max(1, layer->mWidth));
    mImage.CopyFrom(*layer);
}

ActionBrushStrokeBitmap::ActionBrushStrokeBitmap(int layerId, LayerManager* manager, int kind,
                                                 std::vector<ColorA8> const& colors)
    : Action(ActionType::ACTION_BRUSH_STROKE_BITMAP)
    , mpLayerManager(manager)
    , mLayerId(layerId)
    , mColors(colors)
    , mKind(kind)
{
    mOpenForMerging = true;
}

bool ActionBrushStrokeBitmap::IsValid() const { return !mBBox.IsEmpty(); }

void ActionBrushStrokeBitmap::AddBBox(BoundingBox<int> box)
{
    if (box.IsEmpty())
        return;
    if (mBBox.IsEmpty())
        mBBox = box;
    else
        mBBox.Add(box);
}

bool ActionBrushStrokeBitmap::ChangesAnything() const
{
    if (mIsPlain)
        return std::any_of(mMagnitudes.begin(), mMagnitudes.end(), [](unsigned char m) { return m != 0; });
    // The reference value is zero, and a literal segment never holds it, so
    // any literal segment is a change.
    for (std::size_t p = 4; p + 5 <= mRuns.size();) {
        if (mRuns[p] != 0)
            return true;
        p += 5;
    }
    return false;
}

bool ActionBrushStrokeBitmap::IsMergableWith(Action* other)
{
    auto* const newer = dynamic_cast<ActionBrushStrokeBitmap*>(other);
    return newer && newer->mLayerId == mLayerId && !newer->ChangesAnything();
}

void ActionBrushStrokeBitmap::Finish()
{
    for (;;) {
        try {
            FinishOnce();
            return;
        } catch (std::bad_alloc const&) {
            release(mMagnitudes);
            release(mSigns);
            release(mRuns);
            if (!MemoryManager::GetInstance()->FreeMemory())
                throw;
        }
    }
}

void ActionBrushStrokeBitmap::FinishOnce()
{
    mMagnitudes.clear();
    mSigns.clear();
    mRuns.clear();
    if (mBBox.IsEmpty())
        return;
    auto* const layer = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayer(mLayerId)) : nullptr;
    if (!layer || !layer->mpImage)
        throw std::runtime_error("The layer of the bitmap stroke no longer exists.");
    Image const& after = *layer->mpImage;
    Image const& before = snapshot().mImage;
    if (before.mWidth != after.mWidth || before.mCount != after.mCount)
        throw std::runtime_error("The bitmap undo snapshot does not match the layer.");
    mBBox = mBBox.Intersected(image_box(after));
    if (mBBox.IsEmpty())
        return;
    auto const* b = reinterpret_cast<unsigned char const*>(before.mpPixels);
    auto const* a = reinterpret_cast<unsigned char const*>(after.mpPixels);
    encode_pixels_diff_signs(b, a, after.mWidth, mBBox, mSigns);
    // N / 2 + 8 bytes: for an odd N the codec leaves one more zero byte.
    std::size_t const signBytes = std::size_t(mBBox.Width()) * std::size_t(mBBox.Height()) / 2 + 8;
    if (mSigns.size() > signBytes)
        mSigns.resize(signBytes);
    // In 64 bits: a box of more than half a billion pixels would overflow an int.
    std::int64_t const raw = std::int64_t(4) * mBBox.Width() * mBBox.Height();
    if (raw > std::int64_t(INT32_MAX))
        throw std::bad_alloc();
    encode_pixels_runs(mReferenceValue, int(raw), mRuns, b, a, after.mWidth, &mBBox);
    if (raw < std::int64_t(mRuns.size())) {
        release(mRuns);
        mIsPlain = true;
        encode_pixels_diff(b, a, after.mWidth, mBBox, mMagnitudes, mSigns);
        if (mSigns.size() > signBytes)
            mSigns.resize(signBytes);
    } else {
        release(mMagnitudes);
        mIsPlain = false;
    }
}

void ActionBrushStrokeBitmap::Apply(bool undo)
{
    auto* const layer = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayer(mLayerId)) : nullptr;
    if (!layer || !layer->mpImage || mBBox.IsEmpty())
        return;
    Image& image = *layer->mpImage;
    apply_pixels_diff(reinterpret_cast<unsigned char*>(image.mpPixels), image.mWidth, mBBox, mSigns,
                      mIsPlain ? mMagnitudes : mRuns, !mIsPlain,
                      undo ? PixelsDiffDirection::TowardsBefore : PixelsDiffDirection::TowardsAfter);
    image.Update(mBBox);
    snapshot().CopyFrom(&image);
    mpLayerManager->SelectLayer(mLayerId, true);
}

void ActionBrushStrokeBitmap::Undo() { Apply(true); }

void ActionBrushStrokeBitmap::Redo() { Apply(false); }
