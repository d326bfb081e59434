#pragma once

#include "common/painter/layers/layer.h"

#include <functional>

class Canvas;
class LayerBitmap;
class Mouse;
class Viewport;

// What the layer manager needs of the painter that owns it. The painter
// implements it; the defaults describe a painter that runs everything at
// once and has nothing to flush or free.
class LayerManagerHost
{
public:
    virtual ~LayerManagerHost() = default;

    // The artwork canvas; the manager takes it once, when it is built.
    virtual Canvas* GetCanvas() = 0;
    // Moves pending wet data into the layer it belongs to, before a new
    // layer exists.
    virtual void FlushDataToLayer() {}
    // Handed to new editable layers.
    virtual Mouse* GetMouse() { return nullptr; }
    virtual Viewport* GetViewport() { return nullptr; }
    // Runs the function on the painter thread: at once when called there,
    // else posted. Here: at once.
    virtual void Exec(std::function<void()> const& function, char const* label) { function(); }
    // Frees memory for a retried allocation (the oldest undo steps); false
    // when nothing could be freed.
    virtual bool FreeMemory() { return false; }
    // The layer kinds of the libraries above this one: the wet layer
    // (LayerType::FLUID) and the Corona layer (LayerType::CORONA), made with
    // a picture of width x height. Null when the kind cannot be made here.
    virtual LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) { return nullptr; }
};
