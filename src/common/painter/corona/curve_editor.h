#pragma once

#include <QPixmap>

#include <functional>
#include <memory>

#include "common/painter/corona/corona_fields_snap_lines.h"
#include "common/painter/editors/snap_handler.h"
#include "parameters/callbacks.h"
#include "parameters/coord2d.h"

class ActionModifyCurve;
class CoronaFieldEditor;
class Mouse;
class ParameterCoord2f;
class PainterQtInterface;
class QPainter;
class QThread;
class Viewport;

// The on-canvas editor of a Corona field's motion path: the keyframes of the
// first selected field's position, drawn as cubic segments with a marker
// on every key. Dragging a marker moves that keyframe (snapping to the
// other fields and the grid when on); the drag becomes one curve action
// that the field editor takes over.
//
// Pointer and drawing calls come from the GUI thread, through the field
// editor. The keyframes belong to the painter thread: the editor reads
// copies of them and hands every change to the painter thread (Exec), in
// the order made.
class CurveEditor
{
public:
    // Snaps the dragged key to the unselected fields and the grid.
    class SnapHandler : public SnapHandlerInterface
    {
    public:
        SnapHandler(Viewport* viewport, CurveEditor* editor, CoronaFieldEditor* fieldEditor, Canvas* canvas);

        std::vector<float> GetLinesX() override;
        std::vector<float> GetLinesY() override;
        SnappedObjects GetSnappedObjects() override;

        CurveEditor* mpEditor;
        std::unique_ptr<CoronaFieldsSnapLines> mpLines;
    };

    CurveEditor(PainterQtInterface* painter, CoronaFieldEditor* fieldEditor);
    virtual ~CurveEditor();

    // In curve mode only the paths are edited: the field selection keeps
    // its first field and the field editor drops its box editor.
    void SetCurveMode(bool on);
    bool IsCurveMode() const { return mCurveMode; }

    void Draw(QPainter* painter);
    // The frame of the key under the pointer, or -1; remembers its parameter.
    int HitTest(Mouse const& mouse);
    // 11 over a key or while one is grabbed, else 3.
    int GetCursorType(Mouse const& mouse);
    // Whether a key was hit: the drag and its curve action start.
    bool MousePress(Mouse const& mouse);
    // The grabbed key jumps to the (snapped) pointer, handles along.
    void MouseMove(Mouse const& mouse);
    // Ends the drag; the action waits for TakeAction.
    void MouseRelease();
    // The pending curve action, then nothing until the next drag.
    std::unique_ptr<ActionModifyCurve> TakeAction();
    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow);

    // The position parameter of the first selected field, or null.
    ParameterCoord2f* SelectedFieldPosition() const;

    PainterQtInterface* mpPainter;
    CoronaFieldEditor* mpFieldEditor;
    Viewport* mpViewport;
    std::unique_ptr<SnapHandler> mpSnapHandler;
    // The pointer in unscaled field units while a key is pressed or dragged.
    std::shared_ptr<Coord2d<float>> mpCurrentPoint;
    QPixmap mKeyPixmap;
    QPixmap mSelectionPixmap;
    ParameterCoord2f* mpGrabbedParameter = nullptr;
    int mGrabbedFrame = -1;
    std::unique_ptr<ActionModifyCurve> mpAction;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mChangeCallbacks;

private:
    float SampleFactor() const;
    // The view point of a point in unscaled field units.
    Coord2d<float> ToView(Coord2d<float> p) const;
    // The unscaled field point of a view point.
    Coord2d<float> FromView(Coord2d<float> p) const;

    bool mCurveMode = false;
};
