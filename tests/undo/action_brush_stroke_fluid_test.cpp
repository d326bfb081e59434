#include <gtest/gtest.h>

#include <new>
#include <sstream>

#include "fluid_undo_support.h"
#include "message_capture.h"
#include "test_actions.h"

using L = FluidEngine_LayerType;

namespace {

// Planes 0 to 11 of every cell of the grid.
PlaneRecord state(UndoArtwork& art)
{
    return capture(*art.engine, grid_of(*art.engine), 12);
}

bool change_map_all(FluidEngine& engine, int value)
{
    FluidPlaneView const v = engine.Layer_GetView(L::LayerChangeMap, 0);
    for (int k = 0; k < engine.GetSize(); ++k)
        if (v.GetAsFloat(k) != float(value))
            return false;
    return true;
}

// Planes 0 to 11 of the snapshot against the engine, cell for cell.
bool snapshot_equals_engine(UndoArtwork& art)
{
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    FluidEngine& e = *art.engine;
    if (s.GetWidth() != e.GetStride() || s.GetHeight() != e.GetRows())
        return false;
    PlaneRecord const engine = state(art);
    for (int p = 0; p < 12; ++p)
        if (std::memcmp(engine.words[p].data(), s.Plane(p), engine.words[p].size() * 4) != 0)
            return false;
    return true;
}

} // namespace

TEST(ActionBrushStrokeFluid, BoxAndIdentity)
{
    UndoArtwork art(16, 12);
    ActionBrushStrokeFluid a(art.layer->GetId(), art.manager.get(), art.fluid.get(), ActionBrushStrokeFluid::CLEAR_LAYER);
    EXPECT_FALSE(a.IsValid());
    a.AddBBox(BoundingBox<int>());
    EXPECT_FALSE(a.IsValid());
    a.AddBBox(BoundingBox<int>(5, 6, 7, 8));
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetBBox(), BoundingBox<int>(5, 6, 7, 8));
    a.AddBBox(BoundingBox<int>(2, 7, 3, 20));
    EXPECT_EQ(a.GetBBox(), BoundingBox<int>(2, 6, 7, 20));
    a.AddBBox(BoundingBox<int>(9, 9, 8, 8));
    EXPECT_EQ(a.GetBBox(), BoundingBox<int>(2, 6, 7, 20));

    EXPECT_EQ(a.GetType(), 5);
    EXPECT_EQ(a.WorksOnLayerWithId(), -1);
    EXPECT_EQ(a.GetFluidActionType(), 1);
    ActionBrushStrokeFluid b(0, nullptr, nullptr, ActionBrushStrokeFluid::STROKE);
    EXPECT_FALSE(a.IsMergableWith(&b));
    std::ostringstream printed;
    a.Print(printed);
    EXPECT_EQ(printed.str(), "ACTION_BRUSH_STROKE_FLUID");
}

TEST(ActionBrushStrokeFluid, NothingChangedGivesAnInvalidActionTheStackDiscards)
{
    UndoArtwork art(16, 12);
    auto* a = new ActionBrushStrokeFluid(art.layer->GetId(), art.manager.get(), art.fluid.get(),
                                         ActionBrushStrokeFluid::STROKE);
    a->Finish();
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetLayers().GetWidth(), 0);
    EXPECT_EQ(a->GetLayers().GetHeight(), 0);
    EXPECT_FALSE(art.actions.Add(a));
    EXPECT_EQ(art.actions.GetCount(), 0);
}

TEST(ActionBrushStrokeFluid, UndoRedoUndoOverAPaintedBoxGivesTheRecordedStatesBitForBit)
{
    std::mt19937 rng(1);
    UndoArtwork art(20, 14);
    scribble(*art.engine, grid_of(*art.engine), rng);
    art.recorder.UpdateOldSnapPix();
    PlaneRecord const before = state(art);

    BoundingBox<int> const box(6, 5, 15, 11);
    art.Stroke(box, rng);
    ASSERT_EQ(art.actions.GetCount(), 1);
    auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetBBox(), box);
    EXPECT_EQ(action->GetLayers().GetWidth(), 10);
    EXPECT_EQ(action->GetLayers().GetHeight(), 7);
    PlaneRecord const after = state(art);
    ASSERT_FALSE(after == before);
    // The commit refreshed the snapshot over the box.
    EXPECT_TRUE(snapshot_equals_engine(art));

    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(art.actions.Undo(), nullptr);
        EXPECT_TRUE(state(art) == before) << "undo " << round;
        EXPECT_TRUE(change_map_all(*art.engine, 1));
        EXPECT_TRUE(art.engine->GetChangedBBox().IsEmpty());
        EXPECT_EQ(art.engine->GetUpdateBBox(), art.engine->GetBBox());
        EXPECT_TRUE(snapshot_equals_engine(art));
        // The scratch planes hold the velocity of the box.
        EXPECT_TRUE(capture(*art.engine, box, 1).words[0] ==
                    capture(*art.engine, box, 14).words[L::LayerTemp1]);

        if (round == 0) {
            ASSERT_NE(art.actions.Redo(), nullptr);
            EXPECT_TRUE(state(art) == after);
            EXPECT_TRUE(change_map_all(*art.engine, 1));
            EXPECT_TRUE(snapshot_equals_engine(art));
        }
    }
}

TEST(ActionBrushStrokeFluid, UndoMarksTheLayerPixelsOfTheBox)
{
    std::mt19937 rng(2);
    UndoArtwork art(20, 14);
    art.Stroke(BoundingBox<int>(2, 3, 9, 9), rng);
    art.layer->mpImage->ResetUpdate();
    ASSERT_NE(art.actions.Undo(), nullptr);
    EXPECT_EQ(art.layer->mpImage->mUpdatedBBox, BoundingBox<int>(0, 0, 5, 5));
}

TEST(ActionBrushStrokeFluid, WideningKeepsTheRecordInsideAndTakesTheSnapshotOutside)
{
    std::mt19937 rng(3);
    UndoArtwork art(24, 18);
    scribble(*art.engine, grid_of(*art.engine), rng);
    FluidPlaneView const mass = art.View(L::LayerMass);
    for (int k = 0; k < art.engine->GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    art.recorder.UpdateOldSnapPix();
    PlaneRecord const before = state(art);

    BoundingBox<int> const box(6, 6, 12, 12);
    art.Stroke(box, rng);
    auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
    ASSERT_NE(action, nullptr);

    // An equal changed box changes nothing; an empty one rebuilds the same record.
    PlaneRecord kept;
    auto record = [&] {
        ActionBrushStrokeFluid_Layers const& r = action->GetLayers();
        PlaneRecord p;
        for (int q = 0; q < 12; ++q) {
            auto const* w = static_cast<std::uint32_t const*>(r.Plane(q));
            p.words.emplace_back(w, w + std::size_t(r.GetWidth()) * r.GetHeight());
        }
        return p;
    };
    kept = record();
    action->ExtendToChangedBBox();
    EXPECT_EQ(action->GetBBox(), box);
    EXPECT_TRUE(record() == kept);

    // Water lands beside the box after the commit; the next step's region
    // search widens the engine's changed box around it.
    PlaneRecord const committed = state(art);
    mass.At<float>(art.engine->GetStride() * 16 + 19) = 1.0f;
    find_water(*art.engine);
    BoundingBox<int> const changed = art.engine->GetChangedBBox();
    ASSERT_FALSE(changed.IsEmpty());
    action->ExtendToChangedBBox();
    BoundingBox<int> widened = box;
    widened.Add(changed);
    EXPECT_EQ(action->GetBBox(), widened);

    // Undo now also takes the water back: the box goes to its state before
    // the stroke, the rest of the widened box to the state at the commit.
    ASSERT_NE(art.actions.Undo(), nullptr);
    PlaneRecord const undone = state(art);
    int const stride = art.engine->GetStride();
    for (int p = 0; p < 12; ++p)
        for (int y = widened.y0; y <= widened.y1; ++y)
            for (int x = widened.x0; x <= widened.x1; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                std::uint32_t const expected = box.Contains(x, y) ? before.words[p][k] : committed.words[p][k];
                ASSERT_EQ(undone.words[p][k], expected) << "plane " << p << " cell " << x << "," << y;
            }
}

TEST(ActionBrushStrokeFluid, RefreshingCopiesTheRegionOfBoxAndChangedBoxAndEmptiesIt)
{
    std::mt19937 rng(4);
    UndoArtwork art(16, 12);
    PlaneRecord const old = capture(*art.engine, grid_of(*art.engine));
    scribble(*art.engine, grid_of(*art.engine), rng);
    FluidPlaneView const mass = art.View(L::LayerMass);
    for (int k = 0; k < art.engine->GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    mass.At<float>(art.Cell(3, 3)) = 1.0f;
    find_water(*art.engine);
    BoundingBox<int> const changed = art.engine->GetChangedBBox();
    ASSERT_FALSE(changed.IsEmpty());
    PlaneRecord const now = capture(*art.engine, grid_of(*art.engine));

    // The region is the box around both.
    BoundingBox<int> region(0, 0, 0, 0);
    region.Add(changed);
    art.Snapshot().CopyBBoxFrom(art.engine.get(), BoundingBox<int>(0, 0, 0, 0));
    EXPECT_TRUE(art.engine->GetChangedBBox().IsEmpty());
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    int const stride = art.engine->GetStride();
    for (int p = 0; p < 12; ++p) {
        auto const* snap = static_cast<std::uint32_t const*>(s.Plane(p));
        for (int y = 0; y < art.engine->GetRows(); ++y)
            for (int x = 0; x < stride; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                bool const copied = region.Contains(x, y);
                ASSERT_EQ(snap[k], copied ? now.words[p][k] : old.words[p][k]) << "plane " << p << " " << x << "," << y;
            }
    }

    // Empty box, empty changed box: nothing copied, the changed box stays empty.
    auto const* snapMass = static_cast<std::uint32_t const*>(s.Plane(L::LayerMass));
    std::vector<std::uint32_t> const held(snapMass, snapMass + art.engine->GetSize());
    scribble(*art.engine, grid_of(*art.engine), rng);
    art.Snapshot().CopyBBoxFrom(art.engine.get(), BoundingBox<int>());
    EXPECT_EQ(std::vector<std::uint32_t>(snapMass, snapMass + art.engine->GetSize()), held);
    EXPECT_TRUE(art.engine->GetChangedBBox().IsEmpty());
}

TEST(ActionBrushStrokeFluid, OutOfMemoryDropsOldStepsAndTriesAgain)
{
    std::mt19937 rng(5);
    UndoArtwork art(16, 12);
    ActionLog log;
    int target = 0;
    for (int i = 1; i <= 5; ++i)
        art.actions.Add(new ValueAction(&log, i, &target, i - 1, i, false));
    ASSERT_EQ(art.actions.GetCount(), 5);
    MemoryManager::GetInstance()->mpActions = &art.actions;

    static int failures;
    failures = 1;
    ActionBrushStrokeFluid_Layers::sBeforeAllocation = [](std::size_t) {
        if (failures > 0) {
            --failures;
            throw std::bad_alloc();
        }
    };
    art.Stroke(BoundingBox<int>(3, 3, 8, 8), rng);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(art.actions.GetCount(), 5);
    EXPECT_NE(dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction()), nullptr);

    // Nothing more to drop: the stroke's commit fails and the history goes.
    failures = 1000;
    art.Stroke(BoundingBox<int>(3, 3, 8, 8), rng);
    EXPECT_EQ(art.actions.GetCount(), 0);
    EXPECT_EQ(art.recorder.GetPendingAction(), nullptr);

    ActionBrushStrokeFluid_Layers::sBeforeAllocation = nullptr;
    MemoryManager::GetInstance()->mpActions = nullptr;
}

TEST(ActionBrushStrokeFluid, ALayersResizeThatFailsLeavesTheRecordAsItWas)
{
    ActionBrushStrokeFluid_Layers r;
    r.Resize(3, 2);
    void* const plane = r.Plane(L::LayerMidA);
    ActionBrushStrokeFluid_Layers::sBeforeAllocation = [](std::size_t) { throw std::bad_alloc(); };
    EXPECT_THROW(r.Resize(50, 50), std::bad_alloc);
    ActionBrushStrokeFluid_Layers::sBeforeAllocation = nullptr;
    EXPECT_EQ(r.GetWidth(), 3);
    EXPECT_EQ(r.GetHeight(), 2);
    EXPECT_EQ(r.Plane(L::LayerMidA), plane);
    EXPECT_THROW(r.Resize(-1, 4), std::bad_array_new_length);
}

TEST(ActionBrushStrokeFluid, ASnapshotOfAnotherGridIsRefitNotOverrun)
{
    std::mt19937 rng(6);
    UndoArtwork art(16, 12);
    // A snapshot still of a smaller sheet, as after installing another engine.
    art.Snapshot().Resize(5, 5);
    scribble(*art.engine, BoundingBox<int>(4, 4, 10, 10), rng);
    art.engine->mProcessBBox = BoundingBox<int>(4, 4, 10, 10);
    art.recorder.StartStroke(false);
    art.recorder.AfterBrushStep(false);
    ASSERT_EQ(art.actions.GetCount(), 1);
    EXPECT_EQ(art.Snapshot().GetLayers().GetWidth(), art.engine->GetStride());
    // Nothing known from before: undoing it leaves the sheet as it is.
    PlaneRecord const now = state(art);
    ASSERT_NE(art.actions.Undo(), nullptr);
    EXPECT_TRUE(state(art) == now);
}

TEST(ActionBrushStrokeFluid, AnActionFromAnotherEngineGridIsNeverWrittenIntoThisOne)
{
    std::mt19937 rng(7);
    UndoArtwork art(16, 12);
    art.Stroke(BoundingBox<int>(4, 4, 10, 10), rng);
    ASSERT_EQ(art.actions.GetCount(), 1);

    // The same artwork in an engine of another grid.
    FluidEngineCPP other(20, 12, &art.fluid->mParams);
    other.Init();
    art.fluid->SetEngine(&other);
    PlaneRecord const untouched = capture(other, grid_of(other));
    MessageCapture messages;
    EXPECT_EQ(art.actions.Undo(), nullptr);
    EXPECT_TRUE(capture(other, grid_of(other)) == untouched);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.contains("Unable to undo your action."));
    art.fluid->SetEngine(art.engine.get());
}

TEST(ActionBrushStrokeFluid, WholeSheetOperationsAreUndoable)
{
    using Op = void (FluidEngine::*)();
    struct Row
    {
        Op op;
        int type;
    };
    Row const rows[] = {
        {&FluidEngine::WetAllCanvas, 3},
        {&FluidEngine::DryAllCanvas, 2},
        {&FluidEngine::DryFastAllCanvas, 4},
    };
    for (Row const& r : rows) {
        std::mt19937 rng(8);
        UndoArtwork art(18, 14);
        // Water and pigment inside the sheet, none in the border.
        scribble(*art.engine, BoundingBox<int>(5, 5, 16, 14), rng, false);
        art.recorder.UpdateOldSnapPix();
        PlaneRecord const before = state(art);

        (art.engine.get()->*r.op)();
        ASSERT_EQ(art.actions.GetCount(), 1) << "type " << r.type;
        auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetFluidActionType(), r.type);
        EXPECT_EQ(action->GetBBox(), art.engine->GetBBox());
        PlaneRecord const after = state(art);
        ASSERT_FALSE(after == before);

        ASSERT_NE(art.actions.Undo(), nullptr);
        EXPECT_TRUE(state(art) == before) << "type " << r.type;
        ASSERT_NE(art.actions.Redo(), nullptr);
        EXPECT_TRUE(state(art) == after) << "type " << r.type;
    }
}

TEST(ActionBrushStrokeFluid, NoWholeSheetActionWhileRecordingIsOff)
{
    UndoArtwork art(12, 10);
    art.actions.CreateNewActions(false);
    art.engine->WetAllCanvas();
    EXPECT_EQ(art.actions.GetCount(), 0);
    art.actions.CreateNewActions(true);
    art.engine->WetAllCanvas();
    EXPECT_EQ(art.actions.GetCount(), 1);
}

TEST(ActionBrushStrokeFluid, WideningThePreviousStepOnlyForTheCurrentWetLayer)
{
    std::mt19937 rng(9);
    UndoArtwork art(20, 16);
    FluidPlaneView const mass = art.View(L::LayerMass);
    art.Stroke(BoundingBox<int>(3, 3, 6, 6), rng);
    for (int k = 0; k < art.engine->GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    mass.At<float>(art.engine->GetStride() * 14 + 16) = 1.0f;
    find_water(*art.engine);
    auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
    ASSERT_NE(action, nullptr);

    LayerBitmap* bitmap = art.manager->AddNewLayerBitmap(ColorA8());
    art.manager->SelectLayer(bitmap->GetId(), true);
    art.recorder.UpdatePreviousFluidAction();
    EXPECT_EQ(action->GetBBox(), BoundingBox<int>(3, 3, 6, 6));

    art.manager->SelectLayer(art.layer->GetId(), true);
    art.recorder.UpdatePreviousFluidAction();
    EXPECT_NE(action->GetBBox(), BoundingBox<int>(3, 3, 6, 6));
    EXPECT_TRUE(action->GetBBox().Contains(16, 14));
}
