#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "aquarelle_rig.h"
#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_smudge_engine.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_aquarelle_wet_engine.h"

// An engine family with one more watercolour tool bound to its dab engine of
// the family, as the brush manager binds them.
template <class Tool, class Engine, class PlainEngine, class SecondEngine>
struct ToolRig : AquarelleRig
{
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Tool> tool;

    ToolRig(Family f, int width, int height) : AquarelleRig(f, width, height)
    {
        if (f == Family::Plain)
            engine = std::make_unique<PlainEngine>(fluid.get(), prerend.get());
        else
            engine = std::make_unique<SecondEngine>(fluid.get(), prerend.get());
        tool = std::make_unique<Tool>(&mouse, width, height, &palette);
        tool->mpEngine = engine.get();
        engine->mpBrush = tool.get();
        tool->mpFluidEngine = fluid.get();
        tool->mpPrerendEngine = prerend.get();
    }

    FluidPlaneView View(FluidEngine_LayerType::Enum type) { return fluid->Layer_GetView(type, 2); }
    float& At(FluidEngine_LayerType::Enum type, int x, int y) { return View(type).template At<float>(Cell(x, y)); }
    float& U(int x, int y) { return At(FluidEngine_LayerType::LayerU, x, y); }
    float& V(int x, int y) { return At(FluidEngine_LayerType::LayerV, x, y); }
    // The second family's flow, a wetness.
    float& Wetness(int x, int y) { return At(FluidEngine_LayerType::LayerFlow, x, y); }
    // The flow as a number whatever the family keeps.
    float FlowValue(int x, int y) { return View(FluidEngine_LayerType::LayerFlow).GetAsFloat(Cell(x, y)); }
    int Mark(int x, int y) { return int(View(FluidEngine_LayerType::LayerChangeMap).GetAsFloat(Cell(x, y))); }

    // The footprint map the family's engine of this tool reads, all at w.
    void SetWeights(float w, bool brushOne)
    {
        float* map = brushOne ? prerend->MapBrushOne() : prerend->MapPrerend();
        std::fill(map, map + kFootprintSize, w);
    }

    // Every cell of the plane, the border included, at v.
    void Fill(FluidEngine_LayerType::Enum type, float v)
    {
        FluidPlaneView const view = View(type);
        for (int c = 0; c < fluid->GetSize(); ++c) {
            if (view.element == FluidPlaneElement::Float)
                view.template At<float>(c) = v;
            else if (view.element == FluidPlaneElement::Int)
                view.template At<std::int32_t>(c) = std::int32_t(v);
            else
                view.template At<std::uint8_t>(c) = std::uint8_t(v);
        }
    }
};

// The bits of planes 0 to 12 and the paper, all cells or only the border's.
inline std::vector<std::uint32_t> plane_bits(AquarelleRig& rig, bool borderOnly)
{
    std::vector<std::uint32_t> bits;
    for (int t = 0; t <= FluidEngine_LayerType::LayerPaper; ++t) {
        if (t > FluidEngine_LayerType::LayerChangeMap && t < FluidEngine_LayerType::LayerPaper)
            continue;
        rig.AppendPlaneBits(FluidEngine_LayerType::Enum(t), borderOnly, bits);
    }
    return bits;
}

using BlendRig = ToolRig<BrushAquarelleBlend, BrushAquarelleBlendEngine, BrushAquarelleBlendEngineCPP,
                         BrushAquarelleBlendEngineSimdMP>;
using BlowRig = ToolRig<BrushAquarelleBlow, BrushAquarelleBlowEngine, BrushAquarelleBlowEngineCPP,
                        BrushAquarelleBlowEngineSimdMP>;
using DryRig = ToolRig<BrushAquarelleDry, BrushAquarelleDryEngine, BrushAquarelleDryEngineCPP,
                       BrushAquarelleDryEngineSimdMP>;
using SmudgeRig = ToolRig<BrushAquarelleSmudge, BrushAquarelleSmudgeEngine, BrushAquarelleSmudgeEngineCPP,
                          BrushAquarelleSmudgeEngineSimdMP>;
using WetRig = ToolRig<BrushAquarelleWet, BrushAquarelleWetEngine, BrushAquarelleWetEngineCPP,
                       BrushAquarelleWetEngineSimdMP>;
