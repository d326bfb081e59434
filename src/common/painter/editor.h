#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "common/painter/editors/editor_path.h"
#include "parameters/owner_alive.h"

class ActionManipulateBoundingBox;
class ActionMovePoints;
class BoundingBoxEditor;
class LayerManager;
class Mouse;
class Painter;
class Viewport;

// The interaction modes of the stroke editor.
namespace EditorMode {
enum Enum
{
    OFF = 0,
    INITIAL = 1,
    POINT = 2,
    SELECTION = 3,
    ADD_REMOVE = 4,
    PATH_BOX = 5,
    STRINGS_BOX = 6,
};
}

// Edits the stroke of an editable layer: its points, their key flags and the
// two boxes around the path and its strings, in the interaction modes above;
// every gesture becomes one undo step.
//
// The path and the boxes belong to the painter thread. The pointer handlers
// may be called from the canvas widget on the GUI thread: they run their
// work on the painter thread through Painter::Exec (at once when called
// there), reading the painter's pointer state, which the box editors of the
// layers follow too. Positions come in view pixels and are mapped to the
// canvas through the viewport.
//
// The accessors and the handlers are virtual so that widget tests can stand
// in an editor of their own.
class Editor
{
public:
    explicit Editor(Painter* painter = nullptr, Mouse* mouse = nullptr, LayerManager* layers = nullptr,
                    Viewport* viewport = nullptr);
    virtual ~Editor();
    Editor(Editor const&) = delete;
    Editor& operator=(Editor const&) = delete;

    // Read by the canvas on the GUI thread while the painter sets it.
    virtual EditorPath* GetPath() const { return mPublishedPath.load(std::memory_order_acquire); }
    virtual int GetMode() const { return mMode.load(); }
    // Any thread; the cursor it gives is worked out on the painter thread.
    virtual void SetMode(int mode);
    virtual void MousePress();
    virtual void MouseMove();
    virtual void MouseRelease();

    // The path edits, the path box over the path and the strings box over
    // its strings; a box without handles is fitted to its object.
    void SetPath(EditorPath* path, BoundingBoxEditor* pathBox, BoundingBoxEditor* stringsBox);
    Painter* GetPainter() const { return mpPainter; }
    Mouse* GetMouse() const { return mpMouse; }
    Viewport* GetViewport() const { return mpViewport; }
    // On the painter thread: it reads the path and marks the point under
    // the pointer.
    int GetCursorType();
    // What GetCursorType last gave on the painter thread, after the last
    // pointer event, path or mode: for the canvas on the GUI thread.
    int GetPublishedCursorType() const { return mPublishedCursor.load(std::memory_order_acquire); }
    void ResetPointSelection();

    // The nearest of the points (key points only with keysOnly) to the
    // pointer, ties to the lower index, when its squared distance in canvas
    // units is below radius²; else -1.
    int PointSnap(int radius, bool keysOnly, std::vector<EditorPoint> const& points) const;
    // The same over curve samples; -1 whenever off.
    int PointSnap(int radius, bool off, std::vector<Coord2d<float>> const& samples) const;

    // The painter-thread bodies of the handlers.
    void MousePressNow();
    void MouseMoveNow();
    void MouseReleaseNow();

    Painter* mpPainter;
    Mouse* mpMouse;
    LayerManager* mpLayerManager;
    Viewport* mpViewport;
    int mHoveredPoint = -1;
    std::vector<int> mSelection;
    std::vector<int> mCandidates;
    std::vector<bool> mSavedIsSnap;
    std::vector<EditorPathDistPoint> mHoverDistTable;
    std::vector<std::vector<EditorPathDistPoint>> mSelectionDistTables;
    bool mChanged = false;
    bool mButtonHeld = false;
    EditorPath* mpPath = nullptr;
    std::atomic<EditorPath*> mPublishedPath{nullptr};
    std::atomic<int> mPublishedCursor{0};
    BoundingBoxEditor* mpPathBox = nullptr;
    BoundingBoxEditor* mpStringsBox = nullptr;
    // Set from the key handling on the GUI thread as well.
    std::atomic<int> mMode{EditorMode::INITIAL};
    bool mSelectionActive = false;
    // Owned until the release hands them to the undo stack.
    std::unique_ptr<ActionMovePoints> mpMoveAction;
    std::unique_ptr<ActionManipulateBoundingBox> mpBoxAction;

    // The point each point mode found at its last hover, shared by all editors.
    static int sPointModeHovered;
    static int sSelectionModeHovered;

private:
    void StartPointSelection();
    void DragPoint();
    void DragSelection();
    void AddOrRemovePoint();
    void TogglePointType(int index);
    void ToggleSnapAtMouse();
    bool IsOverEditable() const;
    bool IsOnPolyline(int sample) const;
    Coord2d<float> MouseCanvas() const;
    float Zoom() const;
    int CurrentLayerId() const;
    bool CurrentLayerIsEditable() const;
    void AddAction(std::unique_ptr<class Action> action);
    // Runs the body on the painter thread, unless the editor is gone by then.
    void OnPainterThread(void (Editor::*body)(), char const* label);
    void TakePath(EditorPath* path, BoundingBoxEditor* pathBox, BoundingBoxEditor* stringsBox);
    int CursorType(bool markHovered);
    void PublishCursor(bool pointerMoved);
    void PublishCursorUnmarked();

    OwnerAlive<Editor> mAlive{this};
};
