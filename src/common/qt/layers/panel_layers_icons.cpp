#include "common/qt/layers/panel_layers_icons.h"

#include <QtGlobal>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void init_panel_layers_icons()
{
    Q_INIT_RESOURCE(panel_layers_icons);
}

void register_panel_layers_icons()
{
    static std::once_flag once;
    std::call_once(once, init_panel_layers_icons);
}
