#include <gtest/gtest.h>

#include "fluid_undo_support.h"

using L = FluidEngine_LayerType;

namespace {

PlaneRecord all_planes(UndoArtwork& art)
{
    return capture(art.Engine(), grid_of(art.Engine()));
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

// Runs with either engine installed from the start and after a switch either way.
class ActionBrushStrokeFluidTempOnEngine : public ::testing::TestWithParam<UndoEngine>
{
};

INSTANTIATE_TEST_SUITE_P(Engines, ActionBrushStrokeFluidTempOnEngine, ::testing::ValuesIn(kUndoEngines),
                         undo_engine_name);

// Expected boxes in the cells of each engine: the plain engine's canvas
// starts at (4, 4), the second engine's at (16, 1).
BoundingBox<int> per_engine(UndoArtwork const& art, BoundingBox<int> const& plain, BoundingBox<int> const& second)
{
    return art.Kind() == WetEngine::Plain ? plain : second;
}

} // namespace

TEST_P(ActionBrushStrokeFluidTempOnEngine, TouchBoxesNearTheCornerAndInTheMiddle)
{
    {
        UndoArtwork art(300, 300, GetParam());
        art.recorder.TakeTouchCopy(10.0f, 10.0f);
        ASSERT_NE(art.recorder.GetTouchCopy(), nullptr);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetBBox(),
                  per_engine(art, BoundingBox<int>(4, 4, 214, 214), BoundingBox<int>(16, 1, 226, 211)));
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayers().GetWidth(), 401);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayerId(), art.layer->GetId());
    }
    {
        UndoArtwork art(500, 500, GetParam());
        art.recorder.TakeTouchCopy(250.4f, 249.6f);
        BoundingBox<int> const box = art.recorder.GetTouchCopy()->GetBBox();
        EXPECT_EQ(box, per_engine(art, BoundingBox<int>(54, 54, 454, 454), BoundingBox<int>(66, 51, 466, 451)));
        EXPECT_EQ(box.Width(), 401);
        EXPECT_EQ(box.Height(), 401);

        // A second press reuses the record.
        void const* plane = art.recorder.GetTouchCopy()->GetLayers().Plane(L::LayerMidA);
        art.recorder.TakeTouchCopy(300.0f, 300.0f);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetLayers().Plane(L::LayerMidA), plane);
        EXPECT_EQ(art.recorder.GetTouchCopy()->GetBBox(),
                  per_engine(art, BoundingBox<int>(104, 104, 504, 504), BoundingBox<int>(116, 101, 516, 501)));
    }
}

TEST_P(ActionBrushStrokeFluidTempOnEngine, CancellingATouchStrokeRestoresTheBoxAndAddsNoStep)
{
    std::mt19937 rng(1);
    UndoArtwork art(420, 260, GetParam());
    scribble(art.Engine(), grid_of(art.Engine()), rng);
    art.recorder.UpdateOldSnapPix();
    art.Stroke(BoundingBox<int>(10, 10, 30, 30), rng);
    ASSERT_EQ(art.actions.GetCount(), 1);
    Action* const current = art.actions.GetCurrentAction();

    art.recorder.TakeTouchCopy(100.0f, 100.0f);
    BoundingBox<int> const box = art.recorder.GetTouchCopy()->GetBBox();
    // Canvas box (0, 0, 300, rows - 1): its bottom limited by the engine's rows.
    ASSERT_EQ(box, per_engine(art, BoundingBox<int>(4, 4, 304, 267), BoundingBox<int>(16, 1, 316, 261)));
    PlaneRecord const atPress = all_planes(art);

    art.recorder.StartStroke(true);
    scribble(art.Engine(), BoundingBox<int>(250, 50, 400, 120), rng);
    art.Engine().mProcessBBox = BoundingBox<int>(250, 50, 400, 120);
    art.recorder.AfterBrushStep(true);
    PlaneRecord const painted = all_planes(art);
    art.layer->mpImage->ResetUpdate();

    EXPECT_TRUE(art.recorder.CancelStroke());
    EXPECT_TRUE(inside_from(all_planes(art), atPress, painted, box));
    EXPECT_EQ(art.recorder.GetPendingAction(), nullptr);
    EXPECT_EQ(art.actions.GetCount(), 1);
    EXPECT_EQ(art.actions.GetCurrentAction(), current);
    // The restored cells are stepped and drawn again.
    EXPECT_EQ(art.Engine().GetUpdateBBox(),
              per_engine(art, BoundingBox<int>(4, 4, 304, 266), BoundingBox<int>(16, 1, 316, 260)));
    EXPECT_EQ(art.layer->mpImage->mUpdatedBBox, BoundingBox<int>(0, 0, 300, 259));
}

// A copy lives as long as the painter and used to be written back at any
// later cancel, over whatever had been painted since it was taken.
TEST_P(ActionBrushStrokeFluidTempOnEngine, AStaleLocalCopyIsNeverRestoredOverNewerPaint)
{
    std::mt19937 rng(2);
    UndoArtwork art(120, 90, GetParam());
    BoundingBox<int> const box = art.Cells(16, 16, 56, 56);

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
    scribble(art.Engine(), box, rng);
    PlaneRecord const mousePaint = all_planes(art);
    EXPECT_FALSE(art.recorder.CancelStroke());
    EXPECT_TRUE(all_planes(art) == mousePaint);
    // Its action stays pending and is committed as a step.
    EXPECT_NE(art.recorder.GetPendingAction(), nullptr);

    // A copy is good for one restore.
    art.Engine().mProcessBBox = box;
    art.recorder.AfterBrushStep(false);
    art.recorder.TakeTouchCopy(40.0f, 40.0f);
    art.recorder.StartStroke(true);
    EXPECT_TRUE(art.recorder.GetTouchCopy()->RestoreLayer());
    EXPECT_FALSE(art.recorder.GetTouchCopy()->RestoreLayer());
}

TEST_P(ActionBrushStrokeFluidTempOnEngine, ACopyWhoseLayerIsGoneIsNotWrittenIntoAnother)
{
    std::mt19937 rng(3);
    UndoArtwork art(60, 40, GetParam());
    LayerFluid* second = art.AddWetLayer();
    ActionBrushStrokeFluidTemp copy(art.manager.get(), art.fluid.get(), 401, 401);
    copy.SetBBox(BoundingBox<int>(0, 0, 30, 30));
    copy.CopyLayer(&art.Engine(), art.layer->GetId());
    ASSERT_TRUE(copy.IsValid());

    std::unique_ptr<Layer> removed(art.layer);
    art.manager->RemoveLayerById(art.layer->GetId());
    art.MakeCurrent(second);
    scribble(art.Engine(), grid_of(art.Engine()), rng);
    PlaneRecord const now = all_planes(art);
    EXPECT_FALSE(copy.RestoreLayer());
    EXPECT_TRUE(all_planes(art) == now);
}

TEST_P(ActionBrushStrokeFluidTempOnEngine, APreviousStrokeCommittedAtTheTouchPressStaysInTheCopy)
{
    std::mt19937 rng(4);
    UndoArtwork art(100, 80, GetParam());
    // A stroke still pending when the finger lands.
    art.recorder.StartStroke(false);
    scribble(art.Engine(), BoundingBox<int>(10, 10, 30, 30), rng);
    art.Engine().mProcessBBox = BoundingBox<int>(10, 10, 30, 30);
    art.recorder.AfterBrushStep(true);

    art.recorder.TakeTouchCopy(20.0f, 20.0f);
    PlaneRecord const atPress = all_planes(art);
    art.recorder.StartStroke(true);
    EXPECT_EQ(art.actions.GetCount(), 1);
    scribble(art.Engine(), BoundingBox<int>(12, 12, 40, 40), rng);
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

TEST_P(ActionBrushStrokeFluidTempOnEngine, ABoxLargerThanTheRecordIsCutToIt)
{
    UndoArtwork art(60, 40, GetParam());
    ActionBrushStrokeFluidTemp copy(art.manager.get(), art.fluid.get(), 10, 8);
    copy.SetBBox(BoundingBox<int>(0, 0, 50, 30));
    EXPECT_EQ(copy.GetBBox(), per_engine(art, BoundingBox<int>(4, 4, 13, 11), BoundingBox<int>(16, 1, 25, 8)));
    // An empty box copies nothing and cannot be restored.
    ActionBrushStrokeFluidTemp empty(art.manager.get(), art.fluid.get(), 10, 8);
    empty.CopyLayer(&art.Engine(), art.layer->GetId());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.RestoreLayer());
    EXPECT_EQ(empty.GetLayerId(), 0);
}
