#include "common/painter/corona/action_keyframes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "animation/animation_manager.h"
#include "parameters/parameter_number.h"
#include "test_support.h"
#include "undo/action_type.h"

namespace {

AnimationManager& keys_model()
{
    return *AnimationManager::GetInstance();
}

// Two parameters of their own, their keyframes forgotten afterwards.
struct KeyframeFixture : ::testing::Test
{
    KeyframeFixture() { mCurrentFrame = keys_model().mCurrentFrame; }

    ~KeyframeFixture() override
    {
        keys_model().RemoveKeyframes(&mA);
        keys_model().RemoveKeyframes(&mB);
        keys_model().mCurrentFrame = mCurrentFrame;
    }

    void Key(Parameter* p, int frame, float value) { keys_model().SetKeyframe(p, Keyframe(frame, {value}), false); }

    // A keyframe with hand-placed handles, stored as it is.
    void Manual(Parameter* p, int frame, float value, float in, float out)
    {
        Keyframe k(frame, {value});
        k.mManualHandles = true;
        k.mHandleIn = {in};
        k.mHandleOut = {out};
        keys_model().StoreKeyframe(p, k);
    }

    std::shared_ptr<Keyframe> At(Parameter* p, int frame) { return keys_model().GetKeyframe(p, frame); }

    std::vector<int> Frames(Parameter* p)
    {
        std::vector<int> frames;
        for (auto const& k : keys_model().CopyKeyframes(p))
            frames.push_back(k->mFrame);
        return frames;
    }

    int mCurrentFrame = 1;
    float mValueA = 0, mValueB = 0;
    ParameterFloat mA{&mValueA, 64, "a", 0.0f, 100.0f, 0.0f};
    ParameterFloat mB{&mValueB, 65, "b", 0.0f, 100.0f, 0.0f};
};

TEST_F(KeyframeFixture, TypesAndLayersOfTheThreeActions)
{
    ActionAddKeyframes add(nullptr);
    ActionRemoveKeyframes remove;
    ActionMoveKeyframes move;
    EXPECT_EQ(add.GetType(), 24);
    EXPECT_EQ(remove.GetType(), 25);
    EXPECT_EQ(move.GetType(), 26);
    for (Action* a : std::vector<Action*>{&add, &remove, &move}) {
        EXPECT_EQ(a->WorksOnLayerWithId(), -1);
        EXPECT_TRUE(a->mOpenForMerging);
        EXPECT_FALSE(a->IsValid()) << a->GetType();
    }
}

TEST_F(KeyframeFixture, AnAddActionIsValidExactlyWhenTheStoredKeyframesDiffer)
{
    struct Case
    {
        char const* name;
        std::function<void()> before, change;
        bool valid;
    };
    std::vector<Case> const cases = {
        {"nothing stored", [] {}, [] {}, false},
        {"an added keyframe", [] {}, [this] { Key(&mA, 4, 10); }, true},
        {"an equal overwrite", [this] { Key(&mA, 4, 10); }, [this] { Key(&mA, 4, 10); }, false},
        {"a changed value", [this] { Key(&mA, 4, 10); }, [this] { Key(&mA, 4, 11); }, true},
        {"handles placed by hand", [this] { Key(&mA, 4, 10); }, [this] { Manual(&mA, 4, 10, 8, 12); }, true},
        {"a removed keyframe", [this] { Key(&mA, 4, 10); }, [this] { keys_model().RemoveKeyframe(&mA, 4); }, true},
        {"another parameter keyed", [this] { Key(&mA, 4, 10); }, [this] { Key(&mB, 4, 1); }, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        keys_model().RemoveKeyframes(&mA);
        keys_model().RemoveKeyframes(&mB);
        c.before();
        ActionAddKeyframes action(nullptr);
        action.StoreOldKeyframe(&mA, 4);
        action.StoreOldKeyframe(&mB, 4);
        c.change();
        action.StoreNewKeyframe(&mA, 4);
        action.StoreNewKeyframe(&mB, 4);
        EXPECT_EQ(action.IsValid(), c.valid);
    }
}

TEST_F(KeyframeFixture, FrameMinusOneStoresUnderTheKeyframesOwnFrameAndALaterStoreReplaces)
{
    keys_model().mCurrentFrame = 9;
    Key(&mA, 9, 3);
    ActionAddKeyframes action(nullptr);
    action.StoreOldKeyframe(&mA, -1);
    Key(&mA, 9, 4);
    action.StoreOldKeyframe(&mA, 9);
    ASSERT_EQ(action.GetOldKeyframes().value(&mA).keys(), QList<int>{9});
    EXPECT_EQ(action.GetOldKeyframes().value(&mA).value(9)->mValues, std::vector<float>{4});
    // A parameter without a keyframe there makes no entry.
    action.StoreOldKeyframe(&mB, -1);
    EXPECT_FALSE(action.GetOldKeyframes().contains(&mB));
}

TEST_F(KeyframeFixture, UndoOfAnAddLeavesANewFrameEmptyAndRedoSetsItAgain)
{
    Key(&mA, 2, 1);
    ActionAddKeyframes action(nullptr);
    action.StoreOldKeyframe(&mA, 6);
    Key(&mA, 6, 5);
    action.StoreNewKeyframe(&mA, 6);
    ASSERT_TRUE(action.IsValid());
    action.Undo();
    EXPECT_EQ(Frames(&mA), std::vector<int>{2});
    action.Redo();
    EXPECT_EQ(Frames(&mA), (std::vector<int>{2, 6}));
    EXPECT_EQ(At(&mA, 6)->mValues, std::vector<float>{5});
}

TEST_F(KeyframeFixture, KeyframeActionsRestoreTheManualFlagAndTangentsAsTheyWere)
{
    // Undo of an overwrite brings the hand-placed handles back, and Redo the
    // derived ones, not handles moved along or re-derived.
    Key(&mA, 1, 0);
    Manual(&mA, 5, 10, 7, 14);
    Key(&mA, 9, 0);
    Keyframe const before = *At(&mA, 5);
    ActionAddKeyframes add(nullptr);
    add.StoreOldKeyframe(&mA, 5);
    keys_model().RemoveKeyframe(&mA, 5);
    Key(&mA, 5, 20);
    add.StoreNewKeyframe(&mA, 5);
    Keyframe const after = *At(&mA, 5);
    ASSERT_FALSE(after.mManualHandles);
    add.Undo();
    EXPECT_EQ(*At(&mA, 5), before);
    add.Redo();
    EXPECT_EQ(*At(&mA, 5), after);

    // A removed keyframe comes back whole.
    add.Undo();
    ActionRemoveKeyframes remove;
    remove.StoreKeyframe(&mA, 5);
    keys_model().RemoveKeyframe(&mA, 5);
    remove.Undo();
    EXPECT_EQ(*At(&mA, 5), before);
    remove.Redo();
    EXPECT_EQ(At(&mA, 5), nullptr);
}

TEST_F(KeyframeFixture, RedoRemovesEveryOldKeyframeFirstThenSetsTheNewOnes)
{
    // Old: a plain keyframe on 3 and one on 7; new: a hand-shaped one on 3.
    Key(&mA, 3, 1);
    Key(&mA, 7, 2);
    ActionAddKeyframes action(nullptr);
    action.StoreOldKeyframe(&mA, 3);
    action.StoreOldKeyframe(&mA, 7);
    keys_model().RemoveKeyframe(&mA, 7);
    Manual(&mA, 3, 5, 2, 9);
    action.StoreNewKeyframe(&mA, 3);
    action.Undo();
    EXPECT_EQ(Frames(&mA), (std::vector<int>{3, 7}));
    action.Redo();
    // Frame 7 went, and frame 3 is the new keyframe itself, not the old one
    // with its handles moved along.
    EXPECT_EQ(Frames(&mA), std::vector<int>{3});
    EXPECT_TRUE(At(&mA, 3)->mManualHandles);
    EXPECT_EQ(At(&mA, 3)->mHandleIn, std::vector<float>{2});
    EXPECT_EQ(At(&mA, 3)->mHandleOut, std::vector<float>{9});
}

TEST_F(KeyframeFixture, UndoAndRedoEmptyTheSelectedFramesSetOnlyWhenGivenOne)
{
    std::set<int> selected = {6, 8};
    ActionAddKeyframes withSet(&selected);
    withSet.StoreOldKeyframe(&mA, 6);
    Key(&mA, 6, 5);
    withSet.StoreNewKeyframe(&mA, 6);
    withSet.Undo();
    EXPECT_TRUE(selected.empty());
    selected = {6};
    withSet.Redo();
    EXPECT_TRUE(selected.empty());

    ActionAddKeyframes copy(withSet);
    EXPECT_EQ(copy.GetNewKeyframes().value(&mA).value(6)->mValues, std::vector<float>{5});
    ActionAddKeyframes withoutSet(nullptr);
    selected = {1};
    withoutSet.Undo();
    EXPECT_EQ(selected, std::set<int>{1});
}

TEST_F(KeyframeFixture, ARemoveActionIsValidWithAStoredKeyframeAndRedoRemovesIt)
{
    ActionRemoveKeyframes empty;
    empty.StoreKeyframe(&mA, 3);
    EXPECT_FALSE(empty.IsValid());
    Key(&mA, 3, 1);
    Key(&mB, 3, 2);
    ActionRemoveKeyframes remove;
    remove.StoreKeyframe(&mA, 3);
    remove.StoreKeyframe(&mB, 3);
    ASSERT_TRUE(remove.IsValid());
    remove.Redo();
    EXPECT_TRUE(Frames(&mA).empty());
    EXPECT_TRUE(Frames(&mB).empty());
    remove.Undo();
    EXPECT_EQ(Frames(&mA), std::vector<int>{3});
    EXPECT_EQ(Frames(&mB), std::vector<int>{3});
}

TEST_F(KeyframeFixture, AMoveUndoesItsAddPartThenItsRemovalAndRedoesTheReverse)
{
    // Drag the keyframe on 3 to 8.
    Key(&mA, 3, 4);
    ActionRemoveKeyframes remove;
    remove.StoreKeyframe(&mA, 3);
    ActionAddKeyframes add(nullptr);
    add.StoreOldKeyframe(&mA, 8);
    keys_model().RemoveKeyframe(&mA, 3);
    Key(&mA, 8, 4);
    add.StoreNewKeyframe(&mA, 8);

    ActionMoveKeyframes move;
    EXPECT_FALSE(move.IsValid());
    move.SetRemoveAction(&remove);
    move.SetAddAction(&add);
    ASSERT_TRUE(move.IsValid());
    move.Undo();
    EXPECT_EQ(Frames(&mA), std::vector<int>{3});
    move.Redo();
    EXPECT_EQ(Frames(&mA), std::vector<int>{8});

    // Dragged onto itself: the add part was no change and is refused; only
    // the removal is undone and redone.
    ActionMoveKeyframes onlyRemoval;
    ActionRemoveKeyframes removeAt8;
    removeAt8.StoreKeyframe(&mA, 8);
    ActionAddKeyframes unchanged(nullptr);
    unchanged.StoreOldKeyframe(&mA, 8);
    unchanged.StoreNewKeyframe(&mA, 8);
    onlyRemoval.SetRemoveAction(&removeAt8);
    onlyRemoval.SetAddAction(&unchanged);
    EXPECT_EQ(onlyRemoval.GetAddAction(), nullptr);
    ASSERT_NE(onlyRemoval.GetRemoveAction(), nullptr);
    onlyRemoval.Redo();
    EXPECT_TRUE(Frames(&mA).empty());
    onlyRemoval.Undo();
    EXPECT_EQ(Frames(&mA), std::vector<int>{8});
}

TEST_F(KeyframeFixture, GuiThreadWorkOfAKeyframeActionOutlivesTheAction)
{
    // Undo on the painter thread posts its work; the stack deletes the
    // action before the GUI thread runs it (AddressSanitizer watches).
    Key(&mA, 6, 5);
    auto add = std::make_unique<ActionAddKeyframes>(nullptr);
    add->StoreOldKeyframe(&mA, 6);
    Manual(&mA, 6, 9, 1, 2);
    add->StoreNewKeyframe(&mA, 6);
    auto remove = std::make_unique<ActionRemoveKeyframes>();
    remove->StoreKeyframe(&mB, 3);
    Key(&mB, 3, 7);
    remove->StoreKeyframe(&mB, 3);
    std::thread painter([&] {
        add->Undo();
        remove->Redo();
    });
    painter.join();
    // Not yet run: the work waits for the GUI thread's events.
    EXPECT_TRUE(At(&mA, 6)->mManualHandles);
    add.reset();
    remove.reset();
    QCoreApplication::processEvents();
    ASSERT_NE(At(&mA, 6), nullptr);
    EXPECT_FALSE(At(&mA, 6)->mManualHandles);
    EXPECT_EQ(At(&mA, 6)->mValues, std::vector<float>{5});
    EXPECT_TRUE(Frames(&mB).empty());
}

} // namespace
