#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarellePaintEngine;

// What the seven paint media share: the paint parameters, the stroke
// snapshot, and the engine dab, which hands the palette's colour,
// premultiplied, with the medium's parameters to the paint engine of the
// current family. Each medium supplies its own defaults.
class BrushAquarellePaintInterface : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarellePaintInterface(ToolId::Enum id, Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarellePaintInterface() override;

    // Registers the parameters every medium shares, then the medium's own.
    void CreateParameters();
    // SIZE, PRESSURE, OPACITY and ADD_WATER, and LOADING_TYPE for watercolour and acrylic.
    virtual void CreateDefaultParameters() = 0;

    void Draw() override;
    // On the painter thread every parameter reaches its member. On the GUI
    // thread, which draws the cursor, only SIZE is published, to the
    // cursor's copy: the members stay the painter thread's.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    ParameterEnum* GetLoadingTypeParameter() override;
    void SnapshotParameters() override;
    float GetAddWater() override;

    float mAddWater = 0;
    float mForce = 0;
    float mSpread = 0;
    float mSmudge = 0;
    float mSmudgeAdd = 0;
    float mMixRatio = 0;
    float mMidRatio = 0;
    float mPickRatio = 0;
    LoadingType::Enum mLoadingType = LoadingType::NORMAL;
    // Bound by the brush manager; not owned.
    BrushAquarellePaintEngine* mpPaintEngine = nullptr;
    Parameters<BrushAquarellePaintParameterIds::Enum> mParameters;
    Parameters<BrushAquarellePaintParameterIds::Enum> mSnapshot;

protected:
    // One float parameter over min..max (input and output), its default
    // written into the target at once.
    void AddFloat(BrushAquarellePaintParameterIds::Enum id, float* target, float min, float max, float value);
    // The medium's own rows of the parameter table.
    struct MediumDefaults
    {
        float sizeMin, sizeMax, size;
        float pressureMin, pressureMax, pressure;
        float opacityMin, opacityMax, opacity;
        float addWaterMin, addWaterMax, addWater;
        bool loadingType;
    };
    void AddMediumDefaults(MediumDefaults const& d);
};

#define VELLORA_PAINT_MEDIUM(Class)                                                                                  \
    class Class : public BrushAquarellePaintInterface                                                                \
    {                                                                                                                \
        Q_OBJECT                                                                                                     \
    public:                                                                                                          \
        Class(Mouse const* mouse, int width, int height, Palette* palette);                                          \
        void CreateDefaultParameters() override;                                                                     \
    };

VELLORA_PAINT_MEDIUM(BrushAquarellePaintWatercolor)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintAcrylic)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintInk)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintPencil)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintPastel)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintMarker)
VELLORA_PAINT_MEDIUM(BrushAquarellePaintAirbrush)

#undef VELLORA_PAINT_MEDIUM
