#pragma once

#include <algorithm>
#include <memory>

#include "aquarelle_rig.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_paint_engine.h"

// The seven paint media, watercolour (tool 7) to airbrush (tool 13).
inline ToolId::Enum const kPaintMedia[] = {
    ToolId::AQUARELLE_PAINT_WATERCOLOR, ToolId::AQUARELLE_PAINT_ACRYLIC, ToolId::AQUARELLE_PAINT_INK,
    ToolId::AQUARELLE_PAINT_PENCIL,     ToolId::AQUARELLE_PAINT_PASTEL,  ToolId::AQUARELLE_PAINT_MARKER,
    ToolId::AQUARELLE_PAINT_AIRBRUSH,
};

inline std::unique_ptr<BrushAquarellePaintInterface> make_paint_medium(ToolId::Enum tool, Mouse const* mouse,
                                                                       int width, int height, Palette* palette)
{
    switch (tool) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
        return std::make_unique<BrushAquarellePaintWatercolor>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
        return std::make_unique<BrushAquarellePaintAcrylic>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_INK:
        return std::make_unique<BrushAquarellePaintInk>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_PENCIL:
        return std::make_unique<BrushAquarellePaintPencil>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_PASTEL:
        return std::make_unique<BrushAquarellePaintPastel>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_MARKER:
        return std::make_unique<BrushAquarellePaintMarker>(mouse, width, height, palette);
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
        return std::make_unique<BrushAquarellePaintAirbrush>(mouse, width, height, palette);
    default:
        return nullptr;
    }
}

// One engine family with a paint medium bound to its paint engine, as the
// brush manager binds them. Dabs are placed by canvas pixel.
struct PaintRig : AquarelleRig
{
    std::unique_ptr<BrushAquarellePaintEngine> engine;
    std::unique_ptr<BrushAquarellePaintInterface> medium;

    // What a dab hands the engine besides its place.
    struct Args
    {
        ColorA8P colour{50, 100, 200, 255}; // red 200, green 100, blue 50
        float size = 10;
        bool first = true;
        float mixRatio = 0.996f;
        float pickRatio = 0.001f;
        float opacity = 0.5f;
        float addWater = 0;
        float force = 0;
        float spread = 0;
        LoadingType::Enum loading = LoadingType::NORMAL;
    };

    PaintRig(Family f, ToolId::Enum tool, int width, int height) : AquarelleRig(f, width, height)
    {
        if (f == Family::Plain)
            engine = std::make_unique<BrushAquarellePaintEngineCPP>(fluid.get(), prerend.get());
        else
            engine = std::make_unique<BrushAquarellePaintEngineSimdMP>(fluid.get(), prerend.get());
        medium = make_paint_medium(tool, &mouse, width, height, &palette);
        medium->mpPaintEngine = engine.get();
        engine->mpBrush = medium.get();
        medium->mpFluidEngine = fluid.get();
        medium->mpPrerendEngine = prerend.get();
    }

    // One dab at canvas pixel (x, y); the plain engine's box is the square
    // of radius trunc(size) around it, as the stroke step leaves it, and the
    // previous dab cell is (px, py), or the dab itself when not given.
    void Dab(int x, int y, Args const& a, int px = -1000000, int py = -1000000)
    {
        int const r = int(a.size);
        int* ext = fluid->mDabExtents;
        ext[0] = -r;
        ext[1] = r;
        ext[2] = -r;
        ext[3] = r;
        medium->mPrevDab = px == -1000000 ? Coord2d<int>(x + L(), y + T()) : Coord2d<int>(px + L(), py + T());
        engine->Draw(x + L(), y + T(), a.colour, *medium->mpPosBuffer, a.size, a.first, a.mixRatio, a.pickRatio,
                     a.opacity, a.addWater, a.force, a.spread, a.loading);
    }

    // Prerend (the weights both families deposit with) all at w.
    void SetFootprint(float w)
    {
        float* map = prerend->MapPrerend();
        std::fill(map, map + kFootprintSize, w);
    }

    float* Load(int channel) { return engine->MapLayer(BrushAquarellePaintEngine::LayerType(channel)); }
    float& LoadAt(int channel, int dx, int dy) { return Load(channel)[footprint_index(dx, dy)]; }

    // A colour plane's value at canvas pixel (x, y).
    float& Colour(FluidEngine_LayerType::Enum type, int x, int y)
    {
        return fluid->Layer_GetView(type, 2).At<float>(Cell(x, y));
    }
    float FlowValue(int x, int y)
    {
        return fluid->Layer_GetView(FluidEngine_LayerType::LayerFlow, 2).GetAsFloat(Cell(x, y));
    }
    int Mark(int x, int y)
    {
        return int(fluid->Layer_GetView(FluidEngine_LayerType::LayerChangeMap, 2).GetAsFloat(Cell(x, y)));
    }
};
