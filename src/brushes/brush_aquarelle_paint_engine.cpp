#include "brushes/brush_aquarelle_paint_engine.h"

BrushAquarellePaintEngine::BrushAquarellePaintEngine(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend,
                                                     int maps)
    : BrushAquarelleEngine_Base(fluid, prerend)
{
    for (int i = 0; i < maps; ++i)
        mMaps.push_back(make_footprint_map());
}

float* BrushAquarellePaintEngine::MapLayer(LayerType type, int* offsetX, int* offsetY)
{
    if (offsetX)
        *offsetX = 0;
    if (offsetY)
        *offsetY = 0;
    if (type < 0 || type >= int(mMaps.size()))
        return nullptr;
    return mMaps[std::size_t(type)].get();
}

bool BrushAquarellePaintEngine::CopyStateFrom(BrushAquarellePaintEngine& source)
{
    for (LayerType type : {LOAD_R, LOAD_G, LOAD_B}) {
        float* const to = MapLayer(type);
        float* const from = source.MapLayer(type);
        copy_footprint_map(to, from, int(type));
        UnmapLayer(type, to);
        source.UnmapLayer(type, from);
    }
    return true;
}
