#include "common/qt/presets/presets_panel_icons.h"

#include <QtGlobal>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void init_presets_panel_icons()
{
    Q_INIT_RESOURCE(presets_panel_icons);
}

void register_presets_panel_icons()
{
    static std::once_flag once;
    std::call_once(once, init_presets_panel_icons);
}
