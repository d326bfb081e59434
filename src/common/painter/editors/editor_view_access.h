#pragma once

#include "common/painter/editors/affine_transform.h"
#include "parameters/coord2d.h"

#include <vector>

class Mouse;
class Viewport;

// What the editors read of the canvas view and of the pointer state. Both
// live in libraries above this one, which install the readers: the viewport
// library when its first viewport is built, the tools library with the
// first pointer state. Without a reader (or with a null object) the editors
// see an empty identity view over an empty canvas and a pointer at the
// origin with no button.

// A copy of what the editors use of one view, taken at once.
struct EditorViewState
{
    AffineTransformMapper forward; // canvas to view; its sx is the zoom
    AffineTransformMapper inverse; // view to canvas
    int viewWidth = 0;
    int viewHeight = 0;
    // The canvas image in pixels, its border and its sample factor.
    int canvasWidth = 0;
    int canvasHeight = 0;
    int canvasBorder = 0;
    float sampleFactor = 1.0f;
};

// The nearest grid line to a set of canvas coordinates.
struct EditorGridSnap
{
    bool found = false;
    float correction = 0; // line - coordinate
    float line = 0;       // the grid line, canvas units
};

struct EditorPointerState
{
    Coord2d<float> pos{0, 0};
    Coord2d<float> previous{0, 0};
    bool leftButton = false;
};

class EditorViewReader
{
public:
    virtual ~EditorViewReader() = default;
    virtual EditorViewState Read(Viewport const* viewport) const = 0;
    // The viewport grid's snap of the coordinates along x (or y).
    virtual EditorGridSnap SnapToGrid(Viewport const* viewport, bool xAxis, std::vector<float> const& coords) const = 0;
};

class EditorPointerReader
{
public:
    virtual ~EditorPointerReader() = default;
    virtual EditorPointerState Read(Mouse const* mouse) const = 0;
};

// The readers live for the whole program; installing again replaces them.
void install_editor_view_reader(EditorViewReader const* reader);
void install_editor_pointer_reader(EditorPointerReader const* reader);

EditorViewState read_editor_view(Viewport const* viewport);
EditorGridSnap snap_to_editor_grid(Viewport const* viewport, bool xAxis, std::vector<float> const& coords);
EditorPointerState read_editor_pointer(Mouse const* mouse);
