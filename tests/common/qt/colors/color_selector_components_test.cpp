#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

#include "common/qt/colors/color_selector_classic.h"
#include "common/qt/colors/color_selector_factories.h"
#include "common/qt/colors/color_selector_square.h"

TEST(ColorSelectorComponents, VerticalStripTopIsTheMaximumBottomZero)
{
    ColorSelectorClassicR owner;
    ColorSelectorComponentVSlider strip(&owner);
    strip.SetGeometry(0, 0, 13, 101);
    struct Row
    {
        int y, value;
    };
    for (Row const r : {Row{0, 255}, Row{50, 128}, Row{100, 0}, Row{1, 253}})
        EXPECT_EQ(strip.GetValueAt(5, r.y), r.value) << r.y;
    ColorSelectorComponentHSlider across(&owner);
    across.SetGeometry(0, 0, 101, 13);
    EXPECT_EQ(across.GetValueAt(0, 5), 0);
    EXPECT_EQ(across.GetValueAt(100, 5), 255);
    // One pixel long after raising to 2 is still long enough; sizes below 2 become 2.
    strip.SetGeometry(0, 0, 1, 1);
    EXPECT_EQ(strip.mHeight, 2);
    EXPECT_EQ(strip.GetValueAt(0, 1), 0);
}

TEST(ColorSelectorComponents, RingValuesGrowClockwiseFromUpperLeft)
{
    ColorSelectorSquareH owner;
    ColorSelectorComponentRing ring(&owner);
    ring.SetGeometry(0, 0, 194, 194);
    struct Point
    {
        int x, y, value;
    };
    for (Point const p : {Point{97, 10, 60}, Point{184, 97, 150}, Point{97, 184, 239}, Point{10, 97, 329}})
        EXPECT_EQ(ring.GetValueAt(p.x, p.y), p.value) << p.x << ", " << p.y;

    EXPECT_FALSE(ring.Contains(97, 97)); // nothing before the first paint sizes it
    QImage canvas(194, 194, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    ring.mValue = 0;
    ring.Render(&painter);
    EXPECT_FALSE(ring.Contains(97, 97));
    EXPECT_TRUE(ring.Contains(97, 5));
    EXPECT_FALSE(ring.Contains(97, 30)); // inside the inner radius 77
    // Value 0: up and to the left, 30 degrees above the leftward horizontal.
    EXPECT_LT(ring.mMarkerX, 97.0);
    EXPECT_LT(ring.mMarkerY, 97.0);
    EXPECT_NEAR(std::atan2(97.0 - ring.mMarkerY, 97.0 - ring.mMarkerX), M_PI / 6, 1e-4);
    // The picture: full-strength hues, transparent inside and outside.
    EXPECT_EQ(qAlpha(ring.mImage.pixel(97, 97)), 0);
    EXPECT_EQ(qAlpha(ring.mImage.pixel(0, 0)), 0);
    QRgb const right = ring.mImage.pixel(184, 97);
    EXPECT_EQ(qAlpha(right), 255);
    EXPECT_EQ(QColor(right).hsvHue(), 150);
    // The marker of a value and the value at the marker agree.
    for (int value : {45, 90, 200, 300}) {
        ring.mValue = value;
        ring.Render(&painter);
        EXPECT_NEAR(ring.GetValueAt(int(std::lround(ring.mMarkerX)), int(std::lround(ring.mMarkerY))), value, 1);
    }
}

TEST(ColorSelectorComponents, PointMovesOnlyWhenItChangesAndMarkerExtendsTheHit)
{
    ClassicColorSelectorFactory factory;
    auto owner = factory.Create(QColor(255, 0, 0), 0, 72, nullptr);
    owner->resize(200, 150);
    owner->setContentsMargins(3, 3, 3, 3);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    ColorSelectorPointComponent* area = owner->mPointComponent.get();
    EXPECT_TRUE(area->MovePointer(10, 20, QEvent::MouseMove));
    QColor const moved = owner->GetColor();
    owner->SetColor(QColor(1, 2, 3), false);
    EXPECT_FALSE(area->MovePointer(10, 20, QEvent::MouseMove));
    EXPECT_EQ(owner->GetColor().rgb(), QColor(1, 2, 3).rgb());
    EXPECT_NE(moved.rgb(), QColor(1, 2, 3).rgb());

    // A marker on the left edge reaches a pixel or two outside the area.
    owner->SetColor(QColor::fromHsv(0, 0, 128));
    owner->grab();
    int const left = area->mX;
    int const y = area->mY + int(std::lround(area->mMarkerY));
    EXPECT_TRUE(area->HitTest(left - 1, y));
    EXPECT_TRUE(area->HitTest(left - 2, y));
    EXPECT_FALSE(area->HitTest(left - 10, y));
}

TEST(ColorSelectorComponents, PicturesAreRebuiltOnceAfterAResize)
{
    ClassicColorSelectorFactory factory;
    factory.mWithColorView = true;
    auto owner = factory.Create(QColor(0, 200, 0), 3, 72, nullptr);
    owner->resize(200, 150);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    owner->grab();
    auto* area = static_cast<ColorSelectorComponentRectangle*>(owner->mPointComponent.get());
    auto* strip = static_cast<ColorSelectorComponentVSlider*>(owner->mValueComponent.get());
    EXPECT_FALSE(area->mDirty);
    owner->resize(120, 90);
    EXPECT_TRUE(area->mDirty);
    owner->grab();
    EXPECT_FALSE(area->mDirty);
    EXPECT_EQ(area->mPixmap.size(), QSize(area->mWidth, area->mHeight));
    EXPECT_EQ(strip->mPixmap.size(), QSize(strip->mWidth, strip->mHeight));
    // The strip shows the real colours of each value with the current point.
    QImage const picture = strip->mPixmap.toImage();
    EXPECT_EQ(QColor(picture.pixel(0, 0)).red(), 255);
    EXPECT_EQ(QColor(picture.pixel(0, picture.height() - 1)).red(), 0);
    EXPECT_EQ(QColor(picture.pixel(0, 0)).green(), 200);
}
