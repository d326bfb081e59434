#pragma once

#include <QCursor>
#include <QHash>
#include <QTransform>

class QWidget;

// The mouse cursors of the canvas and its overlays. Pairs of values share a
// picture (ROTATE and ROTATE_2, LAYER_HIDDEN and LAYER_HIDDEN_2, LAYER_LOCKED
// and LAYER_LOCKED_2): the choosers use the second one for another situation.
namespace CursorType {
enum Enum : int
{
    TRANSPARENT = 0,
    WAIT = 1,
    BRUSH = 2,
    BASIC = 3,
    BASIC_DISABLED = 4,
    BASIC_EDIT = 5,
    BASIC_EDIT_SOFT = 6,
    BASIC_ADD_REMOVE = 7,
    BASIC_TRANS_CURVE = 8,
    BASIC_TRANS_STRING = 9,
    BASIC_EDIT1 = 10,
    BASIC_EDIT2 = 11,
    MOVE = 12,
    ROTATE = 13,
    SCALE_VERT = 14,
    SCALE_HORIZ = 15,
    SCALE_CROSS1 = 16,
    SCALE_CROSS2 = 17,
    ROTATE_2 = 18,
    BASIC_PLUS = 19,
    BASIC_MINUS = 20,
    LAYER_HIDDEN = 21,
    LAYER_HIDDEN_2 = 22,
    LAYER_LOCKED = 23,
    LAYER_LOCKED_2 = 24,
    BUCKET = 25,
    DROPPER = 26,
    COLOR_PICKER = 27,
    COLOR_PICKER_MIX = 28,
    CROSS = 29,
    ARROW = 30,
};
constexpr int COUNT = ARROW + 1;
} // namespace CursorType

// Makes the canvas's cursor and sign pictures reachable under ":/cursors" and
// ":/icons/final/hires". Safe to call any number of times.
void init_canvas_resources();

// Turns cursor types into cursors and sets them, only ever on the widget
// under the pointer. The pictures are decoded once; the four resize cursors
// are rebuilt whenever a call brings another box transform. GUI thread.
class CursorManager
{
public:
    static CursorManager& GetInstance();

    // Sets the cursor of type on widget (null: the default widget) when the
    // pointer is over that very widget, not over a child of it. transform is
    // the box transform the resize cursors follow; the identity when none.
    void SetCursor(CursorType::Enum type, QWidget* widget, QTransform const& transform);

    // The cursor set for type; an empty cursor for a type without one.
    QCursor GetCursor(CursorType::Enum type) const { return mCursors.value(type); }
    // How many times the resize cursors were rebuilt.
    int GetRebuildCount() const { return mRebuildCount; }

    // The canvas widget registers itself here.
    QWidget* mpDefaultWidget = nullptr;

private:
    CursorManager();
    void RebuildResizeCursors();

    QHash<int, QCursor> mCursors;
    QTransform mTransform;
    int mRebuildCount = 0;
};
