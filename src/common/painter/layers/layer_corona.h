#pragma once

#include <atomic>
#include <memory>

#include "common/painter/layers/layer_bitmap.h"
#include "parameters/owner_alive.h"

class CoronaFields;
class Image;

// A bitmap layer whose picture is generated from its own Corona field set:
// the Corona painting thread simulates the set into the picture and applies
// the effects. The layer counts the iterations spent on the picture, keeps
// three marks of what a change made stale, and a tint overlay of its own
// size built from the set's tint settings.
//
// The marks and the iteration count are atomics: the layer's thread, the
// field editor and the repaint driver write them without a lock.
class LayerCorona : public LayerBitmap
{
    Q_OBJECT

public:
    // A random field layout for the canvas; all three marks set.
    LayerCorona(int width, int height, int id);
    ~LayerCorona() override;

    // The bitmap upkeep, then the tint overlay when it is stale.
    void Update() override;
    // The fields follow the canvas; the picture is cleared, not resampled,
    // since it must be simulated again anyway.
    void Resize(int width, int height, bool scale, int oldBorder, int newBorder) override;
    // Parameters and pixels only: the field set stays this layer's own.
    void CopyFrom(Layer* other) override;
    LayerType::Enum GetType() const override;
    void Clear() override;

    // The field set and palette settings of other, for a duplicate.
    void CopyFieldsFrom(LayerCorona const& other);
    // Rebuilds the tint overlay from the set's tint settings.
    void UpdateTintImage();

    std::unique_ptr<CoronaFields> mpCoronaFields;
    std::atomic<int> mIterations{0};
    // The picture must be simulated again.
    std::atomic<bool> mNeedsRedraw{true};
    // Opacity, glow, blur or tint must be applied again.
    std::atomic<bool> mNeedsEffects{true};
    // The tint overlay must be rebuilt; Update consumes it.
    std::atomic<bool> mNeedsTint{true};
    std::unique_ptr<Image> mpTintImage;

private:
    void RegisterListeners();

    OwnerAlive<LayerCorona> mAlive{this};
};
