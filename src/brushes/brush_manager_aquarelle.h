#pragma once

#include <array>
#include <functional>
#include <memory>

#include "common/painter/tools/aquarelle_engines_hooks.h"
#include "common/painter/tools/tool_manager.h"

class BrushAquarelleBlendEngine;
class BrushAquarelleBlowEngine;
class BrushAquarelleDryEngine;
class BrushAquarelleEraserEngine;
class BrushAquarellePaintEngine;
class BrushAquarellePrerendEngine;
class BrushAquarelleSmudgeEngine;
class BrushAquarelleWetEngine;
class Fluid;
class FluidEngine;
class FluidUndoRecorder;

// The watercolour engine families; the value indexes the engine table.
namespace AquarelleEngineType {
enum Enum : int
{
    ENGINE_CPP = 0,
    ENGINE_OPENCL = 1,
    ENGINE_SIMDMP = 2,
    ENGINE_NONE = 3,
};
} // namespace AquarelleEngineType

// "engine_cpp", "engine_opencl", "engine_simdmp"; "engine_none" for any
// other value.
char const* engine_type_name(int type);
// The exact inverse on the three names; anything else is ENGINE_NONE.
AquarelleEngineType::Enum engine_type_from_name(char const* name);

// The painter's tool manager with the watercolour engines: a family (plain
// or SIMD+OpenMP) is one fluid engine, one prerender engine and a dab engine
// for each watercolour tool. A family is made the first time it is asked for
// and kept until the manager goes; switching binds the fluid controller and
// the watercolour tools (ids 7 to 19) to another family, carrying the sheet,
// the footprints and the brushes' loads across. OpenCL has a number and a
// name but no engines.
//
// Painter thread only; a switch must not run while the main loop steps the
// fluid or a brush dabs.
class BrushManagerAquarelle : public ToolManager, public AquarelleEnginesHooks
{
public:
    // The engines of one family, in the table's row order; all null for a
    // family not made.
    struct Family
    {
        std::unique_ptr<FluidEngine> fluid;
        std::unique_ptr<BrushAquarellePrerendEngine> prerend;
        std::unique_ptr<BrushAquarelleBlendEngine> blend;
        std::unique_ptr<BrushAquarelleBlowEngine> blow;
        std::unique_ptr<BrushAquarelleDryEngine> dry;
        std::unique_ptr<BrushAquarelleWetEngine> wet;
        std::unique_ptr<BrushAquarelleEraserEngine> eraser;
        // One per paint medium, watercolour (tool 7) to airbrush (tool 13).
        std::array<std::unique_ptr<BrushAquarellePaintEngine>, 7> paint;
        std::unique_ptr<BrushAquarelleSmudgeEngine> smudge;

        Family();
        Family(Family&&) noexcept;
        Family& operator=(Family&&) noexcept;
        ~Family();
        // Row 15 first, the fluid engine last.
        void Destroy();
    };

    // Makes no engine; every fluid engine made later is width x height.
    BrushManagerAquarelle(int width, int height, PainterInterface* painter);
    // The tables' engines, the fluid engines last; the fluid controller must
    // no longer use its engine by then.
    ~BrushManagerAquarelle() override;

    // Makes the family current: created when missing, with copyState the
    // sheet and the carried state of the current family copied in, then the
    // controller and the tools bound to it. A pending fluid stroke is
    // committed in the grid it was painted in. False, changing nothing, for
    // a family without engines or a failed copy; the engines' exceptions
    // pass on.
    bool SetEngine(AquarelleEngineType::Enum type, bool copyState);
    // The family's engines unless they exist: true when they do afterwards,
    // false (and a warning) for a type without engines. Throws FluidException
    // or BrushAquarelleEngineException when an engine cannot be made ready;
    // nothing of a family that failed is kept.
    bool CreateEngines(AquarelleEngineType::Enum type);

    // The plain family's paint engines take the palette's colour afresh at
    // their next stroke (a Dirty Brush refills its whole load).
    void FlagEnginesColorChanged() override;
    // The same for the paint engines of the family, when it was made.
    void FlagEnginesColorChanged(AquarelleEngineType::Enum type);

    AquarelleEngineType::Enum GetEngineType() const { return mEngineType; }
    // The engines of the family (all null when it was never made).
    Family const& GetFamily(AquarelleEngineType::Enum type) const;

    // The painter's fluid controller, set before the first SetEngine: the
    // engines share its parameters and the current fluid engine is
    // installed in it.
    Fluid* mpFluid = nullptr;
    // The painter's fluid undo, told when another fluid engine takes over
    // the sheet: asked of its owner at each switch, as the owner replaces it
    // with every artwork. May be empty, or give null.
    std::function<FluidUndoRecorder*()> mFluidUndo;

private:
    static bool HasEngines(AquarelleEngineType::Enum type);
    // The dab engines of the family given to the watercolour tools present.
    void BindTools(Family& family);

    AquarelleEngineType::Enum mEngineType = AquarelleEngineType::ENGINE_NONE;
    // Indexed by engine type 0..2; the OpenCL column stays empty.
    std::array<Family, 3> mEngines;
    int mWidth;
    int mHeight;
};
