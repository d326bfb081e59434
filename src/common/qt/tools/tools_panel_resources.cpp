#include "common/qt/tools/tools_panel_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void init_tools_panel_qrc()
{
    Q_INIT_RESOURCE(tools_panel_resources);
}

void init_tools_panel_resources()
{
    static bool const done = (init_tools_panel_qrc(), true);
    (void)done;
}
