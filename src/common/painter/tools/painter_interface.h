#pragma once

#include <functional>

#include "debug/events_buffer.h"
#include "parameters/painter_hooks.h"

class BrushAquarelleHooks;
class BrushEraser;
class BrushSimple;
class Canvas;
class FluidInterface;
class Gradient;
class LayerManager;
class Palette;
class QColor;
class ToolManager;

// The painter's interface as far as the tools use it: the painter's full
// interface grows from this class and the painter implements it; tests
// implement it with fakes.
class PainterInterface : public PainterHooks
{
public:
    ~PainterInterface() override = default;

    // The simple eraser and the simple brush, null unless set.
    virtual BrushEraser* GetBrushEraser() { return nullptr; }
    virtual BrushSimple* GetBrushSimple() { return nullptr; }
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

    // The artwork's canvas, its layers and the tool manager; null where the
    // painter has none.
    virtual Canvas* GetCanvas() { return nullptr; }
    virtual LayerManager* GetLayerManager() { return nullptr; }
    virtual ToolManager* GetBrushManager() { return nullptr; }
    // An artwork has been set up.
    virtual bool IsArtworkInitialized() const { return false; }

    // The colour panel's current gradient, through the function object the
    // user interface installs; std::bad_function_call while there is none.
    virtual Gradient GetGradient() const;
    // Makes the colour the basic painting colour through the user
    // interface's function object; std::bad_function_call while there is none.
    virtual void SetBasicColor(QColor const& colour);
    // Tells the colour panel of a picked colour to mix in (the painter's
    // ColorClicked signal).
    virtual void EmitColorClick(QColor const& colour);
    // Runs the function on the painter thread: at once when called there (or
    // when the painter has no thread), else posted.
    virtual void Exec(std::function<void()> const& function, char const* label);
    // Queues the function for the start of the painter's next main-loop
    // pass; with runNow, on the painter thread while queued work runs, it
    // runs at once. Here: at once.
    virtual void ExecBeforeMainLoop(std::function<void()> const& function, bool runNow);
};
