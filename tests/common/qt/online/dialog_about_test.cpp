#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "common/qt/online/dialog_about.h"
#include "online_fixture.h"
#include "scoped_dpi.h"

namespace {

using DialogAboutTest = OnlineFixture;

TEST_F(DialogAboutTest, ShowsTheVersionAndOpensTheProductPage)
{
    ScopedDpi dpi(ScopedDpi::Base);
    DialogAbout about(nullptr);
    EXPECT_EQ(about.GetVersionLabel()->text(), "v. 1.5.2");
    EXPECT_EQ(about.GetLogoLabel()->size(), QSize(350, 110));
    EXPECT_EQ(about.width(), 400);
    EXPECT_EQ(about.height(), 550);
    about.findChild<QPushButton*>("buttonWebsite")->click();
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().toString(), server.Base() + "/products/vellora");
}

// The box opened at the screen's corner, over the window's menu bar.
TEST_F(DialogAboutTest, OpensCentredOnItsWindowNotAtTheScreensCorner)
{
    ScopedDpi dpi(ScopedDpi::Base);
    QWidget window;
    window.setGeometry(100, 50, 600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DialogAbout about(&window);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QPoint const offset = about.geometry().center() - window.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(DialogAboutTest, DoublingTheScaleDoublesEveryLimitTheMaximumToo)
{
    ScopedDpi dpi(ScopedDpi::Base);
    DialogAbout about(nullptr);
    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    EXPECT_EQ(about.minimumSize(), QSize(800, 1100));
    // Left unscaled, the maximum of 400 x 800 would hold the box below its
    // own doubled minimum.
    EXPECT_EQ(about.maximumSize(), QSize(800, 1600));
    EXPECT_EQ(about.size(), QSize(800, 1100));
    EXPECT_EQ(about.GetLogoLabel()->size(), QSize(700, 220));
    ASSERT_FALSE(about.GetLogoLabel()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(about.GetLogoLabel()->pixmap(Qt::ReturnByValue).size(), QSize(700, 220));
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    EXPECT_EQ(about.minimumSize(), QSize(400, 550));
    EXPECT_EQ(about.maximumSize(), QSize(400, 800));
    EXPECT_EQ(about.GetLogoLabel()->pixmap(Qt::ReturnByValue).size(), QSize(350, 110));
}

} // namespace
