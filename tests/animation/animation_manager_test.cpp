#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <iostream>

#include "animation/animation_manager.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"

namespace {

// A float parameter whose keyframes are forgotten when the test ends, so
// the next test meets a clean store.
struct AnimatedFloat
{
    AnimatedFloat() : parameter(&value, 64, "FIELD_MASS", -1000, 1000, 0) {}
    ~AnimatedFloat() { AnimationManager::GetInstance()->RemoveKeyframes(&parameter); }
    float value = 0;
    ParameterFloat parameter;
};

struct FrameRestore
{
    ~FrameRestore() { AnimationManager::GetInstance()->mCurrentFrame = 1; }
};

} // namespace

TEST(AnimationManager, StartsAtFrameOneWithRangeOneToHundredInOneToTwoHundred)
{
    AnimationManager const& m = *AnimationManager::GetInstance();
    EXPECT_EQ(m.mCurrentFrame, 1);
    EXPECT_EQ(m.mMinFrame, 1);
    EXPECT_EQ(m.mMaxFrame, 100);
    EXPECT_EQ(m.mTotalMin, 1);
    EXPECT_EQ(m.mTotalMax, 200);
    EXPECT_FLOAT_EQ(m.mTight, 0.45f);
    EXPECT_TRUE(m.mAutoKeyframe);
    EXPECT_TRUE(m.mAllFields);
    EXPECT_EQ(m.GetCurrentFramePixmap(), nullptr);
    EXPECT_TRUE(m.mFrameCache.mImages.isEmpty());
}

TEST(AnimationManager, KeyframeFromValuesHasHandlesEqualToTheValues)
{
    Keyframe const k(7, {1, 2});
    EXPECT_EQ(k.mFrame, 7);
    EXPECT_FALSE(k.mManualHandles);
    EXPECT_EQ(k.mHandleIn, (std::vector<float>{1, 2}));
    EXPECT_EQ(k.mHandleOut, (std::vector<float>{1, 2}));
    EXPECT_TRUE(Keyframe(3, {}).mValues.empty());
}

TEST(AnimationManager, SettingKeyframesReportsTheFramesWhoseCurveChanged)
{
    AnimatedFloat a;
    AnimationManager& m = *AnimationManager::GetInstance();
    int told = 0;
    m.mFrameCache.mCallbacks.Add("", CALLBACKS_ANY_THREAD, [&told] { ++told; }, false);
    EXPECT_EQ(m.SetKeyframe(&a.parameter, Keyframe(10, {0}), true), AnimationManager::FrameRange(9, 2));
    EXPECT_EQ(told, 1) << "the dropped frames are announced";
    EXPECT_EQ(m.SetKeyframe(&a.parameter, Keyframe(30, {10}), false), AnimationManager::FrameRange(10, 21));
    EXPECT_EQ(told, 1) << "nothing dropped without the flag";
    // A middle keyframe gets automatic handles: 0.45 of the smaller step.
    m.SetKeyframe(&a.parameter, Keyframe(20, {4}), false);
    std::shared_ptr<Keyframe> const middle = m.GetKeyframe(&a.parameter, 20);
    ASSERT_TRUE(middle);
    EXPECT_FLOAT_EQ(middle->mHandleIn[0], 2.2f);
    EXPECT_FLOAT_EQ(middle->mHandleOut[0], 5.8f);
    // Overwriting it with a higher value moves both handles up and keeps the flag.
    m.GetKeyframes(&a.parameter)[20]->mManualHandles = true;
    Keyframe raised(20, {7});
    raised.mHandleIn = raised.mHandleOut = {100};
    m.SetKeyframe(&a.parameter, raised, false);
    std::shared_ptr<Keyframe> const after = m.GetKeyframe(&a.parameter, 20);
    EXPECT_TRUE(after->mManualHandles);
    EXPECT_FLOAT_EQ(after->mHandleIn[0], 5.2f);
    EXPECT_FLOAT_EQ(after->mHandleOut[0], 8.8f);
    m.mFrameCache.mCallbacks.Clear();
}

TEST(AnimationManager, AutomaticHandlesAreFlatAtAnExtreme)
{
    AnimationManager const& m = *AnimationManager::GetInstance();
    struct Case
    {
        std::vector<float> prev, key, next, in, out;
    } const cases[] = {
        {{0}, {4}, {10}, {2.2f}, {5.8f}},
        {{0}, {12}, {10}, {12}, {12}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{0, 0}, {3, 0}, {4, 0}, {3 - 4 * 0.45f * 0.75f, 0}, {3 + 4 * 0.45f * 0.25f, 0}},
    };
    for (Case const& c : cases) {
        Keyframe key(5, c.key);
        m.ComputeTangents(Keyframe(1, c.prev), key, Keyframe(9, c.next));
        for (std::size_t i = 0; i < c.key.size(); ++i) {
            EXPECT_FLOAT_EQ(key.mHandleIn[i], c.in[i]);
            EXPECT_FLOAT_EQ(key.mHandleOut[i], c.out[i]);
        }
    }
}

TEST(AnimationManager, RemovingKeyframes)
{
    AnimatedFloat a;
    AnimationManager& m = *AnimationManager::GetInstance();
    EXPECT_EQ(m.RemoveKeyframe(&a.parameter, 5), AnimationManager::FrameRange(0, 0));
    m.SetKeyframe(&a.parameter, Keyframe(10, {0}), false);
    m.SetKeyframe(&a.parameter, Keyframe(30, {10}), false);
    m.SetKeyframe(&a.parameter, Keyframe(20, {4}), false);
    EXPECT_EQ(m.RemoveKeyframe(&a.parameter, 30), AnimationManager::FrameRange(10, 21));
    std::shared_ptr<Keyframe> const last = m.GetKeyframe(&a.parameter, 20);
    EXPECT_EQ(last->mHandleIn, last->mValues) << "the new last keyframe has no incoming handle";
    EXPECT_EQ(m.GetKeyframe(&a.parameter, 30), nullptr);
}

TEST(AnimationManager, AChangedNeighbourIsANewKeyframeSoEarlierCopiesKeepTheirState)
{
    AnimatedFloat a;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.SetKeyframe(&a.parameter, Keyframe(10, {0}), false);
    m.SetKeyframe(&a.parameter, Keyframe(20, {4}), false);
    m.SetKeyframe(&a.parameter, Keyframe(30, {10}), false);
    std::shared_ptr<Keyframe> const held = m.GetKeyframe(&a.parameter, 20);
    Keyframe const before = *held;
    m.SetKeyframe(&a.parameter, Keyframe(30, {5}), false);
    EXPECT_EQ(*held, before) << "what an undo action holds is not edited under it";
    EXPECT_NE(*m.GetKeyframe(&a.parameter, 20), before);
}

TEST(AnimationManager, ScaleAndOffsetReachValuesAndBothHandles)
{
    AnimatedFloat a;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.ScaleKeyframes(&a.parameter, 2); // no keyframes: nothing
    EXPECT_TRUE(m.GetKeyframes(&a.parameter).isEmpty());
    Keyframe k(5, {1, 2});
    k.mHandleIn = {0, 1};
    k.mHandleOut = {3, 4};
    m.SetKeyframe(&a.parameter, k, false);
    m.ScaleKeyframes(&a.parameter, 2);
    m.OffsetKeyframes(&a.parameter, 1, 10);
    Keyframe const& s = *m.GetKeyframe(&a.parameter, 5);
    EXPECT_EQ(s.mValues, (std::vector<float>{2, 14}));
    EXPECT_EQ(s.mHandleIn, (std::vector<float>{0, 12}));
    EXPECT_EQ(s.mHandleOut, (std::vector<float>{6, 18}));
}

TEST(AnimationManager, ApplyCurrentFrameFollowsTheCurve)
{
    AnimatedFloat a;
    FrameRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.mCurrentFrame = 10;
    a.parameter.SetOutputValue(3);
    m.SetKeyframeFromParameter(&a.parameter);
    m.SetKeyframe(&a.parameter, Keyframe(20, {13}), false);
    struct Case
    {
        int frame;
        float value;
    } const cases[] = {{1, 3}, {10, 3}, {15, 8}, {20, 13}, {90, 13}};
    for (Case const& c : cases) {
        m.mCurrentFrame = c.frame;
        m.ApplyCurrentFrame();
        EXPECT_FLOAT_EQ(a.parameter.mValue, c.value) << "frame " << c.frame;
    }
    m.mCurrentFrame = 90;
    EXPECT_FALSE(m.ApplyCurrentFrame()) << "nothing changes on a second pass";
}

TEST(AnimationManager, FrameCacheRemovalAnnouncesEvenWhenEmpty)
{
    ImageSequence cache;
    int told = 0;
    cache.mCallbacks.Add("", CALLBACKS_ANY_THREAD, [&told] { ++told; }, false);
    cache.RemoveFrames(10, 0);
    EXPECT_EQ(told, 0);
    cache.RemoveFrames(10, 3);
    EXPECT_EQ(told, 1);
    cache.Clear(true);
    EXPECT_EQ(told, 1) << "clearing an empty cache tells nobody";
    EXPECT_FALSE(cache.IsFrameValid(1));
}

TEST(AnimationManager, TheChangedFramesOfASetOrRemovedKeyframeReachTheNeighboursWhoseHandlesMoved)
{
    AnimationManager& m = *AnimationManager::GetInstance();
    struct Key
    {
        int frame;
        float value;
    };
    // Keys set in this order, then one more set or one removed. The values
    // rise, so that a neighbour's automatic handles move when its own
    // neighbour changes and the range reaches one keyframe further.
    struct Case
    {
        std::vector<Key> keys;
        bool remove;
        Key key;
        AnimationManager::FrameRange range;
    } const cases[] = {
        {{}, false, {10, 0}, {9, 2}},
        {{{10, 0}}, false, {30, 10}, {10, 21}},
        {{{30, 10}}, false, {10, 0}, {9, 21}},
        {{{10, 0}, {20, 4}, {30, 10}}, false, {5, -2}, {4, 16}},
        {{{10, 0}, {20, 4}, {30, 10}}, false, {40, 20}, {21, 20}},
        {{{10, 0}, {20, 4}, {30, 10}}, false, {25, 7}, {10, 20}},
        {{{10, 0}, {20, 4}, {30, 10}, {40, 20}}, false, {25, 7}, {10, 30}},
        {{{10, 0}, {20, 4}, {30, 10}}, false, {20, 4}, {10, 20}},
        {{{10, 0}}, true, {10, 0}, {10, 1}},
        {{{10, 0}, {30, 10}}, true, {30, 0}, {10, 21}},
        {{{10, 0}, {30, 10}}, true, {10, 0}, {10, 20}},
        {{{10, 0}, {20, 4}, {30, 10}}, true, {10, 0}, {10, 20}},
        {{{10, 0}, {20, 4}, {30, 10}, {40, 20}}, true, {20, 0}, {10, 30}},
        {{{10, 0}, {20, 4}, {30, 10}, {40, 20}, {50, 40}}, true, {30, 0}, {10, 40}},
    };
    for (Case const& c : cases) {
        AnimatedFloat a;
        for (Key const& k : c.keys)
            m.SetKeyframe(&a.parameter, Keyframe(k.frame, {k.value}), false);
        AnimationManager::FrameRange const range = c.remove
                                                       ? m.RemoveKeyframe(&a.parameter, c.key.frame)
                                                       : m.SetKeyframe(&a.parameter, Keyframe(c.key.frame, {c.key.value}), false);
        EXPECT_EQ(range, c.range) << (c.remove ? "removing " : "setting ") << c.key.frame << " among "
                                  << c.keys.size();
    }
}

TEST(AnimationManager, ALongCurveIsSetInLinearTime)
{
    // A document may hold a hundred thousand keyframes of one parameter, and
    // its frames span two million; each set keyframe drops the cached frames
    // its curve changed. Far below the bound when every set costs the same;
    // listing the keyframes or the frames of the range each time is hours.
    constexpr int kKeys = 100000;
    constexpr qint64 kBoundMs = 30000;
    AnimationManager& m = *AnimationManager::GetInstance();
    struct Case
    {
        char const* order;
        int first;
        int step;
        bool far;
    } const cases[] = {
        {"rising", 0, 1, false},
        {"falling", kKeys, -1, false},
        {"between far keyframes", -kKeys / 2, 1, true},
    };
    for (Case const& c : cases) {
        AnimatedFloat a;
        m.mFrameCache.mImages.insert(999999, nullptr);
        if (c.far) {
            m.SetKeyframe(&a.parameter, Keyframe(-1000000, {0}), true);
            m.SetKeyframe(&a.parameter, Keyframe(1000000, {0}), true);
        }
        QElapsedTimer clock;
        clock.start();
        int set = 0;
        for (; set < kKeys && (set % 1000 != 0 || clock.elapsed() < kBoundMs); ++set)
            m.SetKeyframe(&a.parameter, Keyframe(c.first + c.step * set, {float(set % 7)}), true);
        qint64 const elapsed = clock.elapsed();
        EXPECT_EQ(set, kKeys) << c.order << ": only " << set << " keyframes in " << elapsed << " ms";
        std::cout << c.order << ": " << set << " keyframes in " << elapsed << " ms\n";
        EXPECT_EQ(m.CopyKeyframes(&a.parameter).size(), kKeys + (c.far ? 2 : 0)) << c.order;
        EXPECT_EQ(!m.mFrameCache.mImages.contains(999999), c.far)
            << c.order << ": a cached frame goes when a curve through it changed, and only then";
        m.mFrameCache.Clear(false);
    }
}
