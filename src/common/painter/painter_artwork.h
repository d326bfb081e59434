#pragma once

#include <memory>

#include "common/painter/tools/tool.h"
#include "undo/actions.h"

class BrushAquarelle;
class BrushCorona;
class BrushEraser;
class BrushFill;
class BrushPickColor;
class BrushSimple;
class BrushTindra;
class Canvas;
class Fader;
class Fluid;
class Image;
class ImageOneFrame;
class ImageOneFrameTindra;
class LayerManager;
class LayersModel;
class MousePosBuffer;
class Palette;
class ToolManager;
class ToolTransform;
class Viewport;
class WacomController;

// The painter's artwork: what the painter's construction and the core
// set-up build and own (the canvas, the layers, the wet paint, the tools and
// brushes, the palette, the view, the undo history) and the layers model the
// panel gives it. Owned by the painter, used on its thread; members in the
// order they are built, released in reverse.
struct PainterArtwork
{
    PainterArtwork();
    ~PainterArtwork();

    PainterArtwork(PainterArtwork const&) = delete;
    PainterArtwork& operator=(PainterArtwork const&) = delete;

    // The frame every brush accumulates in (the float frame), handed to all
    // of them by the tool manager. The Tindra brush composes through a
    // coverage frame of its own instead: the painter hands it
    // mpImageOneFrameTindra, of the canvas size and bound to mpPalette, made
    // only once the Tindra tool is first selected or used (its lists are
    // large) and resized with the canvas from then on.
    std::unique_ptr<ImageOneFrame> mpImageOneFrame;
    std::unique_ptr<ImageOneFrameTindra> mpImageOneFrameTindra;
    std::unique_ptr<BrushEraser> mpBrushEraser;
    std::unique_ptr<BrushSimple> mpBrushSimple;
    std::unique_ptr<BrushFill> mpBrushFill;
    std::unique_ptr<BrushTindra> mpBrushTindra;
    std::unique_ptr<BrushPickColor> mpBrushPickColor;
    std::unique_ptr<BrushCorona> mpBrushCorona;
    std::unique_ptr<ToolTransform> mpToolTransform;
    std::unique_ptr<Palette> mpPalette;
    std::unique_ptr<Canvas> mpCanvas;
    std::unique_ptr<ToolManager> mpBrushManager;
    std::unique_ptr<LayerManager> mpLayerManager;
    std::unique_ptr<Viewport> mpViewport;
    std::unique_ptr<Image> mpTintLayer;
    std::unique_ptr<Fluid> mpFluid;
    // Given by the layers panel.
    LayersModel* mpLayersModel = nullptr;
    // The undo history, made with the painter and kept for its life: the GUI
    // thread and the listeners it registered hold it across core set-ups,
    // which only empty it.
    std::unique_ptr<Actions> const mpActions;
    std::unique_ptr<MousePosBuffer> mpMousePosBuffer;
    std::unique_ptr<WacomController> mpWacomController;
    std::unique_ptr<Fader> mpFader;
    // The watercolour tools, by id from AQUARELLE_PAINT_WATERCOLOR on.
    std::unique_ptr<BrushAquarelle> mpAquarelleTools[ToolId::AQUARELLE_DRY - ToolId::AQUARELLE_PAINT_WATERCOLOR + 1];
};
