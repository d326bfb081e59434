#include "common/painter/tools/tools_resources.h"

#include <QtGlobal>
#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void register_tools_cursors()
{
    Q_INIT_RESOURCE(tools_cursors);
}

void init_tools_resources()
{
    static std::once_flag once;
    std::call_once(once, register_tools_cursors);
}
