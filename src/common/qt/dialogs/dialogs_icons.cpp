#include "common/qt/dialogs/dialogs_icons.h"

#include <QtGlobal>

#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void init_dialogs_icons()
{
    Q_INIT_RESOURCE(dialogs_icons);
}

void register_dialogs_icons()
{
    static std::once_flag once;
    std::call_once(once, init_dialogs_icons);
}
