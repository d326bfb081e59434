#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include "common/qt/toolkit/animation_fader.h"
#include "test_support.h"

TEST(AnimationFader, FadesInHoldsAndFadesBack)
{
    QWidget widget;
    AnimationFader fader(&widget, 20, 20, 30);
    EXPECT_NE(widget.graphicsEffect(), nullptr);
    fader.FadeInAndOut(0.0, 1.0);
    EXPECT_TRUE(process_events_until([&] { return fader.GetOpacity() > 0.99; }, 3000));
    EXPECT_TRUE(fader.IsRunning()); // holding, then fading out
    EXPECT_TRUE(process_events_until([&] { return !fader.IsRunning(); }, 3000));
    EXPECT_LT(fader.GetOpacity(), 0.01);
}

TEST(AnimationFader, FadeToStaysAtItsTarget)
{
    QWidget widget;
    AnimationFader fader(&widget, 20, 20, 10);
    fader.FadeTo(0.0, 0.6);
    EXPECT_TRUE(process_events_until([&] { return !fader.IsRunning(); }, 3000));
    EXPECT_NEAR(fader.GetOpacity(), 0.6, 1e-6);
    fader.FadeTo(0.6, 0.2);
    EXPECT_TRUE(process_events_until([&] { return !fader.IsRunning(); }, 3000));
    EXPECT_NEAR(fader.GetOpacity(), 0.2, 1e-6);
}
