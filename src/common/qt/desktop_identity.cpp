#include "common/qt/desktop_identity.h"

#include <QApplication>
#include <QIcon>

// Q_INIT_RESOURCE must be called outside any namespace.
static void init_app_icon_resources() { Q_INIT_RESOURCE(app_icon); }

char const* desktop_file_id() { return "invalid.dunmere.vellora"; }

void apply_desktop_identity(QApplication& app)
{
    init_app_icon_resources();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktop_file_id()));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QString(":/desktop/icons/hicolor/%1x%1/apps/vellora.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
}
