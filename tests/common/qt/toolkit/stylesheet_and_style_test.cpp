#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>

#include "common/qt/toolkit/button_icon_states.h"
#include "common/core/dpi_manager.h"
#include "common/qt/toolkit/general_style.h"
#include "common/qt/toolkit/stylesheet_manager.h"

TEST(StylesheetManager, PixelSizesScaleWithTheDpiAndTheSheetIsAppliedAgainOnChange)
{
    DpiManager& dpi = DpiManager::GetInstance();
    EXPECT_EQ(StylesheetManager::ScaleSheet("a { margin: 2px 0 -3px 10px; color: #338acd; }"),
              "a { margin: 2px 0 -3px 10px; color: #338acd; }");
    dpi.SetDpiMultiplier(2.0f);
    EXPECT_EQ(StylesheetManager::ScaleSheet("a { margin: 2px 0 -3px 10px; width: 0px; }"),
              "a { margin: 4px 0 -6px 20px; width: 0px; }");
    dpi.SetDpiMultiplier(1.0f);

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    StylesheetManager::GetInstance().Start();
    QString const atOne = app->styleSheet();
    EXPECT_TRUE(atOne.contains("min-height: 18px")) << "the shipped sheet is applied";
    dpi.SetDpiMultiplier(2.0f);
    EXPECT_TRUE(app->styleSheet().contains("min-height: 36px"));
    dpi.SetDpiMultiplier(1.0f);
    EXPECT_EQ(app->styleSheet(), atOne);
    // Started, the sheet came back at every later DPI change of this process
    // and painted the other tests' widgets.
    StylesheetManager::GetInstance().Stop();
    app->setStyleSheet(QString());
    dpi.SetDpiMultiplier(2.0f);
    EXPECT_TRUE(app->styleSheet().isEmpty()) << "stopped, it follows the DPI no more";
    dpi.SetDpiMultiplier(1.0f);
}

TEST(GeneralStyle, WrapsFusionWherePlastiqueIsGone)
{
    QString const base = GeneralStyle::BaseStyleName();
    if (QStyleFactory::keys().contains("plastique", Qt::CaseInsensitive))
        EXPECT_EQ(base.toLower(), "plastique");
    else
        EXPECT_EQ(base, "Fusion");
    GeneralStyle style;
    ASSERT_NE(style.baseStyle(), nullptr);
    EXPECT_EQ(style.baseStyle()->objectName().toLower(), base.toLower());
}

TEST(ButtonIconStates, ActiveAndDisabledStatesAreGreyCopies)
{
    QPixmap red(16, 16);
    red.fill(QColor(255, 0, 0));
    QPushButton button;
    button.setIcon(QIcon(red));
    setup_button_icon_states(&button);
    QImage const normal = button.icon().pixmap(16, 16, QIcon::Normal).toImage();
    QImage const active = button.icon().pixmap(16, 16, QIcon::Active).toImage();
    QImage const disabled = button.icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_EQ(QColor(normal.pixel(8, 8)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(active.pixel(8, 8)), QColor(85, 85, 85));
    EXPECT_EQ(QColor(disabled.pixel(8, 8)), QColor(85, 85, 85));

    QPushButton plain; // no icon: nothing to do
    setup_button_icon_states(&plain);
    EXPECT_TRUE(plain.icon().isNull());
}

TEST(ImageToGreyscale, MeanOfTheChannelsTimesTheFactorInPlace)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(30, 60, 90, 200));
    image.setPixel(1, 0, qRgba(255, 255, 255, 255));
    image_to_greyscale(image, image, 0.5f);
    EXPECT_EQ(image.pixel(0, 0), qRgba(30, 30, 30, 100));
    EXPECT_EQ(image.pixel(1, 0), qRgba(127, 127, 127, 127));
}
