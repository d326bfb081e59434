#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_random.h"
#include "fluid_test_support.h"

// A second-family engine of w x h canvas cells with default parameters and
// no paper, its own seeded kick generator and an image of the canvas size.
// Cells are addressed in canvas pixels: (x, y) is cell (x + 16, y + 1).
struct SimdSheet
{
    FluidParams params;
    FluidRandom random{12345};
    std::unique_ptr<FluidEngineSimdMP> engine;
    std::unique_ptr<Image> image;

    SimdSheet(int w, int h)
    {
        set_paper(params, "/nonexistent/paper.png");
        engine = std::make_unique<FluidEngineSimdMP>(w, h, &params);
        engine->Init();
        engine->SetRandom(&random);
        image = make_image(w, h);
    }

    FluidEngineSimdMP& operator*() { return *engine; }
    FluidEngineSimdMP* operator->() { return engine.get(); }

    std::int64_t Cell(int x, int y) const { return std::int64_t(y + 1) * engine->GetStride() + x + 16; }
    float& F(FluidEngine_LayerType::Enum type, int x, int y) { return engine->Plane(type)[Cell(x, y)]; }
    std::int32_t& Mark(int x, int y) { return engine->GetChangeMap()[Cell(x, y)]; }
};

// Every plane and work plane of a second-family engine, bit for bit.
inline std::vector<std::uint32_t> simd_state(FluidEngineSimdMP& e)
{
    std::vector<std::uint32_t> out;
    std::size_t const n = std::size_t(e.GetSize());
    auto add = [&](void const* p) {
        if (!p)
            return;
        std::size_t const at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n * 4);
    };
    for (int t = 0; t <= FluidEngine_LayerType::LayerPaper; ++t)
        add(e.Layer_GetData(FluidEngine_LayerType::Enum(t), 0));
    for (int i = 1; i <= FluidEngineSimdMP::kWorkPlanes; ++i)
        add(e.Work(i));
    return out;
}

// A way of walking the cells: the reference loop, or the blocked loop of
// one instruction set.
struct CellLoopChoice
{
    FluidEngineSimdMP::CellLoop loop;
    InstructionSet set;
    std::string Name() const
    {
        return loop == FluidEngineSimdMP::CellLoop::Scalar ? std::string("scalar")
                                                            : std::string("blocked ") + instruction_set_name(set);
    }
};

// The reference loop, then the blocked loop of every instruction set here.
inline std::vector<CellLoopChoice> every_cell_loop()
{
    std::vector<CellLoopChoice> loops{{FluidEngineSimdMP::CellLoop::Scalar, InstructionSet::BASELINE}};
    for (InstructionSet set : supported_instruction_sets())
        loops.push_back({FluidEngineSimdMP::CellLoop::Blocked, set});
    return loops;
}
