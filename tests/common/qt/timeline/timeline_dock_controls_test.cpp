#include <gtest/gtest.h>

#include <QApplication>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTimeLine>
#include <QtTest/QTest>

#include "parameters/scoped_guard.h"
#include "animation/animation_manager.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_rig.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/timeline/timeline_keyboard_actions.h"
#include "common/qt/timeline/timeline_widget.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/spinbox.h"
#include "scoped_dpi.h"
#include "settings/settings.h"

namespace {

AnimationManager& animation()
{
    return *AnimationManager::GetInstance();
}

// A painter with a Corona layer and a field editor over four fields of its
// own, the dock attached and ready; the model and the keyboard actions at
// their start values around each test.
class TimelineDockControlsTest : public ::testing::Test
{
protected:
    TimelineDockControlsTest()
    {
        Reset();
        install_core(painter, 64, 48);
        painter.mArtwork.mpLayerManager->AddNewLayerCorona();
        editor.SetCoronaFields(fields.get());
        painter.BindEditors(painter.GetEditor(), &editor);
        MakeDock();
    }
    ~TimelineDockControlsTest() override
    {
        dock.reset();
        painter.BindEditors(painter.GetEditor(), nullptr);
        painter.mArtwork.mpActions->Clear();
        for (int k = 0; k < 4; ++k)
            animation().RemoveKeyframes(Pos(k));
        KeyboardActionManager::GetInstance().Init(nullptr);
        Reset();
    }

    static void Reset()
    {
        AnimationManager& a = animation();
        a.mCurrentFrame = 1;
        a.mMinFrame = 1;
        a.mMaxFrame = 100;
        a.mTotalMin = 1;
        a.mTotalMax = 200;
        a.mAllFields = true;
        a.mRenderMode = false;
        Settings().remove("animation");
    }

    void MakeDock()
    {
        dock = std::make_unique<TimelineDock>();
        dock->SetPainter(&painter);
        dock->PainterInitializationFinished();
    }
    Parameter* Pos(int field) const
    {
        return fields->FieldAt(field).mpParameters->GetParameter(CoronaFieldsParameterIds::FIELD_POS);
    }
    QPushButton* Button(char const* name) const { return dock->findChild<QPushButton*>(name); }
    // The artwork without its Corona layer, as a new artwork starts; the
    // dock hears of it once the event loop runs.
    void RemoveCoronaLayer()
    {
        LayerManager& layers = *painter.mArtwork.mpLayerManager;
        layers.RemoveLayerById(layers.GetFirstLayerOfType(LayerType::CORONA)->GetId());
        QCoreApplication::processEvents();
    }
    // Where the ruler's clock stands: what playback would go on from.
    int RulerFrame() const { return dock->GetTimelineWidget()->findChild<QTimeLine*>()->currentFrame(); }

    TestPainter painter;
    std::unique_ptr<CoronaFields> fields = std::make_unique<CoronaFields>();
    CoronaFieldEditor editor{&painter};
    std::unique_ptr<TimelineDock> dock;
};

TEST_F(TimelineDockControlsTest, SteppingWrapsInsideThePlaybackRangeFromTheButtonsAndThePainter)
{
    enum How { BUTTON, PAINTER, KEY };
    struct Case
    {
        How how;
        bool forwards;
        int from, to;
    } const cases[] = {
        {BUTTON, true, 100, 1}, {BUTTON, false, 1, 100}, {BUTTON, true, 50, 51},
        {PAINTER, true, 100, 1}, {PAINTER, false, 1, 100}, {KEY, false, 60, 59},
    };
    add_timeline_keyboard_actions(dock.get());
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.forwards << " from " << c.from);
        dock->GetTimelineWidget()->SetCurrentFrame(c.from);
        animation().mCurrentFrame = c.from;
        switch (c.how) {
        case BUTTON:
            QTest::mouseClick(Button(c.forwards ? "buttonNext" : "buttonPrev"), Qt::LeftButton);
            break;
        case PAINTER:
            if (c.forwards)
                emit painter.NextFrame_signal();
            else
                emit painter.PrevFrame_signal();
            break;
        case KEY:
            KeyboardActionManager::GetInstance().GetAction(c.forwards ? "next_frame" : "prev_frame")->Press();
            break;
        }
        EXPECT_EQ(animation().mCurrentFrame, c.to);
        EXPECT_EQ(RulerFrame(), c.to);
    }
}

TEST_F(TimelineDockControlsTest, KeyframeNavigationGoesToTheNearestKeyOfTheFieldsInScopeAndWraps)
{
    AnimationManager& a = animation();
    for (int frame : {10, 40})
        a.SetKeyframe(Pos(0), Keyframe(frame, {5, 5}), false);
    a.SetKeyframe(Pos(1), Keyframe(25, {7, 7}), false);
    a.SetKeyframe(Pos(2), Keyframe(33, {9, 9}), false);
    struct Case
    {
        bool allFields;
        std::unordered_set<int> selected;
        int from;
        bool next;
        int to;
    } const cases[] = {
        {false, {0, 1}, 30, true, 40},  {false, {0, 1}, 30, false, 25}, {false, {0, 1}, 45, true, 10},
        {false, {0, 1}, 5, false, 40},  {true, {}, 30, true, 33},       {false, {}, 30, true, 30},
        {false, {1}, 25, true, 25},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.next ? " next" : " previous") << " all "
                                        << c.allFields << " selected " << c.selected.size());
        a.mAllFields = c.allFields;
        editor.SetSelectedFields(c.selected);
        dock->GetTimelineWidget()->SetCurrentFrame(c.from);
        a.mCurrentFrame = c.from;
        QTest::mouseClick(Button(c.next ? "buttonNextKf" : "buttonPrevKf"), Qt::LeftButton);
        EXPECT_EQ(a.mCurrentFrame, c.to);
        EXPECT_EQ(RulerFrame(), c.to);
    }
}

TEST_F(TimelineDockControlsTest, TooltipsShowTheShortcutsOfTheTimelineKeysOnceTheyAreRegistered)
{
    QPushButton* const play = Button("buttonPlay");
    QPushButton* const settings = Button("buttonOpenSettings");
    dock->UpdateShortcutTooltips();
    EXPECT_EQ(play->toolTip(), "Play Animation");
    EXPECT_EQ(settings->toolTip(), "Open Scene Settings");

    add_timeline_keyboard_actions(dock.get());
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    // Registered under a heading of their own, with no key of their own.
    std::vector<KeyboardActionManager::ActionPtr> const& listed = manager.GetCategories().value("Timeline");
    ASSERT_EQ(listed.size(), 8u);
    for (auto const& action : listed)
        EXPECT_TRUE(action->GetShortcut().isEmpty()) << action->GetId().toStdString();
    dock->UpdateShortcutTooltips();
    EXPECT_EQ(play->toolTip(), "Play ");
    EXPECT_EQ(settings->toolTip(), "Scene Settings ");

    manager.GetAction("play_anim")->SetShortcut("P", PointerType::NONE);
    dock->UpdateShortcutTooltips();
    EXPECT_EQ(play->toolTip(), "Play (P)");
    EXPECT_EQ(Button("buttonNext")->toolTip(), "Next Frame ");

    // The scene settings key asks for what the button asks for.
    int asked = 0;
    QObject::connect(dock.get(), &TimelineDock::SceneSettingsRequested, [&asked] { ++asked; });
    manager.GetAction("menuTools_canvas")->Press();
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
}

TEST_F(TimelineDockControlsTest, EveryButtonButTheTwoTextOnesShowsAPictureAndPlayShowsStopWhileOn)
{
    for (char const* name : {"buttonStartPos", "buttonPrevKf", "buttonPrev", "buttonPlay", "buttonNext", "buttonNextKf",
                             "buttonEndPos", "buttonAddKeyframe", "buttonRemoveKeyframe", "buttonOpenSettings"})
        EXPECT_FALSE(Button(name)->icon().pixmap(28, 28).isNull()) << name;
    QIcon const play = Button("buttonPlay")->icon();
    EXPECT_NE(play.pixmap(28, 28, QIcon::Normal, QIcon::Off).toImage(), play.pixmap(28, 28, QIcon::Normal, QIcon::On).toImage());
    EXPECT_EQ(Button("buttonAutoKeyFrame")->text(), "Auto Key");
    EXPECT_EQ(Button("buttonAllFields")->text(), "All Fields");
    // Laid out, the text buttons are as wide as their texts need.
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    EXPECT_EQ(Button("buttonAutoKeyFrame")->height(), 28);
    EXPECT_GE(Button("buttonAutoKeyFrame")->width(), Button("buttonAutoKeyFrame")->sizeHint().width());
    EXPECT_EQ(Button("buttonStartPos")->size(), QSize(28, 28));
}

TEST_F(TimelineDockControlsTest, WhileRenderingOnlyAutoKeyAndAllFieldsStayEnabled)
{
    char const* const gated[] = {"buttonAddKeyframe", "buttonNext",     "buttonPrev",    "buttonNextKf", "buttonPrevKf",
                                 "buttonRemoveKeyframe", "buttonStartPos", "buttonEndPos", "buttonOpenSettings",
                                 "buttonPlay"};
    for (bool const disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        dock->SetControlsDisabled(disabled);
        for (char const* name : gated)
            EXPECT_EQ(Button(name)->isEnabled(), !disabled) << name;
        EXPECT_EQ(dock->GetTimelineWidget()->isEnabled(), !disabled);
        EXPECT_TRUE(Button("buttonAutoKeyFrame")->isEnabled());
        EXPECT_TRUE(Button("buttonAllFields")->isEnabled());
        EXPECT_EQ(Button("buttonPlay")->isChecked(), disabled);
    }
    // In render mode the requests that move the frame are ignored, but the
    // painter's start and end requests are not.
    animation().mRenderMode = true;
    animation().mCurrentFrame = 50;
    dock->StepFrame(true);
    EXPECT_EQ(animation().mCurrentFrame, 50);
    emit painter.EndFrame_signal();
    EXPECT_EQ(animation().mCurrentFrame, 100);
}

// The ruler's clock, its frame box, its cursor label and the frame steps
// went from two values when no layer took the frame.
TEST_F(TimelineDockControlsTest, WithoutACoronaLayerAClickOnTheRulerMovesTheOneFrameAllOfItShows)
{
    ScopedDpi dpi(ScopedDpi::Base); // one point, one pixel
    // The label is found by its dark pixels on the light band: the program's
    // style sheet, which an earlier test in the process may have set, paints
    // the band dark. No dock lives across the sheet's removal or its return:
    // a widget Qt's sheet style looked at before its first show keeps that
    // style's mark when the sheet goes, and under the returned sheet it stays
    // in the style's caches once deleted, to be polished by the next sheet
    // change (a later window crashed in its set-up).
    QString const sheet = qApp->styleSheet();
    dock.reset();
    qApp->setStyleSheet(QString());
    MakeDock();
    ScopedGuard const restoreSheet([this, sheet] {
        dock.reset();
        qApp->setStyleSheet(sheet);
    });
    RemoveCoronaLayer();
    QWidget* const ruler = dock->GetTimelineWidget()->findChild<QWidget*>("timeline");
    ruler->setFixedSize(600, 100);
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
    Spinbox* const box = dock->findChild<Spinbox*>("spinboxCurrentFrame");

    // Six pixels a frame: 297 lies in frame 50.
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(297, 25));
    EXPECT_EQ(RulerFrame(), 50);
    EXPECT_EQ(box->value(), 50);
    EXPECT_EQ(animation().mCurrentFrame, 50);

    // The label above the cursor: the dark pixels of the upper band (ticks,
    // tick labels and the cursor are lighter or red) span the box's number.
    QImage const image = ruler->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int left = image.width(), right = -1;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            if (c.red() < 0x50 && c.green() < 0x50 && c.blue() < 0x50) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GE(right, left);
    float const expected = QFontMetricsF(ruler->font()).horizontalAdvance(QString::number(box->value()));
    EXPECT_NEAR(float(right - left + 1), expected, 3.0f);
    EXPECT_GE(left, (50 - 1) * 6); // at the cursor

    QTest::mouseClick(Button("buttonNext"), Qt::LeftButton);
    EXPECT_EQ(animation().mCurrentFrame, 51);
    EXPECT_EQ(box->value(), 51);
    EXPECT_EQ(RulerFrame(), 51);
}

// Set Key did nothing and said nothing where there were no fields to key.
TEST_F(TimelineDockControlsTest, SetKeyIsEnabledOnlyWhereItCanActAndSaysWhyNot)
{
    QPushButton* const setKey = Button("buttonAddKeyframe");
    QString const tip = setKey->toolTip();
    EXPECT_TRUE(setKey->isEnabled());
    EXPECT_FALSE(tip.contains("Corona"));

    RemoveCoronaLayer();
    EXPECT_FALSE(setKey->isEnabled());
    EXPECT_TRUE(setKey->toolTip().contains("Corona layer")) << setKey->toolTip().toStdString();
    // Ending a render does not bring back a button that cannot act.
    dock->SetControlsDisabled(true);
    dock->SetControlsDisabled(false);
    EXPECT_FALSE(setKey->isEnabled());

    painter.mArtwork.mpLayerManager->AddNewLayerCorona();
    QCoreApplication::processEvents();
    EXPECT_TRUE(setKey->isEnabled());
    EXPECT_EQ(setKey->toolTip(), tip);

    // Before the painter is ready nothing can be keyed either.
    TimelineDock early;
    EXPECT_FALSE(early.findChild<QPushButton*>("buttonAddKeyframe")->isEnabled());
}

TEST_F(TimelineDockControlsTest, ACurrentFrameTypedFarOutsideReachesTheModelInsideTheAnimationRange)
{
    struct Case
    {
        char const* typed;
        int frame;
    } const cases[] = {{"99999999", 200}, {"-5", 1}};
    dock->show();
    Spinbox* const box = dock->findChild<Spinbox*>("spinboxCurrentFrame");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        animation().mCurrentFrame = 100;
        dock->GetTimelineWidget()->SetCurrentFrame(100);
        box->setFocus();
        box->GetLineEdit()->setText(c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(animation().mCurrentFrame, c.frame);
        EXPECT_GE(animation().mMinFrame, animation().mTotalMin);
        EXPECT_LE(animation().mMaxFrame, animation().mTotalMax);
    }
}

TEST_F(TimelineDockControlsTest, PlayBeforeThePainterIsReadyLeavesTheFieldEditorAlone)
{
    // A dock handed the painter whose core is not ready yet.
    TimelineDock early;
    early.SetPainter(&painter);
    QPushButton* const play = early.findChild<QPushButton*>("buttonPlay");
    play->toggle();
    EXPECT_TRUE(editor.IsEditingEnabled());
    play->toggle();
    // Once ready, playing stops the editing of fields and pausing allows it.
    early.PainterInitializationFinished();
    play->toggle();
    EXPECT_FALSE(editor.IsEditingEnabled());
    play->toggle();
    EXPECT_TRUE(editor.IsEditingEnabled());
}

} // namespace
