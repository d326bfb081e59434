#pragma once

#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"

// Frees a layer an undo action holds, unless the stack still holds that very
// object (an action dropped before its change was made).
inline void delete_layer_held_alone(LayerManager const* manager, Layer* layer)
{
    if (!layer)
        return;
    if (manager && manager->GetLayer(layer->GetId()) == layer)
        return;
    delete layer;
}
