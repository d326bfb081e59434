#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <iostream>

#include <sys/mman.h>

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
    EXPECT_TRUE(m.GetCurrentFrameImage().isNull());
    EXPECT_EQ(m.mFrameCache.FrameCount(), 0);
    EXPECT_FALSE(m.mLooping);
    EXPECT_FALSE(m.mRenderMode);
    EXPECT_FALSE(m.mFinalRender);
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
    // Only this listener goes at the end: the model's own forwarding one stays.
    auto const listener = m.mFrameCache.mCallbacks.Add("", CALLBACKS_ANY_THREAD, [&told] { ++told; }, false);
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
    EXPECT_TRUE(m.mFrameCache.mCallbacks.Remove(listener));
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
        m.mFrameCache.SetFrame(999999, QImage(1, 1, QImage::Format_ARGB32), 5000);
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
        EXPECT_EQ(!m.mFrameCache.Frames().contains(999999), c.far)
            << c.order << ": a cached frame goes when a curve through it changed, and only then";
        m.mFrameCache.Clear(false);
    }
}

namespace {

// The frame numbers of the model, put back when the test ends.
struct RangeRestore
{
    ~RangeRestore()
    {
        AnimationManager& m = *AnimationManager::GetInstance();
        m.mCurrentFrame = 1;
        m.mMinFrame = 1;
        m.mMaxFrame = 100;
    }
};

QImage picture(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(AnimationManager, FrameQueriesOverEveryAnimatedParameter)
{
    AnimatedFloat a, b, unused;
    RangeRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.GetKeyframes(&unused.parameter); // an empty entry counts for nothing
    EXPECT_EQ(m.GetFirstKeyframeFrame(), 0);
    EXPECT_EQ(m.GetLastKeyframeFrame(), 0);
    EXPECT_EQ(m.GetFirstRenderFrame(), 0);
    EXPECT_FALSE(m.HasFramesToRender());

    m.SetKeyframe(&a.parameter, Keyframe(10, {0}), false);
    m.SetKeyframe(&b.parameter, Keyframe(150, {0}), false);
    EXPECT_EQ(m.GetLastKeyframeFrame(), 100) << "capped at the playback range's end";

    m.RemoveKeyframe(&a.parameter, 10);
    m.RemoveKeyframe(&b.parameter, 150);
    m.SetKeyframe(&a.parameter, Keyframe(5, {0}), false);
    m.SetKeyframe(&b.parameter, Keyframe(30, {0}), false);
    m.mMinFrame = 20;
    EXPECT_EQ(m.GetFirstKeyframeFrame(), 20);
    EXPECT_EQ(m.GetFirstKeyframeFrame(0), 5);
    EXPECT_EQ(m.GetLastKeyframeFrame(), 30);
}

TEST(AnimationManager, WhereARenderStartsAndWhetherThereIsAnythingToRender)
{
    AnimatedFloat a;
    RangeRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.SetKeyframe(&a.parameter, Keyframe(10, {0}), false);
    m.SetKeyframe(&a.parameter, Keyframe(20, {5}), false);
    struct Case
    {
        int current;
        int min;
        int max;
        int firstRender;
        bool anything;
    } const cases[] = {
        {1, 1, 30, 10, true},   // before the first keyframe: the render starts there
        {15, 1, 30, 15, true},  // between keyframes: where it stands
        {25, 1, 30, 20, false}, // after the last keyframe: nothing left
        {1, 12, 30, 0, true},   // the first keyframe lies before the range: where it stands
        {1, 1, 8, 0, true},     // both keyframes after the range, the second not the first
    };
    for (Case const& c : cases) {
        m.mCurrentFrame = c.current;
        m.mMinFrame = c.min;
        m.mMaxFrame = c.max;
        EXPECT_EQ(m.GetFirstRenderFrame(), c.firstRender) << "current " << c.current << " range " << c.min << ".." << c.max;
        EXPECT_EQ(m.HasFramesToRender(), c.anything) << "current " << c.current << " range " << c.min << ".." << c.max;
    }
}

TEST(AnimationManager, NextAndPreviousKeyframeWrapAroundThePlaybackRange)
{
    AnimatedFloat a, none;
    RangeRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    for (int frame : {5, 10, 20, 40})
        m.SetKeyframe(&a.parameter, Keyframe(frame, {float(frame)}), false);
    m.mMinFrame = 8;
    m.mMaxFrame = 30;
    struct Case
    {
        int current;
        int next;
        int prev;
    } const cases[] = {{10, 20, 20}, {15, 20, 10}, {20, 10, 10}, {9, 10, 20}};
    for (Case const& c : cases) {
        m.mCurrentFrame = c.current;
        EXPECT_EQ(m.GetNextKeyframeFrame(&a.parameter), c.next) << "from " << c.current;
        EXPECT_EQ(m.GetPrevKeyframeFrame(&a.parameter), c.prev) << "from " << c.current;
        EXPECT_EQ(m.GetNextKeyframeFrame(&none.parameter), c.current) << "no keyframe: stays";
    }
}

TEST(AnimationManager, DiffersAtFrameComparesValuesWithTheCurve)
{
    AnimatedFloat a;
    FrameRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    EXPECT_FALSE(m.DiffersAtFrame(1)) << "nothing animated";
    Coord2d<float> position;
    ParameterCoord2f point(&position, 65, "FIELD_POS", Coord2d<float>(0, 0));
    m.SetKeyframe(&a.parameter, Keyframe(1, {2}), false);
    m.SetKeyframe(&a.parameter, Keyframe(11, {2}), false);
    m.SetKeyframe(&point, Keyframe(1, {1, 2}), false);
    a.parameter.SetOutputValue(2);
    point.mValue = Coord2d<float>(1, 2);
    EXPECT_FALSE(m.DiffersAtFrame(5));
    point.mValue = Coord2d<float>(1, 3);
    EXPECT_TRUE(m.DiffersAtFrame(5)) << "one component differs";
    point.mValue = Coord2d<float>(1, 2);
    a.parameter.SetOutputValue(2.5f);
    EXPECT_TRUE(m.DiffersAtFrame(5));
    m.RemoveKeyframes(&point);
}

TEST(AnimationManager, KeyframesAreMadeForFloatsAndPointsOnly)
{
    FrameRestore restore;
    AnimationManager& m = *AnimationManager::GetInstance();
    int whole = 3;
    ParameterInt integer(&whole, 66, "TARGET_ITERATIONS", 0, 10, 3);
    Coord2d<float> position;
    ParameterCoord2f point(&position, 65, "FIELD_POS", Coord2d<float>(4, 5));
    m.mCurrentFrame = 7;
    m.SetKeyframeFromParameter(&integer);
    m.SetKeyframeFromParameter(&point);
    EXPECT_TRUE(m.CopyKeyframes(&integer).isEmpty()) << "an integer is not keyed";
    ASSERT_NE(m.GetKeyframe(&point, 7), nullptr);
    EXPECT_EQ(m.GetKeyframe(&point, 7)->mValues, (std::vector<float>{4, 5}));
    m.RemoveKeyframes(&integer);
    m.RemoveKeyframes(&point);
}

TEST(AnimationManager, ResettingHandlesAndRemovingEverything)
{
    AnimatedFloat a;
    AnimationManager& m = *AnimationManager::GetInstance();
    m.SetKeyframe(&a.parameter, Keyframe(0, {0}), false);
    m.SetKeyframe(&a.parameter, Keyframe(5, {4}), false);
    m.SetKeyframe(&a.parameter, Keyframe(10, {10}), false);
    Keyframe hand = *m.GetKeyframe(&a.parameter, 5);
    hand.mManualHandles = true;
    hand.mHandleIn = {-7};
    hand.mHandleOut = {9};
    m.StoreKeyframe(&a.parameter, hand);
    m.mFrameCache.SetFrame(3, picture(), 5000);
    EXPECT_EQ(m.ResetHandles(&a.parameter, 5), AnimationManager::FrameRange(0, 11));
    Keyframe const reset = *m.GetKeyframe(&a.parameter, 5);
    EXPECT_FALSE(reset.mManualHandles);
    ASSERT_EQ(reset.mHandleIn.size(), 1u);
    EXPECT_FLOAT_EQ(reset.mHandleIn[0], 2.2f);
    EXPECT_FLOAT_EQ(reset.mHandleOut[0], 5.8f);
    EXPECT_FALSE(m.mFrameCache.IsFrameValid(3));

    int told = 0;
    auto listener = m.mChangedCallbacks.Add(CALLBACKS_ANY_THREAD, [&told] { ++told; });
    m.mFrameCache.SetFrame(8, picture(), 5000);
    m.RemoveAllKeyframes();
    EXPECT_TRUE(m.CopyKeyframes(&a.parameter).isEmpty());
    EXPECT_EQ(m.mFrameCache.FrameCount(), 0);
    EXPECT_EQ(told, 1) << "the cache's change reaches the model's listeners";
    EXPECT_EQ(m.RemoveKeyframe(&a.parameter, 5), AnimationManager::FrameRange(0, 0)) << "a missing key";
    m.mChangedCallbacks.Remove(listener);
}

TEST(ImageSequence, FramesAreStampedSizedEvictedAndHandedOutAsCopies)
{
    ImageSequence cache;
    int told = 0;
    cache.mCallbacks.Add("", CALLBACKS_ANY_THREAD, [&told] { ++told; }, false);
    cache.Clear(true);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(cache.ImageSize(), 0);
    EXPECT_EQ(cache.MemoryUsed(), 72);

    cache.SetFrame(5, picture(1000, 500), 5000);
    EXPECT_EQ(cache.ImageSize(), 2000032);
    EXPECT_EQ(cache.MemoryUsed(), 72 + 2000032 + 8);
    cache.SetFrame(5, picture(2, 2), 5000);
    EXPECT_EQ(cache.FrameCount(), 1) << "storing a frame again keeps one picture";
    EXPECT_EQ(cache.GetFrame(5).size(), QSize(2, 2));
    EXPECT_EQ(told, 0) << "storing tells nobody";

    QImage copy = cache.GetFrame(5);
    copy.fill(Qt::blue);
    EXPECT_EQ(cache.GetFrame(5).pixelColor(0, 0), QColor(Qt::red)) << "a copy changed leaves the cache alone";

    cache.SetFrame(6, picture(), 4000);
    EXPECT_FALSE(cache.IsFrameValid(6)) << "stored under other iterations";
    EXPECT_TRUE(cache.GetFrame(6).isNull());

    cache.SetSampleFactor(0.5f);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(cache.IsFrameValid(5)) << "a 1.0 frame after the factor became 0.5";
    EXPECT_TRUE(cache.GetFrame(5).isNull());
    EXPECT_EQ(cache.ImageSize(), 2 * 2 * 4 + 32) << "a stale frame still sizes the cache";
    cache.SetSampleFactor(1.0f);

    cache.Clear(true);
    EXPECT_EQ(told, 3);
    struct Case
    {
        int current;
        int evicted;
    } const cases[] = {{10, 3}, {5, 8}, {1, 8}};
    for (Case const& c : cases) {
        for (int frame = 3; frame <= 8; ++frame)
            cache.SetFrame(frame, picture(), 5000);
        EXPECT_TRUE(cache.EvictFrame(c.current));
        EXPECT_FALSE(cache.Frames().contains(c.evicted)) << "current " << c.current;
        EXPECT_EQ(cache.FrameCount(), 5) << "current " << c.current;
        cache.Clear(false);
    }
    EXPECT_FALSE(cache.EvictFrame(1)) << "nothing held";
}

TEST(ImageSequence, TheSizeOfALargeFrameDoesNotOverflow)
{
    // 8192 x 8192 at 32 bits: the bit count is 2^31. The picture wraps
    // address space that is never touched, so it costs no memory.
    int const side = 8192;
    std::size_t const bytes = std::size_t(side) * side * 4;
    void* const pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pixels, MAP_FAILED);
    {
        ImageSequence cache;
        cache.SetFrame(1, QImage(static_cast<uchar*>(pixels), side, side, side * 4, QImage::Format_ARGB32), 5000);
        EXPECT_EQ(cache.ImageSize(), qint64(bytes) + 32);
        EXPECT_GT(cache.MemoryUsed(), qint64(bytes));
    }
    munmap(pixels, bytes);
}

TEST(ImageSequence, TheMemoryBudgetIsNeverNegative)
{
    struct Case
    {
        qint64 cap;
        qint64 used;
        qint64 free;
        qint64 budget;
    } const cases[] = {
        {80000072, 72, 50000000, 45000000},
        {104857600, 72, qint64(1) << 40, 104857528},
        {1000, 5000, qint64(1) << 40, 0}, // the cap already spent
        {1000, 5000, 0, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(frame_memory_budget(c.cap, c.used, c.free), c.budget) << c.cap << " " << c.used << " " << c.free;
}
