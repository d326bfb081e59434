#pragma once

#include <cstdint>
#include <vector>

#include "brushes/brush_aquarelle_engine.h"
#include "brushes/brush_aquarelle_footprint.h"
#include "common/painter/tools/brush_aquarelle_hooks.h"
#include "parameters/color_a.h"

class MousePosBuffer;

// The dab engine of the seven paint media: it keeps a load of colour per
// footprint offset (red, green and blue maps, 0..255 a channel) that mixes
// with the paint on the sheet and is laid down as moving or settled pigment.
// The two families compute different dabs; their load maps are carried over
// when the family is switched.
class BrushAquarellePaintEngine : public BrushAquarelleEngine_Base
{
public:
    // 0, 1, 2 the red, green and blue load maps; 3 the plain family's spare map.
    enum LayerType
    {
        LOAD_R = 0,
        LOAD_G = 1,
        LOAD_B = 2,
        SPARE = 3,
    };

    // maps: 4 in the plain family, 3 in the second; all zeroed.
    BrushAquarellePaintEngine(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend, int maps);

    // The map of the type (null for a type the family lacks); both offsets 0.
    virtual float* MapLayer(LayerType type, int* offsetX = nullptr, int* offsetY = nullptr);
    virtual void UnmapLayer(LayerType type, void* data) {}
    // One dab of the premultiplied colour at the grid cell (x, y).
    virtual void Draw(int x, int y, ColorA8P color, MousePosBuffer const& buffer, float size, bool first,
                      float mixRatio, float pickRatio, float opacity, float addWater, float force, float spread,
                      LoadingType::Enum loading) = 0;

    // Takes over the three load maps of another family's engine; a map
    // missing on either side is reported and skipped. Never fails.
    bool CopyStateFrom(BrushAquarellePaintEngine& source);

    // Until the first dab that fills the load maps; raised again when the
    // painting colour changed under the brush (the brush manager's flag).
    bool mLoadMapsUnfilled = true;

protected:
    std::vector<FootprintMap> mMaps;
};

// Plain family: constants by medium, the brush's loading honoured (Clean
// picks the sheet up first, Dirty keeps what it carried, Normal refills less
// with every dab), pick-up from the sheet for the wet media, then the load
// laid down in sub-steps along the way from the previous dab cell. Every
// write stays inside the load maps and the canvas cells; the changed box
// grows by every box written.
class BrushAquarellePaintEngineCPP : public BrushAquarellePaintEngine
{
public:
    BrushAquarellePaintEngineCPP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend);

    void Draw(int x, int y, ColorA8P color, MousePosBuffer const& buffer, float size, bool first, float mixRatio,
              float pickRatio, float opacity, float addWater, float force, float spread,
              LoadingType::Enum loading) override;

    // The colour of the previous stroke's first dab (red, green, blue).
    float mPreviousColor[3] = {0, 0, 0};
};

// Second family: five fixed passes over the square of radius trunc(size):
// load reset on the first dab, refill by the pick ratio, pick-up from the
// sheet by the mix and mid ratios, deposit (moving pigment where the cell is
// wet, settled pigment where it is dry), velocity push. The pick-up and the
// deposit split their rows over the OpenMP team in fixed blocks, so any
// thread count gives the same bits. The loading is not read.
class BrushAquarellePaintEngineSimdMP : public BrushAquarellePaintEngine
{
public:
    BrushAquarellePaintEngineSimdMP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend);

    void Draw(int x, int y, ColorA8P color, MousePosBuffer const& buffer, float size, bool first, float mixRatio,
              float pickRatio, float opacity, float addWater, float force, float spread,
              LoadingType::Enum loading) override;
};
