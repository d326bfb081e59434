#include "common/painter/corona/corona_marker_resources.h"

#include <QtGlobal>
#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void register_corona_markers()
{
    Q_INIT_RESOURCE(corona_markers);
}

void init_corona_marker_resources()
{
    static std::once_flag once;
    std::call_once(once, register_corona_markers);
}
