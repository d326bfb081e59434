#pragma once

#include <QString>

#include "brushes/brush_aquarelle_footprint.h"
#include "common/painter/tools/tool.h"

// The footprint maps a watercolour family's dab engines deposit with (see
// brush_aquarelle_footprint.h for their addressing):
//   BrushMask     the radial footprint of the current size and hardness;
//   BrushTexture  the grain, 512 x 512 values in 0..1 (x + 512 y);
//   BrushOne      plain family: mask x texture x opacity, clamped to 0..1;
//   Prerend       the weights a dab deposits with (the second family's look);
//   Prerend2      plain family, read by the plain paint engine, all zeros;
//   BrushLook     kept and copied, read by nobody.
// The second family has no BrushOne and no Prerend2: their accessors return
// null there and nobody may read through them. The maps keep their content
// between dabs; no dab allocates.
class BrushAquarellePrerendEngine
{
public:
    BrushAquarellePrerendEngine() = default;
    BrushAquarellePrerendEngine(BrushAquarellePrerendEngine const&) = delete;
    BrushAquarellePrerendEngine& operator=(BrushAquarellePrerendEngine const&) = delete;
    virtual ~BrushAquarellePrerendEngine();

    // Zeroes both texture offsets; the families also make their maps.
    virtual bool Reset();
    // Always 0: these are not the texture offsets.
    virtual int GetOffsetX() const { return 0; }
    virtual int GetOffsetY() const { return 0; }

    virtual float* MapPrerend() { return mPrerend.get(); }
    virtual float* MapPrerend2() { return mPrerend2.get(); }
    virtual float* MapBrushTexture() { return mBrushTexture.get(); }
    virtual float* MapBrushMask() { return mBrushMask.get(); }
    virtual float* MapBrushLook() { return mBrushLook.get(); }
    virtual float* MapBrushOne() { return mBrushOne.get(); }
    virtual void UnmapPrerend(float*) {}
    virtual void UnmapPrerend2(float*) {}
    virtual void UnmapBrushTexture(float*) {}
    virtual void UnmapBrushMask(float*) {}
    virtual void UnmapBrushLook(float*) {}
    virtual void UnmapBrushOne(float*) {}

    // BrushMask over the square of reach trunc(radius + 1): a smoothstep
    // falloff of width radius / min(radius / 2, max(hardness, 1))^2 inside
    // the radius, 0 outside it.
    virtual void ComputeMask(float radius, float hardness);
    virtual void ComputeLook(ToolId::Enum tool, float radius, float opacity) = 0;
    virtual void ComputeLookSimple(float radius, float opacity) {}
    virtual void ClearPrerend() = 0;
    // Replaces BrushTexture from a picture file: grey (11 R + 16 G + 5 B) >> 5
    // times alpha, over 255^2, the picture stretched to 512 x 512. The
    // loader's exception leaves the texture as it was.
    virtual void LoadBrushTexture(QString const& path);

    // Takes over Prerend, BrushTexture, BrushMask and BrushLook of another
    // family's engine. Never fails.
    bool CopyStateFrom(BrushAquarellePrerendEngine& source);

    // The grain's shift against the footprint, set afresh at every stroke start.
    int mTextureOffsetX = 0;
    int mTextureOffsetY = 0;

protected:
    FootprintMap mPrerend;
    FootprintMap mPrerend2;
    FootprintMap mBrushTexture;
    FootprintMap mBrushMask;
    FootprintMap mBrushLook;
    FootprintMap mBrushOne;
};

// The plain family's footprints: all six maps; the look is clamped to 0..1
// and shifted by the texture offsets (the airbrush draws its own per look).
class BrushAquarellePrerendEngineCPP : public BrushAquarellePrerendEngine
{
public:
    // Fresh zeroed maps and the grain ":/images/vellora/brush_texture_01.png".
    bool Reset() override;
    // BrushOne = mask x shifted texture x opacity, clamped to 0..1.
    void ComputeLook(ToolId::Enum tool, float radius, float opacity) override;
    // BrushOne = mask x opacity, clamped to 0..1.
    void ComputeLookSimple(float radius, float opacity) override;
    void ClearPrerend() override;
};

// The second family's footprints: Prerend, BrushTexture, BrushMask and
// BrushLook only; its look goes straight into Prerend.
class BrushAquarellePrerendEngineSimdMP : public BrushAquarellePrerendEngine
{
public:
    // Fresh zeroed maps; the grain and the mask from the pictures
    // ":/images/vellora/brush_texture_05.png" and "brush_mask_01.png".
    bool Reset() override;
    // Prerend = mask x texture x opacity, not clamped, no texture offset.
    void ComputeLook(ToolId::Enum tool, float radius, float opacity) override;
    // Prerend = mask x opacity, clamped to 0..1: the tools that refresh
    // their footprint only through the simple look (ink, pencil, marker,
    // blow, wet, dry) get a fresh Prerend in this family too.
    void ComputeLookSimple(float radius, float opacity) override;
    void ClearPrerend() override;
};

// Makes the brush textures and the mask built into the program reachable
// under ":/images/vellora"; safe to call any number of times from any thread.
void init_brush_resources();

// One value of the standard random generator, 0 .. 2^31 - 1 (RAND_MAX here).
int aquarelle_rand();
