#pragma once

#include <stdexcept>
#include <string>

class BrushAquarelle;
class BrushAquarellePrerendEngine;
class FluidEngine;

// A watercolour engine family could not be made.
class BrushAquarelleEngineException : public std::runtime_error
{
public:
    explicit BrushAquarelleEngineException(std::string const& message) : std::runtime_error(message) {}
};

// What every dab engine keeps: the brush it draws for, and the fluid engine
// and prerender engine of its family (none of them owned). The brush manager
// binds the brush together with the brush's engine pointer; a dab engine with
// no owner, or an owner of another kind, draws nothing.
class BrushAquarelleEngine_Base
{
public:
    BrushAquarelleEngine_Base(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend)
        : mpFluidEngine(fluid), mpPrerendEngine(prerend)
    {
    }
    BrushAquarelleEngine_Base(BrushAquarelleEngine_Base const&) = delete;
    BrushAquarelleEngine_Base& operator=(BrushAquarelleEngine_Base const&) = delete;
    virtual ~BrushAquarelleEngine_Base() = default;

    BrushAquarelle* mpBrush = nullptr;
    FluidEngine* mpFluidEngine;
    BrushAquarellePrerendEngine* mpPrerendEngine;
};
