#include "undo/action_brush_stroke_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layers_test_support.h"
#include "parameters/singleton.h"
#include "undo/actions.h"
#include "undo/memory_manager.h"

namespace {

using Bytes = std::vector<unsigned char>;

ActionBrushStrokeBitmap_Snapshot& snapshot() { return Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance(); }

// A canvas with bitmap layers; the snapshot holds the first one.
struct BitmapArtwork
{
    BitmapArtwork(int width, int height)
        : fixture(width, height)
    {
        first = fixture.mManager->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        second = fixture.mManager->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
        Select(first);
    }

    LayerManager* Manager() { return fixture.mManager.get(); }
    void Select(LayerBitmap* layer)
    {
        fixture.mManager->SelectLayer(layer->GetId(), true);
        snapshot().CopyFrom(layer->mpImage);
    }
    Bytes Pixels(LayerBitmap* layer) const
    {
        auto const* p = reinterpret_cast<unsigned char const*>(layer->mpImage->mpPixels);
        return Bytes(p, p + layer->mpImage->mCount * 4);
    }
    std::unique_ptr<ActionBrushStrokeBitmap> Record(LayerBitmap* layer, BoundingBox<int> box, int kind = 0,
                                                    std::vector<ColorA8> const& colors = {})
    {
        auto action = std::make_unique<ActionBrushStrokeBitmap>(layer->GetId(), Manager(), kind, colors);
        action->AddBBox(box);
        action->Finish();
        return action;
    }

    ManagerFixture fixture;
    LayerBitmap* first;
    LayerBitmap* second;
};

TEST(ActionBrushStrokeBitmap, FixtureAGivesTheExactPlainBytes)
{
    BitmapArtwork art(3, 1);
    art.first->mpImage->mpPixels[1] = ColorA8(10, 0, 0, 0); // byte 0 of pixel 1 is 10
    auto action = art.Record(art.first, BoundingBox<int>(0, 0, 2, 0));
    EXPECT_TRUE(action->mIsPlain);
    EXPECT_EQ(action->mSigns, (Bytes{0xF7, 0xF0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(action->mMagnitudes, (Bytes{0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(action->mRuns.empty());
    EXPECT_TRUE(action->IsValid());
}

TEST(ActionBrushStrokeBitmap, FixtureBGivesTheExactRunBytes)
{
    BitmapArtwork art(10, 1);
    Bytes const before = art.Pixels(art.first);
    auto action = art.Record(art.first, BoundingBox<int>(0, 0, 9, 0));
    EXPECT_FALSE(action->mIsPlain);
    EXPECT_EQ(action->mRuns, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 10}));
    EXPECT_EQ(action->mSigns, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(action->mMagnitudes.empty());
    EXPECT_TRUE(action->IsValid());
    action->Undo();
    EXPECT_EQ(art.Pixels(art.first), before);
    action->Redo();
    EXPECT_EQ(art.Pixels(art.first), before);
}

TEST(ActionBrushStrokeBitmap, PlainOrRunsByTheRawSize)
{
    struct Row
    {
        int pixels;
        bool plain;
    };
    for (Row const row : {Row{1, true}, Row{2, true}, Row{3, false}}) {
        BitmapArtwork art(row.pixels, 1);
        auto action = art.Record(art.first, BoundingBox<int>(0, 0, row.pixels - 1, 0));
        EXPECT_EQ(action->mIsPlain, row.plain) << row.pixels;
    }
}

TEST(ActionBrushStrokeBitmap, EmptyBoxRecordsNothingAndNeverReachesTheHistory)
{
    BitmapArtwork art(4, 4);
    auto action = std::make_unique<ActionBrushStrokeBitmap>(art.first->GetId(), art.Manager(), 0,
                                                            std::vector<ColorA8>());
    action->AddBBox(BoundingBox<int>());
    action->Finish();
    EXPECT_FALSE(action->IsValid());
    Actions actions;
    EXPECT_FALSE(actions.Add(action.release()));
    EXPECT_EQ(actions.GetCount(), 0);
}

TEST(ActionBrushStrokeBitmap, RandomChangesUndoAndRedoBitExact)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        int const w = 1 + int(rng() % 37), h = 1 + int(rng() % 23);
        BitmapArtwork art(w, h);
        auto* px = reinterpret_cast<unsigned char*>(art.first->mpImage->mpPixels);
        for (int i = 0; i < w * h * 4; ++i)
            px[i] = static_cast<unsigned char>(rng());
        art.Select(art.first);
        Bytes const before = art.Pixels(art.first);
        // A random box, the whole canvas now and then.
        int x0 = int(rng() % w), y0 = int(rng() % h);
        int x1 = x0 + int(rng() % (w - x0)), y1 = y0 + int(rng() % (h - y0));
        if (round % 5 == 0) {
            x0 = y0 = 0;
            x1 = w - 1;
            y1 = h - 1;
        }
        bool const sparse = round % 2 == 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!sparse || rng() % 7 == 0)
                    for (int c = 0; c < 4; ++c)
                        px[(y * w + x) * 4 + c] = static_cast<unsigned char>(rng());
        Bytes const after = art.Pixels(art.first);
        auto action = art.Record(art.first, BoundingBox<int>(x0, y0, x1, y1));
        action->Undo();
        ASSERT_EQ(art.Pixels(art.first), before) << round;
        EXPECT_EQ(std::memcmp(snapshot().mImage.mpPixels, art.first->mpImage->mpPixels, std::size_t(w * h * 4)), 0);
        action->Redo();
        ASSERT_EQ(art.Pixels(art.first), after) << round;
        EXPECT_EQ(art.Manager()->GetCurrentLayerId(), art.first->GetId());
    }
}

TEST(ActionBrushStrokeBitmap, ChannelsCrossingEachOtherRestoreExactly)
{
    BitmapArtwork art(5, 1);
    art.first->mpImage->mpPixels[4] = ColorA8(250, 5, 0, 255);
    art.Select(art.first);
    Bytes const before = art.Pixels(art.first);
    art.first->mpImage->mpPixels[4] = ColorA8(5, 250, 0, 255);
    auto action = art.Record(art.first, BoundingBox<int>(0, 0, 4, 0));
    // Odd N: 10 sign bytes, the last pixel's bits in the high nibble of byte 2.
    ASSERT_EQ(action->mSigns.size(), 10u);
    EXPECT_EQ(action->mSigns[2] & 0x0F, 0);
    action->Undo();
    EXPECT_EQ(art.Pixels(art.first), before);
}

// Merging keeps only the older record, so a newer change may merge only when
// it changed nothing.
TEST(ActionBrushStrokeBitmap, BitmapMergeDropsNoChangeOfTheNewerStep)
{
    BitmapArtwork art(4, 4);
    for (LayerBitmap* layer : {art.first, art.second})
        layer->mpImage->Fill(ColorA8(9, 9, 9, 9));
    Actions actions;
    BoundingBox<int> const all(0, 0, 3, 3);

    // Clear A, then clear B: two steps, each undoable.
    art.Select(art.first);
    art.first->mpImage->Fill(ColorA8(0, 0, 0, 0));
    EXPECT_TRUE(actions.Add(art.Record(art.first, all, 1).release()));
    art.Select(art.second);
    art.second->mpImage->Fill(ColorA8(0, 0, 0, 0));
    EXPECT_TRUE(actions.Add(art.Record(art.second, all, 1).release()));
    EXPECT_EQ(actions.GetCount(), 2);
    // A second clear of the cleared layer B changes nothing: it merges.
    art.Select(art.second);
    EXPECT_TRUE(actions.Add(art.Record(art.second, all, 1).release()));
    EXPECT_EQ(actions.GetCount(), 2);
    actions.Undo();
    EXPECT_EQ(art.second->mpImage->mpPixels[5], ColorA8(9, 9, 9, 9));
    actions.Undo();
    EXPECT_EQ(art.first->mpImage->mpPixels[5], ColorA8(9, 9, 9, 9));

    // Two fills with the same colours that both change pixels stay two steps.
    BitmapArtwork fills(4, 1);
    Actions history;
    std::vector<ColorA8> const red{ColorA8(0, 0, 255, 255)};
    fills.first->mpImage->mpPixels[0] = ColorA8(0, 0, 255, 255);
    EXPECT_TRUE(history.Add(fills.Record(fills.first, BoundingBox<int>(0, 0, 3, 0), 2, red).release()));
    fills.Select(fills.first);
    fills.first->mpImage->mpPixels[3] = ColorA8(0, 0, 255, 255);
    EXPECT_TRUE(history.Add(fills.Record(fills.first, BoundingBox<int>(0, 0, 3, 0), 2, red).release()));
    EXPECT_EQ(history.GetCount(), 2);
}

TEST(ActionBrushStrokeBitmap, MemoryTrimmingDropsTheOldestSteps)
{
    BitmapArtwork art(8, 8);
    Actions actions;
    MemoryManager::GetInstance()->mpActions = &actions;
    std::vector<Bytes> states{art.Pixels(art.first)};
    for (int i = 0; i < 10; ++i) {
        art.first->mpImage->mpPixels[(i / 8) * 8 + i % 8] = ColorA8(1, 2, 3, static_cast<unsigned char>(10 + i));
        auto action = art.Record(art.first, BoundingBox<int>(i % 8, i / 8, i % 8, i / 8));
        ASSERT_TRUE(action->IsValid()) << i;
        ASSERT_TRUE(actions.Add(action.release())) << i;
        art.Select(art.first);
        states.push_back(art.Pixels(art.first));
    }
    EXPECT_EQ(actions.GetCount(), 10);
    EXPECT_TRUE(MemoryManager::GetInstance()->FreeMemory());
    int const kept = actions.GetCount();
    EXPECT_LT(kept, 10);
    // The newest steps still undo exactly; the oldest are gone.
    for (int i = 0; i < kept; ++i)
        actions.Undo();
    EXPECT_EQ(art.Pixels(art.first), states[std::size_t(10 - kept)]);
    EXPECT_FALSE(actions.CanUndo());
    MemoryManager::GetInstance()->mpActions = nullptr;
}

} // namespace
