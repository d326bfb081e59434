#include "common/painter/editors/editor_path_paint_params.h"

#include <ostream>

namespace {

template <class Ids>
void take_clones(Parameters<Ids>& target, Parameters<Ids>& source)
{
    if (&target == &source)
        return;
    source.ForEachParameter([&](Ids id, Parameter* parameter) {
        Parameter* const clone = parameter->Clone();
        // An enum clone shares the source's listeners: they must not hear
        // the clone settle its last reported value.
        clone->ClearOnChangeCallbacks();
        target.AddParameter(id, clone);
        clone->OnChange();
    });
}

// Listens to every parameter held, for any thread, and tells the owner once
// per unblocked parameter at once.
template <class Ids>
void listen_to(Parameters<Ids>& registry, std::function<void()> const& notify)
{
    registry.ForEachParameter([](Ids, Parameter* parameter) { parameter->ClearOnChangeCallbacks(); });
    registry.AddOnChangeCallback(CALLBACKS_ANY_THREAD, [notify](Parameter*) { notify(); }, true);
}

template <class Ids>
bool same_parameters(Parameters<Ids> const& a, Parameters<Ids> const& b)
{
    if (a.Count() != b.Count())
        return false;
    bool same = true;
    a.ForEachParameter([&](Ids id, Parameter* parameter) {
        Parameter const* const match = b.GetParameter(id);
        same = same && match && match->mType == parameter->mType && match->mName == parameter->mName;
    });
    return same;
}

template <class Ids>
void print_parameters(std::ostream& os, Parameters<Ids> const& registry)
{
    registry.ForEachParameter([&](Ids, Parameter* parameter) { os << *parameter << "\n"; });
}

} // namespace

EditorPathPaintParams::EditorPathPaintParams() = default;

EditorPathPaintParams::EditorPathPaintParams(EditorPathPaintParams const& other)
    : is_initialised(other.is_initialised)
    , brush_params(other.brush_params)
    , strings_params(other.strings_params)
    , gradient(other.gradient)
    , basic_color(other.basic_color)
    , use_gradient(other.use_gradient)
    , on_change(other.on_change)
{
}

EditorPathPaintParams::~EditorPathPaintParams() = default;

EditorPathPaintParams& EditorPathPaintParams::operator=(EditorPathPaintParams const& other)
{
    if (&other == this)
        return *this;
    bool const changes = !(*this == other);
    is_initialised = other.is_initialised;
    brush_params = other.brush_params;
    strings_params = other.strings_params;
    gradient = other.gradient;
    basic_color = other.basic_color;
    use_gradient = other.use_gradient;
    if (changes)
        Notify();
    return *this;
}

void EditorPathPaintParams::Init(Parameters<BrushTindraParameterIds::Enum>* brush,
                                 Parameters<StringsParameterIds::Enum>* strings, Gradient const* source,
                                 QColor const& colour, bool useGradient)
{
    std::function<void()> const notify = [this] { Notify(); };
    if (brush)
        take_clones(brush_params, *brush);
    listen_to(brush_params, notify);
    if (strings)
        take_clones(strings_params, *strings);
    listen_to(strings_params, notify);
    if (source)
        gradient = *source;
    basic_color = colour;
    is_initialised = true;
    use_gradient = useGradient;
    Notify();
}

void EditorPathPaintParams::Set(Parameters<BrushTindraParameterIds::Enum>* brush,
                                Parameters<StringsParameterIds::Enum>* strings, Gradient const* source,
                                QColor const& colour, bool useGradient)
{
    brush_params.SetValuesFrom(brush);
    strings_params.SetValuesFrom(strings);
    bool const flagChanged = use_gradient != useGradient;
    use_gradient = useGradient;
    bool sourceChanged = false;
    if (useGradient) {
        if (source) {
            sourceChanged = !(gradient == *source);
            gradient = *source;
        }
    } else {
        sourceChanged = basic_color != colour;
        basic_color = colour;
    }
    if (flagChanged || sourceChanged)
        Notify();
}

bool EditorPathPaintParams::operator==(EditorPathPaintParams const& other) const
{
    return same_parameters(brush_params, other.brush_params) && same_parameters(strings_params, other.strings_params)
           && gradient == other.gradient && use_gradient == other.use_gradient && basic_color == other.basic_color;
}

void EditorPathPaintParams::AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    on_change.Add("", thread, function, callNow);
}

void EditorPathPaintParams::Notify()
{
    on_change.Process("");
}

std::ostream& operator<<(std::ostream& os, EditorPathPaintParams const& params)
{
    os << "  brush tindra params:";
    print_parameters(os, params.brush_params);
    os << "  strings params:";
    print_parameters(os, params.strings_params);
    os << "  use gradient: " << (params.use_gradient ? 1 : 0) << "\n";
    os << "  gradient: ";
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        QColor const c = i < int(params.gradient.mColors.size()) ? params.gradient.mColors[i] : QColor();
        bool const on = i < int(params.gradient.mColorsActive.size()) && params.gradient.mColorsActive[i];
        os << i << ":" << (on ? "ON" : "OFF") << ":(" << c.red() << ", " << c.green() << ", " << c.blue() << ", "
           << c.alpha() << ") ";
    }
    os << "\n  basic color: " << params.basic_color.name().toStdString();
    return os;
}
