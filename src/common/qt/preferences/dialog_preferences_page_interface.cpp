#include "common/qt/preferences/dialog_preferences_page_interface.h"

DialogPreferencesPageInterface::DialogPreferencesPageInterface(QWidget* parent)
    : QWidget(parent)
{
}
