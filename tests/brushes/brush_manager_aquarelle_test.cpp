#include <gtest/gtest.h>

#include <random>
#include <string>

#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_aquarelle_paint_engine.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_smudge_engine.h"
#include "brushes/brush_aquarelle_wet_engine.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "undo/fluid_undo_support.h"
#include "watercolour_studio.h"

namespace T = AquarelleEngineType;

namespace {

// The dab engine bound to the tool of the id, and whether the engine's owner
// is that tool.
BrushAquarelleEngine_Base* dab_engine(WatercolourStudio& s, ToolId::Enum id)
{
    BrushAquarelle* tool = s.Tool(id);
    BrushAquarelleEngine_Base* engine = nullptr;
    if (auto* t = dynamic_cast<BrushAquarelleEraser*>(tool))
        engine = t->mpEngine;
    else if (auto* t = dynamic_cast<BrushAquarelleBlend*>(tool))
        engine = t->mpEngine;
    else if (auto* t = dynamic_cast<BrushAquarelleBlow*>(tool))
        engine = t->mpEngine;
    else if (auto* t = dynamic_cast<BrushAquarelleDry*>(tool))
        engine = t->mpEngine;
    else if (auto* t = dynamic_cast<BrushAquarellePaintInterface*>(tool))
        engine = t->mpPaintEngine;
    else if (auto* t = dynamic_cast<BrushAquarelleSmudge*>(tool))
        engine = t->mpEngine;
    else if (auto* t = dynamic_cast<BrushAquarelleWet*>(tool))
        engine = t->mpEngine;
    return engine && engine->mpBrush == tool ? engine : nullptr;
}

// Every tool and the controller work on the family's engines.
void expect_bound_to(WatercolourStudio& s, T::Enum type)
{
    BrushManagerAquarelle::Family const& f = s.brushes->GetFamily(type);
    ASSERT_TRUE(f.fluid);
    EXPECT_EQ(s.brushes->GetEngineType(), type);
    EXPECT_EQ(s.fluid->GetEngine(), f.fluid.get());
    EXPECT_EQ(f.fluid->mpOwner, s.fluid.get());
    EXPECT_EQ(f.fluid->GetParams(), s.fluid->GetParams());
    for (auto const& tool : s.tools) {
        SCOPED_TRACE(int(tool->mToolId));
        EXPECT_EQ(tool->mpFluidEngine, f.fluid.get());
        EXPECT_EQ(tool->mpPrerendEngine, f.prerend.get());
    }
    auto expect_engine = [&](ToolId::Enum id, BrushAquarelleEngine_Base* engine) {
        EXPECT_EQ(dab_engine(s, id), s.Tool(id) ? engine : nullptr) << int(id);
    };
    expect_engine(ToolId::AQUARELLE_ERASER, f.eraser.get());
    expect_engine(ToolId::AQUARELLE_BLEND, f.blend.get());
    expect_engine(ToolId::AQUARELLE_BLOW, f.blow.get());
    expect_engine(ToolId::AQUARELLE_DRY, f.dry.get());
    for (std::size_t i = 0; i < f.paint.size(); ++i)
        expect_engine(kPaintMedia[i], f.paint[i].get());
    expect_engine(ToolId::AQUARELLE_SMUDGE, f.smudge.get());
    expect_engine(ToolId::AQUARELLE_WET, f.wet.get());
}

// The three load maps of the seven paint engines of a family.
std::vector<std::vector<float>> paint_loads(BrushManagerAquarelle::Family const& f)
{
    std::vector<std::vector<float>> loads;
    for (auto const& engine : f.paint)
        for (auto type : {BrushAquarellePaintEngine::LOAD_R, BrushAquarellePaintEngine::LOAD_G,
                          BrushAquarellePaintEngine::LOAD_B}) {
            float const* m = engine->MapLayer(type);
            loads.emplace_back(m, m + kFootprintSize);
        }
    return loads;
}

} // namespace

TEST(EngineTypeNames, BothWays)
{
    struct Row
    {
        int type;
        char const* name;
    };
    for (Row r : {Row{0, "engine_cpp"}, Row{1, "engine_opencl"}, Row{2, "engine_simdmp"}, Row{3, "engine_none"},
                  Row{5, "engine_none"}, Row{-1, "engine_none"}})
        EXPECT_STREQ(engine_type_name(r.type), r.name) << r.type;
    struct Back
    {
        char const* name;
        T::Enum type;
    };
    for (Back b : {Back{"engine_cpp", T::ENGINE_CPP}, Back{"engine_opencl", T::ENGINE_OPENCL},
                   Back{"engine_simdmp", T::ENGINE_SIMDMP}, Back{"engine_none", T::ENGINE_NONE},
                   Back{"engine_cpp ", T::ENGINE_NONE}, Back{"Engine_CPP", T::ENGINE_NONE}, Back{"", T::ENGINE_NONE},
                   Back{nullptr, T::ENGINE_NONE}})
        EXPECT_EQ(engine_type_from_name(b.name), b.type) << (b.name ? b.name : "null");
}

TEST(BrushManagerAquarelle, AFreshManagerHasNoEngines)
{
    BrushManagerAquarelle manager(64, 48, nullptr);
    EXPECT_EQ(manager.GetEngineType(), T::ENGINE_NONE);
    EXPECT_STREQ(engine_type_name(manager.GetEngineType()), "engine_none");
    for (T::Enum t : {T::ENGINE_CPP, T::ENGINE_OPENCL, T::ENGINE_SIMDMP})
        EXPECT_FALSE(manager.GetFamily(t).fluid);
}

TEST(BrushManagerAquarelle, TheSetUpMakesThePlainFamilyCurrentAndBindsEveryTool)
{
    WatercolourStudio s(64, 48, false);
    expect_bound_to(s, T::ENGINE_CPP);
    EXPECT_TRUE(dynamic_cast<FluidEngineCPP*>(s.fluid->GetEngine()));
    EXPECT_FALSE(s.brushes->GetFamily(T::ENGINE_SIMDMP).fluid);
}

TEST(BrushManagerAquarelle, AnEngineFamilyWithoutEnginesWarnsFailsAndChangesNothing)
{
    for (int type : {int(T::ENGINE_OPENCL), 7, -2}) {
        SCOPED_TRACE(type);
        WatercolourStudio s(64, 48, false);
        FluidEngine* const before = s.fluid->GetEngine();
        testing::internal::CaptureStderr();
        bool const ok = s.brushes->SetEngine(T::Enum(type), true);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, "WARNING: Not any suitable engine of type " + std::to_string(type) + "\n" +
                           "ERROR: Failed to create engine of type " + engine_type_name(type) + "\n");
        EXPECT_EQ(s.fluid->GetEngine(), before);
        expect_bound_to(s, T::ENGINE_CPP);
        EXPECT_FALSE(s.brushes->GetFamily(T::ENGINE_SIMDMP).fluid);
    }
}

TEST(BrushManagerAquarelle, NoneMeansThePlainFamily)
{
    WatercolourStudio s(64, 48, true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.brushes->SetEngine(T::ENGINE_NONE, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Cannot set engine of type NONE, defaulting to C++ engine\n");
    expect_bound_to(s, T::ENGINE_CPP);
}

TEST(BrushManagerAquarelle, SecondPlainSecondKeepsThePaintAndRebindsEverything)
{
    WatercolourStudio s(96, 64, true);
    expect_bound_to(s, T::ENGINE_SIMDMP);
    BrushManagerAquarelle::Family const& second = s.brushes->GetFamily(T::ENGINE_SIMDMP);
    BrushManagerAquarelle::Family const& plain = s.brushes->GetFamily(T::ENGINE_CPP);
    FluidEngine* const secondFluid = second.fluid.get();
    BrushAquarellePrerendEngine* const secondPrerend = second.prerend.get();
    // Paint on the sheet and a footprint in the second family.
    std::mt19937 rng(5);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            FluidEngine& e = s.Engine();
            int const c = (y + e.GetBorderTop()) * e.GetStride() + x + e.GetBorderLeft();
            static_cast<float*>(e.Layer_GetData(FluidEngine_LayerType::LayerDensA, 2))[c] = float(rng() % 5000) * 0.1f;
            static_cast<float*>(e.Layer_GetData(FluidEngine_LayerType::LayerMass, 2))[c] = float(rng() % 100) * 0.01f;
        }
    // A load on every paint engine, different from engine to engine.
    for (std::size_t i = 0; i < second.paint.size(); ++i)
        for (auto type : {BrushAquarellePaintEngine::LOAD_R, BrushAquarellePaintEngine::LOAD_G,
                          BrushAquarellePaintEngine::LOAD_B}) {
            float* m = second.paint[i]->MapLayer(type);
            for (int k = 0; k < kFootprintSize; k += 3)
                m[k] = float(rng() % 25500) * 0.01f + float(i);
        }
    std::vector<std::vector<float>> const loads = paint_loads(second);
    second.prerend->ComputeMask(30.5f, 2.0f);
    second.prerend->ComputeLook(ToolId::AQUARELLE_BLEND, 30.5f, 0.7f);
    PlaneRecord const sheet = capture(s.Engine(), s.Engine().ToEngineBBox(BoundingBox<int>(0, 0, 95, 63)), 12);
    std::vector<float> const look(second.prerend->MapPrerend(), second.prerend->MapPrerend() + kFootprintSize);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(s.brushes->SetEngine(T::ENGINE_CPP, true));
    // The paint engines of both families have all three load maps; only the
    // smudge's maps the plain family does not keep are named.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Layer #11 is NULL\nWARNING: Layer #12 is NULL\n"
                                                      "WARNING: Layer #13 is NULL\nWARNING: Layer #14 is NULL\n");
    expect_bound_to(s, T::ENGINE_CPP);
    EXPECT_EQ(paint_loads(plain), loads);
    ASSERT_TRUE(s.brushes->SetEngine(T::ENGINE_SIMDMP, true));
    expect_bound_to(s, T::ENGINE_SIMDMP);
    // The same engines came back, holding the same sheet and footprint.
    EXPECT_EQ(second.fluid.get(), secondFluid);
    EXPECT_EQ(second.prerend.get(), secondPrerend);
    EXPECT_TRUE(plain.fluid);
    EXPECT_EQ(capture(s.Engine(), s.Engine().ToEngineBBox(BoundingBox<int>(0, 0, 95, 63)), 12), sheet);
    EXPECT_EQ(std::vector<float>(second.prerend->MapPrerend(), second.prerend->MapPrerend() + kFootprintSize), look);
    EXPECT_EQ(paint_loads(second), loads);
}

// A new painting colour reaches the paint engines as their unfilled flag:
// by default those of the plain family, whichever family is current.
TEST(BrushManagerAquarelle, ColourChangeFlagsThePaintEnginesOfTheFamily)
{
    WatercolourStudio s(64, 48, true);
    auto flags = [&](T::Enum type) {
        std::vector<bool> v;
        for (auto const& engine : s.brushes->GetFamily(type).paint)
            v.push_back(engine->mLoadMapsUnfilled);
        return v;
    };
    auto clear = [&] {
        for (T::Enum type : {T::ENGINE_CPP, T::ENGINE_SIMDMP})
            for (auto const& engine : s.brushes->GetFamily(type).paint)
                engine->mLoadMapsUnfilled = false;
    };
    std::vector<bool> const all(7, true), none(7, false);
    clear();
    static_cast<AquarelleEnginesHooks&>(*s.brushes).FlagEnginesColorChanged();
    EXPECT_EQ(flags(T::ENGINE_CPP), all);
    EXPECT_EQ(flags(T::ENGINE_SIMDMP), none);
    clear();
    s.brushes->FlagEnginesColorChanged(T::ENGINE_SIMDMP);
    EXPECT_EQ(flags(T::ENGINE_CPP), none);
    EXPECT_EQ(flags(T::ENGINE_SIMDMP), all);
    // A family without engines has nothing to flag.
    s.brushes->FlagEnginesColorChanged(T::ENGINE_OPENCL);
    EXPECT_EQ(flags(T::ENGINE_CPP), none);
}

TEST(BrushManagerAquarelle, TheCurrentFamilyAgainCopiesOntoItselfAndRebinds)
{
    WatercolourStudio s(64, 48, false);
    s.Tool(ToolId::AQUARELLE_BLOW)->mpFluidEngine = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.brushes->SetEngine(T::ENGINE_CPP, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Cannot copy Fluid layers from itself\n");
    expect_bound_to(s, T::ENGINE_CPP);
}

TEST(BrushManagerAquarelle, AMissingToolIsSkippedTheOthersAreBound)
{
    WatercolourStudio s(64, 48, true, {ToolId::AQUARELLE_BLOW});
    EXPECT_EQ(s.brushes->GetTool(ToolId::AQUARELLE_BLOW), nullptr);
    expect_bound_to(s, T::ENGINE_SIMDMP);
    EXPECT_EQ(s.brushes->GetFamily(T::ENGINE_SIMDMP).blow->mpBrush, nullptr);
}

// A stroke still pending when the family changes is recorded once, in the
// grid it was painted in, and undoing it takes the sheet back bit for bit.
TEST(BrushManagerAquarelle, SwitchingFamiliesCommitsAPendingStrokeOnceThroughTheFluidUndo)
{
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "from the second family" : "from the plain family");
        WatercolourStudio s(80, 60, second);
        std::mt19937 rng(11);
        FluidEngine& first = s.Engine();
        PlaneRecord const before = capture(first, first.ToEngineBBox(BoundingBox<int>(0, 0, 79, 59)), 12);
        s.recorder->StartStroke(false);
        BoundingBox<int> const box = first.ToEngineBBox(BoundingBox<int>(10, 10, 30, 25));
        scribble(first, box, rng, false);
        first.mProcessBBox = box;
        s.recorder->AfterBrushStep(true);
        ASSERT_NE(s.recorder->GetPendingAction(), nullptr);
        EXPECT_EQ(s.actions.GetCount(), 0);

        ASSERT_TRUE(s.brushes->SetEngine(second ? T::ENGINE_CPP : T::ENGINE_SIMDMP, true));
        EXPECT_EQ(s.recorder->GetPendingAction(), nullptr);
        EXPECT_EQ(s.actions.GetCount(), 1);
        // Nothing more is recorded: not by switching back, not by the pass
        // after the stroke.
        ASSERT_TRUE(s.brushes->SetEngine(second ? T::ENGINE_SIMDMP : T::ENGINE_CPP, true));
        s.recorder->AfterBrushStep(false);
        EXPECT_EQ(s.actions.GetCount(), 1);
        // A failed switch tells the fluid undo nothing either.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.brushes->SetEngine(T::ENGINE_OPENCL, true));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.actions.GetCount(), 1);

        EXPECT_EQ(&s.Engine(), &first);
        ASSERT_NE(s.actions.Undo(), nullptr);
        EXPECT_EQ(capture(first, first.ToEngineBBox(BoundingBox<int>(0, 0, 79, 59)), 12), before);
    }
}
