#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include "common/qt/desktop_identity.h"

// Windows carried no icon (the task bar showed a generic one) and named no
// launcher. Every window now carries the program's icon in each size the
// icon theme gets, and the launcher the desktop matches the windows against
// is the one the install ships.
TEST(DesktopIdentity, EveryWindowCarriesTheIconAndTheLauncherIsTheShippedOne)
{
    auto* const app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QIcon const before = QApplication::windowIcon();
    apply_desktop_identity(*app);

    QList<QSize> const sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_EQ(QApplication::windowIcon().pixmap(size, size).size(), QSize(size, size)) << size;
    }
    QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());

    EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(desktop_file_id()));
    EXPECT_TRUE(QFileInfo::exists(QString(VELLORA_SOURCE_RESOURCES) + "/desktop/" + desktop_file_id() + ".desktop"));
    EXPECT_TRUE(
        QFileInfo::exists(QString(VELLORA_SOURCE_RESOURCES) + "/desktop/" + desktop_file_id() + ".metainfo.xml"));

    QApplication::setWindowIcon(before);
    QGuiApplication::setDesktopFileName(QString());
}
