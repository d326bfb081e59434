#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <vector>

#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/style_no_focus_rect.h"

namespace {

// Every signal of a button, as "name value" lines in emission order.
class SignalLog
{
public:
    explicit SignalLog(ColorButton* button)
    {
        auto add = [this](char const* name) { return [this, name](int v) { mLines.push_back(QString("%1 %2").arg(name).arg(v)); }; };
        QObject::connect(button, &ColorButton::ColorHueChanged, add("hue"));
        QObject::connect(button, &ColorButton::ColorSatChanged, add("sat"));
        QObject::connect(button, &ColorButton::ColorValChanged, add("val"));
        QObject::connect(button, &ColorButton::ColorRedChanged, add("red"));
        QObject::connect(button, &ColorButton::ColorGreenChanged, add("green"));
        QObject::connect(button, &ColorButton::ColorBlueChanged, add("blue"));
        QObject::connect(button, &ColorButton::ColorChanged,
                         [this](QColor c) { mLines.push_back("changed " + c.name(QColor::HexArgb)); });
    }
    QStringList Take()
    {
        QStringList lines = mLines;
        mLines.clear();
        return lines;
    }

private:
    QStringList mLines;
};

// The face as the user sees it, read at a point of the contents rectangle.
QRgb face_pixel(ColorButton& button, int x, int y)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    QRect const contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    QImage const shot = button.grab().toImage();
    return shot.pixel(contents.topLeft() + QPoint(x, y)) & 0xffffff;
}

// Straight to the widget: the application hands drops only to the target of
// a running drag.
void deliver(QObject& target, QEvent& event)
{
    target.event(&event);
}

} // namespace

TEST(ColorButton, SignalsOnlyRealChangesAndGoesTransparentWhereAllowed)
{
    ColorButton button(nullptr, true);
    button.SetColor(QColor(0, 0, 0));
    int changed = 0, red = 0, blue = 0;
    QObject::connect(&button, &ColorButton::ColorChanged, [&] { ++changed; });
    QObject::connect(&button, &ColorButton::ColorRedChanged, [&] { ++red; });
    QObject::connect(&button, &ColorButton::ColorBlueChanged, [&] { ++blue; });
    button.SetColor(QColor(200, 0, 0));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(red, 1);
    EXPECT_EQ(blue, 0);
    button.SetColor(QColor(200, 0, 0, 100)); // same components
    button.SetColor(QColor());               // invalid
    EXPECT_EQ(changed, 1);
    button.SetColor(QColor(0, 0, 0, 0));
    EXPECT_TRUE(button.IsTransparent());
    EXPECT_EQ(changed, 2); // told as transparent black
    button.SetColor(QColor(200, 0, 0)); // leaves the transparent state
    EXPECT_FALSE(button.IsTransparent());
    EXPECT_EQ(changed, 3);

    ColorButton opaque(nullptr, false);
    opaque.SetColor(QColor(0, 0, 0, 0));
    EXPECT_FALSE(opaque.IsTransparent());
}

TEST(ColorButton, NewButtonIsOpaqueWhiteAndTakesDrops)
{
    ColorButton button;
    EXPECT_EQ(button.GetColor(), QColor(255, 255, 255));
    EXPECT_FALSE(button.IsTransparent());
    EXPECT_TRUE(button.acceptDrops());
    SignalLog log(&button);
    button.SetColor(QColor(255, 255, 255));
    EXPECT_TRUE(log.Take().isEmpty());
}

TEST(ColorButton, TellsExactlyTheComponentsThatChangeInOrder)
{
    struct Case
    {
        QColor from, to;
        QStringList expected;
    };
    std::vector<Case> const cases = {
        {QColor(255, 0, 0), QColor(0, 0, 255), {"hue 240", "red 0", "blue 255", "changed #ff0000ff"}},
        {QColor(255, 0, 0), QColor(255, 0, 0), {}},
        // Only alpha differs (not 0): stored, not told.
        {QColor(255, 0, 0), QColor(255, 0, 0, 77), {}},
        {QColor(10, 20, 30), QColor(10, 20, 31),
         {"hue " + QString::number(QColor(10, 20, 31).hsvHue()), "sat " + QString::number(QColor(10, 20, 31).hsvSaturation()),
          "val 31", "blue 31", "changed #ff0a141f"}},
        // Into the transparent state: transparent black, hue -1.
        {QColor(255, 0, 0), QColor(0, 0, 0, 0), {"hue -1", "sat 0", "val 0", "red 0", "changed #00000000"}},
    };
    for (auto const& c : cases) {
        ColorButton button;
        button.SetColor(c.from);
        SignalLog log(&button);
        button.SetColor(c.to);
        EXPECT_EQ(log.Take(), c.expected) << c.from.name().toStdString() << " -> " << c.to.name(QColor::HexArgb).toStdString();
        if (c.to.alpha() != 0) {
            EXPECT_EQ(button.GetColor().alpha(), c.to.alpha());
        }
    }
}

TEST(ColorButton, TransparentStateKeepsTheColourAndLeavesWithOnlyColorChanged)
{
    ColorButton button;
    button.SetColor(QColor(30, 60, 90));
    SignalLog log(&button);
    button.SetColor(QColor(1, 2, 3, 0));
    EXPECT_TRUE(button.IsTransparent());
    EXPECT_EQ(button.GetColor(), QColor(30, 60, 90));
    log.Take();
    button.SetTransparent(); // already transparent: silent
    EXPECT_TRUE(log.Take().isEmpty());
    button.SetColor(QColor(30, 60, 90));
    EXPECT_FALSE(button.IsTransparent());
    EXPECT_EQ(log.Take(), QStringList{"changed #ff1e3c5a"});
}

TEST(ColorButton, FaceShowsColourDisabledGreyAndCheckerboard)
{
    ColorButton button;
    button.resize(60, 30);
    button.SetColor(QColor(200, 100, 50));
    EXPECT_EQ(face_pixel(button, 5, 5), qRgb(200, 100, 50) & 0xffffff);
    button.setEnabled(false);
    EXPECT_EQ(face_pixel(button, 5, 5), qRgb(58, 58, 58) & 0xffffff);
    button.setEnabled(true);
    EXPECT_EQ(face_pixel(button, 5, 5), qRgb(200, 100, 50) & 0xffffff);

    button.SetColor(QColor(200, 100, 50, 0));
    struct Cell
    {
        int x, y;
        int grey;
    };
    // The first row and column of cells are 5 pixels wide, the others 6.
    for (Cell const c : {Cell{0, 0, 102}, Cell{4, 4, 102}, Cell{5, 0, 153}, Cell{0, 5, 153}, Cell{5, 5, 102},
                         Cell{10, 0, 153}, Cell{11, 0, 102}, Cell{11, 11, 102}, Cell{11, 5, 153}}) {
        EXPECT_EQ(face_pixel(button, c.x, c.y), qRgb(c.grey, c.grey, c.grey) & 0xffffff) << c.x << ", " << c.y;
    }
}

TEST(ColorButton, DropFromAnotherSourceIsTakenFromItselfIgnored)
{
    ColorButton button;
    ColorButton other;
    button.SetColor(QColor(10, 20, 30));
    QMimeData colour;
    colour.setColorData(QColor(0, 128, 0));
    QMimeData text;
    text.setText("green");
    EXPECT_FALSE(button.CanTakeDrop(&colour, &button));
    EXPECT_TRUE(button.CanTakeDrop(&colour, &other));
    EXPECT_FALSE(button.CanTakeDrop(&text, &other));

    // A drop from outside the program has no source.
    QSignalSpy dropped(&button, &ColorButton::ColorDropped);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    deliver(button, drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(button.GetColor(), QColor(0, 128, 0));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(dropped[0][1].value<QColor>(), QColor(0, 128, 0));

    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    deliver(button, textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_EQ(dropped.count(), 1);
}

TEST(ColorButton, DragStartsOnlyPastTheStartDistanceAndDoubleClickOnlyTells)
{
    ColorButton button;
    button.resize(80, 30);
    QSignalSpy started(&button, &ColorButton::DragStarted);
    QSignalSpy doubled(&button, &ColorButton::MouseDoubleClicked);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    int const distance = QApplication::startDragDistance();
    QPoint const from(10, 10);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent shortMove(QEvent::MouseMove, from + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &shortMove);
    EXPECT_EQ(started.count(), 0);
    QMouseEvent longMove(QEvent::MouseMove, from + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &longMove);
    EXPECT_EQ(started.count(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, from);

    clicked.clear();
    QTest::mouseDClick(&button, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(doubled.count(), 1);
}

namespace {

// Counts the focus frames the base style is asked for.
class CountingStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget) const override
    {
        ++mCalls[element == PE_FrameFocusRect ? 0 : 1];
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable int mCalls[2] = {0, 0};
};

} // namespace

TEST(StyleNoFocusRect, DropsOnlyTheFocusFrame)
{
    CountingStyle base;
    StyleNoFocusRect style(&base);
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOption option;
    option.rect = QRect(0, 0, 20, 20);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, nullptr);
    EXPECT_EQ(base.mCalls[0], 0);
    style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, nullptr);
    style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, nullptr);
    EXPECT_EQ(base.mCalls[1], 2);
}
