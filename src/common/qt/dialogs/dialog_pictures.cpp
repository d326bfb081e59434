#include "common/qt/dialogs/dialog_pictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called outside any namespace.
static void init_dialogs_qrc()
{
    Q_INIT_RESOURCE(dialogs);
}

void init_dialog_pictures()
{
    static bool const done = (init_dialogs_qrc(), true);
    (void)done;
}
