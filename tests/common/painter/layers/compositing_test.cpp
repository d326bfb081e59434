#include "layers_test_support.h"

#include <gtest/gtest.h>

#include <QThread>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A random stack of 1 to 8 layers: random pixels, modes, opacities,
// visibility, render switch, order direction and background.
void BuildRandomStack(LayerManager& m, std::mt19937& rng)
{
    int const count = 1 + int(rng() % 8u);
    for (int i = 0; i < count; ++i) {
        LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
        fill_random_premultiplied(layer->mpImage, rng);
        layer->SetBlendingMode(ColorMixMode::Enum(rng() % ColorMixMode::COUNT));
        int const opacity = int(rng() % 5u);
        layer->SetOpacity(opacity == 0 ? 0.0f : opacity == 1 ? 1.0f : float(rng() % 1001u) / 1000.0f);
        layer->SetVisible(rng() % 5u != 0);
        layer->SetDoRender(rng() % 7u != 0);
    }
    m.SetReversedOrder(rng() % 2u == 0);
    if (rng() % 2u == 0)
        m.SetBackgroundColor(ColorA8(rng() % 256u, rng() % 256u, rng() % 256u, rng() % 256u));
}

TEST(Compositing, EqualsThePerPixelOracleOnRandomStacks)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        ManagerFixture f(23, 17);
        BuildRandomStack(*f.mManager, rng);
        f.mManager->Update(true);
        ASSERT_TRUE(CanvasEqualsOracle(*f.mManager)) << "round " << round;
    }
}

TEST(Compositing, HiddenAndTransparentLayersChangeNothing)
{
    std::mt19937 rng(3);
    ManagerFixture f(16, 9);
    LayerManager& m = *f.mManager;
    LayerBitmap* const base = m.AddNewLayerBitmap(ColorA8());
    fill_random_premultiplied(base->mpImage, rng);
    m.Update(true);
    std::vector<ColorA8> const before(m.GetCanvas()->GetImage()->mpPixels, m.GetCanvas()->GetImage()->mpPixels + 16 * 9);

    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
        for (int variant = 0; variant < 3; ++variant) {
            LayerBitmap* const top = m.CreateNewLayerBitmap(ColorA8());
            fill_random_premultiplied(top->mpImage, rng);
            top->SetBlendingMode(ColorMixMode::Enum(mode));
            if (variant == 0)
                top->SetVisible(false);
            else if (variant == 1)
                top->SetOpacity(0.0f);
            else
                top->SetDoRender(false);
            m.AddLayer(top, 0);
            m.Update(true);
            Image const* const canvas = m.GetCanvas()->GetImageConst();
            ASSERT_TRUE(std::equal(before.begin(), before.end(), canvas->mpPixels)) << "mode " << mode;
            Layer* const removed = m.GetLayerAt(0);
            m.RemoveLayerAt(0);
            delete removed;
        }
    }
}

// An opaque layer over a smaller one whose edge pixels are partly covered:
// nothing of the lower edge reaches the canvas, whichever layer is current
// (the kept composite of the layers under it), whichever box a pass draws and
// with transparent tiles skipped or not.
TEST(Compositing, AnOpaqueLayerHidesThePartlyCoveredEdgeOfALayerUnderIt)
{
    constexpr int kW = 300, kH = 40;
    for (bool const topCurrent : {false, true})
        for (bool const cache : {false, true})
            for (bool const skip : {false, true})
                for (unsigned char const edge : {1, 128, 254}) {
                    SCOPED_TRACE(::testing::Message() << "top current " << topCurrent << ", cache " << cache
                                                      << ", skipping " << skip << ", edge alpha " << int(edge));
                    ManagerFixture f(kW, kH);
                    LayerManager& m = *f.mManager;
                    m.SetCompositeCacheEnabled(cache);
                    m.SetTransparentTileSkipping(skip);
                    m.SetBackgroundColor(ColorA8(255, 255, 255, 255));
                    LayerBitmap* const lower = m.AddNewLayerBitmap(ColorA8());
                    // Dark inside (150..250) x (10..29), its rim partly covered.
                    for (int y = 9; y <= 30; ++y)
                        for (int x = 149; x <= 251; ++x) {
                            bool const rim = y == 9 || y == 30 || x == 149 || x == 251;
                            unsigned char const a = rim ? edge : 255;
                            lower->mpImage->mpPixels[y * kW + x] = ColorA8(a / 3, a / 4, a / 5, a);
                        }
                    LayerBitmap* const top = m.CreateNewLayerBitmap(ColorA8());
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)
                            top->mpImage->mpPixels[y * kW + x] = ColorA8(1, 210, 166, 255);
                    lower->mpImage->Update(BoundingBox<int>(0, 0, kW - 1, kH - 1));
                    top->mpImage->Update(BoundingBox<int>(0, 0, kW - 1, kH - 1));
                    m.AddLayer(top, 0);
                    m.SelectLayer((topCurrent ? top : lower)->GetId(), true);
                    m.SetReversedOrder(true);
                    m.RequestFullRedraw();
                    m.Update(true);
                    // A pass over a box that cuts through the lower layer's edge.
                    m.DrawLayersOnCanvas(BoundingBox<int>(140, 5, 160, 35), nullptr);
                    Image const* const canvas = m.GetCanvas()->GetImageConst();
                    int differing = 0;
                    for (int k = 0; k < kW * kH; ++k)
                        differing += !(canvas->mpPixels[k] == ColorA8(1, 210, 166, 255));
                    EXPECT_EQ(differing, 0);
                }
}

TEST(Compositing, EmptyStackShowsTheBackground)
{
    ManagerFixture f(5, 4);
    LayerManager& m = *f.mManager;
    m.SetBackgroundColor(ColorA8(50, 100, 200, 128));
    m.RequestFullRedraw();
    m.Update(true);
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 2, 2), ColorA8(25, 50, 100, 128));
    EXPECT_EQ(m.GetMixedColorAtOverBackground(1, 1, -1, nullptr), ColorA8(25, 50, 100, 128));
    EXPECT_EQ(m.GetMixedColorAt(1, 1, -1, nullptr), ColorA8(0, 0, 0, 0));
}

TEST(Compositing, DrawnOnCanvasListenersAndDirtyBoxes)
{
    ManagerFixture f(8, 8);
    LayerManager& m = *f.mManager;
    LayerBitmap* const a = m.AddNewLayerBitmap(ColorA8(0, 0, 255, 255));
    LayerBitmap* const b = m.AddNewLayerBitmap(ColorA8(0, 255, 0, 255));
    b->SetVisible(false);
    m.Update(false);
    std::vector<int> indices;
    m.AddDrawnOnCanvasCallback([&](Canvas*, int j, BoundingBox<int> const&, ImageOneFrame_PixelsIndicesIterator const*) {
        indices.push_back(j);
    });
    a->mpImage->Update(BoundingBox<int>(1, 1, 2, 2));
    b->mpImage->Update(BoundingBox<int>(1, 1, 2, 2));
    m.DrawLayersOnCanvas(BoundingBox<int>(1, 1, 3, 2), nullptr);
    EXPECT_EQ(indices, std::vector<int>({-1, 0, 1}));
    EXPECT_TRUE(a->mpImage->mUpdatedBBox.IsEmpty()) << "a rendered layer's dirty box is reset";
    EXPECT_FALSE(b->mpImage->mUpdatedBBox.IsEmpty()) << "a skipped layer keeps its own";
    EXPECT_EQ(m.GetCanvas()->GetImage()->mUpdatedBBox, BoundingBox<int>(1, 1, 3, 2));
}

TEST(Compositing, ShowWaterDrawsNormalButTheOracleKeepsTheMode)
{
    ManagerFixture f(4, 4);
    LayerManager& m = *f.mManager;
    m.AddNewLayerBitmap(ColorA8(50, 100, 200, 255));
    LayerBitmap* const top = m.CreateNewLayerBitmap(ColorA8(128, 128, 128, 255));
    top->SetBlendingMode(ColorMixMode::MULTIPLY);
    top->mShowWater = true;
    m.AddLayer(top, 0);
    m.SetReversedOrder(true);
    m.Update(true);
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 0, 0), ColorA8(128, 128, 128, 255));
    EXPECT_EQ(m.GetMixedColorAt(0, 0, -1, nullptr), ColorA8(25, 50, 100, 255));
    ColorA8 const live(255, 255, 255, 255);
    EXPECT_EQ(m.GetMixedColorAt(0, 0, top->GetId(), &live), ColorA8(50, 100, 200, 255));
}

TEST(Compositing, UpdateWithoutDrawingKeepsTheRedrawBox)
{
    ManagerFixture f(8, 6);
    LayerManager& m = *f.mManager;
    LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
    m.Update(true);
    layer->mpImage->mpPixels[0] = ColorA8(0, 0, 9, 9);
    layer->UpdateRegion(BoundingBox<int>(0, 0, 1, 1));
    m.Update(false);
    EXPECT_EQ(m.GetRedrawBox(), BoundingBox<int>(0, 0, 1, 1));
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 0, 0).a, 0);
    m.Update(true);
    EXPECT_TRUE(m.GetRedrawBox().IsEmpty());
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 0, 0), ColorA8(0, 0, 9, 9));

    layer->SetOpacity(0.5f);
    m.Update(false);
    EXPECT_EQ(m.GetRedrawBox(), m.GetCanvas()->GetBBox()) << "a changed parameter redraws everything";
}

TEST(Compositing, UpdateBoxAndBackground)
{
    ManagerFixture f(10, 8);
    LayerManager& m = *f.mManager;
    m.SetUpdateBox(BoundingBox<int>(-5, -5, 10 + 10, 3));
    EXPECT_EQ(m.GetUpdateBox(), BoundingBox<int>(0, 0, 9, 3));
    m.ClearUpdateBox();
    m.AddUpdateBox(BoundingBox<int>(2, 2, 3, 3));
    m.AddUpdateBox(BoundingBox<int>(8, 1, 40, 2));
    EXPECT_EQ(m.GetUpdateBox(), BoundingBox<int>(2, 1, 9, 3));

    int calls = 0;
    m.AddBackgroundColorChangedCallback(QThread::currentThread(), [&](ColorA8) { ++calls; }, false);
    m.ClearUpdateBox();
    m.SetBackgroundColor(ColorA8(0, 0, 0, 0));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m.GetUpdateBox().IsEmpty());
    m.SetBackgroundColor(ColorA8(1, 2, 3, 4));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.GetUpdateBox(), BoundingBox<int>(0, 0, 9, 7));
}

TEST(Compositing, GrayscaleViewIsStableOverRepeatedPasses)
{
    ManagerFixture f(6, 5);
    LayerManager& m = *f.mManager;
    LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8(50, 100, 200, 255));
    std::mt19937 rng(11);
    fill_random_premultiplied(layer->mpImage, rng);
    layer->mpImage->mpPixels[0] = ColorA8(50, 100, 200, 255);
    m.Update(true);
    m.SetIsGrayscaleView(true);
    EXPECT_TRUE(m.IsGrayscaleView());
    m.Update(true);
    Image const* const canvas = m.GetCanvas()->GetImageConst();
    EXPECT_EQ(canvas->mpPixels[0], ColorA8(124, 124, 124, 255));
    std::vector<ColorA8> const first(canvas->mpPixels, canvas->mpPixels + 30);
    for (ColorA8 const c : first)
        ASSERT_TRUE(c.r == c.g && c.g == c.b && c.b <= c.a);
    for (int pass = 0; pass < 10; ++pass) {
        // Small boxes, and the whole canvas again.
        m.DrawLayersOnCanvas(BoundingBox<int>(pass % 6, 0, pass % 6, 4), nullptr);
        m.RedrawCanvas();
    }
    EXPECT_TRUE(std::equal(first.begin(), first.end(), m.GetCanvas()->GetImageConst()->mpPixels));
}

TEST(Compositing, SampleFactorTwoMapsAndClipsChangedBoxes)
{
    ManagerFixture f(40, 30);
    LayerManager& m = *f.mManager;
    std::mt19937 rng(5);
    LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
    fill_random_premultiplied(layer->mpImage, rng);
    m.Update(true);
    m.SetSampleFactor(2.0f);
    EXPECT_EQ(m.GetRedrawBox(), BoundingBox<int>(0, 0, 19, 14));
    m.SetSampleFactor(2.0f);
    m.Update(true);
    Image const* const canvas = m.GetCanvas()->GetImageConst();
    ASSERT_EQ(canvas->mWidth, 20);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pixel(canvas, x, y), layer->mpImage->mpPixels[(2 * y) * 40 + 2 * x]);

    // A change at the far corner of the layer picture lands in working pixels.
    layer->mpImage->mpPixels[38 * 1 + 28 * 40] = ColorA8(1, 2, 3, 4);
    layer->UpdateRegion(BoundingBox<int>(30, 20, 39, 29));
    EXPECT_EQ(m.GetRedrawBox(), BoundingBox<int>(15, 10, 19, 14));
    m.Update(true);
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 19, 14), ColorA8(1, 2, 3, 4));
    m.UpdateCurrentLayer();
    m.DrawLayersOnCanvas(BoundingBox<int>(0, 0, 39, 29), nullptr);
    EXPECT_EQ(m.GetCanvas()->GetImage()->mUpdatedBBox, BoundingBox<int>(0, 0, 19, 14));

    m.SetSampleFactor(1.0f);
    m.Update(true);
    EXPECT_TRUE(CanvasEqualsOracle(m));
}

// Passes over boxes that do not cover one another: each keeps what the ones
// before it drew, also where the exchange left old pixels behind.
TEST(Compositing, PassesOverOtherBoxesKeepWhatEarlierPassesDrew)
{
    ManagerFixture f(40, 30);
    LayerManager& m = *f.mManager;
    std::mt19937 rng(5);
    LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
    fill_random_premultiplied(layer->mpImage, rng);
    layer->SetOpacity(0.6f);
    m.RedrawCanvas();
    struct Step
    {
        BoundingBox<int> painted;
        BoundingBox<int> pass;
    };
    Step const steps[] = {
        {{2, 2, 9, 9}, {2, 2, 9, 9}},        // a box
        {{20, 15, 30, 25}, {20, 15, 30, 25}}, // another, apart from it
        {{0, 0, 39, 29}, {0, 0, 39, 29}},     // the whole canvas
        {{5, 5, 6, 6}, {0, 0, 10, 10}},       // inside the last pass's box
        {{30, 0, 39, 5}, {30, 0, 39, 5}},     // then beside it
    };
    for (Step const& step : steps) {
        for (int y = step.painted.y0; y <= step.painted.y1; ++y)
            for (int x = step.painted.x0; x <= step.painted.x1; ++x)
                layer->mpImage->mpPixels[y * 40 + x] = ColorA8(rng() % 64u, rng() % 64u, rng() % 64u, 64 + rng() % 128u);
        m.DrawLayersOnCanvas(step.pass, nullptr);
        ASSERT_TRUE(CanvasEqualsOracle(m)) << "after the pass over " << step.pass.x0 << "," << step.pass.y0;
    }
}

// After a pass over the whole sheet a smaller pass leaves the rest of the
// canvas as it was, whether it copies its box back or puts the rest back and
// exchanges the pictures (every pass, as before): with and without listeners
// between the layers, which keep the pass off the bands.
TEST(Compositing, PassesAfterAWholeSheetPassKeepTheRestOfTheCanvas)
{
    int const w = 120, h = 160;
    struct Step
    {
        BoundingBox<int> painted;
        BoundingBox<int> pass;
    };
    Step const steps[] = {
        {{0, 0, w - 1, h - 1}, {0, 0, w - 1, h - 1}},     // the whole sheet
        {{20, 25, 80, 120}, {16, 20, 84, 124}},           // a box inside it
        {{0, 0, w - 1, h - 1}, {0, 0, w - 1, h - 1}},     // the whole sheet again
        {{0, 40, w - 1, 60}, {0, 40, w - 1, 60}},         // whole rows
        {{0, 0, w - 1, h - 1}, {0, 0, w - 1, h - 1}},     // and once more
        {{100, 0, w - 1, h - 1}, {100, 0, w - 1, h - 1}}, // whole columns at the edge
        {{96, 0, w - 1, 80}, {96, 0, w - 1, 80}},         // overlapping the last box
        {{4, 120, 8, 124}, {4, 120, 8, 124}},             // apart from it
    };
    for (bool listener : {false, true})
        for (bool whole : {false, true}) {
            LayerManager::SetWholeStaleRestore(whole);
            ManagerFixture f(w, h);
            LayerManager& m = *f.mManager;
            std::mt19937 rng(31);
            LayerBitmap* const below = m.AddNewLayerBitmap(ColorA8());
            fill_random_premultiplied(below->mpImage, rng);
            LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
            fill_random_premultiplied(layer->mpImage, rng);
            layer->SetOpacity(0.7f);
            m.SetBackgroundColor(ColorA8(20, 40, 60, 255));
            int heard = 0;
            if (listener)
                m.AddDrawnOnCanvasCallback([&heard](Canvas*, int, BoundingBox<int> const&,
                                               ImageOneFrame_PixelsIndicesIterator const*) { ++heard; });
            m.RedrawCanvas();
            for (Step const& step : steps) {
                for (int y = step.painted.y0; y <= step.painted.y1; ++y)
                    for (int x = step.painted.x0; x <= step.painted.x1; ++x)
                        layer->mpImage->mpPixels[y * w + x]
                            = ColorA8(rng() % 64u, rng() % 64u, rng() % 64u, 64 + rng() % 128u);
                m.DrawLayersOnCanvas(step.pass, nullptr);
                ASSERT_TRUE(CanvasEqualsOracle(m))
                    << (listener ? "with" : "without") << " a listener, " << (whole ? "every picture exchanged" : "small boxes copied back")
                    << ", after the pass over " << step.pass.x0 << "," << step.pass.y0 << " - " << step.pass.x1 << ","
                    << step.pass.y1;
            }
            EXPECT_EQ(heard > 0, listener);
        }
    LayerManager::SetWholeStaleRestore(false);
}

TEST(Compositing, TwoThreadsCompositingEndWithTheOracle)
{
    ManagerFixture f(64, 48);
    LayerManager& m = *f.mManager;
    std::mt19937 rng(21);
    for (int i = 0; i < 4; ++i) {
        LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
        fill_random_premultiplied(layer->mpImage, rng);
        layer->SetBlendingMode(ColorMixMode::Enum(rng() % ColorMixMode::COUNT));
        layer->SetOpacity(0.3f + 0.2f * float(i));
    }
    m.SetBackgroundColor(ColorA8(10, 20, 30, 200));
    m.Update(true);

    // One thread changes the background between its passes, so a pass that
    // hands back a stale picture leaves old colours behind; it ends with a
    // whole-canvas pass over the final background.
    std::atomic<bool> go{false};
    auto worker = [&](unsigned seed, bool changesBackground) {
        std::mt19937 local(seed);
        while (!go) {
        }
        for (int pass = 0; pass < 200; ++pass) {
            if (changesBackground)
                m.SetBackgroundColor(ColorA8(local() % 256u, local() % 256u, local() % 256u, 128 + local() % 128u));
            int const x0 = int(local() % 64u), y0 = int(local() % 48u);
            BoundingBox<int> const box(x0, y0, x0 + int(local() % 64u), y0 + int(local() % 48u));
            if (pass % 4 == 0)
                m.RedrawCanvas();
            else
                m.DrawLayersOnCanvas(box, nullptr);
        }
        if (changesBackground) {
            m.SetBackgroundColor(ColorA8(1, 2, 3, 255));
            m.RedrawCanvas();
        }
    };
    std::thread first(worker, 1u, true);
    std::thread second(worker, 2u, false);
    go = true;
    first.join();
    second.join();
    EXPECT_TRUE(CanvasEqualsOracle(m));
    // A pass over a few pixels hands over a picture that holds the same
    // composite everywhere else: whatever the last exchange left in the
    // temporary picture was put right first.
    m.DrawLayersOnCanvas(BoundingBox<int>(5, 5, 7, 6), nullptr);
    EXPECT_TRUE(CanvasEqualsOracle(m));
    m.DrawLayersOnCanvas(BoundingBox<int>(0, 0, 63, 47), nullptr);
    m.DrawLayersOnCanvas(BoundingBox<int>(60, 40, 63, 47), nullptr);
    EXPECT_TRUE(CanvasEqualsOracle(m));
}

// A pass that starts while another hands its picture over waits for the
// other's copy-back: it must find the temporary picture equal to the
// artwork picture, not the one the exchange just took out.
TEST(Compositing, CompositingPassesNeverInterleave)
{
    // Handing every picture over by exchange, the second pass finds the
    // first one's picture put back outside its pixel; copying its small box
    // back instead, it leaves the rest as it is, and only the canvas tells.
    for (bool exchangeEveryPass : {true, false}) {
        LayerManager::SetWholeStaleRestore(exchangeEveryPass);
        ManagerFixture f(32, 24);
        LayerManager& m = *f.mManager;
        std::mt19937 rng(9);
        LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
        fill_random_premultiplied(layer->mpImage, rng);
        m.Update(true);

        Image const* const canvas = m.GetCanvas()->GetImageConst();
        Image const* const temp = m.GetTempCanvas()->GetImageConst();
        std::atomic<int> mismatches{-1};
        std::thread second;
        bool started = false;
        m.AddDrawnOnCanvasCallback(
            [&](Canvas*, int j, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const*) {
                if (j != -1 || box != BoundingBox<int>(0, 0, 0, 0))
                    return;
                // In the second pass: every pixel but the one it just cleared.
                int count = 0;
                for (int i = 1; i < 32 * 24; ++i)
                    count += temp->mpPixels[i] != canvas->mpPixels[i];
                mismatches = count;
            });
        m.GetCanvas()->GetImage()->AddUpdatedCallback(
            CALLBACKS_ANY_THREAD,
            [&](BoundingBox<int> const) {
                if (started)
                    return;
                // Inside the first pass's exchange: start a second pass and give it
                // time to wait for the lock.
                started = true;
                second = std::thread([&] { m.DrawLayersOnCanvas(BoundingBox<int>(0, 0, 0, 0), nullptr); });
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            },
            false);
        // Whether the second pass slips in depends on the scheduler: try often.
        for (int round = 0; round < 12; ++round) {
            m.SetBackgroundColor(round % 2 ? ColorA8(200, 0, 0, 255) : ColorA8(0, 0, 200, 255));
            started = false;
            mismatches = -1;
            m.RedrawCanvas();
            second.join();
            if (exchangeEveryPass)
                ASSERT_EQ(mismatches, 0) << "round " << round;
            else
                ASSERT_GE(mismatches, 0) << "round " << round << ": the second pass never ran";
            ASSERT_TRUE(CanvasEqualsOracle(m)) << "round " << round << (exchangeEveryPass ? ", exchanged" : ", copied back");
        }
    }
    LayerManager::SetWholeStaleRestore(false);
}

TEST(Compositing, StatisticsNameEveryPhase)
{
    ManagerFixture f(4, 4);
    f.mManager->AddNewLayerBitmap(ColorA8());
    f.mManager->Update(true);
    for (char const* name :
         {"timer_canvas_temp_clear", "timer_DrawLayersOnCanvas_callback", "timer_DrawLayersOnCanvas_inner",
          "timer_DrawLayersOnCanvas_blending", "timer_DrawLayersOnCanvas_copy_tmp_to_canvas",
          "timer_DrawLayersOnCanvas_all"})
        EXPECT_GE(f.mManager->GetStatistics().Get(name).mCount, 1) << name;
}

} // namespace

namespace {

// Band by band on the team, and layer by layer over the whole box (as a
// listener between the layers forces), on a canvas of several bands: the
// same pixels, which are the oracle's.
TEST(Compositing, BandsGiveTheLayerByLayerPixels)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 6; ++round) {
        int const w = round % 2 ? 700 : 301;
        int const h = 97 + round;
        ManagerFixture f(w, h);
        BuildRandomStack(*f.mManager, rng);
        f.mManager->Update(true);
        // The same stack again, drawn with a listener between its layers.
        LayerManager& m = *f.mManager;
        Image before(w, h);
        before.CopyFrom(*m.GetCanvas()->GetImageConst());
        int calls = 0;
        m.AddDrawnOnCanvasCallback(
            [&](Canvas*, int, BoundingBox<int> const&, ImageOneFrame_PixelsIndicesIterator const*) { ++calls; });
        m.RedrawCanvas();
        ASSERT_GT(calls, 0);
        Image const* const after = m.GetCanvas()->GetImageConst();
        ASSERT_TRUE(std::equal(before.mpPixels, before.mpPixels + before.mCount, after->mpPixels))
            << "round " << round;
        if (round < 2) {
            ASSERT_TRUE(CanvasEqualsOracle(m)) << "round " << round;
        }
    }
}

} // namespace

#ifdef _OPENMP
namespace {

// A canvas of many bands whose rows are not a whole number of them: on
// teams of 1, 2, 3 and 8 the bands, the kept composite under the current
// layer, a box that starts and ends inside a band and the gray view give
// the bits of one thread mixing layer by layer.
TEST(Compositing, EveryTeamGivesTheBitsOfOneThreadLayerByLayer)
{
    int const threadsBefore = omp_get_max_threads();
    std::mt19937 rng(23);
    int const w = 257, h = 1901;
    ManagerFixture f(w, h);
    LayerManager& m = *f.mManager;
    ColorMixMode::Enum const modes[] = {ColorMixMode::NORMAL, ColorMixMode::MULTIPLY, ColorMixMode::OVERLAY,
                                        ColorMixMode::NORMAL, ColorMixMode::COLOR};
    for (ColorMixMode::Enum mode : modes) {
        LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
        fill_random_premultiplied(layer->mpImage, rng);
        layer->SetBlendingMode(mode);
        layer->SetOpacity(0.4f + 0.1f * float(rng() % 6u));
    }
    m.SetBackgroundColor(ColorA8(30, 60, 90, 200));
    m.Update(true);

    auto reference = [&] {
        omp_set_num_threads(1);
        LayerManager::SetLayerByLayerCompositing(true);
        m.RedrawCanvas();
        LayerManager::SetLayerByLayerCompositing(false);
        Image const* const canvas = m.GetCanvas()->GetImageConst();
        return std::vector<ColorA8>(canvas->mpPixels, canvas->mpPixels + canvas->mCount);
    };
    auto same = [&](std::vector<ColorA8> const& expected) {
        Image const* const canvas = m.GetCanvas()->GetImageConst();
        for (int i = 0; i < canvas->mCount; ++i)
            if (canvas->mpPixels[i] != expected[std::size_t(i)])
                return ::testing::AssertionFailure() << "pixel (" << i % w << ", " << i / w << ")";
        return ::testing::AssertionSuccess();
    };

    std::vector<ColorA8> const plain = reference();
    for (int n : {1, 2, 3, 8}) {
        omp_set_num_threads(n);
        m.SelectLayerAt(0, false);
        m.RedrawCanvas();
        EXPECT_TRUE(same(plain)) << "bands, " << n << " threads";
        // The middle layer current: the layers under it come from the kept
        // composite, built on this team.
        m.SelectLayerAt(2, false);
        m.RedrawCanvas();
        EXPECT_TRUE(same(plain)) << "kept composite, " << n << " threads";
        m.DrawLayersOnCanvas(BoundingBox<int>(3, 45, 250, 1890), nullptr);
        EXPECT_TRUE(same(plain)) << "a box over the kept composite, " << n << " threads";
    }

    m.SetIsGrayscaleView(true);
    std::vector<ColorA8> const gray = reference();
    for (int n : {1, 2, 3, 8}) {
        omp_set_num_threads(n);
        m.RedrawCanvas();
        EXPECT_TRUE(same(gray)) << "gray view, " << n << " threads";
    }
    omp_set_num_threads(threadsBefore);
}

} // namespace
#endif
