#include "layers_test_support.h"

#include "common/painter/images/transparent_tiles.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How much of a layer is painted.
enum Coverage
{
    EMPTY,
    // A few short strokes, the rest transparent.
    STROKES,
    // Whole tiles transparent, the others random.
    PATCHY,
    FULL,
    COVERAGE_COUNT
};

// Random premultiplied pixels, a quarter transparent.
ColorA8 random_pixel(std::mt19937& rng)
{
    int const a = rng() % 4u == 0 ? 0 : int(rng() % 256u);
    std::uniform_int_distribution<int> channel(0, a);
    return ColorA8(channel(rng), channel(rng), channel(rng), a);
}

// Transparent, sometimes with colour bytes left in it: no mode mixes those.
ColorA8 transparent_pixel(std::mt19937& rng)
{
    return rng() % 3u == 0 ? ColorA8(rng() % 256u, rng() % 256u, rng() % 256u, 0) : ColorA8();
}

void paint_coverage(Image* image, Coverage coverage, std::mt19937& rng)
{
    int const w = image->mWidth, h = image->mHeight;
    for (int i = 0; i < image->mCount; ++i)
        image->mpPixels[i] = coverage == FULL ? random_pixel(rng) : transparent_pixel(rng);
    if (coverage == STROKES) {
        for (int stroke = 0; stroke < 3; ++stroke) {
            int const x = int(rng() % unsigned(w)), y = int(rng() % unsigned(h));
            for (int j = y; j < std::min(h, y + 3); ++j)
                for (int i = x; i < std::min(w, x + 40); ++i)
                    image->mpPixels[j * w + i] = random_pixel(rng);
        }
    } else if (coverage == PATCHY) {
        int const tw = TransparentTiles::kColumns, th = TransparentTiles::kRows;
        for (int ty = 0; ty * th < h; ++ty)
            for (int tx = 0; tx * tw < w; ++tx)
                if (rng() % 2u == 0)
                    for (int j = ty * th; j < std::min(h, ty * th + th); ++j)
                        for (int i = tx * tw; i < std::min(w, tx * tw + tw); ++i)
                            image->mpPixels[j * w + i] = random_pixel(rng);
    }
}

// One manager skips the transparent tiles, its twin mixes every layer whole.
struct Twins : ManagerTwins
{
    Twins(int width, int height)
        : ManagerTwins(width, height, "skipping", "mixed whole")
    {
        whole.mManager->SetTransparentTileSkipping(false);
    }

    ManagerFixture& skipping = first;
    ManagerFixture& whole = second;
};

enum Edit
{
    // Reported paint on a layer, over tiles it may have had transparent.
    PAINT,
    // A box made transparent, reported.
    ERASE,
    UNREPORTED_PAINT_THEN_FULL_REDRAW,
    VISIBILITY,
    OPACITY,
    SELECT,
    // Out of the stack, painted unreported, and back in.
    REMOVE_PAINT_ADD_BACK,
    SAMPLE_FACTOR,
    EDIT_COUNT
};

// Random stacks of empty, stroked, patchy and full layers, hidden ones
// among them, every mode in turn, each under random edits: the canvas of a
// manager that skips transparent tiles equals its twin's, which mixes every
// layer whole, after every pass, and both equal the per-pixel oracle.
TEST(CompositingTransparentTiles, SparseStacksGiveTheWholeMixAndTheOracleUnderEdits)
{
    std::array<int, ColorMixMode::COUNT> modes{};
    std::array<int, EDIT_COUNT> edits{};
    int modeTurn = 0;
    for (unsigned stack = 0; stack < 6; ++stack) {
        // Several bands and tile columns; widths apart from the tile width.
        int const width = stack % 3 == 0 ? 700 : stack % 3 == 1 ? 257 : 130;
        int const height = stack % 3 == 0 ? 97 : stack % 3 == 1 ? 53 : 41;
        Twins twins(width, height);
        std::mt19937 build(50 + stack);
        int const count = 4 + int(build() % 6u);
        for (int i = 0; i < count; ++i) {
            unsigned const seed = build();
            auto const coverage = Coverage(build() % COVERAGE_COUNT);
            auto const mode = ColorMixMode::Enum(modeTurn++ % ColorMixMode::COUNT);
            ++modes[mode];
            unsigned const look = build();
            twins.ForBoth([&](LayerManager& m) {
                LayerBitmap* const layer = m.AddNewLayerBitmap(ColorA8());
                std::mt19937 rng(seed);
                paint_coverage(layer->mpImage, coverage, rng);
                layer->UpdateAll();
                layer->SetBlendingMode(mode);
                layer->SetOpacity(look % 3u == 0 ? 1.0f : float(look % 1000u) / 1000.0f);
                layer->SetVisible(look % 5u != 0);
                layer->SetDoRender(look % 7u != 0);
            });
        }
        twins.ForBoth([&](LayerManager& m) {
            m.SetReversedOrder(stack % 2 == 0);
            m.SelectLayerAt(count / 2, true);
            m.SetBackgroundColor(ColorA8(200, 180, 160, stack % 2 ? 255 : 90));
            m.Update(true);
        });
        ASSERT_TRUE(twins.Same()) << "stack " << stack;
        ASSERT_TRUE(CanvasEqualsOracle(*twins.skipping.mManager)) << "stack " << stack;

        std::vector<std::unique_ptr<Layer>> removed;
        std::mt19937 rng(9 + stack);
        for (int step = 0; step < 40; ++step) {
            auto const edit = Edit(rng() % EDIT_COUNT);
            int const layers = twins.skipping.mManager->GetLayersCount();
            int const target = int(rng() % unsigned(layers));
            unsigned const seed = rng();
            unsigned const pick = rng();
            int const x0 = int(rng() % unsigned(width)), y0 = int(rng() % unsigned(height));
            BoundingBox<int> const box(x0, y0, std::min(width - 1, x0 + int(rng() % 90u)),
                                       std::min(height - 1, y0 + int(rng() % 30u)));
            auto paintBox = [&](LayerBitmap* layer) {
                std::mt19937 local(seed);
                Image* const image = layer->mpImage;
                for (int y = box.y0; y <= box.y1; ++y)
                    for (int x = box.x0; x <= box.x1; ++x)
                        image->mpPixels[y * image->mWidth + x] = random_pixel(local);
            };
            switch (edit) {
            case PAINT:
                twins.ForBoth([&](LayerManager& m) {
                    paintBox(bitmap_at(m, target));
                    bitmap_at(m, target)->UpdateRegion(box);
                });
                break;
            case ERASE:
                twins.ForBoth([&](LayerManager& m) {
                    bitmap_at(m, target)->mpImage->FillBBox(box, ColorA8());
                    bitmap_at(m, target)->UpdateRegion(box);
                });
                break;
            case UNREPORTED_PAINT_THEN_FULL_REDRAW:
                twins.ForBoth([&](LayerManager& m) {
                    paintBox(bitmap_at(m, target));
                    m.RequestFullRedraw();
                });
                break;
            case VISIBILITY:
                twins.ForBoth([&](LayerManager& m) { m.GetLayerAt(target)->SetVisible(pick % 3u != 0); });
                break;
            case OPACITY:
                twins.ForBoth([&](LayerManager& m) { m.GetLayerAt(target)->SetOpacity(float(pick % 5u) / 4.0f); });
                break;
            case SELECT:
                twins.ForBoth([&](LayerManager& m) { m.SelectLayerAt(target, true); });
                break;
            case REMOVE_PAINT_ADD_BACK:
                if (layers < 2 || target == twins.skipping.mManager->GetCurrentLayerIndex())
                    continue;
                twins.ForBoth([&](LayerManager& m) {
                    LayerBitmap* const layer = bitmap_at(m, target);
                    m.RemoveLayerAt(target);
                    m.Update(true);
                    paintBox(layer);
                    // On top (or at the bottom, reversed), redrawn whole
                    // without a full-redraw request.
                    m.AddLayer(layer, -1);
                    m.AddRedrawBox(BoundingBox<int>(0, 0, width - 1, height - 1));
                });
                break;
            case SAMPLE_FACTOR:
                twins.ForBoth([&](LayerManager& m) { m.SetSampleFactor(pick % 2u ? 2.0f : 1.0f); });
                break;
            case EDIT_COUNT:
                break;
            }
            ++edits[edit];
            twins.ForBoth([&](LayerManager& m) { m.Update(true); });
            ASSERT_TRUE(twins.Same()) << "stack " << stack << ", step " << step << ", edit " << edit;
            twins.ForBoth([&](LayerManager& m) { m.DrawLayersOnCanvas(box, nullptr); });
            ASSERT_TRUE(twins.Same()) << "stack " << stack << ", step " << step << ", edit " << edit << ", box pass";
        }
        // The oracle reads the layer pixel of the canvas pixel itself.
        twins.skipping.mManager->SetSampleFactor(1.0f);
        twins.skipping.mManager->Update(true);
        ASSERT_TRUE(CanvasEqualsOracle(*twins.skipping.mManager)) << "stack " << stack;
    }
    for (int mode = 0; mode < ColorMixMode::COUNT; ++mode)
        EXPECT_GT(modes[std::size_t(mode)], 0) << "mode " << mode << " was not tried";
    for (int edit = 0; edit < EDIT_COUNT; ++edit)
        EXPECT_GT(edits[std::size_t(edit)], 3) << "edit " << edit << " was hardly tried";
}

// The tiles are really left out: a write nobody reports, into a tile
// learned transparent, stays unseen by a pass over it until a full-redraw
// request, after which nothing learned is trusted.
TEST(CompositingTransparentTiles, UnreportedWritesShowAfterAFullRedrawRequest)
{
    ManagerFixture f(300, 40);
    LayerManager& m = *f.mManager;
    m.AddNewLayerBitmap(ColorA8(0, 0, 255, 255));
    LayerBitmap* const top = m.AddNewLayerBitmap(ColorA8());
    m.SelectLayer(top->GetId(), true);
    m.RequestFullRedraw();
    m.Update(true);
    ColorA8 const blue = pixel(m.GetCanvas()->GetImageConst(), 150, 20);
    top->mpImage->mpPixels[20 * 300 + 150] = ColorA8(0, 128, 0, 128);
    m.DrawLayersOnCanvas(BoundingBox<int>(140, 15, 160, 25), nullptr);
    EXPECT_EQ(pixel(m.GetCanvas()->GetImageConst(), 150, 20), blue);
    m.RequestFullRedraw();
    m.Update(true);
    EXPECT_TRUE(CanvasEqualsOracle(m));
    EXPECT_NE(pixel(m.GetCanvas()->GetImageConst(), 150, 20), blue);
}

} // namespace
