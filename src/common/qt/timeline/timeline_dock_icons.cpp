#include "common/qt/timeline/timeline_dock_icons.h"

#include <QtGlobal>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void init_timeline_dock_icons()
{
    Q_INIT_RESOURCE(timeline_dock_icons);
}

void register_timeline_dock_icons()
{
    static std::once_flag once;
    std::call_once(once, init_timeline_dock_icons);
}
