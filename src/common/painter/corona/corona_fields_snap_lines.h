#pragma once

#include <vector>

class Canvas;
class CoronaFieldEditor;

// The guide lines of Corona field snapping: the canvas-image x (or y) of
// every active field that is not selected, so that dragged fields snap to
// the others.
class CoronaFieldsSnapLines
{
public:
    CoronaFieldsSnapLines(CoronaFieldEditor* editor, Canvas* canvas);

    std::vector<float> GetLines(bool x) const;
    std::vector<float> GetLinesX() const { return GetLines(true); }
    std::vector<float> GetLinesY() const { return GetLines(false); }

    CoronaFieldEditor* mpEditor;
    Canvas* mpCanvas;
};
