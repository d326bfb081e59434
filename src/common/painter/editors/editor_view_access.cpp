#include "common/painter/editors/editor_view_access.h"

#include <atomic>

namespace {

std::atomic<EditorViewReader const*> g_view_reader{nullptr};
std::atomic<EditorPointerReader const*> g_pointer_reader{nullptr};

} // namespace

void install_editor_view_reader(EditorViewReader const* reader)
{
    g_view_reader.store(reader);
}

void install_editor_pointer_reader(EditorPointerReader const* reader)
{
    g_pointer_reader.store(reader);
}

EditorViewState read_editor_view(Viewport const* viewport)
{
    EditorViewReader const* const reader = g_view_reader.load();
    return reader && viewport ? reader->Read(viewport) : EditorViewState();
}

EditorGridSnap snap_to_editor_grid(Viewport const* viewport, bool xAxis, std::vector<float> const& coords)
{
    EditorViewReader const* const reader = g_view_reader.load();
    return reader && viewport ? reader->SnapToGrid(viewport, xAxis, coords) : EditorGridSnap();
}

EditorPointerState read_editor_pointer(Mouse const* mouse)
{
    EditorPointerReader const* const reader = g_pointer_reader.load();
    return reader && mouse ? reader->Read(mouse) : EditorPointerState();
}
