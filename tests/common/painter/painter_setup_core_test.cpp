#include <gtest/gtest.h>

#include <QTimer>

#include <regex>
#include <string>
#include <vector>

#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid_engine.h"
#include "headless_painter.h"
#include "test_support.h"
#include "undo/memory_manager.h"
#include "undo/test_actions.h"

namespace {

std::vector<std::string> timing_labels(std::string const& text, std::string const& function)
{
    std::vector<std::string> labels;
    std::regex const line(function + R"(\(\): Timer (t\d+) duration: \S+ FPS: \S+)");
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
        labels.push_back((*i)[1]);
    return labels;
}

} // namespace

TEST(PainterCoreSetUp, OnThePainterThreadBuildsTheCoreTimerToolsAndAnnouncesInOrder)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    std::vector<std::string> announced;
    QObject::connect(p, &PainterQtInterface::PainterCoreInitialized, p, [&] {
        announced.push_back(p->IsStrokeRepaintEnabled() || !p->mLoop.mCoreInitialized ? "core-bad" : "core");
    }, Qt::DirectConnection);
    QObject::connect(p, &PainterQtInterface::PainterArtworkInitialized, p, [&] {
        announced.push_back(p->IsStrokeRepaintEnabled() || !p->mLoop.mCoreInitialized ? "artwork-bad" : "artwork");
    }, Qt::DirectConnection);

    testing::internal::CaptureStdout();
    headless.Run([p] { p->SetupPainterCore(); });
    std::string const out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(announced, (std::vector<std::string>{"core", "artwork"}));
    EXPECT_EQ(timing_labels(out, "SetupPainterCore"),
              (std::vector<std::string>{"t2", "t3", "t7", "t8", "t9", "t21", "t25", "t34", "t37", "t38", "t35"}));
    EXPECT_EQ(timing_labels(out, "SetupPainterCore_Brushes"),
              (std::vector<std::string>{"t14", "t16", "t17", "t18"}));

    headless.Run([p] {
        EXPECT_EQ(p->GetCanvas()->GetWidth(), 1280);
        EXPECT_EQ(p->GetCanvas()->GetHeight(), 900);
        ASSERT_NE(p->mLoop.mpTimer, nullptr);
        EXPECT_EQ(p->mLoop.mpTimer->timerType(), Qt::PreciseTimer);
        EXPECT_EQ(p->mLoop.mpTimer->interval(), 33);
        EXPECT_FALSE(p->mLoop.mpTimer->isSingleShot());
        EXPECT_TRUE(p->mLoop.mpTimer->isActive());
        EXPECT_EQ(p->mLoop.mpTimer->thread(), p->thread());
        EXPECT_TRUE(p->IsStrokeRepaintEnabled());
        EXPECT_EQ(p->GetActions()->GetCount(), 0);
        EXPECT_TRUE(p->GetActions()->CanCreateNewActions());
        EXPECT_EQ(MemoryManager::GetInstance()->mpActions.load(), p->GetActions());
        ASSERT_NE(p->GetViewport(), nullptr);
        EXPECT_EQ(p->GetViewport()->mpCanvas, p->GetCanvas());

        // One current white wet layer, live in an engine of the canvas size.
        LayerManager* const layers = p->GetLayerManager();
        ASSERT_EQ(layers->GetLayersCount(), 1);
        EXPECT_EQ(layers->GetCurrentLayer()->GetType(), LayerType::FLUID);
        FluidEngine* const engine = p->GetFluid()->GetEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetWidth(), 1280);
        EXPECT_EQ(engine->GetHeight(), 900);
        EXPECT_EQ(p->GetFluid()->mpOutputImage, static_cast<LayerBitmap*>(layers->GetCurrentLayer())->mpImage);
        EXPECT_EQ(p->mLoop.mFluidSwitchCount.load(), 0);

        // The tools: picker, transform and the watercolour tools made so far;
        // none of the other brushes.
        ToolManager* const tools = p->GetBrushManager();
        EXPECT_EQ(tools->GetTool(ToolId::PICK_COLOR), static_cast<Tool*>(p->GetBrushPickColor()));
        EXPECT_EQ(tools->GetTool(ToolId::TRANSFORM), static_cast<Tool*>(p->GetToolTransform()));
        EXPECT_NE(tools->GetTool(ToolId::AQUARELLE_ERASER), nullptr);
        // The wet tool keeps the smudge tool's parameters current.
        auto* const wet = dynamic_cast<BrushAquarelleWet*>(tools->GetTool(ToolId::AQUARELLE_WET));
        ASSERT_NE(wet, nullptr);
        ASSERT_NE(wet->mpSmudge, nullptr);
        EXPECT_EQ(static_cast<Tool*>(wet->mpSmudge), tools->GetTool(ToolId::AQUARELLE_SMUDGE));
        // The Tindra brush is there for the code that asks for it; its frame
        // waits until the tool is used.
        ASSERT_NE(p->GetBrushTindra(), nullptr);
        EXPECT_EQ(tools->GetTool(ToolId::TINDRA), static_cast<Tool*>(p->GetBrushTindra()));
        EXPECT_EQ(p->mArtwork.mpImageOneFrameTindra, nullptr);
        EXPECT_EQ(p->GetBrushTindra()->mpImageOneFrame, nullptr);
        for (ToolId::Enum id : {ToolId::ERASER, ToolId::FILL, ToolId::SIMPLE})
            EXPECT_EQ(tools->GetTool(id), nullptr) << id;
        // The Corona brush, counting into the painter's float frame, whose
        // canvas-sized cells wait for the first run.
        ASSERT_NE(p->GetBrushCorona(), nullptr);
        EXPECT_EQ(tools->GetTool(ToolId::CORONA), static_cast<Tool*>(p->GetBrushCorona()));
        auto* const frame = dynamic_cast<ImageOneFrameFloat*>(p->GetImageOneFrame());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(p->GetBrushCorona()->mpImageOneFrame, frame);
        EXPECT_EQ(frame->mWidth, 1280);
        EXPECT_FALSE(frame->HasCells());
        EXPECT_EQ(tools->mSelectedId.load(), ToolId::AQUARELLE_PAINT_WATERCOLOR);

        ASSERT_NE(p->mArtwork.mpMousePosBuffer, nullptr);
        ASSERT_EQ(p->mArtwork.mpMousePosBuffer->Size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ((*p->mArtwork.mpMousePosBuffer)[i], Coord2d<float>(0, 0));
    });
}

// The canvas widget and the main window keep the undo history and register
// their listeners once, on the GUI thread; a later core set-up (the smaller
// fallback) empties that same history while the GUI thread goes on reading it.
TEST(PainterCoreSetUp, ASecondSetUpEmptiesTheHistoryTheGuiThreadHoldsAndKeepsItsListeners)
{
    // The steps and the listener outlive the painter that deletes them.
    ActionLog log;
    int value = 1;
    std::atomic<int> undone{0};
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(64, 48); });
    Actions* const held = p->GetActions();
    ASSERT_NE(held, nullptr);
    held->AddOnUndoCallback(CALLBACKS_ANY_THREAD, [&undone] { ++undone; });
    ASSERT_TRUE(held->Add(std::make_unique<ValueAction>(&log, 1, &value, 0, 1)));

    std::atomic<bool> done{false};
    p->Exec([p, &done] {
        p->SetupPainterCore(64, 48);
        done = true;
    }, "");
    int reads = 0;
    ASSERT_TRUE(process_events_until([&] {
        reads += held->CanCreateNewActions() + p->RecordsNewActions();
        return done.load();
    }, 120000));
    EXPECT_GT(reads, 0);

    EXPECT_EQ(p->GetActions(), held);
    EXPECT_EQ(MemoryManager::GetInstance()->mpActions.load(), held);
    EXPECT_EQ(log.destroyedIds, std::vector<int>{1});
    EXPECT_EQ(held->GetCount(), 0);
    EXPECT_TRUE(held->CanCreateNewActions());
    EXPECT_TRUE(p->RecordsNewActions());

    value = 2;
    ASSERT_TRUE(held->Add(std::make_unique<ValueAction>(&log, 2, &value, 0, 2)));
    headless.Run([p] { p->Undo(); });
    EXPECT_EQ(value, 0);
    EXPECT_EQ(log.calls, std::vector<int>{-2});
    EXPECT_EQ(undone.load(), 1);
}

// Switching to a layer that is not wet raises and lowers the pending count
// and leaves the engine's output where it was.
TEST(PainterCoreSetUp, LayerSwitchesKeepTheFluidPendingCountPaired)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(64, 48); });
    headless.Run([p] {
        LayerManager* const layers = p->GetLayerManager();
        Image* const output = p->GetFluid()->mpOutputImage;
        layers->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
        layers->SelectLayerAt(1, true);
        EXPECT_EQ(p->GetFluid()->mpOutputImage, output);
        EXPECT_EQ(p->mLoop.mFluidSwitchCount.load(), 0);
        layers->SelectLayerAt(0, true);
        EXPECT_EQ(p->mLoop.mFluidSwitchCount.load(), 0);
    });
}

TEST(PainterViewCommands, MovingTheViewStartsOnceHidesTheCursorAndEndsOnlyAMove)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(64, 48); });
    headless.Run([p] {
        Viewport* const view = p->GetViewport();
        p->EndMovingViewport();
        EXPECT_FALSE(view->mIsMoving);
        p->StartMovingViewport();
        p->GetBrushManager()->mShowCursor = true;
        p->StartMovingViewport();
        EXPECT_TRUE(view->mIsMoving);
        EXPECT_FALSE(p->GetBrushManager()->mShowCursor);
        p->EndMovingViewport();
        EXPECT_FALSE(view->mIsMoving);
        bool const before = p->mRepaintWholeCanvas;
        p->SwitchRepaintingWholeCanvas();
        EXPECT_NE(p->mRepaintWholeCanvas, before);
    });
}
