#pragma once

#include "common/painter/layers/layer.h"

// How the artwork loader makes the layers of a document: the layers panel's
// model implements it, creating the layer at the position with an undoable
// new-layer action and making it the current layer.
class ArtworkLayerCreator
{
public:
    virtual ~ArtworkLayerCreator() = default;

    // The new layer of the type at the position (clamped to 0 .. count), or
    // null when none could be made.
    virtual Layer* CreateNewLayer(LayerType::Enum type, int position, bool undoable) = 0;
};
