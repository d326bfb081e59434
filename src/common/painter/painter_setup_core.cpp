#include "common/painter/painter.h"

#include <QTimer>

#include <new>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/color_qt.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_exception.h"
#include "fluid/layer_fluid.h"
#include "parameters/diagnostics.h"
#include "parameters/scoped_guard.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/memory_manager.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

using AquarelleToolFactory = std::unique_ptr<BrushAquarelle> (*)(Mouse const*, int, int, Palette*);

template <class T>
std::unique_ptr<BrushAquarelle> make_tool(Mouse const* mouse, int width, int height, Palette* palette)
{
    return std::make_unique<T>(mouse, width, height, palette);
}

// The thirteen watercolour tools in the order they are made: the smudge
// tool first (the media and the wet tool take paint from it), the seven
// media, then the other tools. A tool whose brush is not part of the
// program yet has no factory and stays unregistered.
struct AquarelleToolEntry
{
    ToolId::Enum id;
    AquarelleToolFactory make;
};

AquarelleToolEntry const kAquarelleTools[] = {
    {ToolId::AQUARELLE_SMUDGE, &make_tool<BrushAquarelleSmudge>},
    {ToolId::AQUARELLE_PAINT_WATERCOLOR, &make_tool<BrushAquarellePaintWatercolor>},
    {ToolId::AQUARELLE_PAINT_ACRYLIC, &make_tool<BrushAquarellePaintAcrylic>},
    {ToolId::AQUARELLE_PAINT_INK, &make_tool<BrushAquarellePaintInk>},
    {ToolId::AQUARELLE_PAINT_PENCIL, &make_tool<BrushAquarellePaintPencil>},
    {ToolId::AQUARELLE_PAINT_PASTEL, &make_tool<BrushAquarellePaintPastel>},
    {ToolId::AQUARELLE_PAINT_MARKER, &make_tool<BrushAquarellePaintMarker>},
    {ToolId::AQUARELLE_PAINT_AIRBRUSH, &make_tool<BrushAquarellePaintAirbrush>},
    {ToolId::AQUARELLE_ERASER, &make_tool<BrushAquarelleEraser>},
    {ToolId::AQUARELLE_BLEND, &make_tool<BrushAquarelleBlend>},
    {ToolId::AQUARELLE_BLOW, &make_tool<BrushAquarelleBlow>},
    {ToolId::AQUARELLE_WET, &make_tool<BrushAquarelleWet>},
    {ToolId::AQUARELLE_DRY, &make_tool<BrushAquarelleDry>},
};

int tool_slot(ToolId::Enum id) { return int(id) - int(ToolId::AQUARELLE_PAINT_WATERCOLOR); }

} // namespace

BrushAquarelle* Painter::GetAquarelleTool(ToolId::Enum id) const
{
    int const slot = tool_slot(id);
    if (slot < 0 || slot > tool_slot(ToolId::AQUARELLE_DRY))
        return nullptr;
    return mArtwork.mpAquarelleTools[slot].get();
}

void Painter::SetupPainterCore() { SetupPainterCore(1280, 900, [] {}); }

void Painter::SetupPainterCore(int width, int height, std::function<void()> fill)
{
    SteadyClock::time_point t = SteadyClock::now();
    mLoop.mCoreInitialized = false;
    PRINT_TIMING_LINE("t2", t);

    // The recorder and an open stroke point at the stack that goes now.
    mpStrokeSession->DropFluidUndoRecorder();
    mpStrokeSession->DropActionBitmap();
    // The steps of an earlier attempt reach the layers that go now.
    mArtwork.mpActions->Clear();
    Actions_CreateNewActions_ScopedGuard const noActions(mArtwork.mpActions.get());

    t = SteadyClock::now();
    MemoryManager::GetInstance()->mpActions = mArtwork.mpActions.get();
    PRINT_TIMING_LINE("t3", t);

    t = SteadyClock::now();
    // The view and the layers of an earlier attempt hold the canvas.
    mArtwork.mpViewport.reset();
    mArtwork.mpLayerManager.reset();
    mArtwork.mpCanvas = std::make_unique<Canvas>("", float(width), float(height));
    PRINT_TIMING_LINE("t7", t);

    t = SteadyClock::now();
    mArtwork.mpViewport =
        std::make_unique<Viewport>(mArtwork.mpCanvas.get(), mCanvasLinks.mpRenderer, [this] { return FreeMemory(); });
    mArtwork.mpViewport->FitToWindow();
    PRINT_TIMING_LINE("t8", t);

    t = SteadyClock::now();
    mArtwork.mpLayerManager = std::make_unique<LayerManager>(this);
    mArtwork.mpLayerManager->SetReversedOrder(true);
    PRINT_TIMING_LINE("t9", t);

    SetupPainterCore_Brushes();

    t = SteadyClock::now();
    // The wet snapshot follows the engine's own layout of its planes.
    mpStrokeSession->GetFluidUndoRecorder()->ResizeSnapshot();
    Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().Resize(mArtwork.mpCanvas->GetWidth(),
                                                                      mArtwork.mpCanvas->GetHeight());
    PRINT_TIMING_LINE("t21", t);

    t = SteadyClock::now();
    mArtwork.mpMousePosBuffer = std::make_unique<MousePosBuffer>(3, 3, Coord2d<float>(0, 0));
    PRINT_TIMING_LINE("t25", t);

    t = SteadyClock::now();
    UpdateBrushTargets();
    PRINT_TIMING_LINE("t34", t);

    t = SteadyClock::now();
    SetupNewArtwork(float(width), float(height), fill, false);
    PRINT_TIMING_LINE("t37", t);

    t = SteadyClock::now();
    CreateUpdateTimer();
    StartPeriodicUpdate();
    PRINT_TIMING_LINE("t38", t);

    t = SteadyClock::now();
    mLoop.mCoreInitialized = true;
    SetStrokeRepaintEnabled(false);
    emit PainterCoreInitialized();
    emit PainterArtworkInitialized();
    SetStrokeRepaintEnabled(true);
    PRINT_TIMING_LINE("t35", t);
}

void Painter::SetupPainterCore_Brushes()
{
    int const width = mArtwork.mpCanvas->GetWidth();
    int const height = mArtwork.mpCanvas->GetHeight();
    QThread* const painterThread = thread();

    // An earlier attempt's tools and engines go before the controller whose
    // parameters they read; the controller stops using them first.
    if (mArtwork.mpFluid)
        mArtwork.mpFluid->SetEngine(nullptr);
    mArtwork.mpBrushManager.reset();
    for (auto& tool : mArtwork.mpAquarelleTools)
        tool.reset();
    mArtwork.mpFluid.reset();

    mArtwork.mpFluid = std::make_unique<Fluid>();
    mArtwork.mpFluid->mpMouse = &mpStrokeSession->GetMouse();
    mArtwork.mpFluid->mpViewport = mArtwork.mpViewport.get();
    mArtwork.mpFluid->SetLayerManager(mArtwork.mpLayerManager.get());
    mArtwork.mpFluid->SetPictureHold([this] { return mpStrokeSession->HoldsFluidPicture(); });
    // The recorder turns the controller's whole-sheet steps into undo steps.
    mpStrokeSession->MakeFluidUndoRecorder();

    LayerManager* const layers = mArtwork.mpLayerManager.get();
    layers->AddCurrentLayerChangedDirectCallback(
        [this](int) {
            ++mLoop.mFluidSwitchCount;
            FlushDataToLayer();
        },
        false);
    layers->AddCurrentLayerChangedCallback(
        painterThread,
        [this, layers](int id) {
            auto* const wet = dynamic_cast<LayerFluid*>(layers->GetLayer(id));
            FluidEngine* const engine = mArtwork.mpFluid ? mArtwork.mpFluid->GetEngine() : nullptr;
            if (wet && engine) {
                // The Corona thread composites the wet layer from the engine's
                // planes under the main loop's lock.
                QMutexLocker mainLoop(&mLoop.mMainLoopMutex);
                engine->LoadFromLayerFluid(wet, layers);
                mArtwork.mpFluid->mpOutputImage = wet->mpImage;
            }
            // The call at registration has no switch of its own to end.
            int pending = mLoop.mFluidSwitchCount;
            while (pending > 0 && !mLoop.mFluidSwitchCount.compare_exchange_weak(pending, pending - 1)) {
            }
        },
        true);
    layers->AddDrawnOnCanvasCallback([this](Canvas* canvas, int position, BoundingBox<int> const& box,
                                            ImageOneFrame_PixelsIndicesIterator const* pixels) {
        if (mArtwork.mpFluid)
            mArtwork.mpFluid->DrawLayerOnCanvas(canvas, position, box, pixels);
    });
    // The fluid draws on the canvas only while a wet layer is current.
    layers->SetDrawnOnCanvasIdleCheck(
        [this, layers] { return !mArtwork.mpFluid || !dynamic_cast<LayerFluid*>(layers->GetCurrentLayer()); });

    auto manager = std::make_unique<BrushManagerAquarelle>(width, height, this);
    BrushManagerAquarelle* const engines = manager.get();
    mArtwork.mpBrushManager = std::move(manager);
    Mouse const* const mouse = &mpStrokeSession->GetMouse();
    mArtwork.mpBrushPickColor = std::make_unique<BrushPickColorTriple>(mouse, width, height, this);
    mArtwork.mpBrushManager->AddToolSelectedCallback(
        painterThread,
        [this](ToolId::Enum id) {
            if (id == ToolId::PICK_COLOR && mArtwork.mpBrushPickColor)
                mArtwork.mpBrushPickColor->SetPreviousColor(color_to_qcolor(mArtwork.mpPalette->mColor));
            UpdateCanDraw();
        },
        true);
    mArtwork.mpBrushManager->AddTool(ToolId::PICK_COLOR, mArtwork.mpBrushPickColor.get());
    // Reached from code only (stroke undo, presets, tests): no button picks it.
    mArtwork.mpBrushTindra =
        std::make_unique<BrushTindra>(mouse, width, height, mArtwork.mpPalette.get(), mArtwork.mpLayerManager.get());
    mArtwork.mpBrushManager->AddTool(ToolId::TINDRA, mArtwork.mpBrushTindra.get());
    mArtwork.mpBrushManager->AddToolActivatedCallback(
        painterThread,
        [this](ToolId::Enum id) {
            if (id == ToolId::TINDRA)
                PrepareImageOneFrameTindra();
        },
        false);
    // The frame every brush is handed (by UpdateBrushTargets); its cells come with the first Corona
    // run. The Corona brush has no button: its callers ask for it.
    mArtwork.mpImageOneFrame = std::make_unique<ImageOneFrameFloat>(width, height, mArtwork.mpPalette.get());
    mArtwork.mpBrushCorona = std::make_unique<BrushCorona>(&mpStrokeSession->GetMouse(), width, height);
    mArtwork.mpBrushManager->AddTool(ToolId::CORONA, mArtwork.mpBrushCorona.get());
    mArtwork.mpToolTransform = std::make_unique<ToolTransform>(mCanvasLinks.mpTransformToolWidget);
    mArtwork.mpBrushManager->AddTool(ToolId::TRANSFORM, mArtwork.mpToolTransform.get());

    SteadyClock::time_point t = SteadyClock::now();
    for (AquarelleToolEntry const& entry : kAquarelleTools)
        if (entry.make)
            mArtwork.mpAquarelleTools[tool_slot(entry.id)] = entry.make(mouse, width, height, mArtwork.mpPalette.get());
    if (auto* const wet = dynamic_cast<BrushAquarelleWet*>(GetAquarelleTool(ToolId::AQUARELLE_WET)))
        wet->mpSmudge = dynamic_cast<BrushAquarelleSmudge*>(GetAquarelleTool(ToolId::AQUARELLE_SMUDGE));
    for (int id = ToolId::AQUARELLE_PAINT_WATERCOLOR; id <= ToolId::AQUARELLE_DRY; ++id)
        if (BrushAquarelle* const tool = GetAquarelleTool(ToolId::Enum(id)))
            mArtwork.mpBrushManager->AddTool(ToolId::Enum(id), tool);
    mArtwork.mpBrushManager->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);

    // The plain engines; the family named on the command line comes later.
    // An engine that cannot be made ready throws from here; a refusal is
    // reported the same way rather than leaving the tools without engines.
    engines->mpFluid = mArtwork.mpFluid.get();
    StrokeSession* const session = mpStrokeSession.get();
    engines->mFluidUndo = [session] { return session->GetFluidUndoRecorder(); };
    if (!engines->SetEngine(AquarelleEngineType::ENGINE_CPP, false))
        throw FluidException("Failed to initialize FluidEngineCPP");
    PRINT_TIMING_LINE("t14", t);

    t = SteadyClock::now();
    layers->AddCurrentLayerParameterChangedCallback(
        painterThread,
        [this](int, Parameter* parameter) {
            if (parameter
                && (parameter->mId == LayerParameterIds::VISIBLE || parameter->mId == LayerParameterIds::LOCKED))
                UpdateCanDraw();
        },
        true);
    PRINT_TIMING_LINE("t16", t);

    t = SteadyClock::now();
    layers->AddCurrentLayerChangedCallback(
        painterThread,
        [this, layers](int id) {
            if (id != layers->GetCurrentLayerId() || !layers->GetLayer(id))
                return;
            UpdateOldSnapPix();
        },
        true);
    PRINT_TIMING_LINE("t17", t);

    t = SteadyClock::now();
    layers->AddCurrentLayerChangedCallback(painterThread, [this](int) { UpdateBrushTargets(); }, true);
    PRINT_TIMING_LINE("t18", t);
}
