#pragma once

#include <functional>

class Layer;
class LayerEditable;
class LayerManager;
class PainterInterface;
class QObject;

// A vector (editable) layer holds one stroke. A press that would paint a
// second one asks first, on the GUI thread, whether to discard the old
// stroke; the window installs the asker (the information dialog). The answer
// 1 discards the stroke on the painter thread; the user then paints again.
using SingleStrokeAsker = std::function<int()>;

// Any thread. Returns the asker it replaces; an empty one leaves the press
// taken but asks nothing.
SingleStrokeAsker set_single_stroke_asker(SingleStrokeAsker asker);

// Painter thread, at a press on the layer. True for a left press of the
// vector-stroke brush, drawing allowed and the editor not busy, on a visible
// editable layer whose stroke already has points: the press is then taken by
// the question (asked with the painter paused) and nothing is drawn. The
// question is dropped once lifetime, the painter's object, is gone.
bool ask_before_second_stroke(PainterInterface& painter, QObject* lifetime, bool editorBusy, Layer* layer);

// Painter thread: the stroke and its boxes reset, the picture transparent
// and redrawn, the layer clean.
void discard_single_stroke(LayerEditable* layer, LayerManager* layers);
