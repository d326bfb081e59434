#include "common/painter/tools/tool_manager.h"

#include <QMutexLocker>

#include "common/painter/images/palette.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/tools/tool_transform.h"
#include "fluid/fluid_interface.h"
#include "parameters/parameters.h"
#include "settings/settings.h"

namespace {

bool auto_show_water_setting()
{
    Settings settings;
    settings.BeginGroup("tools");
    bool const on = settings.GetValue("auto_show_water", true).toBool();
    settings.endGroup();
    return on;
}

} // namespace

ToolManager::ToolManager(PainterInterface* painter)
    : mpPainter(painter)
    , mMutex("ToolManager_mutex", QMutex::Recursive)
    , mAlive(this)
{
}

ToolManager::~ToolManager()
{
    mAlive.Release();
}

Tool* ToolManager::FindTool(ToolId::Enum id) const
{
    QMutexLocker lock(&mMutex);
    auto const it = mTools.find(id);
    return it == mTools.end() ? nullptr : it->second;
}

void ToolManager::AddTool(ToolId::Enum id, Tool* tool)
{
    {
        QMutexLocker lock(&mMutex);
        mTools[id] = tool;
    }
    auto const brush = dynamic_cast<Brush*>(tool);
    if (!brush)
        return;

    OwnerAlive<ToolManager>::Handle const alive = mAlive.GetHandle();
    ToolId::Enum const own = brush->mToolId;
    // An idle brush reports at once, through the call-now flag.
    brush->AddIdleStepCallback(
        CALLBACKS_ANY_THREAD,
        [alive, own] {
            if (ToolManager* const manager = alive.Get())
                manager->mBrushIdleCallbacks.Process("", own);
        },
        true);
    mToolSelectedAfterCallbacks.Process("", own);

    auto const aquarelle = dynamic_cast<BrushAquarelleHooks*>(brush);
    ParameterFloat* const size = aquarelle ? aquarelle->GetBrushSizeParam() : nullptr;
    if (!size)
        return;
    size->mOnChangeCallbacksTyped.Add(
        "", CALLBACKS_ANY_THREAD,
        [alive, own](ParameterFloat*) {
            if (ToolManager* const manager = alive.Get())
                manager->mToolSelectedAfterCallbacks.Process("", own);
        },
        true, size);
}

Tool* ToolManager::GetTool(ToolId::Enum id) const
{
    return FindTool(id);
}

Brush* ToolManager::GetBrush(ToolId::Enum id) const
{
    return dynamic_cast<Brush*>(FindTool(id));
}

std::map<ToolId::Enum, Tool*> ToolManager::GetTools() const
{
    QMutexLocker lock(&mMutex);
    return mTools;
}

void ToolManager::SetImage(Image* image)
{
    for (auto const& entry : GetTools()) {
        if (auto const brush = dynamic_cast<Brush*>(entry.second))
            brush->SetImage(image);
    }
}

void ToolManager::SetImageOneFrame(ImageOneFrame* frame)
{
    for (auto const& entry : GetTools()) {
        if (auto const brush = dynamic_cast<Brush*>(entry.second))
            brush->SetImageOneFrame(frame);
    }
}

ColorA8P ToolManager::GetPaintColor() const
{
    Palette const* const palette = mpPainter ? mpPainter->GetPalette() : nullptr;
    return palette ? premultiply(palette->mColor) : ColorA8P();
}

void ToolManager::SelectBrush(ToolId::Enum id)
{
    ToolId::Enum const previous = mSelectedId;
    if (id == previous)
        return;

    // A pending layer transform is applied before the tool changes.
    if (previous == ToolId::TRANSFORM) {
        if (auto const transform = dynamic_cast<ToolTransform*>(FindTool(ToolId::TRANSFORM)))
            transform->ConfirmTransform();
    }

    {
        QMutexLocker lock(&mMutex);
        // Another thread may have selected the same id meanwhile.
        if (id == mSelectedId)
            return;
        if (id != ToolId::NONE) {
            Tool* const tool = FindTool(id);
            mpSelectedTool = tool;
            mpSelectedBrush = dynamic_cast<Brush*>(tool);
            mSelectedId = id;
            if (is_aquarelle_paint_tool(id))
                mLastPaintId = id;
        } else {
            mpSelectedBrush = nullptr;
            mSelectedId = ToolId::NONE;
        }

        if (mpPainter) {
            OwnerAlive<ToolManager>::Handle const alive = mAlive.GetHandle();
            std::uint64_t const serial = ++mSelectionSerial;
            mpPainter->PushToEventsBuffer(EventsBuffer::Event(EventKind::TOOL_SELECTION, [alive, serial, id] {
                if (ToolManager* const manager = alive.Get())
                    manager->Activate(serial, id);
            }));
        }
    }

    UpdateWaterDisplay();
    mToolSelectedCallbacks.Process("", id);
    mToolSelectedAfterCallbacks.Process("", id);
}

void ToolManager::UpdateWaterDisplay()
{
    FluidInterface* const fluid = mpPainter ? mpPainter->GetFluid() : nullptr;
    Parameters<FluidParameterIds::Enum>* const parameters = fluid ? fluid->GetFluidParameters() : nullptr;
    if (!parameters)
        return;
    ParameterBool* const showWater = parameters->GetBool(FluidParameterIds::showWater);
    bool const setting = auto_show_water_setting();

    // Decided under the manager's mutex from the selection in force then, so
    // that of selections made at once from several threads the last one
    // decides; the listeners are told outside the mutex.
    bool changed = false;
    {
        QMutexLocker lock(&mMutex);
        ToolId::Enum const selected = mSelectedId;
        bool const show = setting && (selected == ToolId::AQUARELLE_WET || selected == ToolId::AQUARELLE_DRY);
        if (show) {
            if (!showWater->mValue) {
                showWater->mValue = true;
                mWaterShownAutomatically = true;
                changed = true;
            }
        } else if (mWaterShownAutomatically) {
            showWater->mValue = false;
            mWaterShownAutomatically = false;
            changed = true;
        }
    }
    if (changed)
        showWater->OnChange();
}

void ToolManager::Activate(std::uint64_t serial, ToolId::Enum id)
{
    // A selection from another thread may reach the buffer after a newer
    // one; it must not take the place of the newer one.
    if (serial < mActivatedSerial)
        return;
    mActivatedSerial = serial;
    Brush* const active = mpActiveBrush;
    if (active && active->IsDrawing() && mCanDraw)
        active->StopDrawingInternal();
    if (id != ToolId::NONE) {
        Tool* const tool = FindTool(id);
        mpActiveTool = tool;
        mpActiveBrush = dynamic_cast<Brush*>(tool);
    } else {
        mpActiveBrush = nullptr;
    }
    mActiveId = id;
    mToolActivatedCallbacks.Process("", id);
}

void ToolManager::SelectBrushOrLast(ToolId::Enum id)
{
    SelectBrush(id == ToolId::NONE ? mLastPaintId.load() : id);
}

void ToolManager::HoldBrush(ToolId::Enum id)
{
    if (IsBrushHeld())
        return;
    mHeldId = mSelectedId.load();
    SelectBrush(id);
}

void ToolManager::ReleaseHeldBrush()
{
    if (!IsBrushHeld())
        return;
    SelectBrush(mHeldId);
    mHeldId = ToolId::NONE;
}

bool ToolManager::IsBrushHeld() const
{
    return mHeldId != ToolId::NONE;
}

bool ToolManager::StartDrawing(AffineTransformMapper const& view)
{
    Brush* const brush = mpActiveBrush;
    if (!brush || !mCanDraw || brush->IsDrawing())
        return false;
    brush->StartDrawing();
    brush->StartDrawingInternal(view);
    return true;
}

void ToolManager::Update(AffineTransformMapper const& view)
{
    Brush* const brush = mpActiveBrush;
    if (brush && mCanDraw)
        brush->Update(view);
}

void ToolManager::StopDrawing()
{
    Brush* const brush = mpActiveBrush;
    if (brush && mCanDraw)
        brush->StopDrawing();
}

void ToolManager::ForceStopDrawing()
{
    Brush* const brush = mpActiveBrush;
    if (brush && mCanDraw)
        brush->StopDrawingInternal();
}

BoundingBox<int> ToolManager::GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view)
{
    Brush* const brush = mpSelectedBrush;
    if (!brush || !mShowCursor || !mCanDraw)
        return BoundingBox<int>();
    return brush->GetCursorBoundingBox(position, view);
}

BoundingBox<int> ToolManager::DrawCursor(QPainter* painter, Coord2d<float> position,
                                         AffineTransformMapper const& view, Image const* background,
                                         int outsideColor)
{
    Brush* const brush = mpSelectedBrush;
    if (!brush || !mShowCursor || !mCanDraw)
        return BoundingBox<int>();
    return brush->DrawCursor(painter, position, view, background, outsideColor);
}

void ToolManager::IncreaseBrushSize()
{
    if (Brush* const brush = mpSelectedBrush)
        brush->IncreaseBrushSize();
}

void ToolManager::DecreaseBrushSize()
{
    if (Brush* const brush = mpSelectedBrush)
        brush->DecreaseBrushSize();
}

void ToolManager::SetLoadingType(LoadingType::Enum type, bool remember)
{
    SetLoadingTypeOf(mActiveId, type, remember);
}

void ToolManager::RestoreLoadingType()
{
    SetLoadingTypeOf(mLoadingRestoreId, mLoadingRestoreType, false);
}

void ToolManager::SetLoadingTypeOf(ToolId::Enum id, LoadingType::Enum type, bool remember)
{
    if (!mpPainter)
        return;
    BrushAquarelleHooks* brush = nullptr;
    if (id == ToolId::AQUARELLE_PAINT_WATERCOLOR)
        brush = mpPainter->GetBrushAquarellePaintWatercolor();
    else if (id == ToolId::AQUARELLE_PAINT_ACRYLIC)
        brush = mpPainter->GetBrushAquarellePaintAcrylic();
    ParameterEnum* const loading = brush ? brush->GetLoadingTypeParameter() : nullptr;
    if (!loading)
        return;
    int const before = loading->mValue;
    loading->mValue = int(type);
    loading->OnChange();
    if (remember) {
        mLoadingRestoreId = id;
        mLoadingRestoreType = LoadingType::Enum(before);
    }
}

void ToolManager::AddToolActivatedCallback(QThread* thread, ToolCallback const& function, bool callNow)
{
    mToolActivatedCallbacks.Add("", thread, function, callNow, mActiveId.load());
}

void ToolManager::AddToolSelectedCallback(QThread* thread, ToolCallback const& function, bool callNow)
{
    mToolSelectedCallbacks.Add("", thread, function, callNow, mSelectedId.load());
}

void ToolManager::AddActiveToolChangedCallback(QThread* thread, ToolCallback const& function, bool callNow)
{
    Brush* const active = mpActiveBrush;
    mBrushIdleCallbacks.Add("", thread, function, callNow && active && !active->IsDrawing(), mActiveId.load());
}

void ToolManager::AddToolSelectedAfterCallback(QThread* thread, ToolCallback const& function, bool callNow)
{
    Brush* const active = mpActiveBrush;
    mToolSelectedAfterCallbacks.Add("", thread, function, callNow && active, mActiveId.load());
}

void ToolManager::ResetPaintBrushColor() {}
