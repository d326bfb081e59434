#include "common/qt/toolkit/general_style.h"

#include <QStyleFactory>

namespace {

QString base_style_name()
{
    QStringList const available = QStyleFactory::keys();
    for (QString const& name : {QString("plastique"), QString("Fusion")}) {
        if (available.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return available.isEmpty() ? QString() : available.first();
}

} // namespace

GeneralStyle::GeneralStyle() : QProxyStyle(base_style_name()) {}

QString GeneralStyle::BaseStyleName()
{
    return base_style_name();
}
