#pragma once

#include <QColor>

#include <functional>
#include <iosfwd>

#include "common/core/gradient.h"
#include "parameters/callbacks.h"
#include "parameters/parameters.h"

class Painter;
class QThread;

// What an editable stroke is painted with: private copies of the Tindra
// brush's and the strings' parameter sets, a gradient, a basic colour and the
// choice between the two. After Init it hears every change of the copied
// parameters and tells its own listeners.
struct EditorPathPaintParams
{
    EditorPathPaintParams();
    // Clones of both sets; the listener entries are shared with other.
    EditorPathPaintParams(EditorPathPaintParams const& other);
    // The values of other with fresh clones that have no listeners: parameter
    // changes reach this object's listeners again only after the next Init.
    // Notifies when it changed something.
    EditorPathPaintParams& operator=(EditorPathPaintParams const& other);
    ~EditorPathPaintParams();

    // Takes clones of the given sets and listens to them; notifies once per
    // parameter held and once more.
    void Init(Parameters<BrushTindraParameterIds::Enum>* brush, Parameters<StringsParameterIds::Enum>* strings,
              Gradient const* gradient, QColor const& colour, bool useGradient);
    // Takes over values only; notifies when the flag or the colour source in
    // use changed (parameters that change tell their own listeners).
    void Set(Parameters<BrushTindraParameterIds::Enum>* brush, Parameters<StringsParameterIds::Enum>* strings,
             Gradient const* gradient, QColor const& colour, bool useGradient);

    // The same parameter ids, types and names (not values), gradient, flag
    // and colour.
    bool operator==(EditorPathPaintParams const& other) const;
    bool operator!=(EditorPathPaintParams const& other) const { return !(*this == other); }

    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow);

    // Loads the parameters into the painter's Tindra brush and sets its
    // colour source, with stroke repaint held off meanwhile. Painter thread.
    // Defined with the painter.
    void ApplyToPainter(Painter* painter);

    bool is_initialised = false;
    Parameters<BrushTindraParameterIds::Enum> brush_params;
    Parameters<StringsParameterIds::Enum> strings_params;
    Gradient gradient{QColor(0, 0, 0, 0)};
    QColor basic_color{0, 0, 0, 0};
    bool use_gradient = false;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> on_change;

private:
    void Notify();
};

// The brush and strings parameters one a line, the flag, the nine stops and
// "  basic color: #rrggbb", with no final line end.
std::ostream& operator<<(std::ostream& os, EditorPathPaintParams const& params);
