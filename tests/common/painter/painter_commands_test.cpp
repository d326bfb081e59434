#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "common/painter/memory_pool.h"
#include "painter_rig.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/fluid_undo_support.h"

namespace {

TEST(PainterCommands, SavedStateSignalsOnlyRealChanges)
{
    TestPainter painter;
    int changes = 0;
    QObject::connect(&painter, &Painter::SavedStateChanged, [&changes] { ++changes; });
    painter.SetIsSaved(true);
    EXPECT_EQ(changes, 0);
    painter.SetIsSaved(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(painter.mIsSaved);
    EXPECT_FALSE(painter.mIsSavedInArtworkFormat);
    painter.SetIsSaved(false);
    EXPECT_EQ(changes, 1);
    painter.SetIsSaved(true);
    EXPECT_EQ(changes, 2);
    // Saved, though not in the artwork format.
    EXPECT_FALSE(painter.mIsSavedInArtworkFormat);
    painter.SetIsSavedInArtworkFormat(true);
    EXPECT_EQ(changes, 3);
    painter.SetIsSavedInArtworkFormat(true);
    EXPECT_EQ(changes, 3);
}

TEST(PainterCommands, ClearingAWetLayerRecordsTheClearKindAndUndoRestoresThePlanes)
{
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;
    install_core(painter, 40, 30);
    LayerFluid* const layer = install_wet(painter, engine);
    std::mt19937 rng(11);
    scribble(*engine, grid_of(*engine), rng, false);
    painter.UpdateOldSnapPix();
    // The layer's cells and its 12 value planes (the change map is bookkeeping).
    BoundingBox<int> const cells = engine->GetBBox();
    PlaneRecord const before = capture(*engine, cells, 12);
    int cleared = 0, changed = -2;
    QObject::connect(&painter, &Painter::LayerCleared, [&cleared] { ++cleared; });
    QObject::connect(&painter, &Painter::LayerChanged, [&changed](int id) { changed = id; });

    painter.ClearCurrentLayer();
    // Deferred to the start of the next pass.
    EXPECT_EQ(cleared, 0);
    painter.MainLoop();
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(painter.GetActions()->GetCount(), 1);
    auto* const action = dynamic_cast<ActionBrushStrokeFluid*>(painter.GetActions()->GetCurrentAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetType(), ActionType::ACTION_BRUSH_STROKE_FLUID);
    EXPECT_EQ(action->GetFluidActionType(), FluidActionType::CLEAR_LAYER);
    EXPECT_FALSE(capture(*engine, cells, 12) == before);

    painter.Undo();
    EXPECT_TRUE(capture(*engine, cells, 12) == before);
    EXPECT_EQ(changed, layer->GetId());
    painter.Redo();
    EXPECT_FALSE(capture(*engine, cells, 12) == before);
}

TEST(PainterCommands, ClearingABitmapLayerIsOneUndoableStep)
{
    TestPainter painter;
    install_core(painter, 20, 10);
    auto* const layer = dynamic_cast<LayerBitmap*>(painter.GetLayerManager()->GetCurrentLayer());
    layer->mpImage->mpPixels[7] = ColorA8(1, 2, 3, 255);
    painter.UpdateOldSnapPix();
    painter.ClearCurrentLayer();
    painter.MainLoop();
    EXPECT_EQ(layer->mpImage->mpPixels[7], ColorA8(0, 0, 0, 0));
    ASSERT_EQ(painter.GetActions()->GetCount(), 1);
    painter.Undo();
    EXPECT_EQ(layer->mpImage->mpPixels[7], ColorA8(1, 2, 3, 255));
    EXPECT_EQ(layer->mpImage->mpPixels[0], ColorA8(255, 255, 255, 255));

    // A locked layer is not cleared, and nothing is announced.
    int cleared = 0;
    QObject::connect(&painter, &Painter::LayerCleared, [&cleared] { ++cleared; });
    layer->SetLocked(true);
    layer->UpdateParameters();
    painter.ClearCurrentLayerNow();
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(layer->mpImage->mpPixels[7], ColorA8(1, 2, 3, 255));
}

// A clear reports its pixels: the pass after it mixes the cleared layer over
// the composite kept below it, as after a stroke, and undo brings it back.
TEST(PainterCommands, ClearingALayerKeepsTheCompositeBelowIt)
{
    TestPainter painter;
    install_core(painter, 300, 200);
    LayerManager* const layers = painter.GetLayerManager();
    auto* const below = dynamic_cast<LayerBitmap*>(layers->GetCurrentLayer());
    auto* const top = dynamic_cast<LayerBitmap*>(layers->AddNewLayerBitmap(ColorA8(0, 0, 200, 255)));
    ASSERT_NE(below, nullptr);
    ASSERT_NE(top, nullptr);
    layers->SelectLayer(top->GetId(), true);
    auto canvas_at = [&](int i) { return painter.GetCanvas()->GetImageConst()->mpPixels[i]; };
    // A pass and the composite the window asks for after it.
    auto pass = [&] {
        painter.MainLoop();
        layers->Update(true);
    };
    pass();
    // A stroke's report, so that the next pass keeps the composite below.
    top->mpImage->mpPixels[5] = ColorA8(0, 100, 0, 255);
    top->UpdateRegion(BoundingBox<int>(5, 0, 5, 0));
    pass();
    painter.UpdateOldSnapPix();
    ASSERT_EQ(canvas_at(0), ColorA8(0, 0, 200, 255));
    ASSERT_EQ(canvas_at(5), ColorA8(0, 100, 0, 255));
    // A pixel written below without a report shows only where the composite
    // below is made again.
    below->mpImage->mpPixels[9] = ColorA8(7, 7, 7, 255);

    painter.ClearCurrentLayer();
    pass();
    EXPECT_EQ(canvas_at(0), ColorA8(255, 255, 255, 255));
    EXPECT_EQ(canvas_at(5), ColorA8(255, 255, 255, 255));
    EXPECT_EQ(canvas_at(9), ColorA8(255, 255, 255, 255)) << "the composite below was made again";

    painter.Undo();
    pass();
    EXPECT_EQ(canvas_at(0), ColorA8(0, 0, 200, 255));
    EXPECT_EQ(canvas_at(5), ColorA8(0, 100, 0, 255));
}

TEST(PainterCommands, WholeLayerStepsRecordNothingWhileRecordingIsOff)
{
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;
    install_core(painter, 24, 16);
    install_wet(painter, engine);
    {
        Actions_CreateNewActions_ScopedGuard guard(painter.GetActions());
        painter.CreateActionFluid(0);
        painter.ActionFluidEnd();
    }
    EXPECT_EQ(painter.GetActions()->GetCount(), 0);
    painter.ActionFluidEnd();
    EXPECT_EQ(painter.GetActions()->GetCount(), 1);
    // A bitmap step on a wet layer would read another layer's pixels.
    painter.ActionBitmapEnd();
    EXPECT_EQ(painter.GetActions()->GetCount(), 1);
}

TEST(PainterCommands, WholeSheetStepOfTheFluidIsRecordedOnce)
{
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;
    install_core(painter, 24, 16);
    install_wet(painter, engine);
    emit painter.GetFluid()->ActionFluidEnd(FluidActionType::Enum(0));
    EXPECT_EQ(painter.GetActions()->GetCount(), 1);
}

TEST(PainterCommands, UndoWithNothingToUndoAnnouncesNothing)
{
    TestPainter painter;
    install_core(painter, 8, 8);
    int changed = 0;
    QObject::connect(&painter, &Painter::LayerChanged, [&changed](int) { ++changed; });
    painter.Undo();
    painter.Redo();
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(painter.RecordsNewActions());
}

TEST(PainterCommands, FlushingDriesTheSheetIntoTheWetLayer)
{
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;
    install_core(painter, 24, 16);
    install_wet(painter, engine);
    ParameterBool* const showWater = painter.GetFluid()->GetFluidParameters()->GetBool(FluidParameterIds::showWater);
    showWater->mValue = true;
    showWater->OnChange();
    painter.FlushDataToLayer();
    EXPECT_TRUE(engine->IsDry());
    // The water display comes back as it was.
    EXPECT_TRUE(showWater->mValue);
}

TEST(MemoryPool, ResizeExamplesAndARefusedSize)
{
    MemoryPool pool;
    EXPECT_EQ(pool.GetImage(), nullptr);
    pool.Resize(1000, 800, 50);
    ASSERT_NE(pool.GetImage(), nullptr);
    EXPECT_EQ(pool.GetImage()->size(), QSize(900, 700));
    EXPECT_EQ(pool.GetImage()->format(), QImage::Format_ARGB32);
    EXPECT_EQ(pool.GetImageWithSafeBoundary()->size(), QSize(1000, 800));
    pool.Resize(1000, 800, 0);
    EXPECT_EQ(pool.GetImage()->size(), QSize(1000, 800));
    EXPECT_EQ(pool.GetImageWithSafeBoundary(), pool.GetImage());

    // No room inside the boundary: refused with a message, the images kept.
    QImage* const kept = pool.GetImage();
    try {
        pool.Resize(100, 100, 50);
        FAIL() << "a canvas with no inner area was accepted";
    } catch (std::invalid_argument const& e) {
        EXPECT_NE(std::string(e.what()).find("100x100"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pool.GetImage(), kept);
    EXPECT_EQ(pool.GetImage()->size(), QSize(1000, 800));
}

TEST(MemoryPool, ThePainterHandsOutThePoolsImages)
{
    TestPainter painter;
    MemoryPool::GetInstance().Resize(300, 200, 10);
    EXPECT_EQ(painter.GetQImageSave()->size(), QSize(280, 180));
    EXPECT_EQ(painter.GetQImageSaveWithSafeBoundary()->size(), QSize(300, 200));
}

// The painter keeps no render time of its own: the final render's estimate
// of the time left rests on the frames the timeline timed as they were
// rendered. It answers 0 for the frame in progress and for a whole one,
// before and after the core is set up, so that nothing reads a figure
// nobody measured.
TEST(PainterRenderTime, IsZeroSoTheRenderEstimateRestsOnTheFramesItTimedItself)
{
    TestPainter painter;
    EXPECT_EQ(painter.GetRenderTime(true), 0.0f);
    EXPECT_EQ(painter.GetRenderTime(false), 0.0f);
    install_core(painter);
    EXPECT_EQ(painter.GetRenderTime(true), 0.0f);
    EXPECT_EQ(painter.GetRenderTime(false), 0.0f);
}

} // namespace
