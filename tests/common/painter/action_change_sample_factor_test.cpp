#include "common/painter/action_change_sample_factor.h"
#include "common/painter/action_switch_tiling.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "common/painter/layers/canvas.h"
#include "painter_rig.h"
#include "undo/action_type.h"
#include "undo/actions.h"

namespace {

std::unique_ptr<ActionChangeSampleFactor> change(Painter* painter, std::optional<float> from, std::optional<float> to)
{
    auto action = std::make_unique<ActionChangeSampleFactor>(painter);
    if (from)
        action->SetSampleFactorOld(*from);
    if (to)
        action->SetSampleFactorNew(*to);
    return action;
}

TEST(ActionChangeSampleFactor, IsValidOnlyWithTwoDifferentFactors)
{
    struct Case
    {
        std::optional<float> from, to;
        bool valid;
    };
    std::vector<Case> const cases = {
        {1.0f, 2.0f, true},
        {1.0f, 1.0f, false},
        {2.0f, 1.0f, true},
        {1.0f, std::nullopt, false},
        {std::nullopt, 2.0f, false},
        {std::nullopt, std::nullopt, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.value_or(-1) << " -> " << c.to.value_or(-1));
        EXPECT_EQ(change(nullptr, c.from, c.to)->IsValid(), c.valid);
    }
    EXPECT_EQ(change(nullptr, 1.0f, 2.0f)->GetType(), ActionType::ACTION_CHANGE_SAMPLE_FACTOR);
    EXPECT_EQ(change(nullptr, 1.0f, 2.0f)->WorksOnLayerWithId(), -1);
}

TEST(ActionChangeSampleFactor, MergesOnlyAValidChangeAndTakesItsNewFactor)
{
    auto first = change(nullptr, 1.0f, 2.0f);
    EXPECT_FALSE(first->IsMergableWith(nullptr));
    auto const halfSet = change(nullptr, 2.0f, std::nullopt);
    EXPECT_FALSE(first->IsMergableWith(halfSet.get()));
    ActionSwitchTiling other(nullptr);
    EXPECT_FALSE(first->IsMergableWith(&other));

    auto const next = change(nullptr, 2.0f, 4.0f);
    ASSERT_TRUE(first->IsMergableWith(next.get()));
    first->MergeWith(next.get());
    EXPECT_EQ(first->mSampleFactorOld, 1.0f);
    EXPECT_EQ(first->mSampleFactorNew, 4.0f);
}

TEST(ActionChangeSampleFactor, AChangeAndItsReverseMergeIntoNothingOnTheStack)
{
    Actions actions;
    ASSERT_TRUE(actions.Add(change(nullptr, 1.0f, 2.0f)));
    ASSERT_EQ(actions.GetCount(), 1);
    actions.Add(change(nullptr, 2.0f, 1.0f));
    EXPECT_EQ(actions.GetCount(), 0);
}

TEST(ActionChangeSampleFactor, UndoAndRedoSetTheFactorThroughThePainter)
{
    TestPainter painter;
    install_core(painter, 40, 30);
    std::vector<float> stored;
    painter.mSampleFactorFunc = [&](float f) { stored.push_back(f); };
    auto const action = change(&painter, 1.0f, 2.0f);
    action->Undo();
    EXPECT_FLOAT_EQ(painter.mArtwork.mpCanvas->mSampleFactor, 1.0f);
    action->Redo();
    EXPECT_FLOAT_EQ(painter.mArtwork.mpCanvas->mSampleFactor, 2.0f);
    EXPECT_EQ(stored, (std::vector<float>{1.0f, 2.0f}));
}

class CountingTiling : public TilingSwitch
{
public:
    void SetTiling() override
    {
        mOn = !mOn;
        ++mToggles;
    }

    bool mOn = false;
    int mToggles = 0;
};

TEST(ActionSwitchTiling, UndoThenRedoTogglesTwiceAndEndsAfterTheSwitch)
{
    CountingTiling window;
    window.SetTiling();
    ASSERT_TRUE(window.mOn);
    ActionSwitchTiling action(&window);
    EXPECT_TRUE(action.IsValid());
    EXPECT_EQ(action.GetType(), ActionType::ACTION_SWITCH_TILING);
    action.Undo();
    EXPECT_FALSE(window.mOn);
    action.Redo();
    EXPECT_TRUE(window.mOn);
    EXPECT_EQ(window.mToggles, 3);
}

} // namespace
