#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QThread>

#include "common/core/color_qt.h"
#include "common/core/gradient.h"
#include "common/qt/colors/action_change_gradient.h"
#include "undo/action_type.h"
#include "undo/actions.h"

namespace {

// Records what the action restores, as the colour panel would show it.
struct FakePanel : GradientUndoTarget
{
    void SetGradientWithoutUndo(Gradient const& gradient) override { gradients.push_back(gradient); }
    void SetBasicColorWithoutUndo(QColor const& color) override { colors.push_back(color); }

    std::vector<Gradient> gradients;
    std::vector<QColor> colors;
};

Gradient shades(QColor const& base)
{
    Gradient gradient;
    gradient.SetShadesOfColor(base);
    return gradient;
}

std::unique_ptr<ActionChangeGradient> gradient_action(FakePanel* panel, Gradient const* before, Gradient const* after)
{
    auto action = std::make_unique<ActionChangeGradient>(panel, true);
    if (before)
        action->SetGradientOld(*before);
    if (after)
        action->SetGradientNew(*after);
    return action;
}

std::unique_ptr<ActionChangeGradient> color_action(FakePanel* panel, std::optional<QColor> before,
                                                   std::optional<QColor> after)
{
    auto action = std::make_unique<ActionChangeGradient>(panel, false);
    if (before)
        action->SetColorOld(*before);
    if (after)
        action->SetColorNew(*after);
    return action;
}

} // namespace

TEST(ActionChangeGradient, IsOfItsOwnTypeOnNoLayer)
{
    FakePanel panel;
    ActionChangeGradient action(&panel, true);
    EXPECT_EQ(action.GetType(), ActionType::ACTION_CHANGE_GRADIENT);
    EXPECT_EQ(action.mType, ActionType::ACTION_CHANGE_GRADIENT);
    EXPECT_EQ(action.WorksOnLayerWithId(), -1);
    EXPECT_TRUE(action.mOpenForMerging);
    EXPECT_FALSE(action.IsValid());
}

TEST(ActionChangeGradient, AGradientActionIsValidOnlyWithTwoDifferentCopies)
{
    FakePanel panel;
    Gradient const red = shades(Qt::red), blue = shades(Qt::blue);
    Gradient timed = red;
    timed.mTimeValue = 8;
    Gradient switched = red;
    switched.mColorsActive[1] = !switched.mColorsActive[1];
    struct Case
    {
        char const* what;
        Gradient const* before;
        Gradient const* after;
        bool valid;
    };
    Case const cases[] = {
        {"two different gradients", &red, &blue, true},
        {"equal copies", &red, &red, false},
        {"only the old copy", &red, nullptr, false},
        {"only the new copy", nullptr, &blue, false},
        {"the length differs", &red, &timed, true},
        {"an enable flag differs", &red, &switched, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(gradient_action(&panel, c.before, c.after)->IsValid(), c.valid) << c.what;
}

TEST(ActionChangeGradient, AColourActionIsValidExactlyWhenBothColoursAreSetAndDiffer)
{
    FakePanel panel;
    struct Case
    {
        std::optional<QColor> before;
        std::optional<QColor> after;
        bool valid;
    };
    Case const cases[] = {
        {QColor(Qt::red), QColor(Qt::blue), true},
        {QColor(Qt::red), QColor(Qt::red), false},
        {QColor(Qt::red), std::nullopt, false},
        {std::nullopt, QColor(Qt::blue), false},
        {std::nullopt, std::nullopt, false},
        {QColor(10, 20, 30, 255), QColor(10, 20, 30, 128), true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(color_action(&panel, c.before, c.after)->IsValid(), c.valid)
            << (c.before ? c.before->name().toStdString() : "unset") << " -> "
            << (c.after ? c.after->name().toStdString() : "unset");
}

TEST(ActionChangeGradient, UndoAndRedoRestoreTheirStatesThroughThePanel)
{
    FakePanel panel;
    Gradient const red = shades(Qt::red), blue = shades(Qt::blue);
    auto gradient = gradient_action(&panel, &red, &blue);
    gradient->Undo();
    gradient->Redo();
    ASSERT_EQ(panel.gradients.size(), 2u);
    EXPECT_TRUE(panel.gradients[0] == red);
    EXPECT_TRUE(panel.gradients[1] == blue);
    EXPECT_TRUE(panel.colors.empty());

    auto color = color_action(&panel, QColor(Qt::green), QColor(Qt::yellow));
    color->Undo();
    color->Redo();
    EXPECT_EQ(panel.colors, (std::vector<QColor>{Qt::green, Qt::yellow}));
    EXPECT_EQ(panel.gradients.size(), 2u);
}

TEST(ActionChangeGradient, TheStoredCopiesAreDetachedFromTheGradientTheyWereTakenFrom)
{
    FakePanel panel;
    Gradient source = shades(Qt::red);
    int heard = 0;
    source.AddColorChangedCallback(QThread::currentThread(), [&heard](int, QColor) { ++heard; }, false);
    auto action = gradient_action(&panel, &source, &source);
    source.SetColor(0, Qt::cyan);
    ASSERT_EQ(heard, 1);
    EXPECT_FALSE(colors_match(action->GetGradientOld()->mColors[0], Qt::cyan));

    // A merge assigns the stored copy, which tells its own listeners only.
    Gradient const blue = shades(Qt::blue);
    auto newer = gradient_action(&panel, &source, &blue);
    action->MergeWith(newer.get());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(*action->GetGradientNew() == blue);
}

TEST(ActionChangeGradient, MergingKeepsTheFirstBeforeTakesTheLastAfterAndNeverMixesModes)
{
    FakePanel panel;
    Gradient const red = shades(Qt::red), green = shades(Qt::green), blue = shades(Qt::blue);
    auto first = gradient_action(&panel, &red, &green);
    auto second = gradient_action(&panel, &green, &blue);
    auto colour = color_action(&panel, QColor(Qt::red), QColor(Qt::blue));
    auto dud = gradient_action(&panel, &blue, &blue);

    EXPECT_TRUE(first->IsMergableWith(second.get()));
    EXPECT_FALSE(first->IsMergableWith(colour.get())) << "a gradient action never takes a colour one";
    EXPECT_FALSE(colour->IsMergableWith(second.get()));
    EXPECT_FALSE(first->IsMergableWith(dud.get())) << "nor one that changes nothing";

    first->MergeWith(second.get());
    EXPECT_TRUE(*first->GetGradientOld() == red);
    EXPECT_TRUE(*first->GetGradientNew() == blue);

    // A run back to the start leaves nothing to undo.
    auto back = gradient_action(&panel, &blue, &red);
    first->MergeWith(back.get());
    EXPECT_FALSE(first->IsValid());

    auto more = color_action(&panel, QColor(Qt::blue), QColor(Qt::white));
    ASSERT_TRUE(colour->IsMergableWith(more.get()));
    colour->MergeWith(more.get());
    EXPECT_EQ(colour->GetColorOld(), QColor(Qt::red));
    EXPECT_EQ(colour->GetColorNew(), QColor(Qt::white));
    auto unset = color_action(&panel, QColor(Qt::white), std::nullopt);
    colour->MergeWith(unset.get());
    EXPECT_FALSE(colour->GetColorNew().has_value()) << "the newer action's unset colour is taken as it is";
}

TEST(ActionChangeGradient, TheUndoStackDropsAMergedRunThatEndsWhereItBegan)
{
    FakePanel panel;
    Gradient const red = shades(Qt::red), blue = shades(Qt::blue);
    Actions actions;
    EXPECT_TRUE(actions.Add(gradient_action(&panel, &red, &blue)));
    EXPECT_TRUE(actions.CanUndo());
    actions.Add(gradient_action(&panel, &blue, &red));
    EXPECT_FALSE(actions.CanUndo());
    EXPECT_FALSE(actions.Add(gradient_action(&panel, &red, &red))) << "an action that changes nothing is not kept";
}
