#include "fluid/fluid_resources.h"

#include <QtGlobal>
#include <mutex>

// A resource compiled into a static library is linked in only when named.
static void register_fluid_papers()
{
    Q_INIT_RESOURCE(fluid_papers);
}

void init_fluid_resources()
{
    static std::once_flag once;
    std::call_once(once, register_fluid_papers);
}
