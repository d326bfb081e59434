#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "common/painter/tools/brush_aquarelle_hooks.h"
#include "common/painter/tools/tool.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/owner_alive.h"
#include "parameters/qmutex_log.h"

class Brush;
class Image;
class ImageOneFrame;
class PainterInterface;
class QPainter;
class QThread;
struct AffineTransformMapper;

// The tools of the artwork by id, with two notions of the current tool:
//
// - the selected tool, what the user last picked: it changes at once on the
//   thread that asks (GUI requests, painter-thread requests, undo), and the
//   cursor and the size keys act on it;
// - the active tool, what the painter paints with: a selection reaches it
//   through the painter's event buffer, so the painter thread switches
//   brushes between its own steps.
//
// The manager does not own the tools. The map is guarded by the manager's
// mutex; lookups never add entries. A selection changes the selected fields
// and numbers its activation under the same mutex, and the painter thread
// skips an activation older than one it already ran, so that of selections
// made at once from several threads the last one is the tool that ends up
// active, however the painter delivers their events. Listeners always run
// without the mutex held.
class ToolManager
{
public:
    using ToolCallback = std::function<void(ToolId::Enum)>;

    explicit ToolManager(PainterInterface* painter);
    // The tools stay alive; listeners the manager left on them and
    // activations still queued do nothing from then on.
    virtual ~ToolManager();

    ToolManager(ToolManager const&) = delete;
    ToolManager& operator=(ToolManager const&) = delete;

    // Registers the tool under id, replacing an earlier one, and wires a
    // brush's listeners.
    void AddTool(ToolId::Enum id, Tool* tool);
    // Null for an unregistered id.
    Tool* GetTool(ToolId::Enum id) const;
    // Null for an unregistered id or a tool that is not a brush.
    Brush* GetBrush(ToolId::Enum id) const;
    // The registered tools by id, as they are now.
    std::map<ToolId::Enum, Tool*> GetTools() const;

    // Hands the target to every registered brush, in id order.
    void SetImage(Image* image);
    void SetImageOneFrame(ImageOneFrame* frame);

    // The palette's stroke colour, premultiplied.
    ColorA8P GetPaintColor() const;

    // Selects the tool at once and queues its activation on the painter
    // thread. Selecting the selected id does nothing at all.
    void SelectBrush(ToolId::Enum id);
    // NONE stands for the last selected paint medium.
    void SelectBrushOrLast(ToolId::Enum id);
    // Selects id and remembers the selected tool to go back to; nothing while
    // a tool is held.
    void HoldBrush(ToolId::Enum id);
    // Goes back to the tool remembered by HoldBrush.
    void ReleaseHeldBrush();
    bool IsBrushHeld() const;

    // Strokes of the active brush, painter thread. Each does nothing (or
    // returns false) without an active brush or while drawing is disabled.
    // StartDrawing is false while the active brush still draws.
    bool StartDrawing(AffineTransformMapper const& view);
    void Update(AffineTransformMapper const& view);
    void StopDrawing();
    void ForceStopDrawing();

    // Cursor and size of the selected brush, GUI thread. The cursor is empty
    // without a selected brush, while hidden or while drawing is disabled.
    BoundingBox<int> GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view);
    BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                Image const* background, int outsideColor);
    void IncreaseBrushSize();
    void DecreaseBrushSize();

    // The loading of the two paint media that have one (watercolour and
    // acrylic). With remember, RestoreLoadingType puts the previous loading
    // back (again at every call).
    void SetLoadingType(LoadingType::Enum type, bool remember);
    void RestoreLoadingType();
    void SetLoadingTypeOf(ToolId::Enum id, LoadingType::Enum type, bool remember);

    // Listener registrations; with callNow the function also runs once with
    // the id shown by each (see the .cpp) on its thread.
    void AddToolActivatedCallback(QThread* thread, ToolCallback const& function, bool callNow);
    void AddToolSelectedCallback(QThread* thread, ToolCallback const& function, bool callNow);
    // Fires whenever a registered brush ends a step while not drawing.
    void AddActiveToolChangedCallback(QThread* thread, ToolCallback const& function, bool callNow);
    void AddToolSelectedAfterCallback(QThread* thread, ToolCallback const& function, bool callNow);

    virtual void ResetPaintBrushColor();

    PainterInterface* const mpPainter;
    std::atomic<Brush*> mpSelectedBrush{nullptr};
    std::atomic<Tool*> mpSelectedTool{nullptr};
    std::atomic<ToolId::Enum> mSelectedId{ToolId::NONE};
    // NONE, or the tool to go back to after a held selection. The main
    // window sets it to mLastPaintId directly while a tool is held.
    std::atomic<ToolId::Enum> mHeldId{ToolId::NONE};
    // The last selected paint medium.
    std::atomic<ToolId::Enum> mLastPaintId{ToolId::AQUARELLE_PAINT_WATERCOLOR};
    // Written on the painter thread only.
    std::atomic<Brush*> mpActiveBrush{nullptr};
    std::atomic<Tool*> mpActiveTool{nullptr};
    std::atomic<ToolId::Enum> mActiveId{ToolId::NONE};
    // Fired on the painter thread with the id that became active.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ToolId::Enum> mToolActivatedCallbacks;
    // Fired by SelectBrush with the new selected id.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ToolId::Enum> mToolSelectedCallbacks;
    // Fired with a brush's id whenever it ends a step while not drawing.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ToolId::Enum> mBrushIdleCallbacks;
    // Fired by SelectBrush after mToolSelectedCallbacks, once per brush added
    // and whenever a watercolour brush's size changes.
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ToolId::Enum> mToolSelectedAfterCallbacks;
    // Drawing is enabled; the painter writes it.
    std::atomic<bool> mCanDraw{true};
    // The brush cursor is shown; the painter clears it while the view moves.
    std::atomic<bool> mShowCursor{true};
    // The water display was switched on by selecting the wet or dry tool.
    std::atomic<bool> mWaterShownAutomatically{false};
    // The last remembered loading, painter thread.
    ToolId::Enum mLoadingRestoreId = ToolId::NONE;
    LoadingType::Enum mLoadingRestoreType = LoadingType::NORMAL;

private:
    Tool* FindTool(ToolId::Enum id) const;
    void Activate(std::uint64_t serial, ToolId::Enum id);
    void UpdateWaterDisplay();

    std::map<ToolId::Enum, Tool*> mTools;
    mutable QMutexLog mMutex;
    // Numbers the selections in the order they took effect (under the
    // mutex); the painter thread activates none older than the last one it
    // activated.
    std::uint64_t mSelectionSerial = 0;
    std::uint64_t mActivatedSerial = 0;
    // Listeners and queued work hold a handle: once the manager is gone
    // they find it null and do nothing.
    OwnerAlive<ToolManager> mAlive;
};
