#include <gtest/gtest.h>

#include "fluid_undo_support.h"

using L = FluidEngine_LayerType;

namespace {

PlaneRecord all_planes(UndoArtwork& art)
{
    return capture(*art.engine, grid_of(*art.engine));
}

// Whether every plane of every cell holds: inside box the value of a, outside that of b.
::testing::AssertionResult inside_from(PlaneRecord const& now, PlaneRecord const& a, PlaneRecord const& b,
                                       BoundingBox<int> const& box)
{
    int const w = now.box.Width();
    for (std::size_t p = 0; p < now.words.size(); ++p)
        for (std::size_t k = 0; k < now.words[p].size(); ++k) {
            int const x = int(k) % w, y = int(k) / w;
            std::uint32_t const expected = box.Contains(x, y) ? a.words[p][k] : b.words[p][k];
            if (now.words[p][k] != expected)
                return ::testing::AssertionFailure() << "plane " << p << " cell " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ActionBrushStrokeFluidTemp, TouchBoxesNearTheCornerAndInTheMiddle)
{
    {
        UndoArtwork art(300, 300);
        art.recorder.TakeTouchCopy(10.0f, 10.0f);
        ASSERT_NE(art.recorder.GetTouchCopy(), nullptr);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetBBox(), BoundingBox<int>(4, 4, 214, 214));
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayers().GetWidth(), 401);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayerId(), art.layer->GetId());
    }
    {
        UndoArtwork art(500, 500);
        art.recorder.TakeTouchCopy(250.4f, 249.6f);
        BoundingBox<int> const box = art.recorder.GetTouchCopy()->GetBBox();
        EXPECT_EQ(box, BoundingBox<int>(54, 54, 454, 454));
        EXPECT_EQ(box.Width(), 401);
        EXPECT_EQ(box.Height(), 401);

        // A second press reuses the record.
        void const* plane = art.recorder.GetTouchCopy()->GetLayers().Plane(L::LayerMidA);
        art.recorder.TakeTouchCopy(300.0f, 300.0f);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayers().Plane(L::LayerMidA), plane);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetBBox(), BoundingBox<int>(104, 104, 504, 504));
    }
}

TEST(ActionBrushStrokeFluidTemp, CancellingATouchStrokeRestoresTheBoxAndAddsNoStep)
{
    std::mt19937 rng(1);
    UndoArtwork art(420, 260);
    scribble(*art.engine, grid_of(*art.engine), rng);
    art.recorder.UpdateOldSnapPix();
    art.Stroke(BoundingBox<int>(10, 10, 30, 30), rng);
    ASSERT_EQ(art.actions.GetCount(), 1);
    Action* const current = art.actions.GetCurrentAction();

    art.recorder.TakeTouchCopy(100.0f, 100.0f);
    BoundingBox<int> const box = art.recorder.GetTouchCopy()->GetBBox();
    // Canvas box (0, 0, 300, 267): its bottom limited by the engine's rows.
    ASSERT_EQ(box, BoundingBox<int>(4, 4, 304, 267));
    PlaneRecord const atPress = all_planes(art);

    art.recorder.StartStroke(true);
    scribble(*art.engine, BoundingBox<int>(250, 50, 400, 120), rng);
    art.engine->mProcessBBox = BoundingBox<int>(250, 50, 400, 120);
    art.recorder.AfterBrushStep(true);
    PlaneRecord const painted = all_planes(art);
    art.layer->mpImage->ResetUpdate();

    EXPECT_TRUE(art.recorder.CancelStroke());
    EXPECT_TRUE(inside_from(all_planes(art), atPress, painted, box));
    EXPECT_EQ(art.recorder.GetPendingAction(), nullptr);
    EXPECT_EQ(art.actions.GetCount(), 1);
    EXPECT_EQ(art.actions.GetCurrentAction(), current);
    // The restored cells are stepped and drawn again.
    EXPECT_EQ(art.engine->GetUpdateBBox(), BoundingBox<int>(4, 4, 304, 266));
    EXPECT_EQ(art.layer->mpImage->mUpdatedBBox, BoundingBox<int>(0, 0, 300, 259));
}

// A copy lives as long as the painter and used to be written back at any
// later cancel, over whatever had been painted since it was taken.
TEST(ActionBrushStrokeFluidTemp, AStaleLocalCopyIsNeverRestoredOverNewerPaint)
{
    std::mt19937 rng(2);
    UndoArtwork art(120, 90);
    BoundingBox<int> const box(20, 20, 60, 60);

    // The touch stroke was committed; a cancel afterwards finds no stroke of its own.
    art.recorder.TakeTouchCopy(40.0f, 40.0f);
    art.Stroke(box, rng, true);
    PlaneRecord const committed = all_planes(art);
    EXPECT_FALSE(art.recorder.CancelStroke());
    EXPECT_TRUE(all_planes(art) == committed);

    // A mouse press takes no copy: cancelling its stroke keeps its paint.
    art.recorder.TakeTouchCopy(40.0f, 40.0f);
    art.Stroke(box, rng, true);
    art.recorder.StartStroke(false);
    scribble(*art.engine, box, rng);
    PlaneRecord const mousePaint = all_planes(art);
    EXPECT_FALSE(art.recorder.CancelStroke());
    EXPECT_TRUE(all_planes(art) == mousePaint);
    // Its action stays pending and is committed as a step.
    EXPECT_NE(art.recorder.GetPendingAction(), nullptr);

    // A copy is good for one restore.
    art.engine->mProcessBBox = box;
    art.recorder.AfterBrushStep(false);
    art.recorder.TakeTouchCopy(40.0f, 40.0f);
    art.recorder.StartStroke(true);
    EXPECT_TRUE(art.recorder.GetTouchCopy()->RestoreLayer());
    EXPECT_FALSE(art.recorder.GetTouchCopy()->RestoreLayer());
}

TEST(ActionBrushStrokeFluidTemp, ACopyWhoseLayerIsGoneIsNotWrittenIntoAnother)
{
    std::mt19937 rng(3);
    UndoArtwork art(60, 40);
    LayerFluid* second = art.AddWetLayer();
    ActionBrushStrokeFluidTemp copy(art.manager.get(), art.fluid.get(), 401, 401);
    copy.SetBBox(BoundingBox<int>(0, 0, 30, 30));
    copy.CopyLayer(art.engine.get(), art.layer->GetId());
    ASSERT_TRUE(copy.IsValid());

    std::unique_ptr<Layer> removed(art.layer);
    art.manager->RemoveLayerById(art.layer->GetId());
    art.MakeCurrent(second);
    scribble(*art.engine, grid_of(*art.engine), rng);
    PlaneRecord const now = all_planes(art);
    EXPECT_FALSE(copy.RestoreLayer());
    EXPECT_TRUE(all_planes(art) == now);
}

TEST(ActionBrushStrokeFluidTemp, APreviousStrokeCommittedAtTheTouchPressStaysInTheCopy)
{
    std::mt19937 rng(4);
    UndoArtwork art(100, 80);
    // A stroke still pending when the finger lands.
    art.recorder.StartStroke(false);
    scribble(*art.engine, BoundingBox<int>(10, 10, 30, 30), rng);
    art.engine->mProcessBBox = BoundingBox<int>(10, 10, 30, 30);
    art.recorder.AfterBrushStep(true);

    art.recorder.TakeTouchCopy(20.0f, 20.0f);
    PlaneRecord const atPress = all_planes(art);
    art.recorder.StartStroke(true);
    EXPECT_EQ(art.actions.GetCount(), 1);
    scribble(*art.engine, BoundingBox<int>(12, 12, 40, 40), rng);
    EXPECT_TRUE(art.recorder.CancelStroke());
    PlaneRecord const restored = all_planes(art);
    BoundingBox<int> const box = art.recorder.GetTouchCopy()->GetBBox();
    int const w = restored.box.Width();
    for (int p = 0; p < 13; ++p)
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x)
                ASSERT_EQ(restored.words[p][std::size_t(y) * w + x], atPress.words[p][std::size_t(y) * w + x]);
    EXPECT_EQ(art.actions.GetCount(), 1);
}

TEST(ActionBrushStrokeFluidTemp, ABoxLargerThanTheRecordIsCutToIt)
{
    UndoArtwork art(60, 40);
    ActionBrushStrokeFluidTemp copy(art.manager.get(), art.fluid.get(), 10, 8);
    copy.SetBBox(BoundingBox<int>(0, 0, 50, 30));
    EXPECT_EQ(copy.GetBBox(), BoundingBox<int>(4, 4, 13, 11));
    // An empty box copies nothing and cannot be restored.
    ActionBrushStrokeFluidTemp empty(art.manager.get(), art.fluid.get(), 10, 8);
    empty.CopyLayer(art.engine.get(), art.layer->GetId());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.RestoreLayer());
    EXPECT_EQ(empty.GetLayerId(), 0);
}
