#include "undo/action_brush_stroke_fluid.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/core/memory_retry.h"
#include "debug/dbg.h"
#include "debug/debug_channel_image.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "parameters/singleton.h"
#include "undo/memory_manager.h"

namespace {

using L = FluidEngine_LayerType;

BoundingBox<int> grid_box(FluidEngine const& engine)
{
    return BoundingBox<int>(0, 0, engine.GetStride() - 1, engine.GetRows() - 1);
}

// Copies the whole grid into a snapshot of another size: what it held
// belongs to another engine and cannot be used.
void refit(ActionBrushStrokeFluid_Snapshot& snapshot, FluidEngine& engine)
{
    if (!snapshot.Fits(engine))
        snapshot.CopyAllFrom(&engine);
}

// A plane of a packed record as a plane of a grid of its own size. The words
// other than Flow are taken as integers, so that they travel bit for bit.
FluidPlaneView record_view(ActionBrushStrokeFluid_Layers const& record, int plane,
                           ActionBrushStrokeFluid_Layers::Grid const& grid)
{
    FluidPlaneView v;
    v.data = record.Plane(plane);
    v.element = plane == L::LayerChangeMap ? FluidPlaneElement::Byte
                : plane == L::LayerFlow    ? grid.flowElement
                                           : FluidPlaneElement::Int;
    v.wetness = plane == L::LayerFlow && grid.flowWetness;
    v.width = v.stride = record.GetWidth();
    v.height = v.rows = record.GetHeight();
    return v;
}

} // namespace

// ---- ActionBrushStrokeFluid_Layers::Grid ----

ActionBrushStrokeFluid_Layers::Grid ActionBrushStrokeFluid_Layers::Grid::Of(FluidEngine& engine)
{
    Grid g;
    g.width = engine.GetWidth();
    g.height = engine.GetHeight();
    g.stride = engine.GetStride();
    g.rows = engine.GetRows();
    g.borderLeft = engine.GetBorderLeft();
    g.borderTop = engine.GetBorderTop();
    FluidPlaneView const flow = engine.Layer_GetView(L::LayerFlow, 0);
    if (flow.IsValid()) {
        g.flowElement = flow.element;
        g.flowWetness = flow.wetness;
    }
    return g;
}

// ---- ActionBrushStrokeFluid_Layers ----

void (*ActionBrushStrokeFluid_Layers::sBeforeAllocation)(std::size_t) = nullptr;

void ActionBrushStrokeFluid_Layers::Resize(int width, int height)
{
    long long const cells = (long long)width * (long long)height;
    if (width < 0 || height < 0 || cells < 0)
        throw std::bad_array_new_length();
    std::size_t const n = std::size_t(cells);
    if (sBeforeAllocation)
        sBeforeAllocation(n * 49);
    std::unique_ptr<std::uint32_t[]> words[kPlanes - 1];
    for (auto& w : words)
        w.reset(new std::uint32_t[n]());
    std::unique_ptr<std::uint8_t[]> changeMap(new std::uint8_t[n]());
    for (int p = 0; p < kPlanes - 1; ++p)
        mWords[p] = std::move(words[p]);
    mChangeMap = std::move(changeMap);
    mWidth = width;
    mHeight = height;
}

void* ActionBrushStrokeFluid_Layers::Plane(int plane) const
{
    if (plane == L::LayerChangeMap)
        return mChangeMap.get();
    return plane >= 0 && plane < kPlanes - 1 ? mWords[plane].get() : nullptr;
}

void ActionBrushStrokeFluid_Layers::CopyFromEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX,
                                                   int originY)
{
    BoundingBox<int> const b = box.Intersected(grid_box(engine)).Intersected(
        BoundingBox<int>(originX, originY, originX + mWidth - 1, originY + mHeight - 1));
    if (b.IsEmpty())
        return;
    for (int p = 0; p < kPlanes; ++p)
        copy_plane_box_to_array(engine.Layer_GetView(L::Enum(p), 0), Plane(p), p == L::LayerChangeMap, mWidth,
                                    originX, originY, b);
}

void ActionBrushStrokeFluid_Layers::CopyToEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX,
                                                 int originY) const
{
    BoundingBox<int> const b = box.Intersected(grid_box(engine)).Intersected(
        BoundingBox<int>(originX, originY, originX + mWidth - 1, originY + mHeight - 1));
    if (b.IsEmpty())
        return;
    for (int p = 0; p < kPlanes; ++p)
        copy_array_to_plane_box(engine.Layer_GetView(L::Enum(p), 2), Plane(p), p == L::LayerChangeMap, mWidth,
                                    originX, originY, b);
}

void ActionBrushStrokeFluid_Layers::CopyBoxFrom(ActionBrushStrokeFluid_Layers const& source, BoundingBox<int> const& box)
{
    BoundingBox<int> const b = box.Intersected(BoundingBox<int>(0, 0, source.mWidth - 1, source.mHeight - 1))
                                   .Intersected(BoundingBox<int>(box.x0, box.y0, box.x0 + mWidth - 1, box.y0 + mHeight - 1));
    if (b.IsEmpty())
        return;
    CopyRowsFrom(source, b.x0, b.y0, b.x0 - box.x0, b.y0 - box.y0, b.Width(), b.Height());
}

void ActionBrushStrokeFluid_Layers::PlaceFrom(ActionBrushStrokeFluid_Layers const& source, int x, int y)
{
    BoundingBox<int> const b = BoundingBox<int>(x, y, x + source.mWidth - 1, y + source.mHeight - 1)
                                   .Intersected(BoundingBox<int>(0, 0, mWidth - 1, mHeight - 1));
    if (b.IsEmpty())
        return;
    CopyRowsFrom(source, b.x0 - x, b.y0 - y, b.x0, b.y0, b.Width(), b.Height());
}

void ActionBrushStrokeFluid_Layers::CopyRowsFrom(ActionBrushStrokeFluid_Layers const& source, int sx, int sy, int dx,
                                                 int dy, int w, int h)
{
    for (int p = 0; p < kPlanes; ++p) {
        std::size_t const size = p == L::LayerChangeMap ? 1 : 4;
        auto const* from = static_cast<std::uint8_t const*>(source.Plane(p));
        auto* to = static_cast<std::uint8_t*>(Plane(p));
        for (int row = 0; row < h; ++row)
            std::memcpy(to + (std::size_t(dy + row) * mWidth + dx) * size,
                        from + (std::size_t(sy + row) * source.mWidth + sx) * size, std::size_t(w) * size);
    }
}

void ActionBrushStrokeFluid_Layers::DumpMidA(QString const& label) const
{
    // The words are the floats' bits; the picture wants the floats.
    std::vector<float> midA(std::size_t(mWidth) * std::size_t(mHeight));
    if (mWords[L::LayerMidA])
        std::memcpy(midA.data(), mWords[L::LayerMidA].get(), midA.size() * sizeof(float));
    save_debug_channel_image(midA.data(), mWidth, mHeight,
                             QString("tmp/%1_%2_%3.png")
                                 .arg(Dbg::GetElapsedTimeString(), label,
                                      QString::fromStdString(FluidEngine::Layer_GetName(L::LayerMidA))));
}

void ActionBrushStrokeFluid_Layers::Swap(ActionBrushStrokeFluid_Layers& other)
{
    for (int p = 0; p < kPlanes - 1; ++p)
        std::swap(mWords[p], other.mWords[p]);
    std::swap(mChangeMap, other.mChangeMap);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
}

BoundingBox<int> ActionBrushStrokeFluid_Layers::ConvertGrid(BoundingBox<int> const& box, Grid const& from,
                                                             Grid const& to)
{
    if (from == to)
        return box;
    // Only canvas cells are the same cells in both grids.
    BoundingBox<int> const canvas(from.borderLeft, from.borderTop, from.borderLeft + from.width - 1,
                                  from.borderTop + from.height - 1);
    BoundingBox<int> const cut = box.Intersected(canvas).Intersected(
        BoundingBox<int>(box.x0, box.y0, box.x0 + mWidth - 1, box.y0 + mHeight - 1));
    ActionBrushStrokeFluid_Layers converted;
    if (!cut.IsEmpty()) {
        converted.Resize(cut.Width(), cut.Height());
        for (int p = 0; p < kPlanes; ++p) {
            FluidPlaneView src = record_view(*this, p, from);
            src.borderLeft = cut.x0 - box.x0;
            src.borderTop = cut.y0 - box.y0;
            copy_plane_canvas_cells(record_view(converted, p, to), src, cut.Width(), cut.Height());
        }
    }
    Swap(converted);
    if (cut.IsEmpty())
        return BoundingBox<int>();
    int const dx = to.borderLeft - from.borderLeft;
    int const dy = to.borderTop - from.borderTop;
    return BoundingBox<int>(cut.x0 + dx, cut.y0 + dy, cut.x1 + dx, cut.y1 + dy);
}

// ---- ActionBrushStrokeFluid_Snapshot ----

void ActionBrushStrokeFluid_Snapshot::Resize(int width, int height)
{
    mLayers.Resize(width, height);
}

bool ActionBrushStrokeFluid_Snapshot::Fits(FluidEngine const& engine) const
{
    return mLayers.GetWidth() == engine.GetStride() && mLayers.GetHeight() == engine.GetRows();
}

void ActionBrushStrokeFluid_Snapshot::CopyBBoxFrom(FluidEngine* engine, BoundingBox<int> box)
{
    if (!engine)
        return;
    BoundingBox<int> region = box;
    region.Add(engine->GetChangedBBox());
    if (!Fits(*engine)) {
        mLayers.Resize(engine->GetStride(), engine->GetRows());
        region = grid_box(*engine);
    }
    if (!region.IsEmpty())
        mLayers.CopyFromEngine(*engine, region, 0, 0);
    engine->ResetChangedBBox();
}

void ActionBrushStrokeFluid_Snapshot::CopyAllFrom(FluidEngine* engine)
{
    if (engine)
        CopyBBoxFrom(engine, grid_box(*engine));
}

// ---- ActionBrushStrokeFluid ----

ActionBrushStrokeFluid::ActionBrushStrokeFluid(int layerId, LayerManager* manager, Fluid* fluid, FluidActionType type)
    : Action(ActionType::ACTION_BRUSH_STROKE_FLUID)
    , mpLayerManager(manager)
    , mLayerId(layerId)
    , mpFluid(fluid)
    , mFluidActionType(type)
    , mpLayers(std::make_unique<ActionBrushStrokeFluid_Layers>())
{
}

ActionBrushStrokeFluid::~ActionBrushStrokeFluid() = default;

void ActionBrushStrokeFluid::FitGrid(FluidEngine& engine)
{
    Grid const now = Grid::Of(engine);
    if (mpLayers->GetWidth() == 0 || now == mGrid)
        return;
    // A canvas of another size has no cells that are these pixels.
    if (!now.SameCanvas(mGrid))
        throw std::runtime_error("The wet paint was recorded with another fluid engine.");
    mBBox = mpLayers->ConvertGrid(mBBox, mGrid, now);
    mGrid = now;
}

FluidEngine* ActionBrushStrokeFluid::Engine() const
{
    return mpFluid ? mpFluid->GetEngine() : nullptr;
}

void ActionBrushStrokeFluid::PrintName() const {}

int ActionBrushStrokeFluid::GetType() const
{
    return ActionType::ACTION_BRUSH_STROKE_FLUID;
}

int ActionBrushStrokeFluid::WorksOnLayerWithId() const
{
    return -1;
}

bool ActionBrushStrokeFluid::IsValid() const
{
    return !mBBox.IsEmpty();
}

void ActionBrushStrokeFluid::AddBBox(BoundingBox<int> const& box)
{
    if (box.IsEmpty())
        return;
    if (mBBox.IsEmpty())
        mBBox = box;
    else
        mBBox.Add(box);
}

void ActionBrushStrokeFluid::Finish()
{
    if (FluidEngine* const engine = Engine())
        Finish(*engine);
}

void ActionBrushStrokeFluid::Finish(FluidEngine& engine)
{
    AddBBox(engine.GetChangedBBox());
    if (mBBox.IsEmpty())
        return;
    // Only cells of the grid can be kept.
    mBBox = mBBox.Intersected(grid_box(engine));
    if (mBBox.IsEmpty())
        return;

    ActionBrushStrokeFluid_Snapshot& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
    // A snapshot of another engine's grid knows no "before" here: it starts
    // over from the engine, and this step then takes nothing back.
    refit(snapshot, engine);
    // Only a memory shortage is worth dropping old undo steps for.
    if (!retry_on_bad_alloc(
            [&] {
                mpLayers->Resize(mBBox.Width(), mBBox.Height());
                mpLayers->CopyBoxFrom(snapshot.GetLayers(), mBBox);
            },
            [] { return MemoryManager::GetInstance()->FreeMemory(); }))
        throw std::bad_alloc();
    mGrid = Grid::Of(engine);
}

void ActionBrushStrokeFluid::ExtendToChangedBBox()
{
    FluidEngine* const engine = Engine();
    if (!engine)
        return;
    FitGrid(*engine);
    BoundingBox<int> const changed = engine->GetChangedBBox();
    if (changed == mBBox)
        return;

    std::unique_ptr<ActionBrushStrokeFluid_Layers> old = std::move(mpLayers);
    BoundingBox<int> const oldBox = mBBox;
    mpLayers = std::make_unique<ActionBrushStrokeFluid_Layers>();
    AddBBox(changed);
    try {
        Finish();
    } catch (...) {
        // Still the action it was.
        mpLayers = std::move(old);
        mBBox = oldBox;
        throw;
    }
    if (!oldBox.IsEmpty() && old->GetWidth() > 0)
        mpLayers->PlaceFrom(*old, oldBox.x0 - mBBox.x0, oldBox.y0 - mBBox.y0);
}

void ActionBrushStrokeFluid::SwapWithEngine()
{
    FluidEngine* const engine = Engine();
    if (!engine)
        return;
    FitGrid(*engine);
    if (mBBox.IsEmpty() || mpLayers->GetWidth() != mBBox.Width() || mpLayers->GetHeight() != mBBox.Height())
        return;

    ActionBrushStrokeFluid_Snapshot& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
    refit(snapshot, *engine);

    // What the snapshot holds over the box becomes the kept state.
    auto kept = std::make_unique<ActionBrushStrokeFluid_Layers>();
    // Only a memory shortage is worth dropping old undo steps for.
    if (!retry_on_bad_alloc(
            [&] {
                kept->Resize(mBBox.Width(), mBBox.Height());
                kept->CopyBoxFrom(snapshot.GetLayers(), mBBox);
            },
            [] { return MemoryManager::GetInstance()->FreeMemory(); }))
        throw std::bad_alloc();
    mpLayers->CopyToEngine(*engine, mBBox, mBBox.x0, mBBox.y0);
    mpLayers = std::move(kept);

    snapshot.CopyAllFrom(engine);
    engine->SetChangedBBox(grid_box(*engine));
    fill_plane(engine->Layer_GetView(L::LayerChangeMap, 2), 1);
    copy_plane_box(engine->Layer_GetView(L::LayerTemp1, 2), engine->Layer_GetView(L::LayerU, 0), mBBox);
    copy_plane_box(engine->Layer_GetView(L::LayerTemp2, 2), engine->Layer_GetView(L::LayerV, 0), mBBox);
}

void ActionBrushStrokeFluid::UndoRedo()
{
    if (mpLayerManager)
        mpLayerManager->SelectLayer(mLayerId, true);
    ExtendToChangedBBox();
    SwapWithEngine();
    FluidEngine* const engine = Engine();
    auto* const current = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetCurrentLayer()) : nullptr;
    // A box of border cells only, as left of one recorded in another grid,
    // covers no pixel.
    if (current && engine && !mBBox.IsEmpty())
        current->UpdateRegion(engine->ToCanvasBBox(mBBox));
}

void ActionBrushStrokeFluid::Undo()
{
    UndoRedo();
}

void ActionBrushStrokeFluid::Redo()
{
    UndoRedo();
}
