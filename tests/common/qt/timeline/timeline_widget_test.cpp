#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTimeLine>
#include <QtTest/QTest>

#include <cstdlib>

#include "animation/animation_manager.h"
#include "common/core/messages.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/painter_rig.h"
#include "common/qt/timeline/timeline_widget.h"
#include "common/qt/toolkit/span_slider.h"
#include "common/qt/toolkit/spinbox.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"
#include "scoped_dpi.h"
#include "settings/settings.h"
#include "undo/actions.h"

namespace {

// The animation model at its start values around each test, and a widget
// whose frame changes reach the model the way the dock passes them on.
class TimelineWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        widget.reset();
        Reset();
    }

    static void Reset()
    {
        AnimationManager& a = *AnimationManager::GetInstance();
        a.mCurrentFrame = 1;
        a.mMinFrame = 1;
        a.mMaxFrame = 100;
        a.mTotalMin = 1;
        a.mTotalMax = 200;
        a.mFrameCache.Clear(false);
        Settings settings;
        settings.remove("animation");
    }

    static void SetFps(QVariant const& fps)
    {
        Settings settings;
        settings.BeginGroup("animation");
        settings.setValue("fps", fps);
        settings.endGroup();
    }

    TimelineWidget& Make()
    {
        widget = std::make_unique<TimelineWidget>();
        QObject::connect(widget.get(), &TimelineWidget::FrameChanged, [](int frame) {
            AnimationManager& a = *AnimationManager::GetInstance();
            a.mCurrentFrame = frame;
            a.mCurrentFrameCallbacks.Process("", frame);
        });
        return *widget;
    }

    QTimeLine* TimeLine() const { return widget->findChild<QTimeLine*>(); }
    QWidget* Ruler() const { return widget->findChild<QWidget*>("timeline"); }
    Spinbox* Box(char const* name) const { return widget->findChild<Spinbox*>(name); }
    SpanSlider* Slider() const { return widget->findChild<SpanSlider*>("slider"); }

    // The ruler 600 x 100 pixels, the widget on screen.
    QWidget* ShowRuler()
    {
        Ruler()->setFixedSize(600, 100);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        return Ruler();
    }

    bool Send(QEvent& event) { return QApplication::sendEvent(Ruler(), &event); }

    // Counts the events of a type that pass the ruler on to the widget
    // holding it: what the ruler did not take.
    struct PassedOn : QObject
    {
        explicit PassedOn(QEvent::Type type)
            : mType(type)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == mType)
                ++mCount;
            return false;
        }
        QEvent::Type mType;
        int mCount = 0;
    };

    void Press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, Ruler()->mapToGlobal(at.toPoint()), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        Send(press);
    }

    int Frame() const { return TimeLine()->currentFrame(); }

    std::unique_ptr<TimelineWidget> widget;
};

TEST_F(TimelineWidgetTest, TheFrameRateGivesTheClockInterval)
{
    struct Case
    {
        QVariant fps;
        int interval;
    } const cases[] = {{25, 40}, {30, 33}, {24, 42}, {"60", 17}, {2000, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fps.toString().toStdString());
        SetFps(c.fps);
        TimelineWidget& w = Make();
        EXPECT_EQ(TimeLine()->updateInterval(), c.interval);
        EXPECT_EQ(TimeLine()->duration(), 100 * c.interval);
        // A change of the setting reaches the clock on UpdateFps.
        SetFps(25);
        w.UpdateFps();
        EXPECT_EQ(TimeLine()->updateInterval(), 40);
        SetFps(c.fps);
        w.UpdateFps();
        EXPECT_EQ(TimeLine()->updateInterval(), c.interval);
        EXPECT_EQ(TimeLine()->duration(), 100 * c.interval);
    }
}

TEST_F(TimelineWidgetTest, AFrameRateOfZeroOrBelowOrUnreadableReadsAs25)
{
    for (QVariant const& fps : {QVariant(0), QVariant(-5), QVariant("x"), QVariant("")}) {
        SCOPED_TRACE(fps.toString().toStdString());
        SetFps(fps);
        TimelineWidget& w = Make();
        EXPECT_EQ(TimeLine()->updateInterval(), 40);
        SetFps(30);
        w.UpdateFps();
        SetFps(fps);
        w.UpdateFps();
        EXPECT_EQ(TimeLine()->updateInterval(), 40);
        EXPECT_EQ(TimeLine()->duration(), 4000);
    }
}

TEST_F(TimelineWidgetTest, AFrameMapsToItsClockTimeAndIsClampedIntoThePlaybackRange)
{
    TimelineWidget& w = Make();
    w.SetCurrentFrame(50);
    EXPECT_EQ(TimeLine()->currentTime(), 50 * 40);
    EXPECT_EQ(Frame(), 50);
    EXPECT_EQ(AnimationManager::GetInstance()->mCurrentFrame, 50);
    EXPECT_EQ(Box("spinboxCurrentFrame")->value(), 50);
    w.SetCurrentFrame(150);
    EXPECT_EQ(Frame(), 100);
    AnimationManager::GetInstance()->mCurrentFrame = 7;
    w.SetCurrentFrame();
    EXPECT_EQ(Frame(), 7);
    // The start moved past the current frame takes the current frame along.
    Box("spinboxMinFrames")->setValue(20);
    EXPECT_EQ(AnimationManager::GetInstance()->mMinFrame, 20);
    EXPECT_EQ(Frame(), 20);
    w.SetCurrentFrame(5);
    EXPECT_EQ(Frame(), 20);
}

TEST_F(TimelineWidgetTest, ACurrentFrameTypedOutsideThePlaybackRangeShiftsItKeepingItsLength)
{
    struct Case
    {
        int min, max, current, typed;
        int newMin, newMax;
    } const cases[] = {
        {1, 100, 100, 150, 51, 150},
        // Past the end of the animation range the range stops there ...
        {1, 100, 1, 200, 101, 200},
        // ... and before its start likewise.
        {101, 200, 150, 1, 1, 100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        AnimationManager& a = *AnimationManager::GetInstance();
        a.mMinFrame = c.min;
        a.mMaxFrame = c.max;
        a.mCurrentFrame = c.current;
        Make();
        Box("spinboxCurrentFrame")->setValue(c.typed);
        EXPECT_EQ(a.mMinFrame, c.newMin);
        EXPECT_EQ(a.mMaxFrame, c.newMax);
        EXPECT_EQ(Slider()->lowerValue(), c.newMin);
        EXPECT_EQ(Slider()->upperValue(), c.newMax);
        EXPECT_EQ(Box("spinboxMinFrames")->value(), c.newMin);
        EXPECT_EQ(Box("spinboxMaxFrames")->value(), c.newMax);
        EXPECT_EQ(Frame(), c.typed);
        EXPECT_EQ(a.mCurrentFrame, c.typed);
    }
}

TEST_F(TimelineWidgetTest, ACurrentFrameTypedPastTheAnimationRangeStaysInIt)
{
    struct Case
    {
        char const* typed;
        int frame, newMin, newMax;
    } const cases[] = {{"99999999", 200, 101, 200}, {"-5", 1, 1, 100}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        AnimationManager& a = *AnimationManager::GetInstance();
        a.mMinFrame = 51;
        a.mMaxFrame = 150;
        a.mCurrentFrame = 100;
        Make();
        widget->show();
        Spinbox* const box = Box("spinboxCurrentFrame");
        box->setFocus();
        box->GetLineEdit()->setText(c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value(), c.frame);
        EXPECT_EQ(Frame(), c.frame);
        EXPECT_EQ(a.mCurrentFrame, c.frame);
        EXPECT_EQ(a.mMinFrame, c.newMin);
        EXPECT_EQ(a.mMaxFrame, c.newMax);
    }
}

TEST_F(TimelineWidgetTest, TheLowerHandleDraggedOntoOrPastTheUpperChangesNothing)
{
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mMinFrame = 60;
    a.mMaxFrame = 100;
    Make();
    widget->resize(700, 120);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    SpanSlider* const slider = Slider();
    QPoint const lower = slider->HandleRect(SpanSlider::Handle::Lower).center();
    QPoint const upper = slider->HandleRect(SpanSlider::Handle::Upper).center();
    auto drag = [slider](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &release);
    };
    for (QPoint const& target : {upper, upper + QPoint(40, 0)}) {
        drag(lower, target);
        EXPECT_EQ(slider->lowerValue(), 60);
        EXPECT_EQ(a.mMinFrame, 60);
        EXPECT_EQ(a.mMaxFrame, 100);
        EXPECT_EQ(Box("spinboxMinFrames")->value(), 60);
    }
    // A drag that stays clear of the upper handle moves the start.
    drag(lower, (lower + upper) / 2);
    EXPECT_GT(a.mMinFrame, 60);
    EXPECT_LT(a.mMinFrame, 100);
    EXPECT_EQ(Box("spinboxMinFrames")->value(), a.mMinFrame);
}

TEST_F(TimelineWidgetTest, TheLabelStepIsTheFirstOfOneTwoFourFiveTimesATenThatFitsALabel)
{
    struct Case
    {
        float ppf, label;
        int step;
    } const cases[] = {{6, 20, 4}, {6, 6, 1}, {7, 6, 1}, {6, 12, 2}, {6, 12.5f, 4}, {6, 25, 5},
                       {1, 20, 20}, {0.3f, 20, 100}, {0.001f, 20, 20000}};
    for (Case const& c : cases)
        EXPECT_EQ(TimelineWidget::LabelStep(c.ppf, c.label), c.step) << c.ppf << " " << c.label;
    // No width per frame: no step is wide enough, and the search ends.
    EXPECT_GT(TimelineWidget::LabelStep(0, 20), 1000000);
}

TEST_F(TimelineWidgetTest, ALabelAtTheRightEdgeIsDrawnWhollyInsideTheRuler)
{
    // A ruler as wide as at first start and at the window's minimum, and
    // narrower, with the frames the newcomer met and longer ranges.
    struct Case
    {
        int first, last;
        float width;
        int pixelSize;
    } const cases[] = {{1, 100, 600, 10}, {1, 100, 917, 11}, {1, 100, 412, 11}, {0, 100, 600, 10},
                       {1, 100, 101, 10}, {1, 1000, 917, 11}, {95, 105, 300, 12}, {1, 250, 333, 11}};
    int lastLabelled = 0;
    for (Case const& c : cases) {
        QFont font;
        font.setPixelSize(c.pixelSize);
        QFontMetricsF const metrics(font);
        float const height = 40;
        for (int current : {c.first, c.last}) {
            std::vector<TimelineWidget::RulerText> const texts =
                TimelineWidget::RulerTexts(c.first, c.last, current, c.width, height, 1, metrics);
            std::string const where = std::to_string(c.first) + ".." + std::to_string(c.last) + " on "
                                      + std::to_string(int(c.width)) + " px, cursor at " + std::to_string(current);
            ASSERT_GE(texts.size(), 2u) << where;
            EXPECT_EQ(texts.front().text, QString::number(current)) << where;
            float previousRight = -1;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                TimelineWidget::RulerText const& t = texts[i];
                if (t.text.isEmpty())
                    continue;
                // The strokes, not only the advance, stay off the edges.
                QRectF const ink = metrics.tightBoundingRect(t.text).translated(t.baseline);
                EXPECT_GE(ink.left(), 0) << where << ": " << t.text.toStdString();
                EXPECT_LT(ink.right(), c.width) << where << ": " << t.text.toStdString();
                EXPECT_GE(t.box.left(), 0) << where << ": " << t.text.toStdString();
                EXPECT_LE(t.box.right(), c.width) << where << ": " << t.text.toStdString();
                EXPECT_GE(t.box.top(), 0) << where << ": " << t.text.toStdString();
                EXPECT_LE(t.box.bottom(), height) << where << ": " << t.text.toStdString();
                if (i == 0)
                    continue;
                // Tick labels do not cover one another.
                EXPECT_GE(t.box.left(), previousRight) << where << ": " << t.text.toStdString();
                previousRight = float(t.box.right());
            }
            // The last frame's label, the one that ran past the edge, stays.
            if (texts.back().frame == c.last) {
                ++lastLabelled;
                EXPECT_EQ(texts.back().text, QString::number(c.last)) << where;
            }
        }
    }
    EXPECT_GT(lastLabelled, 0);
}

TEST_F(TimelineWidgetTest, AGrabShowsTheCursorTheTicksAndTheCachedFrames)
{
    ScopedDpi dpi(ScopedDpi::Base); // one point, one pixel
    float value = 0;
    ParameterFloat keyed(&value, 64, "FIELD_MASS", -1000, 1000, 0);
    AnimationManager& a = *AnimationManager::GetInstance();
    a.SetKeyframe(&keyed, Keyframe(10, {10}), false);
    a.SetKeyframe(&keyed, Keyframe(30, {30}), false);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    a.mFrameCache.SetFrame(20, picture, a.mFrameCache.StampIterations());
    a.mFrameCache.SetFrame(30, picture, a.mFrameCache.StampIterations());

    TimelineWidget& w = Make();
    QWidget* const ruler = ShowRuler();
    QFont font = ruler->font();
    font.setPixelSize(10);
    ruler->setFont(font);
    float const labelWidth = QFontMetricsF(font).horizontalAdvance("99X");
    ASSERT_GT(labelWidth, 12.0f); // labels of about 20 pixels: step 4 at 6 pixels a frame
    ASSERT_LE(labelWidth, 24.0f);
    w.SetCurrentFrame(51);
    QImage const image = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 600);
    auto at = [&](int frame, int y) { return image.pixelColor((frame - 1) * 6 + 3, y); };
    auto tick = [&](int frame) { return image.pixelColor((frame - 1) * 6, 40); };

    // The cursor: opaque over the upper half, half transparent below.
    EXPECT_EQ(at(51, 30), QColor("#c03010"));
    QColor const background = at(47, 70);
    QColor const lower = at(51, 70);
    auto blend = [](int over, int under) { return (over * 0x80 + under * (255 - 0x80)) / 255; };
    EXPECT_NEAR(lower.red(), blend(0xc0, background.red()), 2);
    EXPECT_NEAR(lower.green(), blend(0x30, background.green()), 2);
    EXPECT_NEAR(lower.blue(), blend(0x10, background.blue()), 2);

    for (int f = 2; f <= 100; ++f) {
        if (f == 51)
            continue;
        if (f % 4 == 0)
            EXPECT_EQ(tick(f), QColor("#707070")) << f;
        else
            EXPECT_NE(tick(f), QColor("#707070")) << f;
    }

    // Cached: 20, and 30 standing for every frame after the last keyframe.
    for (int f = 1; f <= 100; ++f) {
        bool const cached = f == 20 || f >= 30;
        EXPECT_EQ(at(f, 1) == QColor(Qt::green), cached) << f;
    }
    a.RemoveKeyframes(&keyed);
}

TEST_F(TimelineWidgetTest, TheKeyframeMarksOfTheShownFieldsStandOnTheLowerHalf)
{
    ScopedDpi dpi(ScopedDpi::Base);
    TestPainter painter;
    CoronaFields fields;
    CoronaFieldEditor editor(&painter);
    editor.SetCoronaFields(&fields);
    painter.BindEditors(painter.GetEditor(), &editor);
    AnimationManager& a = *AnimationManager::GetInstance();
    auto pos = [&](int field) { return fields.FieldAt(field).mpParameters->GetCoord2f(CoronaFieldsParameterIds::FIELD_POS); };
    a.SetKeyframe(pos(0), Keyframe(10, {1, 2}), false);
    a.SetKeyframe(pos(0), Keyframe(40, {3, 4}), false);
    a.SetKeyframe(pos(1), Keyframe(25, {5, 6}), false);

    TimelineWidget& w = Make();
    w.mpPainter = &painter;
    QWidget* const ruler = ShowRuler();
    auto marked = [&](int frame) {
        return ruler->grab().toImage().pixelColor((frame - 1) * 6 + 3, 65) == QColor("#cc8b1c");
    };
    // Not before the painter is ready.
    EXPECT_FALSE(marked(10));
    w.PainterInitializationFinished();
    struct Case
    {
        bool allFields;
        std::unordered_set<int> selected;
        std::set<int> marks;
    } const cases[] = {{true, {}, {10, 25, 40}}, {false, {1}, {25}}, {false, {0}, {10, 40}}, {false, {}, {}}};
    for (Case const& c : cases) {
        a.mAllFields = c.allFields;
        editor.SetSelectedFields(c.selected);
        for (int f : {5, 10, 25, 33, 40, 60})
            EXPECT_EQ(marked(f), c.marks.count(f) != 0) << c.allFields << " " << f;
    }
    a.mAllFields = true;
    painter.BindEditors(painter.GetEditor(), nullptr);
    for (int field : {0, 1})
        a.RemoveKeyframes(pos(field));
}

TEST_F(TimelineWidgetTest, ARulerOfZeroWidthPaintsNothing)
{
    Make();
    ShowRuler()->setFixedSize(0, 100);
    // No pixels per frame: a search for a label step wide enough would never end.
    QPaintEvent paint(QRect(0, 0, 1, 100));
    Send(paint);
    EXPECT_TRUE(Ruler()->grab().isNull());
}

TEST_F(TimelineWidgetTest, EveryKeyPressOnTheRulerIsConsumed)
{
    Make();
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    } const cases[] = {{Qt::Key_A, Qt::NoModifier},     {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier},
                       {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
                       {Qt::Key_Z, Qt::ControlModifier}};
    PassedOn presses(QEvent::KeyPress);
    widget->installEventFilter(&presses);
    for (Case const& c : cases) {
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        Send(key);
        EXPECT_EQ(presses.mCount, 0) << c.key;
    }
    // A release is not the ruler's: it goes on to the holder.
    PassedOn releases(QEvent::KeyRelease);
    widget->installEventFilter(&releases);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    Send(release);
    EXPECT_EQ(releases.mCount, 1);
}

TEST_F(TimelineWidgetTest, APressOnTheRulerHalfMovesTheCurrentFrameAndADragScrubs)
{
    TimelineWidget& w = Make();
    ShowRuler();
    // 59.5 rounds to 60: ten frames of six pixels.
    Press(QPointF(59.5, 25));
    EXPECT_EQ(Frame(), 11);
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    Send(move);
    EXPECT_EQ(Frame(), 51);
    EXPECT_EQ(AnimationManager::GetInstance()->mCurrentFrame, 51);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 25), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    Send(release);
    // The keyframe half does not move the current frame.
    Press(QPointF(120, 75));
    EXPECT_EQ(Frame(), 51);
    // A double click is not the ruler's.
    PassedOn doubles(QEvent::MouseButtonDblClick);
    widget->installEventFilter(&doubles);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(120, 25), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(twice);
    EXPECT_EQ(doubles.mCount, 1);
    EXPECT_FALSE(w.HasSelectedKeyframes());
}

TEST_F(TimelineWidgetTest, MouseEventsOnADisabledTimelineAreConsumedAndChangeNothing)
{
    TimelineWidget& w = Make();
    ShowRuler();
    w.SetCurrentFrame(40);
    w.setEnabled(false);
    PassedOn presses(QEvent::MouseButtonPress);
    widget->installEventFilter(&presses);
    Press(QPointF(59.5, 25));
    EXPECT_EQ(presses.mCount, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    Send(move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 25), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    Send(release);
    EXPECT_EQ(Frame(), 40);
    EXPECT_EQ(AnimationManager::GetInstance()->mCurrentFrame, 40);
}

TEST_F(TimelineWidgetTest, ScrubbingToAFrameOffTheCurveRendersRoughlyUntilTheReleaseInRenderMode)
{
    float value = 0;
    ParameterFloat keyed(&value, 64, "FIELD_MASS", -1000, 1000, 0);
    AnimationManager& a = *AnimationManager::GetInstance();
    a.SetKeyframe(&keyed, Keyframe(10, {10}), false);
    a.SetKeyframe(&keyed, Keyframe(30, {30}), false);
    TestPainter painter;
    painter.mArtwork.mpBrushCorona = std::make_unique<BrushCorona>(painter.GetMouse(), 64, 48);
    BrushCorona& brush = *painter.mArtwork.mpBrushCorona;
    painter.SetRenderMode(false);
    TimelineWidget& w = Make();
    w.mpPainter = &painter;
    ShowRuler();
    auto scrub = [&](int frame) {
        Press(QPointF(3, 25));
        QPointF const to((frame - 1) * 6 + 3, 25);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        Send(move);
        EXPECT_EQ(Frame(), frame);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        Send(release);
        QCoreApplication::processEvents();
    };
    // The value 10 is the curve's at frame 10: the render stays as it is.
    keyed.mValue = 10;
    scrub(10);
    EXPECT_TRUE(brush.mHighQuality);
    EXPECT_TRUE(brush.mAntiAliasing);
    // Off the curve: rough while scrubbing; outside render mode it stays so.
    scrub(20);
    EXPECT_FALSE(brush.mHighQuality);
    EXPECT_FALSE(brush.mAntiAliasing);
    painter.SetRenderMode(true);
    scrub(25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return brush.mHighQuality.load(); }, 5000));
    EXPECT_TRUE(brush.mAntiAliasing);
    a.RemoveKeyframes(&keyed);
}

TEST_F(TimelineWidgetTest, PlaybackLoopsOnlyWhileLoopingAndNotPausedAndARunToTheEndFinishes)
{
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mMaxFrame = 3;
    TimelineWidget& w = Make();
    struct Case
    {
        bool looping, paused;
        int loops;
    } const cases[] = {{true, false, 0}, {true, true, 1}, {false, false, 1}, {false, true, 1}};
    for (Case const& c : cases) {
        w.SetLooping(c.looping);
        EXPECT_EQ(a.mLooping, c.looping);
        w.SetPaused(c.paused);
        EXPECT_EQ(TimeLine()->loopCount(), c.loops) << c.looping << c.paused;
        w.SetPaused(true);
    }
    TimeLine()->stop();
    int finished = 0;
    QObject::connect(&w, &TimelineWidget::Finished, [&] { ++finished; });
    w.SetLooping(false);
    w.SetPaused(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished >= 1; }, 20000));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(a.mCurrentFrame, 3);
}

TEST_F(TimelineWidgetTest, TheAnimationRangeBoxesLimitTheOthersBothWays)
{
    AnimationManager& a = *AnimationManager::GetInstance();
    Make();
    // A start typed past the end stops before it.
    Box("spinboxMinTotal")->setValue(500);
    EXPECT_EQ(a.mTotalMin, 199);
    EXPECT_LT(a.mTotalMin, a.mTotalMax);
    widget.reset();
    Reset();
    Make();
    Box("spinboxMaxTotal")->setValue(150);
    EXPECT_EQ(a.mTotalMax, 150);
    EXPECT_EQ(Slider()->maximum(), 150);
    EXPECT_EQ(Box("spinboxCurrentFrame")->maximum(), 150);
    EXPECT_EQ(Box("spinboxMaxFrames")->maximum(), 150);
    EXPECT_EQ(Box("spinboxMinTotal")->maximum(), 149);
    Box("spinboxMinTotal")->setValue(20);
    EXPECT_EQ(a.mTotalMin, 20);
    EXPECT_EQ(Slider()->minimum(), 20);
    EXPECT_EQ(Box("spinboxCurrentFrame")->minimum(), 20);
    EXPECT_EQ(Box("spinboxMaxFrames")->minimum(), 21);
    // The playback range follows the slider into the new animation range.
    EXPECT_EQ(a.mMinFrame, 20);
    EXPECT_EQ(Frame(), 20);
    // A change told by the model shows in the boxes.
    a.mTotalMax = 180;
    a.mTotalMaxCallbacks.Process("", 180);
    EXPECT_EQ(Box("spinboxMaxTotal")->value(), 180);
    EXPECT_EQ(Slider()->maximum(), 180);
}

TEST_F(TimelineWidgetTest, PlayBeforeThePainterIsReadyTouchesNoEditor)
{
    // A painter whose core is not set up has no field editor yet.
    TestPainter painter;
    TimelineWidget& w = Make();
    w.mpPainter = &painter;
    w.PainterInitializationFinished();
    ShowRuler();
    w.SetPaused(false);
    EXPECT_EQ(TimeLine()->state(), QTimeLine::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame() > 3; }, 20000));
    EXPECT_FALSE(Ruler()->grab().isNull());
    w.SetPaused(true);
    EXPECT_EQ(TimeLine()->state(), QTimeLine::Paused);
}

// A painter with a field editor over four fields, the widget ready to edit
// their keyframes on a ruler of 6 pixels a frame (frames 1 to 100).
class TimelineKeyframesTest : public TimelineWidgetTest
{
protected:
    void SetUp() override
    {
        TimelineWidgetTest::SetUp();
        AnimationManager::GetInstance()->mAllFields = true;
        editor.SetCoronaFields(fields.get());
        painter.BindEditors(painter.GetEditor(), &editor);
        Make();
        widget->mpPainter = &painter;
        widget->PainterInitializationFinished();
        ShowRuler();
        widget->SetCurrentFrame(100);
    }
    void TearDown() override
    {
        widget.reset();
        painter.BindEditors(painter.GetEditor(), nullptr);
        AnimationManager::GetInstance()->mAllFields = true;
        TimelineWidgetTest::TearDown();
    }

    Parameter* Key(int field, CoronaFieldsParameterIds::Enum id) const
    {
        return fields->FieldAt(field).mpParameters->GetParameter(id);
    }
    Parameter* Pos(int field = 0) const { return Key(field, CoronaFieldsParameterIds::FIELD_POS); }
    Parameter* Mass(int field = 0) const { return Key(field, CoronaFieldsParameterIds::FIELD_MASS); }
    static std::set<int> Frames(Parameter* p)
    {
        std::set<int> frames;
        for (int f : AnimationManager::GetInstance()->CopyKeyframes(p).keys())
            frames.insert(f);
        return frames;
    }
    static void SetKey(Parameter* p, int frame, std::vector<float> const& values)
    {
        AnimationManager::GetInstance()->SetKeyframe(p, Keyframe(frame, values), false);
    }
    int Steps() { return painter.GetActions()->GetCurrentIndex() + 1; }

    void Mouse(QEvent::Type type, int frame, bool shift)
    {
        QPointF const at((frame - 1) * 6 + 3, 75);
        Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::MouseButtons const held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Ruler()->mapToGlobal(at.toPoint()), button, held,
                          shift ? Qt::ShiftModifier : Qt::NoModifier);
        Send(event);
    }
    // A press, moves through the frames and a release on the keyframe half.
    void Drag(std::vector<int> const& frames, bool shift = false)
    {
        Mouse(QEvent::MouseButtonPress, frames.front(), shift);
        for (std::size_t i = 1; i < frames.size(); ++i)
            Mouse(QEvent::MouseMove, frames[i], shift);
        Mouse(QEvent::MouseButtonRelease, frames.back(), shift);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        Send(press);
    }

    static QColor Over(QColor under)
    {
        QColor const over("#50ff6d40");
        auto mix = [&](int o, int u) { return (o * over.alpha() + u * (255 - over.alpha())) / 255; };
        return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
    }
    static bool Near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    }
    QImage Grab() { return Ruler()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QColor At(QImage const& image, int frame, int y) { return image.pixelColor((frame - 1) * 6 + 3, y); }
    // The frames shown selected, read from the shading over the background.
    std::set<int> Shaded()
    {
        QImage const image = Grab();
        QColor const shaded = Over(At(image, 90, 60));
        std::set<int> frames;
        for (int f = 2; f < 100; ++f)
            if (Near(At(image, f, 60), shaded))
                frames.insert(f);
        return frames;
    }

    TestPainter painter;
    std::unique_ptr<CoronaFields> fields = std::make_unique<CoronaFields>();
    CoronaFieldEditor editor{&painter};
};

TEST_F(TimelineKeyframesTest, AShiftBandTogglesItsFramesIntoTheSelection)
{
    Drag({12}, true);
    Drag({30}, true);
    EXPECT_EQ(Shaded(), (std::set<int>{12, 30}));
    Drag({10, 15, 20}, true);
    EXPECT_EQ(Shaded(), (std::set<int>{10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 30}));
    // A press on the ruler half clears it.
    Press(QPointF(300, 25));
    EXPECT_EQ(Shaded(), std::set<int>{});
    EXPECT_EQ(Steps(), 0);
}

TEST_F(TimelineKeyframesTest, APasteSetsTheCopiedKeyframesAtTheCurrentFrameOnceAsOneStep)
{
    struct Case
    {
        bool allFields;
        std::set<int> mass; // position keyframes always follow
    } const cases[] = {{true, {10, 40}}, {false, {10}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.allFields);
        AnimationManager::GetInstance()->mAllFields = c.allFields;
        editor.SetSelectedFields({0});
        SetKey(Pos(), 10, {1, 1});
        SetKey(Pos(), 14, {2, 2});
        SetKey(Mass(), 10, {5});
        int const before = Steps();
        Drag({10}, true);
        Drag({14}, true);
        Key(Qt::Key_C);
        EXPECT_EQ(Shaded(), std::set<int>{});
        widget->SetCurrentFrame(40);
        Key(Qt::Key_V);
        EXPECT_EQ(Frames(Pos()), (std::set<int>{10, 14, 40, 44}));
        EXPECT_EQ(Frames(Mass()), c.mass);
        EXPECT_EQ(Steps(), before + 1);
        // The pasted marks are selected, shaded over; the others not.
        widget->SetCurrentFrame(100);
        QImage const image = Grab();
        for (int f : {40, 44})
            EXPECT_TRUE(Near(At(image, f, 65), Over(QColor("#e15f2b")))) << f;
        for (int f : {10, 14})
            EXPECT_EQ(At(image, f, 65), QColor("#cc8b1c")) << f;
        // The clipboard is spent: a second paste does nothing, and no
        // Paste menu is offered.
        widget->SetCurrentFrame(60);
        Key(Qt::Key_V);
        EXPECT_EQ(Frames(Pos()), (std::set<int>{10, 14, 40, 44}));
        EXPECT_EQ(Steps(), before + 1);
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(483, 75), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        Send(right);
        for (QMenu* menu : widget->findChildren<QMenu*>())
            EXPECT_FALSE(menu->isVisible());
        painter.GetActions()->Undo();
        EXPECT_EQ(Frames(Pos()), (std::set<int>{10, 14}));
        EXPECT_EQ(Frames(Mass()), (std::set<int>{10}));
        AnimationManager::GetInstance()->RemoveKeyframes(Pos());
        AnimationManager::GetInstance()->RemoveKeyframes(Mass());
    }
}

TEST_F(TimelineKeyframesTest, AMoveOntoAKeyframeReplacesItAndOneUndoBringsBothBack)
{
    SetKey(Pos(), 10, {1, 1});
    SetKey(Pos(), 20, {2, 2});
    AnimationManager& a = *AnimationManager::GetInstance();
    // Away and back before the release: nothing is recorded.
    Drag({10, 15, 10});
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Frames(Pos()), (std::set<int>{10, 20}));

    // While held: the held mark selected, the other not, the frame shaded.
    Mouse(QEvent::MouseButtonPress, 10, false);
    Mouse(QEvent::MouseMove, 13, false);
    QImage const held = Grab();
    EXPECT_TRUE(Near(At(held, 13, 65), Over(QColor("#e15f2b")))) << At(held, 13, 65).name().toStdString();
    EXPECT_EQ(At(held, 20, 65), QColor("#cc8b1c"));
    Mouse(QEvent::MouseMove, 20, false);
    Mouse(QEvent::MouseButtonRelease, 20, false);
    EXPECT_EQ(Frames(Pos()), (std::set<int>{20}));
    EXPECT_EQ(a.GetKeyframe(Pos(), 20)->mValues, (std::vector<float>{1, 1}));
    EXPECT_EQ(Steps(), 1);

    painter.GetActions()->Undo();
    EXPECT_EQ(Frames(Pos()), (std::set<int>{10, 20}));
    EXPECT_EQ(a.GetKeyframe(Pos(), 10)->mValues, (std::vector<float>{1, 1}));
    EXPECT_EQ(a.GetKeyframe(Pos(), 20)->mValues, (std::vector<float>{2, 2}));
    EXPECT_EQ(Steps(), 0);
    painter.GetActions()->Redo();
    EXPECT_EQ(Frames(Pos()), (std::set<int>{20}));
    EXPECT_EQ(a.GetKeyframe(Pos(), 20)->mValues, (std::vector<float>{1, 1}));
    a.RemoveKeyframes(Pos());
}

TEST_F(TimelineKeyframesTest, DeletingRemovesTheSelectedKeyframesOrAsksForASelection)
{
    QStringList shown;
    MessageSink const previous =
        set_message_sink([&](MessageKind, QString const&, QString const& text) { shown << text; });
    SetKey(Pos(), 10, {1, 1});
    SetKey(Mass(), 10, {5});
    widget->DeleteSelectedKeyframes();
    EXPECT_EQ(shown, QStringList{"Please select keyframes to remove."});
    EXPECT_EQ(Steps(), 0);
    Drag({10});
    widget->DeleteSelectedKeyframes();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(Frames(Pos()), std::set<int>{});
    EXPECT_EQ(Frames(Mass()), std::set<int>{});
    EXPECT_EQ(Steps(), 1);
    painter.GetActions()->Undo();
    EXPECT_EQ(Frames(Pos()), std::set<int>{10});
    EXPECT_EQ(Frames(Mass()), std::set<int>{10});
    set_message_sink(previous);
    AnimationManager::GetInstance()->RemoveKeyframes(Pos());
    AnimationManager::GetInstance()->RemoveKeyframes(Mass());
}

TEST_F(TimelineKeyframesTest, TheClipboardIsForgottenWhenTheArtworkOrTheFieldSetChanges)
{
    for (bool newArtwork : {true, false}) {
        SCOPED_TRACE(newArtwork);
        Parameter* const old = Pos();
        SetKey(old, 10, {1, 1});
        Drag({10});
        Key(Qt::Key_C);
        int const before = Steps();
        if (newArtwork) {
            emit painter.PainterArtworkInitialized();
        } else {
            // The fields go, and their parameters with them.
            auto replacement = std::make_unique<CoronaFields>();
            editor.SetCoronaFields(replacement.get());
            fields = std::move(replacement);
        }
        widget->SetCurrentFrame(40);
        Key(Qt::Key_V);
        EXPECT_EQ(Frames(old).count(40), 0u);
        EXPECT_EQ(Steps(), before);
        AnimationManager::GetInstance()->RemoveKeyframes(Pos());
    }
}

TEST_F(TimelineKeyframesTest, RedoOfACutOrAMoveKeepsALoneMassKeyframe)
{
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut);
        SetKey(Pos(), 10, {1, 1});
        SetKey(Mass(), 10, {5});
        SetKey(Mass(), 14, {7}); // no position keyframe at 14
        Drag({10}, true);
        Drag({14}, true);
        std::set<int> const pos = cut ? std::set<int>{} : std::set<int>{12};
        std::set<int> const mass = cut ? std::set<int>{14} : std::set<int>{12, 14};
        if (cut)
            Key(Qt::Key_X);
        else
            Drag({10, 12});
        EXPECT_EQ(Frames(Pos()), pos);
        EXPECT_EQ(Frames(Mass()), mass);
        painter.GetActions()->Undo();
        EXPECT_EQ(Frames(Pos()), std::set<int>{10});
        EXPECT_EQ(Frames(Mass()), (std::set<int>{10, 14}));
        painter.GetActions()->Redo();
        EXPECT_EQ(Frames(Pos()), pos);
        EXPECT_EQ(Frames(Mass()), mass);
        AnimationManager::GetInstance()->RemoveKeyframes(Pos());
        AnimationManager::GetInstance()->RemoveKeyframes(Mass());
    }
}

TEST_F(TimelineKeyframesTest, TheMenusOfferWhatCanBeDoneAtTheFrame)
{
    SetKey(Pos(), 10, {1, 1});
    auto shown = [&]() {
        QStringList texts;
        for (QMenu* menu : widget->findChildren<QMenu*>())
            if (menu->isVisible())
                for (QAction* action : menu->actions())
                    texts << action->text();
        return texts;
    };
    auto right = [&](int frame) {
        QPointF const at((frame - 1) * 6 + 3, 75);
        QMouseEvent press(QEvent::MouseButtonPress, at, Ruler()->mapToGlobal(at.toPoint()), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        Send(press);
    };
    auto closeAll = [&] {
        for (QMenu* menu : widget->findChildren<QMenu*>())
            menu->close();
    };
    // Nothing selected, nothing copied: no menu.
    right(30);
    EXPECT_EQ(shown(), QStringList{});
    Drag({10});
    right(10);
    EXPECT_EQ(shown(), (QStringList{"Copy", "Cut", "Paste", "Delete"}));
    EXPECT_EQ(Frame(), 10);
    closeAll();
    Key(Qt::Key_C);
    right(30);
    EXPECT_EQ(shown(), (QStringList{"Paste", "Cancel"}));
    closeAll();
    // A keyframe held without moving: the paste menu comes up on its own.
    widget->SetCurrentFrame(100);
    Mouse(QEvent::MouseButtonPress, 10, false);
    QElapsedTimer waited;
    waited.start();
    while (shown().isEmpty() && waited.elapsed() < 20000)
        QTest::qWait(20);
    EXPECT_EQ(shown(), (QStringList{"Paste", "Cancel"}));
    EXPECT_EQ(Frame(), 10);
    Mouse(QEvent::MouseButtonRelease, 10, false);
    EXPECT_EQ(Steps(), 0);
    AnimationManager::GetInstance()->RemoveKeyframes(Pos());
}

TEST_F(TimelineKeyframesTest, HeldKeyframesStopAtTheEndsOfTheAnimationRange)
{
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mTotalMin = 5;
    a.mTotalMax = 30;
    SetKey(Pos(), 10, {1, 1});
    SetKey(Pos(), 20, {2, 2});
    Drag({10}, true);
    Drag({20}, true);
    // The last would pass 30 at the last step: they stay a step before.
    Drag({10, 15, 20, 21});
    EXPECT_EQ(Frames(Pos()), (std::set<int>{20, 30}));
    Drag({20, 12, 8});
    EXPECT_EQ(Frames(Pos()), (std::set<int>{8, 18}));
    Drag({8, 3});
    EXPECT_EQ(Frames(Pos()), (std::set<int>{8, 18}));
    EXPECT_EQ(Steps(), 2);
    a.RemoveKeyframes(Pos());
}

TEST_F(TimelineKeyframesTest, AnotherFieldSelectionOrARenderLeavesTheFramesAlone)
{
    QStringList shown;
    MessageSink const previous =
        set_message_sink([&](MessageKind, QString const&, QString const& text) { shown << text; });
    SetKey(Pos(), 10, {1, 1});
    Drag({10});
    ASSERT_TRUE(widget->HasSelectedKeyframes());
    AnimationManager::GetInstance()->mRenderMode = true;
    widget->DeleteSelectedKeyframes();
    AnimationManager::GetInstance()->mRenderMode = false;
    EXPECT_EQ(Frames(Pos()), std::set<int>{10});
    EXPECT_TRUE(shown.isEmpty());
    editor.SetSelectedFields({1});
    EXPECT_FALSE(widget->HasSelectedKeyframes());
    set_message_sink(previous);
    AnimationManager::GetInstance()->RemoveKeyframes(Pos());
}

} // namespace
