#pragma once

#include <cstring>

#include "fluid/fluid_slope.h"
#include "fluid_test_support.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// Runs the velocity and transport phases of a plain engine on its own arrays,
// as the step would, and reads their cells.
struct PhaseSheet : PlainEngine
{
    using L = FluidEngine_LayerType;

    PhaseSheet(int w, int h) : PlainEngine(w, h) {}

    float* Plane(L::Enum type) { return static_cast<float*>(engine->Layer_GetData(type, 0)); }
    std::uint8_t* Marks() { return static_cast<std::uint8_t*>(engine->Layer_GetData(L::LayerChangeMap, 0)); }
    std::int32_t* FlowPlane() { return static_cast<std::int32_t*>(engine->Layer_GetData(L::LayerFlow, 0)); }
    int Index(int cx, int cy) { return cy * engine->GetStride() + cx; }

    // Every cell marked and the whole bounds box processed.
    void MarkAll()
    {
        std::memset(Marks(), 1, std::size_t(engine->GetSize()));
        engine->mProcessBBox = engine->GetBBox();
    }

    // Every cell of a plane (all pairs of the velocity planes) set to one value.
    void FillPlane(float* p, int elements, float value) { std::fill(p, p + std::size_t(elements), value); }

    float& U(int cx, int cy) { return engine->GetVelocity()[2 * Index(cx, cy)]; }
    float& V(int cx, int cy) { return engine->GetVelocity()[2 * Index(cx, cy) + 1]; }
    float& DU(int cx, int cy) { return engine->GetDiffusedVelocity()[2 * Index(cx, cy)]; }
    float& DV(int cx, int cy) { return engine->GetDiffusedVelocity()[2 * Index(cx, cy) + 1]; }
    float& Mass(int cx, int cy) { return engine->GetMassBuffer().Current()[Index(cx, cy)]; }
    float& DensA(int cx, int cy) { return engine->GetDensABuffer().Current()[Index(cx, cy)]; }
    float& Rgb(int cx, int cy, int channel) { return engine->GetDensRGBBuffer().Current()[3 * Index(cx, cy) + channel]; }
    float& NewMass(int cx, int cy) { return engine->GetMassBuffer().Other()[Index(cx, cy)]; }
    float& NewDensA(int cx, int cy) { return engine->GetDensABuffer().Other()[Index(cx, cy)]; }
    float& NewRgb(int cx, int cy, int channel) { return engine->GetDensRGBBuffer().Other()[3 * Index(cx, cy) + channel]; }
    float& Ratio(int cx, int cy) { return engine->GetRatio()[Index(cx, cy)]; }

    void DiffuseLight()
    {
        engine->DiffusionLight(engine->GetVelocity(), engine->GetDiffusedVelocity(), engine->GetMassBuffer().Current(),
                               Marks());
    }
    void Diffuse()
    {
        engine->Diffusion(engine->GetVelocity(), engine->GetDiffusedVelocity(), FlowPlane(), Plane(L::LayerPaper),
                          engine->GetMassBuffer().Current(), engine->GetDensABuffer().Current(),
                          Plane(L::LayerMidA), Marks());
    }
    void Advect()
    {
        engine->AddVectVelocity(engine->GetDiffusedVelocity(), engine->GetVelocity(), engine->GetRatio(),
                                engine->GetMassBuffer().Current(), Marks());
    }
    void AdvectSplit()
    {
        engine->AddVectVelocitySplit(engine->GetDiffusedVelocity(), engine->GetSplitU(), engine->GetSplitV(),
                                     engine->GetRatio(), engine->GetMassBuffer().Current(), Marks());
    }
    void Project()
    {
        engine->ProjectVelocity(engine->GetVelocity(), Plane(L::LayerTemp1), Plane(L::LayerTemp2),
                                engine->GetSplitU(), engine->GetSplitV(), Marks());
    }
    // The transport into the other side of the pairs; the pairs are not flipped.
    void Transport()
    {
        engine->AddVectDensity(FlowPlane(), engine->GetRatio(), engine->GetMassBuffer().Other(),
                               engine->GetDensRGBBuffer().Other(), engine->GetDensABuffer().Other(),
                               engine->GetMassBuffer().Current(), engine->GetDensRGBBuffer().Current(),
                               engine->GetDensABuffer().Current(), engine->GetVelocity(), Marks());
    }
};

