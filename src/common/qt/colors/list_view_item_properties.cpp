#include "common/qt/colors/list_view_item_properties.h"

ListViewItemProperties::ListViewItemProperties(QString const& name)
{
    setObjectName(name);
}

int ListViewItemProperties::ToPixels(QString const& length)
{
    QString number = length;
    if (number.endsWith(QLatin1String("px")))
        number.chop(2);
    bool ok = false;
    int const pixels = number.toInt(&ok, 10);
    return ok ? pixels : 0;
}
