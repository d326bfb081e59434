#include "brushes/brush_manager_aquarelle.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_paint_engine.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_smudge_engine.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_aquarelle_wet_engine.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_exception.h"
#include "parameters/diagnostics.h"
#include "undo/fluid_undo_recorder.h"

namespace T = AquarelleEngineType;

char const* engine_type_name(int type)
{
    switch (type) {
    case T::ENGINE_CPP:
        return "engine_cpp";
    case T::ENGINE_OPENCL:
        return "engine_opencl";
    case T::ENGINE_SIMDMP:
        return "engine_simdmp";
    default:
        return "engine_none";
    }
}

AquarelleEngineType::Enum engine_type_from_name(char const* name)
{
    if (!name)
        return T::ENGINE_NONE;
    for (T::Enum type : {T::ENGINE_CPP, T::ENGINE_OPENCL, T::ENGINE_SIMDMP})
        if (std::strcmp(name, engine_type_name(type)) == 0)
            return type;
    return T::ENGINE_NONE;
}

BrushManagerAquarelle::Family::Family() = default;
BrushManagerAquarelle::Family::Family(Family&&) noexcept = default;
BrushManagerAquarelle::Family& BrushManagerAquarelle::Family::operator=(Family&&) noexcept = default;

BrushManagerAquarelle::Family::~Family()
{
    Destroy();
}

void BrushManagerAquarelle::Family::Destroy()
{
    for (auto& engine : paint)
        engine.reset();
    smudge.reset();
    eraser.reset();
    wet.reset();
    dry.reset();
    blow.reset();
    blend.reset();
    prerend.reset();
    fluid.reset();
}

BrushManagerAquarelle::BrushManagerAquarelle(int width, int height, PainterInterface* painter)
    : ToolManager(painter), mWidth(width), mHeight(height)
{
}

BrushManagerAquarelle::~BrushManagerAquarelle()
{
    // The tools keep pointers into the table: they must not dab from here on.
    for (int i = 2; i >= 0; --i)
        mEngines[std::size_t(i)].Destroy();
}

bool BrushManagerAquarelle::HasEngines(AquarelleEngineType::Enum type)
{
    return type == T::ENGINE_CPP || type == T::ENGINE_SIMDMP;
}

BrushManagerAquarelle::Family const& BrushManagerAquarelle::GetFamily(AquarelleEngineType::Enum type) const
{
    static Family const none;
    return HasEngines(type) ? mEngines[std::size_t(type)] : none;
}

bool BrushManagerAquarelle::CreateEngines(AquarelleEngineType::Enum type)
{
    if (!HasEngines(type)) {
        print_warning("Not any suitable engine of type " + std::to_string(int(type)));
        return false;
    }
    Family& slot = mEngines[std::size_t(type)];
    if (slot.fluid)
        return true;
    if (!mpFluid)
        throw std::logic_error("The watercolour engines need the fluid controller");
    bool const plain = type == T::ENGINE_CPP;

    // Made apart and kept only whole: a family that failed is retried at
    // the next request, and no tool is ever bound to a missing engine.
    Family made;
    if (plain)
        made.fluid = std::make_unique<FluidEngineCPP>(mWidth, mHeight, mpFluid->GetParams());
    else
        made.fluid = std::make_unique<FluidEngineSimdMP>(mWidth, mHeight, mpFluid->GetParams());
    if (!made.fluid->Init())
        throw FluidException(plain ? "Failed to initialize FluidEngineCPP" : "Failed to initialize FluidEngineSimdMP");
    if (plain)
        made.prerend = std::make_unique<BrushAquarellePrerendEngineCPP>();
    else
        made.prerend = std::make_unique<BrushAquarellePrerendEngineSimdMP>();
    if (!made.prerend->Reset())
        throw BrushAquarelleEngineException(plain ? "Failed to create the C++ aquarelle brush prerend engine"
                                                  : "Failed to create the Simd + OpenMP aquarelle brush prerend engine");
    FluidEngine* const fluid = made.fluid.get();
    BrushAquarellePrerendEngine* const prerend = made.prerend.get();
    for (auto& engine : made.paint) {
        if (plain)
            engine = std::make_unique<BrushAquarellePaintEngineCPP>(fluid, prerend);
        else
            engine = std::make_unique<BrushAquarellePaintEngineSimdMP>(fluid, prerend);
    }
    if (plain)
        made.smudge = std::make_unique<BrushAquarelleSmudgeEngineCPP>(fluid, prerend);
    else
        made.smudge = std::make_unique<BrushAquarelleSmudgeEngineSimdMP>(fluid, prerend);
    if (plain) {
        made.eraser = std::make_unique<BrushAquarelleEraserEngineCPP>(fluid, prerend);
        made.blend = std::make_unique<BrushAquarelleBlendEngineCPP>(fluid, prerend);
        made.blow = std::make_unique<BrushAquarelleBlowEngineCPP>(fluid, prerend);
        made.wet = std::make_unique<BrushAquarelleWetEngineCPP>(fluid, prerend);
        made.dry = std::make_unique<BrushAquarelleDryEngineCPP>(fluid, prerend);
    } else {
        made.eraser = std::make_unique<BrushAquarelleEraserEngineSimdMP>(fluid, prerend);
        made.blend = std::make_unique<BrushAquarelleBlendEngineSimdMP>(fluid, prerend);
        made.blow = std::make_unique<BrushAquarelleBlowEngineSimdMP>(fluid, prerend);
        made.wet = std::make_unique<BrushAquarelleWetEngineSimdMP>(fluid, prerend);
        made.dry = std::make_unique<BrushAquarelleDryEngineSimdMP>(fluid, prerend);
    }
    slot = std::move(made);
    return true;
}

bool BrushManagerAquarelle::SetEngine(AquarelleEngineType::Enum type, bool copyState)
{
    if (type == T::ENGINE_NONE) {
        print_warning("Cannot set engine of type NONE, defaulting to C++ engine");
        type = T::ENGINE_CPP;
    }
    if (!CreateEngines(type)) {
        print_error(std::string("Failed to create engine of type ") + engine_type_name(type));
        return false;
    }
    Family& next = mEngines[std::size_t(type)];
    // Before the first family there is nothing to carry across.
    Family* const current = HasEngines(mEngineType) ? &mEngines[std::size_t(mEngineType)] : nullptr;
    if (copyState && current) {
        if (!next.fluid->CopyStateFrom(*current->fluid))
            return false;
        // Onto itself a copy would change nothing.
        if (&next != current) {
            next.prerend->CopyStateFrom(*current->prerend);
            for (std::size_t i = 0; i < next.paint.size(); ++i)
                next.paint[i]->CopyStateFrom(*current->paint[i]);
            // The smudge's carried maps after everything else.
            next.smudge->CopyStateFrom(*current->smudge);
        }
    }

    FluidEngine* const previous = mpFluid->GetEngine();
    mEngineType = type;
    mpFluid->SetEngine(next.fluid.get());
    BindTools(next);
    // The stroke being painted belongs to the grid it was painted in.
    FluidUndoRecorder* const undo = mFluidUndo ? mFluidUndo() : nullptr;
    if (undo && previous && previous != next.fluid.get())
        undo->EngineSwitched(*previous);
    return true;
}

namespace {

// The tool's dab engine and the engine's owner, bound to each other.
template <class Tool, class Engine>
void bind(BrushAquarelle* brush, Engine* engine)
{
    if (auto* const tool = dynamic_cast<Tool*>(brush)) {
        tool->mpEngine = engine;
        if (engine)
            engine->mpBrush = tool;
    }
}

} // namespace

void BrushManagerAquarelle::BindTools(Family& family)
{
    for (int id = ToolId::AQUARELLE_PAINT_WATERCOLOR; id <= ToolId::AQUARELLE_DRY; ++id) {
        auto* const brush = dynamic_cast<BrushAquarelle*>(GetTool(ToolId::Enum(id)));
        if (!brush)
            continue;
        brush->mpFluidEngine = family.fluid.get();
        brush->mpPrerendEngine = family.prerend.get();
        if (auto* const medium = dynamic_cast<BrushAquarellePaintInterface*>(brush)) {
            int const slot = id - ToolId::AQUARELLE_PAINT_WATERCOLOR;
            BrushAquarellePaintEngine* const engine =
                slot < int(family.paint.size()) ? family.paint[std::size_t(slot)].get() : nullptr;
            medium->mpPaintEngine = engine;
            if (engine)
                engine->mpBrush = medium;
            continue;
        }
        switch (id) {
        case ToolId::AQUARELLE_ERASER:
            bind<BrushAquarelleEraser>(brush, family.eraser.get());
            break;
        case ToolId::AQUARELLE_BLEND:
            bind<BrushAquarelleBlend>(brush, family.blend.get());
            break;
        case ToolId::AQUARELLE_BLOW:
            bind<BrushAquarelleBlow>(brush, family.blow.get());
            break;
        case ToolId::AQUARELLE_DRY:
            bind<BrushAquarelleDry>(brush, family.dry.get());
            break;
        case ToolId::AQUARELLE_SMUDGE:
            bind<BrushAquarelleSmudge>(brush, family.smudge.get());
            break;
        case ToolId::AQUARELLE_WET:
            bind<BrushAquarelleWet>(brush, family.wet.get());
            break;
        default:
            break;
        }
    }
}

void BrushManagerAquarelle::FlagEnginesColorChanged()
{
    FlagEnginesColorChanged(T::ENGINE_CPP);
}

void BrushManagerAquarelle::FlagEnginesColorChanged(AquarelleEngineType::Enum type)
{
    if (!HasEngines(type))
        return;
    for (auto& engine : mEngines[std::size_t(type)].paint)
        if (engine)
            engine->mLoadMapsUnfilled = true;
}
