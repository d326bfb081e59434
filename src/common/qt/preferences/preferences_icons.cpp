#include "common/qt/preferences/preferences_icons.h"

#include <QtGlobal>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void init_preferences_icons()
{
    Q_INIT_RESOURCE(preferences_icons);
}

void register_preferences_icons()
{
    static std::once_flag once;
    std::call_once(once, init_preferences_icons);
}
