#include "common/painter/layers/layer_corona.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/corona_fields.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"

namespace {

namespace CoronaIds = CoronaFieldsParameterIds;

ImageSequence& frame_cache()
{
    return AnimationManager::GetInstance()->mFrameCache;
}

// One rendered frame in the timeline's cache, so that clearing it shows.
void cache_one_frame()
{
    frame_cache().Clear(false);
    frame_cache().SetFrame(1, QImage(2, 2, QImage::Format_ARGB32), 5000);
}

void reset_marks(LayerCorona& layer)
{
    layer.mNeedsRedraw = false;
    layer.mNeedsEffects = false;
    layer.mNeedsTint = false;
}

ColorA8 pixel(Image const& image, int x, int y)
{
    return image.mpPixels[std::ptrdiff_t(y) * image.mWidth + x];
}

TEST(LayerCorona, ANewLayerHasAllMarksSetAndNoIterations)
{
    LayerCorona layer(40, 30, 7);
    EXPECT_EQ(layer.GetType(), LayerType::CORONA);
    EXPECT_TRUE(layer.mNeedsRedraw);
    EXPECT_TRUE(layer.mNeedsEffects);
    EXPECT_TRUE(layer.mNeedsTint);
    EXPECT_EQ(layer.mIterations, 0);
    ASSERT_NE(layer.mpTintImage, nullptr);
    EXPECT_EQ(layer.mpTintImage->mWidth, 40);
    EXPECT_EQ(layer.mpTintImage->mHeight, 30);
    // A random layout for the canvas: not every field at the origin.
    bool moved = false;
    for (int i = 0; i < layer.mpCoronaFields->mCount; ++i)
        moved = moved || layer.mpCoronaFields->FieldAt(i).mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue
                             != Coord2d<float>(0, 0);
    EXPECT_TRUE(moved);

    layer.Update();
    EXPECT_FALSE(layer.mNeedsTint);
    EXPECT_TRUE(layer.mNeedsEffects);
}

TEST(LayerCorona, ChangesSetTheMarksTheyMakeStale)
{
    struct Case
    {
        char const* what;
        std::function<void(CoronaFields&)> change;
        bool redraw, effects, tint, cacheCleared;
    };
    auto const set = [](CoronaIds::Enum id, std::string value) {
        return [id, value](CoronaFields& f) { ASSERT_TRUE(f.mpParameters->GetParameter(id)->ValueFromString(value)); };
    };
    std::vector<Case> const cases = {
        {"COUNT", set(CoronaIds::COUNT, "7"), true, false, false, true},
        {"OPACITY", set(CoronaIds::OPACITY, "0.9"), false, true, false, true},
        {"DO_GLOW", set(CoronaIds::DO_GLOW, "1"), false, true, false, true},
        {"BLUR_RADIUS", set(CoronaIds::BLUR_RADIUS, "20"), false, true, false, true},
        {"DO_TINT", set(CoronaIds::DO_TINT, "1"), false, true, true, true},
        {"TINT_STRENGTH", set(CoronaIds::TINT_STRENGTH, "0.7"), false, true, true, true},
        {"TINT_COLOR", set(CoronaIds::TINT_COLOR, "(1,2,3,4)"), false, true, true, true},
        {"TARGET_ITERATIONS", set(CoronaIds::TARGET_ITERATIONS, "123"), false, false, false, false},
        {"TARGET_ITERATIONS_OVERRIDE", set(CoronaIds::TARGET_ITERATIONS_OVERRIDE, "1"), false, false, false, false},
        {"field moved",
         [](CoronaFields& f) {
             ParameterCoord2f* const p = f.FieldAt(1).mpParameters->GetCoord2f(CoronaIds::FIELD_POS);
             p->mValue = Coord2d<float>(p->mValue.x + 3, p->mValue.y);
             p->OnChange();
         },
         true, false, false, false},
        {"brush wave length",
         [](CoronaFields& f) {
             ASSERT_TRUE(f.mpBrushParameters->GetParameter(CoronaBrushParameterIds::WAVE_LENGTH)->ValueFromString("0.15"));
         },
         true, false, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LayerCorona layer(40, 30, 1);
        reset_marks(layer);
        cache_one_frame();
        c.change(*layer.mpCoronaFields);
        EXPECT_EQ(layer.mNeedsRedraw, c.redraw);
        EXPECT_EQ(layer.mNeedsEffects, c.effects);
        EXPECT_EQ(layer.mNeedsTint, c.tint);
        EXPECT_EQ((frame_cache().FrameCount() == 0), c.cacheCleared);
    }
    frame_cache().Clear(false);
}

TEST(LayerCorona, FieldSetChangesReachTheLayersParameterListeners)
{
    LayerCorona layer(40, 30, 1);
    std::vector<int> heard;
    layer.AddOnParameterChangeCallback(
        CALLBACKS_ANY_THREAD, [&](Parameter* p) { heard.push_back(p->mId); }, false);
    ASSERT_TRUE(layer.mpCoronaFields->mpParameters->GetParameter(CoronaIds::OPACITY)->ValueFromString("0.8"));
    ParameterFloat* const mass = layer.mpCoronaFields->FieldAt(0).mpParameters->GetFloat(CoronaIds::FIELD_MASS);
    mass->mValue += 1;
    mass->OnChange();
    EXPECT_EQ(heard, (std::vector<int>{CoronaIds::OPACITY, CoronaIds::FIELD_MASS}));
}

// The ramp's end must sit on the layer's own edge whatever size other
// images have.
TEST(LayerCorona, TintOverlayIsDrawnAtTheLayersOwnSize)
{
    struct Case
    {
        ImageEffectsTintDirection::Enum direction;
        int fullX, fullY, clearX, clearY;
    };
    int const w = 37, h = 23;
    std::vector<Case> const cases = {
        {ImageEffectsTintDirection::UP, 5, 0, 5, h - 1},
        {ImageEffectsTintDirection::DOWN, 5, h - 1, 5, 0},
        {ImageEffectsTintDirection::LEFT, 0, 9, w - 1, 9},
        {ImageEffectsTintDirection::RIGHT, w - 1, 9, 0, 9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.direction));
        LayerCorona layer(w, h, 1);
        CoronaFields::SetParameters& set = *layer.mpCoronaFields->mpParameters;
        ASSERT_TRUE(set.GetParameter(CoronaIds::TINT_STRENGTH)->ValueFromString("0.5"));
        ASSERT_TRUE(set.GetParameter(CoronaIds::TINT_COLOR)->ValueFromString("(255,255,255,255)"));
        ASSERT_TRUE(set.GetParameter(CoronaIds::TINT_DIRECTION)->ValueFromString(std::to_string(int(c.direction))));
        layer.mNeedsEffects = false;
        layer.Update();
        EXPECT_TRUE(layer.mNeedsEffects);
        Image const& tint = *layer.mpTintImage;
        ASSERT_EQ(tint.mWidth, w);
        ASSERT_EQ(tint.mHeight, h);
        // 0.5 x 255 = 127.5, truncated.
        EXPECT_EQ(pixel(tint, c.fullX, c.fullY).a, 127);
        EXPECT_EQ(pixel(tint, c.fullX, c.fullY).r, 127);
        EXPECT_EQ(pixel(tint, c.clearX, c.clearY).a, 0);
        // Halfway across the ramp is about half of it.
        int const mx = (c.fullX + c.clearX) / 2, my = (c.fullY + c.clearY) / 2;
        EXPECT_NEAR(pixel(tint, mx, my).a, 64, 4);
    }
}

TEST(LayerCorona, ATintOverlayRebuiltAfterAResizeCoversTheNewSize)
{
    LayerCorona layer(20, 10, 1);
    CoronaFields::SetParameters& set = *layer.mpCoronaFields->mpParameters;
    ASSERT_TRUE(set.GetParameter(CoronaIds::TINT_STRENGTH)->ValueFromString("1"));
    ASSERT_TRUE(set.GetParameter(CoronaIds::TINT_DIRECTION)->ValueFromString("1")); // DOWN
    layer.Update();
    layer.Resize(36, 26, false, 0, 2);
    layer.Update();
    Image const& tint = *layer.mpTintImage;
    ASSERT_EQ(tint.mWidth, 40);
    ASSERT_EQ(tint.mHeight, 30);
    for (int x : {0, 39}) {
        EXPECT_EQ(pixel(tint, x, 29).a, 255) << x;
        EXPECT_EQ(pixel(tint, x, 0).a, 0) << x;
    }
    // No row keeps a value from before: the ramp rises steadily downward.
    for (int y = 1; y < 30; ++y)
        EXPECT_GT(pixel(tint, 20, y).a, pixel(tint, 20, y - 1).a) << y;
}

TEST(LayerCorona, TintStrengthZeroGivesAFullyTransparentOverlay)
{
    LayerCorona layer(20, 10, 1);
    layer.mpTintImage->Fill(ColorA8(9, 9, 9, 9));
    ASSERT_TRUE(layer.mpCoronaFields->mpParameters->GetParameter(CoronaIds::TINT_STRENGTH)->ValueFromString("0"));
    layer.Update();
    Image const& tint = *layer.mpTintImage;
    for (int i = 0; i < tint.mWidth * tint.mHeight; ++i)
        ASSERT_EQ(tint.mpPixels[i], ColorA8(0, 0, 0, 0)) << i;
}

TEST(LayerCorona, ResizeClearsThePicturesAndMarksTheLayerForARedraw)
{
    LayerCorona layer(40, 30, 1);
    layer.mpImage->Fill(ColorA8(10, 20, 30, 255));
    CoronaField& field = layer.mpCoronaFields->FieldAt(0);
    Coord2d<float> const before = field.mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue;
    reset_marks(layer);
    layer.Resize(76, 56, true, 0, 2);
    EXPECT_EQ(layer.mpImage->mWidth, 80);
    EXPECT_EQ(layer.mpImage->mHeight, 60);
    EXPECT_EQ(layer.mpTintImage->mWidth, 80);
    EXPECT_EQ(layer.mpTintImage->mHeight, 60);
    for (int i = 0; i < 80 * 60; ++i)
        ASSERT_EQ(layer.mpImage->mpPixels[i], ColorA8(0, 0, 0, 0)) << i;
    EXPECT_TRUE(layer.mNeedsRedraw);
    EXPECT_TRUE(layer.mNeedsTint);
    // The layout follows the canvas, twice as large.
    Coord2d<float> const after = field.mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue;
    EXPECT_NEAR(after.x, before.x * 2, 1e-3);
    EXPECT_NEAR(after.y, before.y * 2, 1e-3);
    EXPECT_THROW(layer.Resize(0, 10, true, 0, 0), std::runtime_error);
}

TEST(LayerCorona, CopyFromAnotherCoronaLayerTakesPixelsAndParametersButNotTheFields)
{
    LayerCorona source(40, 30, 1);
    LayerCorona target(40, 30, 2);
    source.mpImage->Fill(ColorA8(10, 20, 30, 200));
    source.SetOpacity(0.25f);
    CoronaFields const fieldsBefore(*target.mpCoronaFields);
    ASSERT_NE(fieldsBefore, *source.mpCoronaFields);
    target.CopyFrom(&source);
    EXPECT_FLOAT_EQ(target.GetOpacity(), 0.25f);
    EXPECT_EQ(target.mpImage->mpPixels[5], ColorA8(10, 20, 30, 200));
    EXPECT_EQ(*target.mpCoronaFields, fieldsBefore);

    target.CopyFieldsFrom(source);
    EXPECT_EQ(*target.mpCoronaFields, *source.mpCoronaFields);
}

TEST(LayerCorona, ClearRestartsTheIterationsWithARedraw)
{
    LayerCorona layer(20, 10, 1);
    layer.mpImage->Fill(ColorA8(1, 2, 3, 4));
    layer.mIterations = 900;
    reset_marks(layer);
    layer.Clear();
    EXPECT_EQ(layer.mIterations, 0);
    EXPECT_TRUE(layer.mNeedsRedraw);
    EXPECT_EQ(layer.mpImage->mpPixels[3], ColorA8(0, 0, 0, 0));
}

// The repaint driver counts iterations and clears marks on its own thread
// while the layer's thread and the field editor set them.
TEST(LayerCorona, MarksAndIterationsWrittenFromTwoThreadsAreNotADataRace)
{
    LayerCorona layer(20, 10, 1);
    std::atomic<bool> go{false};
    std::thread driver([&] {
        while (!go) {
        }
        for (int i = 0; i < 2000; ++i) {
            ++layer.mIterations;
            layer.mNeedsRedraw = false;
            layer.mNeedsEffects.exchange(false);
        }
    });
    go = true;
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        layer.mNeedsRedraw = true;
        layer.mNeedsEffects = true;
        seen = std::max(seen, layer.mIterations.load());
    }
    driver.join();
    EXPECT_EQ(layer.mIterations, 2000);
    EXPECT_LE(seen, 2000);
}

// A field moved on another thread marks the layer through a call posted to
// the layer's thread; a layer gone by then is not touched.
TEST(LayerCorona, AFieldChangePostedFromAnotherThreadFindsTheLayerOrNothing)
{
    auto layer = std::make_unique<LayerCorona>(20, 10, 1);
    ParameterFloat* const mass = layer->mpCoronaFields->FieldAt(0).mpParameters->GetFloat(CoronaIds::FIELD_MASS);
    auto const moveOnAnotherThread = [mass] {
        std::unique_ptr<QThread> other(QThread::create([mass] {
            mass->mValue += 1;
            mass->OnChange();
        }));
        other->start();
        other->wait();
    };
    reset_marks(*layer);
    moveOnAnotherThread();
    EXPECT_FALSE(layer->mNeedsRedraw);
    QCoreApplication::processEvents();
    EXPECT_TRUE(layer->mNeedsRedraw);

    moveOnAnotherThread();
    layer.reset();
    QCoreApplication::processEvents();
}

} // namespace
