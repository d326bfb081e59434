#include <gtest/gtest.h>

#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/stroke/stroke_session.h"
#include "painter_rig.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/action_brush_stroke_fluid.h"

namespace {

enum class Kind
{
    Bitmap,
    Fluid,
    Editable,
};

enum class Opened
{
    None,
    Bitmap,
    Fluid,
};

struct PressRow
{
    int button;
    bool locked;
    bool visible;
    ToolId::Enum tool;
    Kind layer;
    Opened opened;
    bool drawing;
};

char const* name(Kind k) { return k == Kind::Bitmap ? "bitmap" : k == Kind::Fluid ? "fluid" : "editable"; }

TEST(PainterInput, PressMatrixOpensTheActionOfToolAndLayer)
{
    int const L = Mouse::LEFT_BUTTON, R = 2;
    PressRow const rows[] = {
        // button, locked, visible, tool, layer -> action opened, brush drawing
        {R, false, true, ToolId::SIMPLE, Kind::Bitmap, Opened::None, false},
        {L, false, true, ToolId::SIMPLE, Kind::Bitmap, Opened::Bitmap, true},
        {L, false, true, ToolId::FILL, Kind::Bitmap, Opened::Bitmap, true},
        {L, true, true, ToolId::SIMPLE, Kind::Bitmap, Opened::None, false},
        {L, false, false, ToolId::SIMPLE, Kind::Bitmap, Opened::None, false},
        // The picker draws, even on a locked layer, but changes nothing to undo.
        {L, true, true, ToolId::PICK_COLOR, Kind::Bitmap, Opened::None, true},
        {L, true, false, ToolId::PICK_COLOR, Kind::Bitmap, Opened::None, false},
        {L, false, true, ToolId::CORONA, Kind::Bitmap, Opened::None, false},
        {L, false, true, ToolId::SIMPLE, Kind::Editable, Opened::None, false},
        {L, false, true, ToolId::TINDRA, Kind::Editable, Opened::None, false},
        {L, false, true, ToolId::AQUARELLE_PAINT_WATERCOLOR, Kind::Fluid, Opened::Fluid, true},
        {R, false, true, ToolId::AQUARELLE_PAINT_WATERCOLOR, Kind::Fluid, Opened::None, false},
        {L, true, true, ToolId::AQUARELLE_PAINT_WATERCOLOR, Kind::Fluid, Opened::None, false},
        {L, false, true, ToolId::PICK_COLOR, Kind::Fluid, Opened::None, true},
    };
    for (PressRow const& row : rows) {
        SCOPED_TRACE(testing::Message() << "button " << row.button << " locked " << row.locked << " visible "
                                        << row.visible << " tool " << row.tool << " layer " << name(row.layer));
        std::unique_ptr<FluidEngineCPP> engine;
        TestPainter painter;
        install_core(painter, 32, 24);
        Layer* layer = painter.GetLayerManager()->GetCurrentLayer();
        if (row.layer == Kind::Fluid) {
            layer = install_wet(painter, engine);
        } else if (row.layer == Kind::Editable) {
            layer = painter.GetLayerManager()->AddNewLayerEditable();
            painter.GetLayerManager()->SelectLayer(layer->GetId(), true);
        }
        layer->SetLocked(row.locked);
        layer->SetVisible(row.visible);
        layer->UpdateParameters();
        std::unique_ptr<FakeBrush> holder;
        FakeBrush* const brush = add_active_brush(painter, row.tool, holder);
        painter.UpdateCanDraw();
        int clicks = 0, started = 0;
        QObject::connect(&painter, &Painter::MouseClicked, [&clicks] { ++clicks; });
        QObject::connect(&painter, &Painter::DrawingStarted, [&started] { ++started; });

        Mouse mouse;
        mouse.Press(5, 5);
        mouse.SetButtons(row.button);
        painter.MousePress(mouse);

        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(brush->IsDrawing(), row.drawing);
        EXPECT_EQ(started, row.drawing ? 1 : 0);
        bool const bitmapOpen = painter.GetStrokeSession()->GetActionBitmap() != nullptr;
        bool const fluidOpen = painter.GetStrokeSession()->HasPendingFluidStroke();
        EXPECT_EQ(bitmapOpen, row.opened == Opened::Bitmap);
        EXPECT_EQ(fluidOpen, row.opened == Opened::Fluid);
        if (bitmapOpen) {
            bool const fill = row.tool == ToolId::FILL;
            EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap()->mKind, fill ? 2 : 0);
            // The fill's colours are the palette's: the basic colour alone.
            EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap()->mColors,
                      fill ? std::vector<ColorA8>{painter.GetPalette()->mColor} : std::vector<ColorA8>());
        }
        painter.mArtwork.mpBrushManager.reset();
    }
}

TEST(PainterInput, FillTakesTheGradientWhenItIsOn)
{
    TestPainter painter;
    install_core(painter, 16, 16);
    std::unique_ptr<FakeBrush> holder;
    add_active_brush(painter, ToolId::FILL, holder);
    painter.GetPalette()->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue = true;
    painter.GetPalette()->Update();
    Mouse mouse;
    mouse.Press(1, 1);
    mouse.SetButtons(Mouse::LEFT_BUTTON);
    painter.MousePress(mouse);
    ASSERT_NE(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap()->mColors.size(), 3200u);
    painter.mArtwork.mpBrushManager.reset();
}

TEST(PainterInput, ReleaseEndsTheStrokeAndFinishDrawingClosesIt)
{
    TestPainter painter;
    install_core(painter, 16, 16);
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(painter, ToolId::SIMPLE, holder);
    Mouse mouse;
    mouse.Press(1, 1);
    mouse.SetButtons(Mouse::LEFT_BUTTON);
    painter.MousePress(mouse);
    ASSERT_TRUE(brush->IsDrawing());
    painter.MouseMove(Coord2d<float>(3, 4), Mouse::Clock::now());
    EXPECT_EQ(painter.GetMouse()->mPos, Coord2d<float>(3, 4));
    // Another button's release leaves the stroke on.
    painter.MouseRelease(Coord2d<float>(3, 4), 2);
    EXPECT_TRUE(brush->IsDrawing());
    painter.MouseRelease(Coord2d<float>(3.7f, 4.2f), Mouse::LEFT_BUTTON);
    EXPECT_FALSE(brush->IsDrawing());
    EXPECT_EQ(painter.GetMouse()->mButtons, Mouse::NO_BUTTON);

    // A stroke cut short: events dropped, the brush stopped, the action closed.
    painter.MousePress(mouse);
    ASSERT_TRUE(brush->IsDrawing());
    painter.PushToEventsBuffer(EventsBuffer::Event(3, [] {}));
    painter.FinishDrawing();
    EXPECT_FALSE(brush->IsDrawing());
    EXPECT_TRUE(painter.GetStrokeSession()->GetEventsBuffer().IsEmpty());
    EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    painter.mArtwork.mpBrushManager.reset();
}

// The canvas widget hands the painter values; each one steps the pointer by
// its kind, then ends the run-on it names (pen and touch strokes end where
// they are lifted), in the order a stroke brings them.
TEST(PainterInput, PointerRecordsStepThePointerThenEndTheRunOnTheyName)
{
    struct Row
    {
        EventKind kind;
        Coord2d<float> at;
        PointerRecord::RunOn runOn;
        int buttonsAfter;
        bool drawingAfter;
        bool runOnAfter;
    };
    using R = PointerRecord::RunOn;
    Row const rows[] = {
        // kind, canvas position, run-on -> buttons, brush drawing, run-on kept
        {EventKind::PRESS, {5, 6}, R::END_SELECTED, Mouse::LEFT_BUTTON, true, false},
        {EventKind::MOVE, {7, 8}, R::KEEP, Mouse::LEFT_BUTTON, true, true},
        // Pen data only: the pointer stays.
        {EventKind::TABLET, {1, 1}, R::END_ACTIVE, Mouse::LEFT_BUTTON, true, false},
        {EventKind::RELEASE, {9, 10}, R::KEEP, Mouse::NO_BUTTON, false, true},
    };
    TestPainter painter;
    install_core(painter, 16, 16);
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(painter, ToolId::SIMPLE, holder);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.kind));
        brush->mNoPenInput = true;
        PointerRecord record;
        record.kind = row.kind;
        record.position = row.at;
        record.button = Mouse::LEFT_BUTTON;
        record.runOn = row.runOn;
        if (row.kind == EventKind::PRESS) {
            Mouse mouse;
            mouse.Press(int(row.at.x), int(row.at.y));
            mouse.SetButtons(Mouse::LEFT_BUTTON);
            record.mouse = mouse;
        }
        // Queued under its own kind, applied when a pass takes it.
        painter.PostPointerRecord(record);
        ASSERT_EQ(painter.GetStrokeSession()->GetEventsBuffer().FrontKind(), row.kind);
        EventsBuffer::Event event;
        ASSERT_TRUE(painter.GetStrokeSession()->GetEventsBuffer().Pop(event));
        event.mFunction();
        if (row.kind == EventKind::PRESS || row.kind == EventKind::MOVE)
            EXPECT_EQ(painter.GetMouse()->mPos, row.at);
        else
            EXPECT_EQ(painter.GetMouse()->mPos, Coord2d<float>(7, 8));
        EXPECT_EQ(painter.GetMouse()->mButtons, row.buttonsAfter);
        EXPECT_EQ(brush->IsDrawing(), row.drawingAfter);
        EXPECT_EQ(brush->mNoPenInput, row.runOnAfter);
    }
    painter.mArtwork.mpBrushManager.reset();
}

TEST(PainterInput, RotatingTheViewHidesTheCursor)
{
    TestPainter painter;
    install_core(painter, 16, 16);
    painter.StartRotatingViewport();
    EXPECT_TRUE(painter.IsRotatingViewport());
    EXPECT_FALSE(painter.GetBrushManager()->mShowCursor);
    painter.EndRotatingViewport();
    EXPECT_FALSE(painter.IsRotatingViewport());
}

} // namespace
