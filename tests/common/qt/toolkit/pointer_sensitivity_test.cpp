#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/pointer_sensitivity.h"
#include "common/qt/toolkit/spinbox.h"
#include "scoped_dpi.h"
#include "settings/settings.h"

namespace {

// Stores the two sensitivities (an invalid QVariant removes the key) for one scope.
class StoredSensitivities
{
public:
    StoredSensitivities(QVariant const& tablet, QVariant const& mouse)
    {
        Write("spinbox_tablet_sensitivity", tablet);
        Write("spinbox_mouse_sensitivity", mouse);
    }
    ~StoredSensitivities()
    {
        Write("spinbox_tablet_sensitivity", QVariant());
        Write("spinbox_mouse_sensitivity", QVariant());
    }

private:
    static void Write(QString const& key, QVariant const& value)
    {
        Settings settings;
        settings.BeginGroup("general");
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
        settings.endGroup();
    }
};

int pixels_per_step(bool tablet)
{
    PointerSensitivity sensitivity;
    sensitivity.mIsTablet = tablet;
    return sensitivity.GetPixelsPerStep();
}

TEST(PointerSensitivity, PixelsPerStepFollowTheSettingAndTheDpi)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    struct Row
    {
        bool tablet;
        int sensitivity;
        int pixels;
    };
    Row const rows[] = {
        {true, 1, 10},  {true, 50, 5},   {true, 89, 2},   {true, 99, 1},   {true, 100, 1},
        {false, 1, 50}, {false, 50, 25}, {false, 82, 9}, {false, 89, 6}, {false, 99, 1}, {false, 100, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.tablet ? "tablet " : "mouse ") << row.sensitivity);
        StoredSensitivities const stored(row.sensitivity, row.sensitivity);
        EXPECT_EQ(pixels_per_step(row.tablet), row.pixels);
    }
    // The defaults, at 72 DPI and then at twice that.
    StoredSensitivities const none{QVariant(), QVariant()};
    EXPECT_EQ(pixels_per_step(true), 2);
    EXPECT_EQ(pixels_per_step(false), 9);
    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    EXPECT_EQ(pixels_per_step(true), 4);
    EXPECT_EQ(pixels_per_step(false), 18);
}

TEST(PointerSensitivity, StoredSensitivitiesOutOfRangeNeverGiveAStepOfNoPixels)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    struct Row
    {
        QVariant stored;
        int tablet, mouse;
    };
    Row const rows[] = {
        {0, 10, 50}, {-5, 10, 50}, {110, 1, 1}, {104, 1, 1}, {1000000, 1, 1}, {"x", 10, 50},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        StoredSensitivities const stored(row.stored, row.stored);
        EXPECT_EQ(pixels_per_step(true), row.tablet);
        EXPECT_EQ(pixels_per_step(false), row.mouse);
    }
}

TEST(PointerSensitivity, TheDeadZoneLocksOneAxisAndMovesAverageOverTheLastTwo)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    struct Lock
    {
        QPoint move;
        bool locked;
        int axis;
    };
    Lock const locks[] = {
        {{3, 0}, false, 0}, {{2, 2}, false, 0}, {{3, 1}, true, 1},
        {{4, -4}, true, 1}, {{3, -4}, true, 2}, {{0, 5}, true, 2},
    };
    for (Lock const& lock : locks) {
        SCOPED_TRACE(testing::Message() << lock.move.x() << ", " << lock.move.y());
        PointerSensitivity s;
        s.SetStartPos({100, 100});
        s.AddMove(QPoint(100, 100) + lock.move);
        EXPECT_EQ(s.mAxisLocked, lock.locked);
        EXPECT_EQ(s.GetAxis(), lock.axis);
        EXPECT_EQ(s.mDistance, 0);
        EXPECT_EQ(s.GetStartPos(), lock.locked ? QPoint(100, 100) + lock.move : QPoint(100, 100));
    }

    // Horizontal: each move measured from the reference point, which the
    // owner keeps where the axis locked; right 5, then right 6 adds 11 / 2.
    PointerSensitivity s;
    s.SetStartPos({0, 0});
    s.AddMove({4, 0});
    s.AddMove({9, 0});
    EXPECT_EQ(s.mDistance, 5);
    s.AddMove({10, 3});
    EXPECT_EQ(s.mDistance, 10);
    s.mIsTablet = true;
    s.Reset();
    EXPECT_FALSE(s.mIsTablet);
    EXPECT_EQ(s.mDistance, 0);
    EXPECT_EQ(s.GetStartPos(), QPoint(4, 0));

    // Vertical: up counts positive; after a reset the ring starts again.
    s.SetStartPos({0, 0});
    s.AddMove({0, -4});
    s.AddMove({0, -14});
    EXPECT_EQ(s.mDistance, 10);
    s.Reset();
    s.SetStartPos({0, 0});
    s.AddMove({0, 4});
    s.AddMove({0, 14});
    EXPECT_EQ(s.mDistance, -10);
}

void send_move(QWidget* widget, QPoint const& global)
{
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(SpinboxDrag, BothBoxesStepAlongTheLockedAxisAndAClickEdits)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    StoredSensitivities const none{QVariant(), QVariant()};
    QWidget window;
    auto* const box = new Spinbox(&window);
    box->setRange(0, 200);
    box->setValue(50);
    auto* const decimal = new DoubleSpinbox(&window);
    decimal->setRange(0.0, 10.0);
    decimal->setSingleStep(0.5);
    decimal->setValue(2.0);
    decimal->move(0, 40);
    window.show();

    // Nine pixels a step for the mouse: 18 gives two steps, the next move
    // of 9 the average 13, one step and 4 left over.
    for (QAbstractSpinBox* const spin : {static_cast<QAbstractSpinBox*>(box), static_cast<QAbstractSpinBox*>(decimal)}) {
        SCOPED_TRACE(spin->metaObject()->className());
        QLineEdit* const text = spin->findChild<QLineEdit*>();
        QPoint const start = text->mapToGlobal(text->rect().center());
        QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        send_move(text, start + QPoint(3, 1));
        QPoint const locked = start + QPoint(3, 1);
        send_move(text, locked + QPoint(18, 0));
        send_move(text, locked + QPoint(9, 0));
        // Vertical moves are ignored once the axis is horizontal.
        send_move(text, locked + QPoint(0, -40));
        QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    }
    EXPECT_EQ(box->value(), 53);
    EXPECT_DOUBLE_EQ(decimal->value(), 3.5);

    // Upwards on a vertical lock; then a click without a drag edits.
    QLineEdit* const text = box->findChild<QLineEdit*>();
    QPoint const start = text->mapToGlobal(text->rect().center());
    QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    send_move(text, start + QPoint(0, -4));
    send_move(text, start + QPoint(0, -4 - 27));
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    EXPECT_EQ(box->value(), 56);

    QSignalSpy pressed(box, &Spinbox::MousePressed);
    QApplication::setActiveWindow(&window);
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(box->value(), 56);
    EXPECT_FALSE(box->TakesDrags());
}

TEST(SpinboxDrag, TheStepLengthIsReadAtThePressAndASavedChangeAppliesToTheNextDrag)
{
    ScopedDpi const dpi(ScopedDpi::Base);
    QWidget window;
    auto* const box = new Spinbox(&window);
    box->setRange(0, 1000);
    box->setValue(100);
    window.show();
    QLineEdit* const text = box->findChild<QLineEdit*>();
    QPoint const start = text->mapToGlobal(text->rect().center());
    QPoint const locked = start + QPoint(3, 1);

    // Mouse sensitivity 50: 25 pixels a step. Saved as 100 (1 pixel) during
    // the drag, the drag keeps its 25: 50 pixels are two steps, not fifty.
    auto const drag = [&](int pixels) {
        QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        send_move(text, locked);
        if (pixels != 0)
            send_move(text, locked + QPoint(pixels, 0));
    };
    {
        StoredSensitivities const slow(QVariant(), 50);
        drag(0);
    }
    StoredSensitivities const fast(QVariant(), 100);
    send_move(text, locked + QPoint(50, 0));
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    EXPECT_EQ(box->value(), 102);

    drag(5);
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    EXPECT_EQ(box->value(), 107);
}

} // namespace
