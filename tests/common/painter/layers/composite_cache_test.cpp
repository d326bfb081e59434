#include "layers_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string const kKeptStatistic = "timer_DrawLayersOnCanvas_over_kept";

// One manager keeps the composite below the current layer, its twin mixes
// every layer in every pass.
struct Twins : ManagerTwins
{
    Twins(int width, int height)
        : ManagerTwins(width, height, "over the kept composite", "mixed whole")
    {
        full.mManager->SetCompositeCacheEnabled(false);
    }

    int KeptPasses() const { return kept.mManager->GetStatistics().Get(kKeptStatistic).mCount; }

    ManagerFixture& kept = first;
    ManagerFixture& full = second;
};

// Random pixels over a box of the layer's picture, the same for a seed.
void paint(LayerBitmap* layer, BoundingBox<int> const& box, unsigned seed, bool report)
{
    std::mt19937 rng(seed);
    Image* const image = layer->mpImage;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            int const a = rng() % 4u == 0 ? 0 : int(rng() % 256u);
            std::uniform_int_distribution<int> channel(0, a);
            image->mpPixels[std::ptrdiff_t(y) * image->mWidth + x] = ColorA8(channel(rng), channel(rng), channel(rng), a);
        }
    }
    if (report)
        layer->UpdateRegion(box);
}

BoundingBox<int> random_box(std::mt19937& rng, int width, int height)
{
    int const x0 = int(rng() % unsigned(width));
    int const y0 = int(rng() % unsigned(height));
    return BoundingBox<int>(x0, y0, std::min(width - 1, x0 + int(rng() % 90u)),
                            std::min(height - 1, y0 + int(rng() % 40u)));
}

enum Edit
{
    PAINT_CURRENT,
    PAINT_BELOW,
    PAINT_ABOVE,
    UNREPORTED_BELOW_THEN_FULL_REDRAW,
    VISIBILITY,
    OPACITY,
    BLEND_MODE,
    RENDER_SWITCH,
    MOVE,
    ADD,
    REMOVE,
    SELECT,
    BACKGROUND,
    SAMPLE_FACTOR,
    EDIT_COUNT
};

// Random stacks of mixed modes under random edits of every kind, each
// followed by the pass it asks for and a pass over a random box: the canvas
// over the kept composite equals the one mixed whole, bit for bit, after
// every edit.
TEST(CompositeCache, KeptCompositeEqualsTheFullCompositeUnderRandomEdits)
{
    std::array<int, EDIT_COUNT> done{};
    for (unsigned stack = 0; stack < 4; ++stack) {
        int const width = stack % 2 ? 300 : 257;
        int const height = stack % 2 ? 37 : 53;
        Twins twins(width, height);
        std::mt19937 build(100 + stack);
        int const count = 3 + int(build() % 5u);
        std::vector<unsigned> seeds;
        for (int i = 0; i < count; ++i) {
            unsigned const seed = build();
            auto const mode = ColorMixMode::Enum(build() % ColorMixMode::COUNT);
            float const opacity = build() % 3u == 0 ? 1.0f : float(build() % 1000u) / 1000.0f;
            twins.ForBoth([&](LayerManager& m) {
                LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
                paint(layer, BoundingBox<int>(0, 0, width - 1, height - 1), seed, true);
                layer->SetBlendingMode(mode);
                layer->SetOpacity(opacity);
            });
        }
        bool const reversed = stack % 2 == 0;
        twins.ForBoth([&](LayerManager& m) {
            m.SetReversedOrder(reversed);
            m.SelectLayerAt(count / 2, true);
            m.SetBackgroundColor(ColorA8(200, 180, 160, 255));
            m.Update(true);
        });
        ASSERT_TRUE(twins.Same());

        std::vector<std::unique_ptr<Layer>> removed;
        std::mt19937 rng(7 + stack);
        for (int step = 0; step < 60; ++step) {
            auto const edit = Edit(rng() % EDIT_COUNT);
            int const layers = twins.kept.mManager->GetLayersCount();
            int const current = twins.kept.mManager->GetCurrentLayerIndex();
            // Positions below and above the current one in drawing order:
            // reversed, the last position is drawn first.
            int const down = reversed ? 1 : -1;
            int const below = current + down >= 0 && current + down < layers ? current + down : -1;
            int const above = current - down >= 0 && current - down < layers ? current - down : -1;
            Image const* const canvas = twins.kept.mManager->GetCanvas()->GetImageConst();
            BoundingBox<int> const box = random_box(rng, canvas->mWidth, canvas->mHeight);
            unsigned const seed = rng();
            int const target = int(rng() % unsigned(layers));
            int const other = int(rng() % unsigned(layers));
            unsigned const pick = rng();
            switch (edit) {
            case PAINT_CURRENT:
                twins.ForBoth([&](LayerManager& m) { paint(bitmap_at(m, current), box, seed, true); });
                break;
            case PAINT_BELOW:
            case PAINT_ABOVE: {
                int const position = edit == PAINT_BELOW ? below : above;
                if (position < 0)
                    continue;
                twins.ForBoth([&](LayerManager& m) { paint(bitmap_at(m, position), box, seed, true); });
                break;
            }
            case UNREPORTED_BELOW_THEN_FULL_REDRAW:
                if (below < 0)
                    continue;
                twins.ForBoth([&](LayerManager& m) {
                    paint(bitmap_at(m, below), box, seed, false);
                    m.RequestFullRedraw();
                });
                break;
            case VISIBILITY:
                twins.ForBoth([&](LayerManager& m) { m.GetLayerAt(target)->SetVisible(pick % 3u != 0); });
                break;
            case OPACITY:
                twins.ForBoth([&](LayerManager& m) { m.GetLayerAt(target)->SetOpacity(float(pick % 5u) / 4.0f); });
                break;
            case BLEND_MODE:
                twins.ForBoth([&](LayerManager& m) {
                    m.GetLayerAt(target)->SetBlendingMode(ColorMixMode::Enum(pick % ColorMixMode::COUNT));
                });
                break;
            case RENDER_SWITCH:
                twins.ForBoth([&](LayerManager& m) { m.GetLayerAt(target)->SetDoRender(pick % 3u != 0); });
                break;
            case MOVE:
                twins.ForBoth([&](LayerManager& m) { m.MoveLayer(target, other); });
                break;
            case ADD:
                twins.ForBoth([&](LayerManager& m) {
                    LayerBitmap* const layer = m.CreateNewLayerBitmap(ColorA8());
                    paint(layer, BoundingBox<int>(0, 0, width - 1, height - 1), seed, true);
                    layer->SetBlendingMode(ColorMixMode::Enum(pick % ColorMixMode::COUNT));
                    m.AddLayer(layer, target);
                });
                break;
            case REMOVE:
                if (layers < 2 || target == current)
                    continue;
                twins.ForBoth([&](LayerManager& m) {
                    removed.emplace_back(m.GetLayerAt(target));
                    m.RemoveLayerAt(target);
                    m.RequestFullRedraw();
                });
                break;
            case SELECT:
                twins.ForBoth([&](LayerManager& m) { m.SelectLayerAt(target, true); });
                break;
            case BACKGROUND:
                twins.ForBoth([&](LayerManager& m) {
                    m.SetBackgroundColor(ColorA8(pick % 256u, (pick >> 8) % 256u, (pick >> 16) % 256u, 128 + pick % 128u));
                    m.RequestFullRedraw();
                });
                break;
            case SAMPLE_FACTOR:
                twins.ForBoth([&](LayerManager& m) { m.SetSampleFactor(pick % 2u ? 2.0f : 1.0f); });
                break;
            case EDIT_COUNT:
                break;
            }
            ++done[edit];
            twins.ForBoth([&](LayerManager& m) { m.Update(true); });
            ASSERT_TRUE(twins.Same()) << "stack " << stack << ", step " << step << ", edit " << edit;
            twins.ForBoth([&](LayerManager& m) { m.DrawLayersOnCanvas(box, nullptr); });
            ASSERT_TRUE(twins.Same()) << "stack " << stack << ", step " << step << ", edit " << edit << ", box pass";
        }
        EXPECT_GT(twins.KeptPasses(), 30) << "stack " << stack << ": the kept composite was hardly used";
        EXPECT_EQ(twins.full.mManager->GetStatistics().Get(kKeptStatistic).mCount, 0);
    }
    for (int edit = 0; edit < EDIT_COUNT; ++edit)
        EXPECT_GT(done[std::size_t(edit)], 3) << "edit " << edit << " was hardly tried";
}

// Painting a stroke of small boxes on the current layer, then changing a
// layer below in a box the stroke crossed: the redraw shows the change.
TEST(CompositeCache, ChangeBelowThePaintedLayerIsNotHiddenByTheKeptComposite)
{
    ManagerFixture f(200, 60);
    LayerManager& m = *f.mManager;
    LayerBitmap* const bottom = m.AddNewLayerBitmap(ColorA8(0, 0, 255, 255));
    LayerBitmap* const top = m.AddNewLayerBitmap(ColorA8());
    m.SelectLayer(top->GetId(), true);
    m.Update(true);
    for (int x = 0; x < 180; x += 10) {
        paint(top, BoundingBox<int>(x, 20, x + 15, 35), unsigned(x), true);
        m.Update(true);
    }
    EXPECT_GE(m.GetStatistics().Get(kKeptStatistic).mCount, 18);
    bottom->mpImage->FillBBox(BoundingBox<int>(50, 0, 60, 59), ColorA8(0, 255, 0, 255));
    bottom->UpdateRegion(BoundingBox<int>(50, 0, 60, 59));
    m.Update(true);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(pixel(m.GetCanvas()->GetImageConst(), x, y), m.GetMixedColorAtOverBackground(x, y, -1, nullptr))
                << x << ", " << y;
}

// Listeners that say they draw nothing are skipped, and the pass goes over
// the kept composite; busy ones are called between the layers as before.
TEST(CompositeCache, IdleDrawnOnCanvasListenersAreSkipped)
{
    ManagerFixture f(40, 20);
    LayerManager& m = *f.mManager;
    std::mt19937 rng(3);
    for (int i = 0; i < 3; ++i)
        fill_random_premultiplied(m.AddNewLayerBitmap(ColorA8())->mpImage, rng);
    m.SelectLayerAt(2, true);
    int calls = 0;
    bool idle = true;
    m.AddDrawnOnCanvasCallback([&](Canvas*, int, BoundingBox<int> const&, ImageOneFrame_PixelsIndicesIterator const*) {
        ++calls;
    });
    m.SetDrawnOnCanvasIdleCheck([&] { return idle; });
    m.RequestFullRedraw();
    m.Update(true);
    m.DrawLayersOnCanvas(BoundingBox<int>(3, 3, 20, 10), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m.GetStatistics().Get(kKeptStatistic).mCount, 2);
    idle = false;
    m.DrawLayersOnCanvas(BoundingBox<int>(3, 3, 20, 10), nullptr);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(m.GetStatistics().Get(kKeptStatistic).mCount, 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(pixel(m.GetCanvas()->GetImageConst(), x, y), m.GetMixedColorAtOverBackground(x, y, -1, nullptr));
}

// A thread that paints passes over the kept composite while another asks
// for whole redraws and changes the background: the end is the oracle.
TEST(CompositeCache, TwoThreadsOverTheKeptCompositeEndWithTheOracle)
{
    ManagerFixture f(300, 40);
    LayerManager& m = *f.mManager;
    std::mt19937 rng(17);
    for (int i = 0; i < 4; ++i) {
        LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
        fill_random_premultiplied(layer->mpImage, rng);
        layer->SetBlendingMode(ColorMixMode::Enum(rng() % ColorMixMode::COUNT));
    }
    m.SelectLayerAt(3, true);
    m.Update(true);
    std::atomic<bool> go{false};
    std::thread painter([&] {
        std::mt19937 local(1);
        while (!go) {
        }
        for (int pass = 0; pass < 150; ++pass)
            m.DrawLayersOnCanvas(random_box(local, 300, 40), nullptr);
    });
    std::thread other([&] {
        std::mt19937 local(2);
        while (!go) {
        }
        for (int pass = 0; pass < 40; ++pass) {
            m.SetBackgroundColor(ColorA8(local() % 256u, local() % 256u, local() % 256u, 255));
            m.RedrawCanvas();
        }
    });
    go = true;
    painter.join();
    other.join();
    m.RedrawCanvas();
    EXPECT_GT(m.GetStatistics().Get(kKeptStatistic).mCount, 100);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(pixel(m.GetCanvas()->GetImageConst(), x, y), m.GetMixedColorAtOverBackground(x, y, -1, nullptr));
}

} // namespace
