#pragma once

#include <functional>

#include "debug/events_buffer.h"
#include "parameters/painter_hooks.h"

class BrushAquarelleHooks;
class BrushCorona;
class BrushEraser;
class BrushFill;
class BrushPickColor;
class BrushSimple;
class BrushTindra;
class Canvas;
class FluidInterface;
class Gradient;
class Image;
class ImageOneFrame;
class LayerManager;
class Mouse;
class Palette;
class QColor;
class QMutex;
class StatisticsBunch;
class ToolManager;
class ToolTransform;
class TransformOverlay;
class Viewport;
class WacomController;

// The painter as the rest of the program reaches it: the accessors of every
// brush, tool and core object and the control operations. The painter
// implements it; scope guards, tools and tests (with fakes) need only this.
// The defaults describe a painter that is not set up: null objects, nothing
// to record, everything run at once on the calling thread.
class PainterInterface : public PainterHooks
{
public:
    ~PainterInterface() override = default;

    // The tool manager, null before the core set-up.
    virtual ToolManager* GetBrushManager() { return nullptr; }
    // The raster and generative brushes and the transform tool, null unless set.
    virtual BrushEraser* GetBrushEraser() { return nullptr; }
    virtual BrushSimple* GetBrushSimple() { return nullptr; }
    virtual BrushTindra* GetBrushTindra() { return nullptr; }
    virtual BrushFill* GetBrushFill() { return nullptr; }
    virtual BrushCorona* GetBrushCorona() { return nullptr; }
    virtual BrushPickColor* GetBrushPickColor() { return nullptr; }
    virtual ToolTransform* GetToolTransform() { return nullptr; }
    // The seven paint media and the six watercolour tools, as the tools see
    // them; null until the brushes are set up.
    virtual BrushAquarelleHooks* GetBrushAquarellePaintWatercolor() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintAcrylic() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintInk() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintPencil() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintPastel() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintMarker() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarellePaintAirbrush() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleSmudge() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleEraser() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleBlend() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleBlow() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleWet() { return nullptr; }
    virtual BrushAquarelleHooks* GetBrushAquarelleDry() { return nullptr; }

    // The stroke-colour palette.
    virtual Palette* GetPalette() = 0;
    // The artwork's canvas, its layers, the view; null where the painter has none.
    virtual Canvas* GetCanvas() { return nullptr; }
    virtual LayerManager* GetLayerManager() { return nullptr; }
    virtual Viewport* GetViewport() { return nullptr; }
    // The painter thread's pointer state, and the canvas widget's.
    virtual Mouse* GetMouse() { return nullptr; }
    virtual Mouse const* GetMouseGui() const { return nullptr; }
    virtual StatisticsBunch* GetStatistics() { return nullptr; }
    virtual ImageOneFrame* GetImageOneFrame() { return nullptr; }
    // The artwork's fluid controller.
    virtual FluidInterface* GetFluid() = 0;
    virtual Image* GetTintLayer() { return nullptr; }
    virtual WacomController* GetWacomController() { return nullptr; }
    virtual TransformOverlay* GetTransformOverlay() { return nullptr; }
    // An artwork has been set up.
    virtual bool IsArtworkInitialized() const { return false; }
    // The lock the painter's tick holds for its whole pass; null without one.
    virtual QMutex* GetMainLoopMutex() { return nullptr; }
    virtual bool IsTransformOverlayVisible() const { return false; }

    // The current bitmap layer, or the current wet layer, as one undo step.
    virtual void ActionBitmapEnd() {}
    virtual void ActionFluidEnd() {}
    // The artwork's saved flag.
    virtual void SetIsSaved(bool saved) {}
    // Moves pending wet data into the layer it belongs to.
    virtual void FlushDataToLayer() {}
    // Queues the function for the start of the painter's next main-loop
    // pass; with runNow, on the painter thread while queued work runs, it
    // runs at once. Here: at once.
    virtual void ExecBeforeMainLoop(std::function<void()> const& function, bool runNow);
    virtual void PreferencesChanged() {}
    // The frame rate reaches listeners through the painter's FpsChanged.
    virtual float GetFPS() { return 0; }
    // Painter thread: parks the GUI thread until the matching GuiResume.
    virtual void GuiPause() {}
    virtual void GuiResume() {}

    // Hands the event to the painter thread, which appends it to its event
    // buffer and runs the buffered events in order in its main loop. Any thread.
    virtual void PushToEventsBuffer(EventsBuffer::Event const& event) = 0;

    // The colour panel's current gradient, through the function object the
    // user interface installs; std::bad_function_call while there is none.
    virtual Gradient GetGradient() const;
    // Makes the gradient the colour panel's current one through the user
    // interface's function object; std::bad_function_call while there is none.
    virtual void SetGradient(Gradient const& gradient);
    // Makes the colour the basic painting colour through the user
    // interface's function object; std::bad_function_call while there is none.
    virtual void SetBasicColor(QColor const& colour);
    // Tells the colour panel of a picked colour to mix in (the painter's
    // ColorClicked signal).
    virtual void EmitColorClick(QColor const& colour);
    // Runs the function on the painter thread: at once when called there (or
    // when the painter has no thread), else posted.
    virtual void Exec(std::function<void()> const& function, char const* label);
    // Switches the new-brush-icon capture; the switch runs on the painter
    // thread. Any thread.
    virtual void SetIsDrawingBrushIcon(bool drawing) {}
    // Whether the capture stands in for the artwork. Any thread.
    virtual bool IsDrawingBrushIcon() const { return false; }
};
