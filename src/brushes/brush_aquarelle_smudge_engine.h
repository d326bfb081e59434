#pragma once

#include "brushes/brush_aquarelle_engine.h"
#include "brushes/brush_aquarelle_footprint.h"

// The smudge tool's dab: picks the paint up around the previous dab cell
// into the carried maps (indexed by the offset from that cell, as the
// footprint maps are) and lays it down around the current dab cell, mixed
// into what is there at the same offset: a Dens pass over the moving
// pigment and the water, a Mid pass over the settled pigment. The two
// families compute different dabs; their carried maps are copied across a
// family switch.
class BrushAquarelleSmudgeEngine : public BrushAquarelleEngine_Base
{
public:
    // The carried maps; the plain family holds 0 to 10 and 15, the second
    // 0 to 14. The spares are held for the copy between families only.
    enum LayerType
    {
        SPARE = 0,
        DENS_A = 1,
        DENS_R = 2,
        DENS_G = 3,
        DENS_B = 4,
        MID_A = 5,
        MID_R = 6,
        MID_G = 7,
        MID_B = 8,
        MASS = 9,
        FLOW = 10,
        SECOND_SPARE_11 = 11,
        SECOND_SPARE_12 = 12,
        SECOND_SPARE_13 = 13,
        SECOND_SPARE_14 = 14,
        PLAIN_SPARE = 15,
        LAYER_COUNT = 16,
    };

    // The second family's mark of a carried flow entry the pick-up did not write.
    static constexpr float kNotPicked = -99.0f;

    // Zeroed maps of the types 0 .. lastShared and, with plainSpare, 15.
    BrushAquarelleSmudgeEngine(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend, int lastShared,
                               bool plainSpare);

    // The carried map of the type (null for one the family does not hold);
    // both offsets 0.
    virtual float* MapLayer(LayerType type, int* offsetX = nullptr, int* offsetY = nullptr);
    virtual void UnmapLayer(LayerType type, void* data) {}
    // One dab picking up around the grid cell (px, py) and laying down
    // around (x, y). firstDab, midRatio and blendVolume are not read.
    virtual void Draw(int x, int y, int px, int py, bool firstDab, float opacity, float size, float midRatio,
                      float blendVolume) = 0;
    // Zeroes the carried maps (the plain family keeps its spare 15).
    virtual void ClearLayers();

    // Takes over maps 0 to 14 of another family's engine; a map missing on
    // either side is reported ("WARNING: Layer #11 is NULL") and skipped.
    // Never fails.
    bool CopyStateFrom(BrushAquarelleSmudgeEngine& source);

protected:
    FootprintMap mMaps[LAYER_COUNT];
};

// Plain family: the full square of half-side trunc(size). The pick-up takes
// amounts, colours and water only where they are positive, the flow
// everywhere; the weight is BrushOne x 0.995; opacity is not read. A cell
// without visible pigment of its own takes the carried paint outright. Sets
// the last-dab extent and grows the dab box.
class BrushAquarelleSmudgeEngineCPP : public BrushAquarelleSmudgeEngine
{
public:
    BrushAquarelleSmudgeEngineCPP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend);

    void Draw(int x, int y, int px, int py, bool firstDab, float opacity, float size, float midRatio,
              float blendVolume) override;
    void ClearLayers() override;
};

// Second family: the open disc of radius trunc(size), and only cells whose
// counterpart was picked up. The weight is Prerend clamped to 0..1 times
// opacity (times blendMidRatio for the settled pigment); amounts stay at
// least 0 and the water at least 0.001. A large dab's rows run on the
// OpenMP team in fixed blocks: every cell of a pass reads and writes only
// itself and the carried maps. Leaves the engine's boxes alone.
class BrushAquarelleSmudgeEngineSimdMP : public BrushAquarelleSmudgeEngine
{
public:
    BrushAquarelleSmudgeEngineSimdMP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend);

    void Draw(int x, int y, int px, int py, bool firstDab, float opacity, float size, float midRatio,
              float blendVolume) override;
};
