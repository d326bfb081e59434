#pragma once

#include <cstdint>

#include "common/painter/layers/layer_bitmap.h"
#include "fluid/fluid_plane_view.h"

// A bitmap layer whose picture shows wet paint. Besides the picture it keeps,
// one value per picture pixel and without a border, the paper wetness (Flow,
// on the scale of the engine's Flow plane) and the settled-pigment amount
// (MidA, 0..3000). These two planes and the picture's colour are all the
// artwork keeps of the simulation. Only the current wet layer lives in the
// engine; the engine loads it when it becomes current and stores it back
// before another layer takes over.
//
// The plane operations come in two forms: over a raw array window whose
// top-left element is [y * stride + x], and over a plane view of an engine,
// which carries the engine's layout and element type.
class LayerFluid : public LayerBitmap
{
    Q_OBJECT

public:
    // Both planes zero. An allocation failure releases what was built and
    // passes the exception on.
    LayerFluid(int width, int height, int id);
    ~LayerFluid() override;

    // Picture and both planes scaled as the bitmap picture is: the old area
    // without oldMargin lands on width x height inside newMargin.
    void Resize(int width, int height, bool scale, int oldMargin, int newMargin) override;
    // The bitmap merge; a visible wet layer also merges its planes, weighted
    // by both opacities, and this layer's opacity becomes 1.
    void MergeFrom(Layer* other) override;
    void CopyFrom(Layer* other) override;
    LayerType::Enum GetType() const override;
    void Clear() override;

    // The planes' size, that of the picture.
    int GetWidth() const { return mPlaneWidth; }
    int GetHeight() const { return mPlaneHeight; }

    void ClearFlow();
    void ClearMidA();

    void SetFlowFrom(std::int32_t const* src, int x, int y, int stride);
    void SetMidAFrom(float const* src, int x, int y, int stride);
    void CopyFlowTo(std::int32_t* dst, int x, int y, int stride) const;
    void CopyMidATo(float* dst, int x, int y, int stride) const;
    // The picture's colour, un-premultiplied, into three colour planes.
    void CopyColorTo(float* r, float* g, float* b, int x, int y, int stride) const;
    // Adds MidA weighted by visibility and opacity; nothing at weight 0.
    void AddMidATo(float* dst, int x, int y, int stride) const;

    // The same over the canvas cells of an engine's planes.
    void SetFlowFrom(FluidPlaneView const& src);
    void SetMidAFrom(FluidPlaneView const& src);
    void CopyFlowTo(FluidPlaneView const& dst) const;
    void CopyMidATo(FluidPlaneView const& dst) const;
    void CopyColorTo(FluidPlaneView const& r, FluidPlaneView const& g, FluidPlaneView const& b) const;
    void AddMidATo(FluidPlaneView const& dst) const;

    // MidA from the picture's alpha: the amount whose opacity matches it.
    void SetMidAFromImageAlpha();

    // The weight of this layer's pigment as other layers see it.
    float GetPigmentWeight() const;

    std::int32_t* mpFlow = nullptr;
    float* mpMidA = nullptr;

private:
    int mPlaneWidth = 0;
    int mPlaneHeight = 0;

    // The planes as views of the layer's own size, without a border.
    FluidPlaneView FlowView() const;
    FluidPlaneView MidAView() const;
};
