#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/painter/editors/bounding_box_editable_object.h"
#include "common/painter/editors/mouse.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/coord2d.h"

class ActionAddKeyframes;
class ActionChangeCoronaFields;
class BoundingBoxEditor;
class CoronaFieldsSnapHandler;
class CoronaField;
class Parameter;
class CoronaFields;
class CurveEditor;
class PainterQtInterface;
class QPainter;
class QThread;
class Viewport;

// The handle a single selection works on, or how many fields are selected.
namespace CoronaFieldEditor_SelectionMode {
enum Enum : int
{
    CENTRE = 0,
    LENGTH = 1,
    Z = 2,
    MASS = 3,
    SEVERAL = 4,
    NONE = 5,
};
}

// The gesture in progress.
namespace CoronaFieldEditor_EditState {
enum Enum : int
{
    IDLE = 0, // also while a rubber band is drawn
    DRAG = 1,
    CURVE = 2,
    BOX = 3,
    CROP = 4,
};
}

namespace CoronaFieldEditor_SnapType {
enum Enum : int
{
    NONE = 0,
    FIELDS_AND_GRID = 1,
};
}

// The on-canvas editor of the current Corona layer's field set: selects
// fields (click, Shift-click, rubber band), drags a field's centre or one of
// its three handles (mass, z distance, length), moves and turns several
// fields through a box editor, and crops the composition to a rectangle.
//
// Positions handed in are view pixels. Field coordinates times the canvas
// sample factor are canvas pixels, which the viewport maps to the view.
//
// Threads: the canvas widget calls it on the GUI thread. The fields belong
// to the painter thread: every change of their values is handed there
// (PainterInterface::Exec) holding shares of the parameters it writes, never
// the editor, so it runs in order and safely after the editor is gone.
class CoronaFieldEditor : public BoundingBoxEditableObject
{
public:
    using Hit = std::pair<int, int>; // (handle, position)

    explicit CoronaFieldEditor(PainterQtInterface* painter);
    ~CoronaFieldEditor() override;
    CoronaFieldEditor(CoronaFieldEditor const&) = delete;
    CoronaFieldEditor& operator=(CoronaFieldEditor const&) = delete;

    // Attachment and flags.
    void SetCoronaFields(CoronaFields* fields) { mpCoronaFields = fields; }
    CoronaFields* GetCoronaFields() const { return mpCoronaFields; }
    // The overlay is shown and takes pointer input.
    bool IsActive() const { return mActive; }
    // Shown over a field set.
    bool IsShown() const { return mActive && mpCoronaFields; }
    void SetActive(bool active);
    void AddOnActiveChangedCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    void SetCropMode(bool on);
    bool IsCropMode() const { return mEditState == CoronaFieldEditor_EditState::CROP; }
    void SetEditingEnabled(bool enabled) { mEditingEnabled = enabled; }
    bool IsEditingEnabled() const { return mEditingEnabled; }
    void SetSnapType(CoronaFieldEditor_SnapType::Enum type);
    CoronaFieldEditor_SnapType::Enum GetSnapType() const { return mSnapType; }

    // Selection.
    std::unordered_set<int> const& GetSelectedFields() const { return mSelected; }
    int GetFirstSelectedField() const { return mSelected.empty() ? -1 : *mSelected.begin(); }
    int GetSelectionMode() const { return mSelectionMode; }
    void SetSelectionMode(int mode) { mSelectionMode = mode; }
    // 5 for none, 0 for one, 4 for several.
    void UpdateSelectionMode();
    bool IsFieldSelected(int position) const { return mSelected.count(position) != 0; }
    bool IsInRubberBandStart(CoronaField* field) const { return mRubberBandStart.count(field) != 0; }
    bool HasSelectedFields() const;
    bool HasOneSelectedField() const;
    bool HasSeveralSelectedFields() const;
    void SetSelectedFields(std::unordered_set<int> const& selected);
    void ClearSelection();

    // The box editor of a multiple selection.
    bool HasBoundingBoxEditor() const { return bool(mpBoundingBoxEditor); }
    BoundingBoxEditor* GetBoundingBoxEditor() const { return mpBoundingBoxEditor.get(); }
    void SetBoundingBoxEditor(BoundingBoxEditor const* editor);
    void DeleteBoundingBoxEditor();
    void UpdateBoundingBoxEditor(Mouse const& mouse);
    void ResetBoundingBox(bool force);
    void UpdateBoundingBoxFromFields(bool force);
    bool BoundingBoxContains(Coord2d<float> const& point) const;
    void SetBboxKeyModifier(int modifier);
    void SetBboxShiftMode(bool on);
    void UpdateEditState();

    // The rubber-band or crop rectangle, view pixels.
    bool HasCropRect() const { return bool(mpRect); }
    bool IsCropRectValid() const;
    void StartCropRect(Mouse const& mouse);
    bool IsInCropRect(Coord2d<float> const& point) const;
    Coord2d<int> GetCropRectMin() const;
    Coord2d<int> GetCropRectMax() const;

    // The gesture.
    void MousePress(Mouse const& mouse);
    void MouseMove(Mouse const& mouse);
    void MouseRelease(Mouse const& mouse);
    // An id of the canvas widget's cursor set: 3 basic, 11 over a field's
    // handle, 29 cross (crop), or the box or curve editor's.
    int GetCursorType(Mouse const& mouse);
    // The overlay: the motion paths, one marker per active field (selected
    // ones on top), the snap guides, the box editor and the rectangle.
    void Draw(QPainter* painter);
    // How a handle of the field at position is drawn: its image (null for
    // none) and colour.
    struct MarkerStyle
    {
        QImage const* image = nullptr;
        QColor colour;
    };
    MarkerStyle GetMarkerStyle(int position, int handle) const;

    // Picking.
    Hit PickAt(Mouse const& mouse) const;
    void CollectHits(Mouse const& mouse);
    void PickAtPress(Mouse const& mouse);
    void ToggleAt(Mouse const& mouse);
    bool SelectAtPress(Mouse const& mouse);
    void StepPickAtRelease();
    void UpdateRubberBand();
    void ApplyCrop();
    void LoadMarkerImages();
    void DrawMarker(QPainter* painter, int position) const;
    void DrawRect(QPainter* painter) const;
    int FieldCursor(Mouse const& mouse) const;
    int BoxCursor(Mouse const& mouse) const;
    // A snap handler of its own for the box editor, set as the snap type says.
    void AttachBoxSnapHandler();

    // The undo step of a gesture or command: the fields, the editor's state
    // and, with auto-keyframing, the keyframes it set; or the curve edit it
    // made. Steps do not nest: a second Begin records into the open one.
    void BeginFieldsAction();
    void EndFieldsAction();
    // A keyframe undo step over frames, or the current frame for null.
    void BeginKeyframesAction(std::set<int>* frames);
    void EndKeyframesAction(std::set<int>* frames);
    // Keyframes at the current frame from the edited fields' present values.
    void SetKeyframes();
    void AddKeyframe();
    // Removes the edited fields' keyframes at frame (0: the current frame);
    // whether any field had a position keyframe there.
    bool RemoveKeyframes(int frame, bool dropCachedFrames);

    // Commands (menu and keys). Each does nothing, false, without fields; the
    // pointer is only handed to the box editor, it places nothing.
    void AddField();
    // The selected fields, or without a selection the last active one.
    void DeleteFields();
    // n from 0 to 12.
    void SetFieldCount(int n);
    bool SelectAll(Mouse const& mouse);
    void CopyToClipboard();
    bool CopyFields();
    // Only with exactly one field selected.
    bool CopyField();
    bool CutFields();
    // Into the slots after the active ones, 20 field units further right
    // and up with every paste, the first paste after a cut in place.
    bool PasteFields(Mouse const& mouse);
    bool DuplicateFields(Mouse const& mouse);
    // Mass and distances of the one copied field into the one selected.
    bool PasteFieldValues();
    // Positions about the fields' centre and the stored distances, by 0.95
    // and 0.9025 a step in, 1.05 and 1.1025 a step out; no undo step.
    void ZoomFields(int steps);
    void RandomizeFields();

    // The fields as one box-edited object; boxes and centres in canvas pixels.
    BoundingBox<float> GetBoundingBox() override;
    BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle) override;
    void MoveBy(Coord2d<float> delta) override;
    void RotateScale(float divisor, float angle, Coord2d<float> centre) override;
    // Fields are not stretched along one axis.
    void ScaleAxis(int, float, float, Coord2d<float>) override {}

    // The view point of a point in field coordinates, and back.
    Coord2d<float> FieldToView(Coord2d<float> p) const;
    Coord2d<float> ViewToField(Coord2d<float> p) const;
    // A position of the attached set's active order.
    bool IsActivePosition(int position) const;
    // The grab point of a handle of the field at position, field coordinates.
    Coord2d<float> HandlePoint(int position, int handle) const;

    CoronaFields* mpCoronaFields = nullptr;
    PainterQtInterface* mpPainter;
    Viewport* mpViewport;
    std::unordered_set<int> mSelected;
    int mSelectionMode = CoronaFieldEditor_SelectionMode::NONE;
    bool mActive = false;
    bool mEditingEnabled = true;
    // A drag, box edit or crop changed fields; the timeline reads and clears it.
    bool mFieldsModified = false;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, bool> mOnActiveChanged;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, std::unordered_set<int> const&> mOnSelectionChanged;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnGestureFinished;
    int mEditState = CoronaFieldEditor_EditState::IDLE;
    int mCursorType = 3;
    std::unique_ptr<BoundingBox<int>> mpRect;
    std::unique_ptr<BoundingBoxEditor> mpBoundingBoxEditor;
    std::unordered_set<CoronaField*> mRubberBandStart;
    CoronaFieldEditor_SnapType::Enum mSnapType = CoronaFieldEditor_SnapType::NONE;
    bool mHadSelectionAtPress = false;
    bool mChangedInGesture = false;
    std::unique_ptr<CurveEditor> mpCurveEditor;
    std::vector<Hit> mHits;
    int mPickHandle = CoronaFieldEditor_SelectionMode::NONE;
    int mPickIndex = -1;
    Coord2d<float> mGrabOffset{0, 0};
    bool mCurvePointGrabbed = false;
    bool mDragStarted = false;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnChanged;
    // The pointer as last handed in; the box editor reads it.
    Mouse mMouse;
    // Whether Shift is held; the keyboard's state unless replaced.
    std::function<bool()> mShiftHeld;

    // Marker images by handle and state (0 not selected, 1 selected, 2 current).
    std::array<std::array<QImage, 3>, 4> mMarkerImages;

    // Snaps a dragged centre onto the other fields and the grid.
    std::unique_ptr<CoronaFieldsSnapHandler> mpFieldsSnapHandler;

    // Copies of whole fields, each with its own parameters.
    std::vector<CoronaField> mClipboard;
    int mPasteCount = 0;
    bool mClipboardFromCut = false;

    // An undo record being filled, shared with the painter-thread work that
    // fills it and hands it to the undo stack; null while none is open.
    template <class T>
    using Pending = std::shared_ptr<std::unique_ptr<T>>;
    Pending<ActionChangeCoronaFields> mpFieldsAction;
    Pending<ActionAddKeyframes> mpKeyframesAction;
    // Tags the records of one step so that only they merge.
    int mGestureId = 0;

private:
    // The animated parameters of the fields keyframe steps work on: every
    // active field (all: the animation's all-fields option), else the
    // selected ones.
    std::vector<std::shared_ptr<Parameter>> KeyedParameters(bool all) const;
    // Every hit of the pointer in pick order (selected positions first).
    std::vector<Hit> AllHits(Mouse const& mouse, bool firstOnly) const;
    void HitTestField(int position, Coord2d<float> pointer, std::vector<Hit>& hits) const;
    void SelectOnly(int position, int handle, bool notify);
    void StartDrag();
    void Drag(Mouse const& mouse);
    // Hands a change of field values to the painter thread.
    void EditFields(std::function<void()> const& edit);
    // The COUNT parameter, on the painter thread.
    void WriteCount(int n);
    // The Corona brush renders roughly while fields move.
    void SwitchToInteractiveQuality();
    void RestoreFullQuality();
    float SampleFactor() const;
    int ScaledPixels(int pixels) const;

    Coord2d<float> mPrevPos{0, 0};
};
