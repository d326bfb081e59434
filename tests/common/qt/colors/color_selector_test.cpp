#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSlider>
#include <QtTest/QTest>

#include <memory>

#include "common/qt/colors/color_selector.h"

namespace {

// A frame of the given layout whose contents are exactly size, shown.
std::unique_ptr<ColorSelector> make_frame(int type, QSize size)
{
    auto frame = std::make_unique<ColorSelector>(nullptr, type);
    frame->resize(size);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    return frame;
}

// Every signal of a frame, in emission order.
QStringList* log_signals(ColorSelector* frame)
{
    auto* log = new QStringList;
    auto add = [log](char const* name) { return [log, name](int v) { *log << QString("%1 %2").arg(name).arg(v); }; };
    auto tag = [log](char const* name) { return [log, name] { *log << name; }; };
    QObject::connect(frame, &ColorSelector::ColorHueChanged, add("hue"));
    QObject::connect(frame, &ColorSelector::ColorSatChanged, add("sat"));
    QObject::connect(frame, &ColorSelector::ColorValChanged, add("val"));
    QObject::connect(frame, &ColorSelector::ColorRedChanged, add("red"));
    QObject::connect(frame, &ColorSelector::ColorGreenChanged, add("green"));
    QObject::connect(frame, &ColorSelector::ColorBlueChanged, add("blue"));
    QObject::connect(frame, &ColorSelector::ColorChanged, [log](QColor c) { *log << "changed " + c.name(); });
    QObject::connect(frame, &ColorSelector::MovingStarted, tag("started"));
    QObject::connect(frame, &ColorSelector::MousePressed, tag("pressed"));
    QObject::connect(frame, &ColorSelector::MouseReleased, tag("released"));
    QObject::connect(frame, &ColorSelector::MovingFinished, tag("finished"));
    QObject::connect(frame, &QObject::destroyed, [log] { delete log; });
    return log;
}

} // namespace

TEST(ColorSelectorFrame, HueAcrossAndSaturationDownInLayoutTwo)
{
    auto frame = make_frame(2, QSize(66, 66));
    struct Press
    {
        QPoint at;
        int hue, saturation;
    };
    for (Press const p : {Press{{0, 30}, 0, -1}, Press{{65, 30}, 359, -1}, Press{{30, 0}, -1, 255},
                          Press{{30, 65}, -1, 0}, Press{{-20, -20}, 0, 255}, Press{{300, 300}, 359, 0}}) {
        QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, p.at);
        int hue = 0, saturation = 0, value = 0;
        frame->GetColor().getHsv(&hue, &saturation, &value);
        if (p.hue >= 0)
            EXPECT_EQ(hue, p.hue) << p.at.x() << ", " << p.at.y();
        if (p.saturation >= 0)
            EXPECT_EQ(saturation, p.saturation) << p.at.x() << ", " << p.at.y();
        EXPECT_EQ(value, 255);
    }
}

TEST(ColorSelectorFrame, PressesTellMovesOnlyWhenTheMarkerMoves)
{
    auto frame = make_frame(3, QSize(66, 66));
    QStringList* log = log_signals(frame.get());
    // Red 255 on the slider, green from x, blue from y: from magenta at the
    // top left to yellow at the bottom right.
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(65, 65));
    EXPECT_EQ(*log, (QStringList{"started", "hue 60", "green 255", "blue 0", "changed #ffff00", "pressed", "released",
                                 "finished"}))
        << log->join(", ").toStdString();
    log->clear();
    // Again on the marker (and beyond it: clamped onto it).
    QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 90));
    EXPECT_EQ(*log, (QStringList{"pressed", "released", "finished"}));
}

TEST(ColorSelectorFrame, SliderDrivesTheValueWithColorChangedOnly)
{
    auto frame = make_frame(2, QSize(66, 66));
    QSlider slider(Qt::Vertical);
    slider.setObjectName("sliderColorValueG");
    frame->SetValueSlider(&slider);
    EXPECT_EQ(slider.maximum(), 255);
    EXPECT_EQ(slider.value(), 255);
    EXPECT_TRUE(slider.styleSheet().startsWith("#sliderColorValueC::groove:vertical{"));
    // The marker at the top left: hue 0, saturation 255; 90 % is 229.
    EXPECT_TRUE(slider.styleSheet().contains("stop: 0.0 #ff0000, stop: 0.1 #e50000")) << slider.styleSheet().toStdString();
    EXPECT_TRUE(slider.styleSheet().contains("stop: 1.0 #000000); }"));

    QStringList* log = log_signals(frame.get());
    slider.setValue(100);
    slider.setValue(90);
    EXPECT_EQ(*log, (QStringList{"changed " + QColor::fromHsv(0, 255, 100).name(),
                                 "changed " + QColor::fromHsv(0, 255, 90).name()}));
    frame->SetValue(400); // clamped
    EXPECT_EQ(slider.value(), 255);
}

TEST(ColorSelectorFrame, SetColorPlacesMarkerAndValueSilently)
{
    auto frame = make_frame(1, QSize(66, 66));
    QSlider slider(Qt::Vertical);
    frame->SetValueSlider(&slider);
    QStringList* log = log_signals(frame.get());
    frame->SetColor(QColor(128, 128, 128)); // grey: hue 0
    EXPECT_TRUE(log->isEmpty());
    EXPECT_EQ(slider.value(), 0); // saturation
    int hue = -2, saturation = 0, value = 0;
    frame->GetColor().getHsv(&hue, &saturation, &value);
    EXPECT_EQ(value, 128);
    EXPECT_EQ(frame->GetColor().red(), 128);

    frame->SetColor(QColor::fromHsv(120, 200, 100));
    frame->GetColor().getHsv(&hue, &saturation, &value);
    EXPECT_EQ(hue, 120);
    EXPECT_EQ(saturation, 200);
    EXPECT_EQ(value, 100);
    QColor const before = frame->GetColor();
    frame->SetColor(QColor());
    frame->SetColor(before);
    EXPECT_EQ(frame->GetColor(), before);
    EXPECT_TRUE(log->isEmpty());

    // Twice the width: the marker keeps its place relative to the picture.
    frame->resize(132, 66);
    QTest::qWait(1);
    frame->GetColor().getHsv(&hue, &saturation, &value);
    EXPECT_NEAR(hue, 120, 1);
    EXPECT_EQ(value, 100);
}

TEST(ColorSelectorFrame, DisabledShowsTheGreyedPictureWithoutMarker)
{
    auto frame = make_frame(0, QSize(66, 66));
    frame->SetColor(QColor::fromHsv(0, 0, 0)); // marker at the bottom left, white arms
    QImage const enabled = frame->grab().toImage();
    EXPECT_EQ(enabled.pixel(0, 62) & 0xffffff, 0xffffffu); // an arm of the marker
    frame->setEnabled(false);
    QImage const disabled = frame->grab().toImage();
    EXPECT_NE(disabled.pixel(0, 62) & 0xffffff, 0xffffffu);
    QColor const topRight(disabled.pixel(65, 0));
    EXPECT_EQ(topRight.hsvSaturation(), 0); // red, greyed
}
