#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "common/qt/colors/color_selector_classic.h"
#include "common/qt/colors/color_selector_factories.h"
#include "common/qt/colors/color_selector_square.h"

namespace {

QRect rect_of(ColorSelectorComponentInterface const* component)
{
    return QRect(component->mX, component->mY, component->mWidth, component->mHeight);
}

// A selector as the panel makes it: with a colour view, margins 3, shown.
std::shared_ptr<ColorSelectorInterface> make_shown(ColorSelectorFactoryInterface& factory, int type, QSize size,
                                                   QColor const& color = QColor(255, 0, 0))
{
    factory.mWithColorView = true;
    auto selector = factory.Create(color, type, 72, nullptr);
    if (!selector)
        return selector;
    selector->setContentsMargins(3, 3, 3, 3);
    selector->resize(size);
    selector->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(selector.get()));
    return selector;
}

QRgb shown_pixel(QWidget* widget, QPoint const& point)
{
    return widget->grab().toImage().pixel(point) & 0xffffff;
}

} // namespace

TEST(ColorSelectors, LayoutAt72Dpi)
{
    ClassicColorSelectorFactory classic;
    auto c = make_shown(classic, 0, QSize(200, 150));
    ASSERT_TRUE(c);
    EXPECT_EQ(rect_of(c->mColorViewComponent.get()), QRect(3, 3, 25, 40));
    EXPECT_EQ(rect_of(c->mPointComponent.get()), QRect(31, 3, 150, 144));
    EXPECT_EQ(rect_of(c->mValueComponent.get()), QRect(184, 3, 13, 144));

    SquareColorSelectorFactory square;
    auto s = make_shown(square, 0, QSize(200, 200));
    ASSERT_TRUE(s);
    EXPECT_EQ(rect_of(s->mPointComponent.get()), QRect(49, 49, 102, 102));
    EXPECT_EQ(rect_of(s->mValueComponent.get()), QRect(3, 3, 194, 194));
    EXPECT_EQ(rect_of(s->mColorViewComponent.get()), QRect(3, 3, 40, 40));
    EXPECT_TRUE(s->mValueComponent->mStaticImage);

    // Without a colour view the area takes its place.
    classic.mWithColorView = false;
    auto bare = classic.Create(QColor(255, 0, 0), 0, 72, nullptr);
    bare->setContentsMargins(3, 3, 3, 3);
    bare->resize(200, 150);
    bare->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(bare.get()));
    EXPECT_FALSE(bare->mColorViewComponent);
    EXPECT_EQ(rect_of(bare->mPointComponent.get()), QRect(3, 3, 178, 144));
}

TEST(ColorSelectors, FactoriesKnowTheirTypesOnly)
{
    ClassicColorSelectorFactory classic;
    SquareColorSelectorFactory square;
    EXPECT_FALSE(classic.Create(QColor(1, 2, 3), 6, 72, nullptr));
    EXPECT_FALSE(classic.Create(QColor(1, 2, 3), -1, 72, nullptr));
    EXPECT_FALSE(square.Create(QColor(1, 2, 3), 1, 72, nullptr));
    struct Case
    {
        int type;
        bool rgb;
        int max;
        QColor pure; // of value 100
    };
    std::vector<Case> const cases = {
        {0, false, 359, QColor::fromHsv(100, 255, 255)}, {1, false, 255, QColor::fromHsv(359, 100, 255)},
        {2, false, 255, QColor::fromHsv(359, 255, 100)}, {3, true, 255, QColor::fromRgb(100, 255, 255)},
        {4, true, 255, QColor::fromRgb(255, 100, 255)},  {5, true, 255, QColor::fromRgb(255, 255, 100)},
    };
    for (auto const& c : cases) {
        auto selector = classic.CreateWidget(c.type, QColor(1, 2, 3), 72, true, "colorSelectorC",
                                             QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding), nullptr);
        ASSERT_TRUE(selector) << c.type;
        EXPECT_EQ(selector->IsRgbColorModel(), c.rgb) << c.type;
        EXPECT_NE(selector->IsHsvColorModel(), c.rgb) << c.type;
        EXPECT_EQ(selector->GetMaxValue(), c.max) << c.type;
        EXPECT_EQ(selector->GetPureColorForValue(100).rgb(), c.pure.rgb()) << c.type;
        EXPECT_TRUE(selector->mMixMode);
        EXPECT_EQ(selector->objectName(), "colorSelectorC");
        EXPECT_EQ(selector->minimumSize(), QSize(56, 56));
    }
}

TEST(ColorSelectors, GreyKeepsHueZeroAndSitsOnTheLeftHalfwayDown)
{
    ClassicColorSelectorFactory classic;
    auto h = make_shown(classic, 0, QSize(200, 150), QColor(30, 200, 90));
    QSignalSpy changed(h.get(), &ColorSelectorInterface::ColorChanged);
    h->SetColor(QColor(128, 128, 128));
    int hue = 0, sat = 0, val = 0;
    h->GetColor().getHsv(&hue, &sat, &val);
    EXPECT_EQ(hue, 0);
    EXPECT_EQ(sat, 0);
    EXPECT_EQ(val, 128);
    // Kept in the hue model: a colour equals its own HSV form only then.
    EXPECT_EQ(h->GetColor(), h->GetColor().toHsv());
    EXPECT_EQ(h->mValueComponent->mValue, 0);
    EXPECT_DOUBLE_EQ(h->mPointComponent->mPointX, 0.0);
    EXPECT_NEAR(h->mPointComponent->mPointY, 143 * 127 / 255.0, 1e-3);
    EXPECT_EQ(changed.count(), 0); // set from outside: nothing told

    // Stored without touching the components.
    double const pointY = h->mPointComponent->mPointY;
    h->SetColor(QColor(255, 255, 0), false);
    EXPECT_EQ(h->GetColor().rgb(), QColor(255, 255, 0).rgb());
    EXPECT_EQ(h->mPointComponent->mPointY, pointY);
    EXPECT_EQ(h->mValueComponent->mValue, 0);
    h->SetColor(QColor()); // invalid
    EXPECT_EQ(h->GetColor().rgb(), QColor(255, 255, 0).rgb());
}

TEST(ColorSelectors, AreaShowsTheChannelsOfItsVariant)
{
    ClassicColorSelectorFactory classic;
    auto h = make_shown(classic, 0, QSize(200, 150), QColor(255, 0, 0)); // hue 0 on the strip
    QRect const area = rect_of(h->mPointComponent.get());
    // Saturation left to right, value top to bottom; away from the marker.
    EXPECT_EQ(shown_pixel(h.get(), area.topLeft()), qRgb(255, 255, 255) & 0xffffff);
    EXPECT_EQ(shown_pixel(h.get(), area.bottomLeft()), 0u);
    EXPECT_EQ(shown_pixel(h.get(), area.bottomRight()), 0u);
    auto r = make_shown(classic, 3, QSize(200, 150), QColor(0, 0, 0)); // red 0 on the strip
    QRect const rArea = rect_of(r->mPointComponent.get());
    // Green left to right, blue top to bottom: 20 * 255 / 149 rounds to 34.
    EXPECT_EQ(shown_pixel(r.get(), rArea.topRight()), qRgb(0, 255, 255) & 0xffffff);
    EXPECT_EQ(shown_pixel(r.get(), rArea.topLeft() + QPoint(20, 0)), QColor(0, 34, 255).rgb() & 0xffffff);
}

TEST(ColorSelectors, DragOnTheAreaTellsTheChangedChannelsThenTheColour)
{
    ClassicColorSelectorFactory classic;
    auto r = make_shown(classic, 3, QSize(200, 150), QColor(0, 0, 0));
    QStringList log;
    auto add = [&](char const* name) { return [&log, name](int v) { log << QString("%1 %2").arg(name).arg(v); }; };
    QObject::connect(r.get(), &ColorSelectorInterface::ColorHueChanged, add("hue"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorSatChanged, add("sat"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorValChanged, add("val"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorRedChanged, add("red"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorGreenChanged, add("green"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorBlueChanged, add("blue"));
    QObject::connect(r.get(), &ColorSelectorInterface::ColorChanged, [&](QColor c) { log << "changed " + c.name(); });
    QObject::connect(r.get(), &ColorSelectorInterface::MovingStarted, [&] { log << "started"; });
    QObject::connect(r.get(), &ColorSelectorInterface::MousePressed, [&] { log << "pressed"; });
    QObject::connect(r.get(), &ColorSelectorInterface::MouseReleased, [&] { log << "released"; });
    QObject::connect(r.get(), &ColorSelectorInterface::MovingFinished, [&] { log << "finished"; });
    QRect const area = rect_of(r->mPointComponent.get());
    // The top-right corner: green 255, blue 255.
    QTest::mousePress(r.get(), Qt::LeftButton, Qt::NoModifier, area.topRight());
    QTest::mouseRelease(r.get(), Qt::LeftButton, Qt::NoModifier, area.topRight());
    EXPECT_EQ(log, (QStringList{"started", "pressed", "hue 180", "sat 255", "val 255", "green 255", "blue 255",
                                "changed #00ffff", "released", "finished"}));

    // Beside every component: nothing at all.
    log.clear();
    QPoint const outside(area.right() + 2, area.center().y());
    QTest::mousePress(r.get(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseRelease(r.get(), Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

TEST(ColorSelectors, MixModeTellsClicksOnlyPastThreePixels)
{
    ClassicColorSelectorFactory classic;
    auto s = make_shown(classic, 0, QSize(200, 150), QColor(255, 0, 0));
    s->mMixMode = true;
    QSignalSpy clicked(s.get(), &ColorSelectorInterface::ColorClicked);
    QSignalSpy changed(s.get(), &ColorSelectorInterface::ColorChanged);
    QPoint const start = rect_of(s->mPointComponent.get()).center();
    QTest::mousePress(s.get(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(clicked.count(), 1);
    auto move = [&](QPoint const& to) {
        QMouseEvent event(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.get(), &event);
    };
    move(start + QPoint(3, 0));
    EXPECT_EQ(clicked.count(), 1);
    move(start + QPoint(4, 0));
    EXPECT_EQ(clicked.count(), 2);
    // Measured from the last handled position.
    move(start + QPoint(7, 0));
    EXPECT_EQ(clicked.count(), 2);
    QTest::mouseRelease(s.get(), Qt::LeftButton, Qt::NoModifier, start + QPoint(7, 0));
    EXPECT_EQ(changed.count(), 0);
}

TEST(ColorSelectors, RingDragChangesOnlyTheHue)
{
    SquareColorSelectorFactory square;
    auto s = make_shown(square, 0, QSize(200, 200), QColor::fromHsv(0, 200, 150));
    s->grab(); // the first paint sizes the ring
    QSignalSpy changed(s.get(), &ColorSelectorInterface::ColorChanged);
    QSignalSpy sat(s.get(), &ColorSelectorInterface::ColorSatChanged);
    QSignalSpy val(s.get(), &ColorSelectorInterface::ColorValChanged);
    // On the ring, straight right of the centre: hue 150.
    QPoint const right(3 + 97 + 87, 3 + 97);
    QTest::mousePress(s.get(), Qt::LeftButton, Qt::NoModifier, right);
    QTest::mouseRelease(s.get(), Qt::LeftButton, Qt::NoModifier, right);
    ASSERT_EQ(changed.count(), 1);
    int hue = 0, saturation = 0, value = 0;
    s->GetColor().getHsv(&hue, &saturation, &value);
    EXPECT_EQ(hue, 150);
    EXPECT_EQ(saturation, 200);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(sat.count(), 0);
    EXPECT_EQ(val.count(), 0);
}
