#pragma once

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter_rig.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/layer_fluid.h"
#include "common/painter/images/image.h"
#include "undo/actions.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// A painter whose fluid undo step fails as a shortage of memory would.
class FailingPainter : public TestPainter
{
public:
    void ActionFluidEnd() override
    {
        if (mFail)
            throw std::bad_alloc();
        TestPainter::ActionFluidEnd();
    }
    bool mFail = false;
};

// A painter on the test's thread (its steps run at once) with a white bitmap
// layer under a current wet layer live in the engine, and the layers model.
class TransformRig
{
public:
    explicit TransformRig(int width = 40, int height = 30)
    {
        install_core(mPainter, width, height);
        mpWet = install_wet(mPainter, mEngine);
        mpModel = std::make_unique<LayersModel>(&mPainter);
        mPainter.SetLayersModel(mpModel.get());
    }

    ~TransformRig()
    {
        mPainter.SetLayersModel(nullptr);
        mpModel.reset();
    }

    LayerManager* Layers() { return mPainter.mArtwork.mpLayerManager.get(); }
    Actions* Undo() { return mPainter.mArtwork.mpActions.get(); }
    bool CanDraw() { return mPainter.mArtwork.mpBrushManager->mCanDraw; }

    // A plain transparent bitmap layer, made current.
    LayerBitmap* AddBitmap()
    {
        auto* const layer = static_cast<LayerBitmap*>(Layers()->AddNewLayerBitmap(ColorA8(0, 0, 0, 0)));
        Layers()->SelectLayer(layer->GetId(), true);
        return layer;
    }

    FailingPainter mPainter;
    std::unique_ptr<FluidEngineCPP> mEngine;
    LayerFluid* mpWet = nullptr;
    std::unique_ptr<LayersModel> mpModel;
};

struct Planes
{
    std::vector<ColorA8> pixels;
    std::vector<std::int32_t> flow;
    std::vector<float> midA;

    static Planes Of(LayerBitmap* layer)
    {
        Planes p;
        Image const& image = *layer->mpImage;
        p.pixels.assign(image.mpPixels, image.mpPixels + image.mWidth * image.mHeight);
        if (auto* const fluid = dynamic_cast<LayerFluid*>(layer)) {
            std::size_t const n = std::size_t(fluid->GetWidth()) * std::size_t(fluid->GetHeight());
            p.flow.assign(fluid->mpFlow, fluid->mpFlow + n);
            p.midA.assign(fluid->mpMidA, fluid->mpMidA + n);
        }
        return p;
    }
};

// Every pixel, flow and MidA value different, as far as a 40 x 30 layer
// allows, flows up to 2^24.
inline void fill_pattern(LayerFluid* layer)
{
    Image& image = *layer->mpImage;
    int const w = image.mWidth, h = image.mHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int const i = y * w + x;
            std::uint8_t const a = std::uint8_t(40 + (i * 7) % 200);
            image.mpPixels[i] = ColorA8(std::uint8_t(i % a), std::uint8_t((i * 3) % a), std::uint8_t((i * 5) % a), a);
            layer->mpFlow[i] = (i * 104729) % (1 << 24) - (1 << 23);
            layer->mpMidA[i] = float(i) * 1.37f + 0.125f;
        }
}
