#pragma once

#include "debug/events_buffer.h"
#include "parameters/painter_hooks.h"

class BrushAquarelleHooks;
class FluidInterface;
class Palette;

// The painter's interface as far as the tools use it: the painter's full
// interface grows from this class and the painter implements it; tests
// implement it with fakes.
class PainterInterface : public PainterHooks
{
public:
    ~PainterInterface() override = default;

    // The watercolour and acrylic brushes, null before the brushes are set up.
    virtual BrushAquarelleHooks* GetBrushAquarellePaintWatercolor() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintAcrylic() { return nullptr; }

    // The stroke-colour palette.
    virtual Palette* GetPalette() = 0;
    // The artwork's fluid controller.
    virtual FluidInterface* GetFluid() = 0;

    // Hands the event to the painter thread, which appends it to its event
    // buffer and runs the buffered events in order in its main loop. Any thread.
    virtual void PushToEventsBuffer(EventsBuffer::Event const& event) = 0;
};
