#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/mouse.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_params.h"
#include "parameters/parameter_string.h"

// The two watercolour engine families.
enum class Family
{
    Plain,
    Second,
};

inline char const* family_name(Family f)
{
    return f == Family::Plain ? "plain" : "second";
}

// One engine family on a width x height sheet with no paper: the fluid
// engine, the prerender engine and an eraser tool bound to its dab engine,
// as the brush manager binds them.
struct AquarelleRig
{
    Family family;
    FluidParams params;
    std::unique_ptr<FluidEngine> fluid;
    std::unique_ptr<BrushAquarellePrerendEngine> prerend;
    std::unique_ptr<BrushAquarelleEraserEngine> eraserEngine;
    Mouse mouse;
    Palette palette;
    std::unique_ptr<BrushAquarelleEraser> eraser;

    AquarelleRig(Family f, int width, int height) : family(f)
    {
        ParameterString* file = params.mParameters->GetString(FluidParameterIds::mPaperFilename);
        file->mValue = "/nonexistent/paper.png";
        params.mParameters->UpdateTargetVars();
        if (f == Family::Plain) {
            fluid = std::make_unique<FluidEngineCPP>(width, height, &params);
            prerend = std::make_unique<BrushAquarellePrerendEngineCPP>();
        } else {
            fluid = std::make_unique<FluidEngineSimdMP>(width, height, &params);
            prerend = std::make_unique<BrushAquarellePrerendEngineSimdMP>();
        }
        fluid->Init();
        prerend->Reset();
        if (f == Family::Plain)
            eraserEngine = std::make_unique<BrushAquarelleEraserEngineCPP>(fluid.get(), prerend.get());
        else
            eraserEngine = std::make_unique<BrushAquarelleEraserEngineSimdMP>(fluid.get(), prerend.get());
        eraser = std::make_unique<BrushAquarelleEraser>(&mouse, width, height, &palette);
        eraser->mpEngine = eraserEngine.get();
        eraserEngine->mpBrush = eraser.get();
        eraser->mpFluidEngine = fluid.get();
        eraser->mpPrerendEngine = prerend.get();
    }

    int L() const { return fluid->GetBorderLeft(); }
    int T() const { return fluid->GetBorderTop(); }
    int Stride() const { return fluid->GetStride(); }
    // The cell of canvas pixel (x, y).
    int Cell(int x, int y) const { return (y + T()) * Stride() + x + L(); }

    float* F(FluidEngine_LayerType::Enum type) { return static_cast<float*>(fluid->Layer_GetData(type, 2)); }
    float& DensA(int x, int y) { return F(FluidEngine_LayerType::LayerDensA)[Cell(x, y)]; }
    float& MidA(int x, int y) { return F(FluidEngine_LayerType::LayerMidA)[Cell(x, y)]; }
    float& Mass(int x, int y) { return F(FluidEngine_LayerType::LayerMass)[Cell(x, y)]; }
    float& Paper(int x, int y) { return F(FluidEngine_LayerType::LayerPaper)[Cell(x, y)]; }
    std::int32_t& PlainFlow(int x, int y)
    {
        return static_cast<std::int32_t*>(fluid->Layer_GetData(FluidEngine_LayerType::LayerFlow, 2))[Cell(x, y)];
    }

    // Every cell of the float planes 3, 7, 11 and 16 set to the values, the
    // border included.
    void FillSheet(float mass, float densA, float midA, float paper)
    {
        std::size_t const n = std::size_t(fluid->GetSize());
        for (auto [type, v] : {std::pair{FluidEngine_LayerType::LayerMass, mass},
                               std::pair{FluidEngine_LayerType::LayerDensA, densA},
                               std::pair{FluidEngine_LayerType::LayerMidA, midA},
                               std::pair{FluidEngine_LayerType::LayerPaper, paper}}) {
            float* p = F(type);
            std::fill(p, p + n, v);
        }
    }

    // The bits of the cells of the planes an eraser dab may touch, all cells
    // or only the border's.
    std::vector<std::uint32_t> Bits(bool borderOnly)
    {
        std::vector<std::uint32_t> bits;
        for (auto type : {FluidEngine_LayerType::LayerFlow, FluidEngine_LayerType::LayerMass,
                          FluidEngine_LayerType::LayerDensA, FluidEngine_LayerType::LayerMidA,
                          FluidEngine_LayerType::LayerChangeMap, FluidEngine_LayerType::LayerPaper})
            AppendPlaneBits(type, borderOnly, bits);
        return bits;
    }

    // Appends the bits of every cell of the plane, or only the border's.
    void AppendPlaneBits(FluidEngine_LayerType::Enum type, bool borderOnly, std::vector<std::uint32_t>& bits)
    {
        FluidPlaneView const v = fluid->Layer_GetView(type, 0);
        for (int cy = 0; cy < fluid->GetRows(); ++cy)
            for (int cx = 0; cx < Stride(); ++cx) {
                if (borderOnly && !IsBorder(cx, cy))
                    continue;
                int const c = cy * Stride() + cx;
                std::uint32_t word = 0;
                if (v.element == FluidPlaneElement::Byte)
                    word = v.At<std::uint8_t>(c);
                else
                    std::memcpy(&word, &v.At<std::uint32_t>(c), 4);
                bits.push_back(word);
            }
    }

    // Whether the cell is outside the canvas (in the border).
    bool IsBorder(int cx, int cy) const
    {
        return cx < L() || cy < T() || cx >= L() + fluid->GetWidth() || cy >= T() + fluid->GetHeight();
    }
};
