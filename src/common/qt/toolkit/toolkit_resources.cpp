#include "common/qt/toolkit/toolkit_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void init_toolkit_qrc()
{
    Q_INIT_RESOURCE(toolkit);
}

void init_toolkit_resources()
{
    static bool const done = (init_toolkit_qrc(), true);
    (void)done;
}
