#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_eraser_engine.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/stroke/mouse_recorder.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/tool_transform.h"
#include "headless_painter.h"
#include "message_capture.h"
#include "settings/settings.h"
#include "undo/fluid_undo_support.h"
#include "fluid/zero_pages.h"

// The painter as the program builds it (the core set-up on its own thread),
// driven pass by pass: pointer events go through the events buffer and each
// main-loop pass consumes them as the update timer's passes would.

namespace {

using L = FluidEngine_LayerType;
namespace T = AquarelleEngineType;

constexpr int kWidth = 200;
constexpr int kHeight = 150;

// Wet paint on every canvas cell, varying from cell to cell; the border and
// the flow are left as the engine keeps them.
void wet_sheet(FluidEngine& e)
{
    for (int y = 0; y < e.GetHeight(); ++y)
        for (int x = 0; x < e.GetWidth(); ++x) {
            int const c = (y + e.GetBorderTop()) * e.GetStride() + x + e.GetBorderLeft();
            int const h = (x * 7 + y * 13) % 97;
            auto set = [&](L::Enum type, float v) { e.Layer_GetView(type, 2).At<float>(c) = v; };
            set(L::LayerMass, 0.2f + float(h) * 0.02f);
            set(L::LayerDensA, float(h * 5));
            set(L::LayerMidA, float((h * 3) % 200));
            for (int i = 0; i < 3; ++i) {
                set(L::Enum(L::LayerDensR + i), float((h + 31 * i) % 100) * 0.01f);
                set(L::Enum(L::LayerMidR + i), float((h + 17 * i) % 100) * 0.01f);
            }
        }
}

FluidEngine& engine_of(Painter& p) { return *p.GetFluid()->GetEngine(); }

// The first planes of the whole grid of the current engine, bit for bit.
PlaneRecord all_planes(Painter& p, int planes) { return capture(engine_of(p), grid_of(engine_of(p)), planes); }

// The canvas cells of the undo planes, row by row from the top left, in
// whichever family's layout the engine keeps them.
std::vector<std::vector<std::uint32_t>> canvas_cells(Painter& p)
{
    FluidEngine& e = engine_of(p);
    return capture(e, e.ToEngineBBox(BoundingBox<int>(0, 0, e.GetWidth() - 1, e.GetHeight() - 1)), 12).words;
}

// A set-up painter with its update timer stopped, the sheet wet and the
// pre-stroke snapshot taken of it.
void set_up_wet(HeadlessPainter& headless, int width = kWidth, int height = kHeight)
{
    TestPainter* const p = headless.painter();
    headless.Run([p, width, height] {
        p->SetupPainterCore(width, height);
        p->StopPeriodicUpdate();
        wet_sheet(engine_of(*p));
        p->UpdateOldSnapPix();
    });
}

void push(TestPainter& p, int kind, std::function<void()> const& function)
{
    p.PushToEventsBuffer(EventsBuffer::Event(kind, function));
}

void push_press(TestPainter& p, Coord2d<float> at)
{
    Mouse m;
    m.Press(int(at.x), int(at.y));
    m.SetButtons(Mouse::LEFT_BUTTON);
    push(p, 2, [&p, m] { p.MousePress(m); });
}

void push_move(TestPainter& p, Coord2d<float> to)
{
    push(p, 1, [&p, to] { p.MouseMove(to, Mouse::Clock::now()); });
}

void push_release(TestPainter& p, Coord2d<float> at)
{
    push(p, 3, [&p, at] { p.MouseRelease(at, Mouse::LEFT_BUTTON); });
}

bool stroke_pending(TestPainter& p) { return p.GetStrokeSession()->HasPendingFluidStroke(); }

// Passes until the stroke has ended and its undo step is closed. While the
// brush finishes without pointer events it gets moves on the spot, as the
// canvas widget sends after a release. False when that does not happen.
bool settle(TestPainter& p)
{
    for (int pass = 0; pass < 200; ++pass) {
        if (!p.IsBusy() && !stroke_pending(p))
            return true;
        if (p.GetStrokeSession()->GetEventsBuffer().IsEmpty() && p.GetStrokeSession()->IsBrushDrawing())
            push_move(p, p.GetMouse()->mPos);
        p.MainLoop();
    }
    return false;
}

// A diagonal stroke, one pointer event per pass: press, moves, release.
void stroke(TestPainter& p, Coord2d<float> from, int moves, Coord2d<float> step)
{
    push_press(p, from);
    p.MainLoop();
    Coord2d<float> at = from;
    for (int i = 0; i < moves; ++i) {
        at = Coord2d<float>(at.x + step.x, at.y + step.y);
        push_move(p, at);
        p.MainLoop();
    }
    push_release(p, at);
    p.MainLoop();
}

void select_tool(TestPainter& p, ToolId::Enum id)
{
    p.GetBrushManager()->SelectBrush(id);
    p.ProcessEventsBuffer(false);
}

std::uint64_t fnv1a(std::uint8_t const* data, std::size_t size, std::uint64_t h = 1469598103934665603ull)
{
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// The composited canvas and the wet planes in one number.
std::uint64_t canvas_hash(Painter& p)
{
    std::vector<std::uint8_t> const pixels = image_copy(*p.GetCanvas()->GetImage());
    std::uint64_t h = fnv1a(pixels.data(), pixels.size());
    for (auto const& words : all_planes(p, 12).words)
        h = fnv1a(reinterpret_cast<std::uint8_t const*>(words.data()), words.size() * 4, h);
    return h;
}

// A brush frame with no cells; only its sizes matter here.
class SizesOnlyFrame : public ImageOneFrame
{
public:
    SizesOnlyFrame(int width, int height) : ImageOneFrame(width, height, nullptr) { Resize(width, height); }
    void CheckIsCleared() override {}
    BoundingBox<int> DrawOnImage(Image*, ImageOneFrameMixMode::Enum) override { return {}; }
    BoundingBox<int> DrawOnImageEx(Image*, ImageOneFrameMixMode::Enum, bool, float, float, float) override
    {
        return {};
    }
    BoundingBox<int> ComputeBoundingBox() override { return {}; }
    void SaveAsText(QString const&) override {}
    void SaveToTiff(float, float, QString const&) override {}
    void Clear() override {}
    int const* GetPixelsIndices() const override { return nullptr; }
};

} // namespace

TEST(PainterCoreSetUp, DefaultCanvasIgnoresTheNewArtworkSizeSettingsAndTheBrushManagerBindsThePlainFamily)
{
    {
        Settings settings;
        settings.setValue("new/canvas_width", 2000);
        settings.setValue("new/canvas_height", 1500);
    }
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(); });
    headless.Run([p] {
        EXPECT_EQ(p->GetCanvas()->GetWidth(), 1280);
        EXPECT_EQ(p->GetCanvas()->GetHeight(), 900);
        EXPECT_EQ(p->GetFluid()->mpMouse, p->GetMouse());
        BrushManagerAquarelle* const engines = p->GetBrushManagerAquarelle();
        ASSERT_NE(engines, nullptr);
        EXPECT_EQ(static_cast<ToolManager*>(engines), p->GetBrushManager());
        EXPECT_EQ(engines->GetEngineType(), T::ENGINE_CPP);
        EXPECT_EQ(engines->mpFluid, p->GetFluid());
        ASSERT_TRUE(engines->mFluidUndo);
        EXPECT_EQ(engines->mFluidUndo(), p->GetStrokeSession()->GetFluidUndoRecorder());
        BrushManagerAquarelle::Family const& plain = engines->GetFamily(T::ENGINE_CPP);
        ASSERT_TRUE(plain.fluid);
        EXPECT_EQ(p->GetFluid()->GetEngine(), plain.fluid.get());
        EXPECT_EQ(plain.fluid->GetWidth(), 1280);
        EXPECT_EQ(plain.fluid->GetHeight(), 900);
        EXPECT_FALSE(engines->GetFamily(T::ENGINE_SIMDMP).fluid);
        for (ToolId::Enum id :
             {ToolId::AQUARELLE_ERASER, ToolId::AQUARELLE_BLEND, ToolId::AQUARELLE_BLOW, ToolId::AQUARELLE_DRY}) {
            auto* const tool = dynamic_cast<BrushAquarelle*>(engines->GetTool(id));
            ASSERT_NE(tool, nullptr) << id;
            EXPECT_EQ(tool, p->GetAquarelleTool(id));
            EXPECT_EQ(tool->mpFluidEngine, plain.fluid.get()) << id;
            EXPECT_EQ(tool->mpPrerendEngine, plain.prerend.get()) << id;
        }
        EXPECT_EQ(plain.eraser->mpBrush, p->GetAquarelleTool(ToolId::AQUARELLE_ERASER));
        EXPECT_EQ(plain.blend->mpBrush, p->GetAquarelleTool(ToolId::AQUARELLE_BLEND));
        EXPECT_EQ(plain.blow->mpBrush, p->GetAquarelleTool(ToolId::AQUARELLE_BLOW));
        EXPECT_EQ(plain.dry->mpBrush, p->GetAquarelleTool(ToolId::AQUARELLE_DRY));
    });
    Settings settings;
    settings.remove("new/canvas_width");
    settings.remove("new/canvas_height");
}

// One row per watercolour tool the painter makes.
struct ToolRow
{
    ToolId::Enum id;
};

ToolRow const kStrokeTools[] = {
    {ToolId::AQUARELLE_PAINT_WATERCOLOR},
    {ToolId::AQUARELLE_ERASER},
    {ToolId::AQUARELLE_BLEND},
    {ToolId::AQUARELLE_BLOW},
    {ToolId::AQUARELLE_DRY},
};

TEST(PainterStrokes, ScriptedStrokeThroughTheEventsBufferIsOneUndoStepThatRestoresThePlanes)
{
    for (ToolRow const& row : kStrokeTools) {
        SCOPED_TRACE(testing::Message() << "tool " << row.id);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([p, row] {
            select_tool(*p, row.id);
            ASSERT_EQ(p->GetStrokeSession()->CurrentToolId(), row.id);
            auto const before = canvas_cells(*p);

            stroke(*p, Coord2d<float>(30, 25), 12, Coord2d<float>(9, 6));
            ASSERT_TRUE(settle(*p));
            EXPECT_NE(canvas_cells(*p), before);
            ASSERT_EQ(p->GetActions()->GetCount(), 1);

            p->Undo();
            // The paint and water come back bit for bit. Undo marks every
            // cell changed (plane 12) so the next step looks at the whole
            // sheet again, and the grid's outermost ring keeps what the last
            // step derived there from its neighbours until the next step.
            EXPECT_EQ(canvas_cells(*p), before);
            EXPECT_FALSE(p->GetActions()->CanUndo());
        });
    }
}

// While a brush draws the sheet only renders; the dabs of those passes must
// stay where the next full step looks for water.
TEST(PainterStrokes, AWatercolourStrokeOnADrySheetIsOneUndoStepAndItsWaterIsFoundAfterwards)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(kWidth, kHeight);
        p->StopPeriodicUpdate();
        // The first full steps find no water anywhere.
        FluidEngine& e = engine_of(*p);
        for (int pass = 0; pass < 5 && !e.mProcessBBox.IsEmpty(); ++pass)
            p->MainLoop();
        ASSERT_TRUE(e.IsDry());
        ASSERT_TRUE(e.mProcessBBox.IsEmpty());
        select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
        auto const before = canvas_cells(*p);

        stroke(*p, Coord2d<float>(30, 25), 12, Coord2d<float>(9, 6));
        ASSERT_TRUE(settle(*p));
        EXPECT_NE(canvas_cells(*p), before);
        ASSERT_EQ(p->GetActions()->GetCount(), 1);
        // A full step finds the stroke's water.
        p->MainLoop();
        EXPECT_TRUE(e.IsWet());

        p->Undo();
        EXPECT_EQ(canvas_cells(*p), before);
    });
}

// The press during the tail must carry the stroke on, not leave it to end.
TEST(PainterStrokes, PressInAWatercolourStrokesFinishingTailStopsTheTailAndCarriesTheStrokeOn)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless);
    headless.Run([p] {
        select_tool(*p, ToolId::AQUARELLE_BLEND);
        auto* const brush = p->GetAquarelleTool(ToolId::AQUARELLE_BLEND);
        int started = 0;
        QObject::connect(p, &Painter::DrawingStarted, p, [&started] { ++started; }, Qt::DirectConnection);

        stroke(*p, Coord2d<float>(20, 20), 6, Coord2d<float>(12, 8));
        ASSERT_TRUE(brush->IsDrawing());
        ASSERT_TRUE(brush->mFinishing);
        ASSERT_TRUE(brush->mpFinishTimer->isActive());
        ActionBrushStrokeFluid* const pending = p->GetStrokeSession()->GetFluidUndoRecorder()->GetPendingAction();
        ASSERT_NE(pending, nullptr);

        push_press(*p, p->GetMouse()->mPos);
        p->MainLoop();
        EXPECT_TRUE(brush->IsDrawing());
        EXPECT_FALSE(brush->mFinishing);
        EXPECT_FALSE(brush->mpFinishTimer->isActive());
        EXPECT_EQ(started, 1);
        EXPECT_EQ(p->GetStrokeSession()->GetFluidUndoRecorder()->GetPendingAction(), pending);

        // The carried-on stroke ends as one undo step.
        push_move(*p, Coord2d<float>(120, 90));
        p->MainLoop();
        push_release(*p, Coord2d<float>(120, 90));
        p->MainLoop();
        ASSERT_TRUE(settle(*p));
        EXPECT_EQ(p->GetActions()->GetCount(), 1);
        EXPECT_EQ(started, 1);
    });
}

// Each stroke steps with the session's own state, made afresh at its start:
// a stroke of one tool leaves nothing for the next tool's first step, which
// with the mouse always starts at pressure 0.25 (a step that took itself for
// a later one would go on from where the last stroke left it).
TEST(PainterStrokes, EachStrokeStepsWithTheSessionsStateMadeAfreshAtItsStart)
{
    struct Row
    {
        char const* name;
        ToolId::Enum first;
        int firstMoves;
        ToolId::Enum second;
    };
    Row const rows[] = {
        {"watercolour, then the eraser", ToolId::AQUARELLE_PAINT_WATERCOLOR, 12, ToolId::AQUARELLE_ERASER},
        {"a click of the blend tool, then watercolour", ToolId::AQUARELLE_BLEND, 0,
         ToolId::AQUARELLE_PAINT_WATERCOLOR},
        {"the same tool twice", ToolId::AQUARELLE_PAINT_INK, 8, ToolId::AQUARELLE_PAINT_INK},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([p, row] {
            StrokeState const& state = p->GetStrokeSession()->GetStrokeState();
            select_tool(*p, row.first);
            stroke(*p, Coord2d<float>(20, 20), row.firstMoves, Coord2d<float>(9, 6));
            ASSERT_TRUE(settle(*p));
            BrushAquarelle* const first = p->GetAquarelleTool(row.first);
            EXPECT_EQ(&first->Stroke(), &state);
            EXPECT_FALSE(state.mFirstStep);
            EXPECT_FALSE(state.mClick);
            // A click's one more step draws at pressure 3; a stroke of moves
            // leaves its tail well above the first step's pressure.
            if (row.firstMoves == 0)
                EXPECT_FLOAT_EQ(state.mLastPressure, 3.0f);
            else
                EXPECT_GT(state.mLastPressure, 0.5f);
            ASSERT_EQ(p->GetActions()->GetCount(), 1);

            select_tool(*p, row.second);
            push_press(*p, Coord2d<float>(100, 80));
            p->MainLoop();
            BrushAquarelle* const second = p->GetAquarelleTool(row.second);
            ASSERT_TRUE(second->IsDrawing());
            EXPECT_EQ(&second->Stroke(), &state);
            EXPECT_FALSE(state.mFirstStep);
            EXPECT_FLOAT_EQ(state.mLastPressure, 0.25f);
            push_release(*p, Coord2d<float>(100, 80));
            p->MainLoop();
            ASSERT_TRUE(settle(*p));
            EXPECT_EQ(p->GetActions()->GetCount(), 2);
        });
    }
}

// The picker reads the picture and changes nothing, while the water goes on
// flowing under it: that flow belongs to no step of the picker's.
TEST(PainterStrokes, PickingAColourOnAWetOrABitmapLayerRecordsNoUndoStep)
{
    struct Row
    {
        char const* name;
        bool bitmap;
    };
    for (Row const row : {Row{"wet layer", false}, Row{"bitmap layer", true}}) {
        SCOPED_TRACE(row.name);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([p, row] {
            if (row.bitmap)
                p->GetLayerManager()->SelectLayer(
                    p->GetLayerManager()->AddNewLayerBitmap(ColorA8(0, 0, 0, 0))->GetId(), true);
            int const steps = p->GetActions()->GetCount();
            int picked = 0;
            p->mSetBasicColorFunc = [&picked](QColor const& c) { picked += c.isValid() ? 1 : 0; };
            select_tool(*p, ToolId::PICK_COLOR);
            ASSERT_EQ(p->GetStrokeSession()->CurrentToolId(), ToolId::PICK_COLOR);
            auto const before = canvas_cells(*p);

            stroke(*p, Coord2d<float>(30, 25), 8, Coord2d<float>(9, 6));
            ASSERT_TRUE(settle(*p));
            EXPECT_GT(picked, 0);
            EXPECT_EQ(p->GetActions()->GetCount(), steps);
            if (row.bitmap)
                return;
            EXPECT_NE(canvas_cells(*p), before) << "the water stood still: the case is not shown";

            // The next stroke is one step, and it takes back the flow too.
            p->mSetBasicColorFunc = [](QColor const&) {};
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            stroke(*p, Coord2d<float>(40, 30), 6, Coord2d<float>(8, 5));
            ASSERT_TRUE(settle(*p));
            EXPECT_EQ(p->GetActions()->GetCount(), steps + 1);
            p->Undo();
            EXPECT_EQ(canvas_cells(*p), before);
        });
    }
}

// On a sheet wet all over the commit leaves the snapshot's copy of the
// planes to a worker while the pass composites. What comes right after it
// (the next pass stepping the sheet, a save drying it into its layer) waits
// for that copy: undo and redo then give the states before and after the
// stroke bit for bit.
TEST(PainterStrokes, WhatWritesAFullyWetSheetRightAfterAStrokeLeavesItsUndoStepWhole)
{
    enum class Next
    {
        Pass,
        Save,
    };
    struct Row
    {
        char const* what;
        Next next;
    };
    Row const rows[] = {
        {"the next pass steps the sheet at once", Next::Pass},
        {"a save dries the sheet into its layer at once", Next::Save},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless, 320, 240);
        headless.Run([p, row] {
            HeldBackCapture const held;
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            auto const before = canvas_cells(*p);
            stroke(*p, Coord2d<float>(60, 50), 12, Coord2d<float>(25, 18));
            ASSERT_TRUE(settle(*p));
            ASSERT_EQ(p->GetActions()->GetCount(), 1);
            auto* const action = dynamic_cast<ActionBrushStrokeFluid*>(p->GetActions()->GetCurrentAction());
            ASSERT_NE(action, nullptr);
            FluidEngine& e = engine_of(*p);
            // The step's box is most of the grid: its copy is the worker's.
            ASSERT_GE(4LL * action->GetBBox().Width() * action->GetBBox().Height(),
                      3LL * e.GetStride() * e.GetRows());
            // Read beside the running copy.
            auto const after = canvas_cells(*p);
            ASSERT_NE(after, before);

            if (row.next == Next::Pass) {
                p->MainLoop();
                ASSERT_NE(canvas_cells(*p), after) << "the pass left the water where it was";
                p->Undo();
                EXPECT_EQ(canvas_cells(*p), before);
                p->Redo();
                EXPECT_EQ(canvas_cells(*p), after);
            } else {
                // The save's own step on the painter thread, drying the sheet.
                p->Exec([p] { p->FlushDataToLayer(); }, "");
                ASSERT_TRUE(e.IsDry());
                ASSERT_EQ(p->GetActions()->GetCount(), 2);
                p->Undo();
                EXPECT_EQ(canvas_cells(*p), after);
                p->Undo();
                EXPECT_EQ(canvas_cells(*p), before);
                p->Redo();
                EXPECT_EQ(canvas_cells(*p), after);
            }
        });
    }
}

// Pointer events that queued behind a slow pass are all taken by the next
// pass, each with a brush step of its own: the stroke lands as it does with
// one pass per event, planes and composited canvas alike.
TEST(PainterStrokes, AStrokeQueuedBehindASlowPassIsTakenInOnePassAndPaintsTheSame)
{
    std::uint64_t hashes[2] = {};
    for (int queued = 0; queued < 2; ++queued) {
        SCOPED_TRACE(queued ? "queued" : "one pass per event");
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([&, p] {
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            // The brush draws its texture offsets from the C library's generator.
            std::srand(7);
            // Every move at the press time: the brush's hold test reads the
            // time since the press, which must not decide here.
            Mouse press;
            press.Press(30, 25);
            press.SetButtons(Mouse::LEFT_BUTTON);
            Mouse::TimePoint const when = press.mTimePress;
            int passes = 0;
            QObject::connect(p, &Painter::MainLoopBegin, p, [&passes] { ++passes; }, Qt::DirectConnection);
            auto pass = [&] {
                if (!queued)
                    p->MainLoop();
            };
            push(*p, 2, [p, press] { p->MousePress(press); });
            pass();
            Coord2d<float> at(30, 25);
            for (int i = 0; i < 12; ++i) {
                at = Coord2d<float>(at.x + 9, at.y + 6);
                push(*p, 1, [p, at, when] { p->MouseMove(at, when); });
                pass();
            }
            push_release(*p, at);
            pass();
            if (queued) {
                p->MainLoop();
                EXPECT_TRUE(p->GetStrokeSession()->GetEventsBuffer().IsEmpty());
            }
            EXPECT_EQ(passes, queued ? 1 : 14);
            hashes[queued] = canvas_hash(*p);
        });
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Moves that queued behind a slow pass and are taken together in the next
// one, at a stroke's start, in its middle and with its release: the canvas
// rectangles reported to the view during that pass cover every pixel their
// paint changed, and the canvas is what compositing the whole sheet again
// gives. Nothing painted waits for a later pass to be shown.
TEST(PainterStrokes, MovesTakenTogetherInOnePassAreAllReportedToTheView)
{
    struct Row
    {
        char const* name;
        int movesBefore;
        int movesQueued;
        bool release;
    };
    Row const rows[] = {
        {"the press and the first moves in one pass", -1, 8, false},
        {"the press alone, then the first moves in one pass", 0, 8, false},
        {"moves in the middle of a stroke", 6, 8, false},
        {"the last moves and the release in one pass", 6, 8, true},
        {"one move and the release in one pass", 6, 1, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([&, p] {
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            std::srand(7);
            // Passes between strokes: the canvas shows the sheet as it flows.
            for (int i = 0; i < 3; ++i)
                p->MainLoop();
            Mouse press;
            press.Press(30, 25);
            press.SetButtons(Mouse::LEFT_BUTTON);
            Mouse::TimePoint const when = press.mTimePress;
            Coord2d<float> at(30, 25);
            auto move = [&] {
                at = Coord2d<float>(at.x + 9, at.y + 6);
                Coord2d<float> const to = at;
                push(*p, 1, [p, to, when] { p->MouseMove(to, when); });
            };
            push(*p, 2, [p, press] { p->MousePress(press); });
            if (row.movesBefore >= 0) {
                p->MainLoop();
                for (int i = 0; i < row.movesBefore; ++i) {
                    move();
                    p->MainLoop();
                }
            }
            for (int i = 0; i < row.movesQueued; ++i)
                move();
            if (row.release)
                push_release(*p, at);

            Image& canvas = *p->GetCanvas()->GetImage();
            std::vector<std::uint8_t> const before = image_copy(canvas);
            BoundingBox<int> reported;
            auto const listener = canvas.AddUpdatedCallback(
                CALLBACKS_ANY_THREAD, [&reported](BoundingBox<int> const box) { reported.Add(box); }, false);
            p->MainLoop();
            listener.lock()->mDisabled = true;
            EXPECT_TRUE(p->GetStrokeSession()->GetEventsBuffer().IsEmpty());
            std::vector<std::uint8_t> const shown = image_copy(canvas);

            // The whole sheet rendered and composited again, nothing moved.
            engine_of(*p).UpdateAll();
            p->GetFluid()->Update(0);
            p->GetLayerManager()->Update(true);
            std::vector<std::uint8_t> const truth = image_copy(canvas);

            int const width = canvas.mWidth;
            int changed = 0, unreported = 0, stale = 0;
            BoundingBox<int> missed;
            for (std::size_t i = 0; i < truth.size(); i += 4) {
                int const x = int(i / 4) % width, y = int(i / 4) / width;
                bool const differs = std::memcmp(&truth[i], &before[i], 4) != 0;
                changed += differs;
                if (differs && !reported.Contains(x, y)) {
                    ++unreported;
                    missed.Add(x, y);
                }
                if (std::memcmp(&truth[i], &shown[i], 4) != 0) {
                    ++stale;
                    missed.Add(x, y);
                }
            }
            EXPECT_GT(changed, 0);
            EXPECT_EQ(unreported, 0) << "reported " << reported << ", missed " << missed;
            EXPECT_EQ(stale, 0) << "reported " << reported << ", missed " << missed;
        });
    }
}

// A press posted while an idle pass steps the wet sheet: that pass leaves its
// picture and compositing for later, the pass of the press paints and shows
// the press's paint first, and the picture is caught up before anything
// else reads it: by the next pass, or by the tick that pauses the painter.
// The canvas is then what compositing the whole sheet again gives. A hover
// move that lands just before the press does not let the catch-up go first
// (a whole-sheet compositing the press would wait behind).
TEST(PainterStrokes, APressDuringAnIdlePassIsShownBeforeThatPassIsDrawn)
{
    struct Row
    {
        char const* name;
        bool byPause;
        bool hoverFirst;
    };
    Row const rows[] = {
        {"caught up by the pass of the next move", false, false},
        {"caught up by the tick that pauses the painter", true, false},
        {"a hover move queued before the press", false, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        set_up_wet(headless);
        headless.Run([&, p] {
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            for (int i = 0; i < 3; ++i)
                p->MainLoop();
            Image& canvas = *p->GetCanvas()->GetImage();
            BoundingBox<int> reported;
            auto const listener = canvas.AddUpdatedCallback(
                CALLBACKS_ANY_THREAD, [&reported](BoundingBox<int> const box) { reported.Add(box); }, false);

            // The press is posted from the GUI side while the pass runs.
            bool post = true;
            QMetaObject::Connection const during = QObject::connect(p, &Painter::MainLoopBegin, [&] {
                if (!post)
                    return;
                post = false;
                std::thread gui([p, &row] {
                    if (row.hoverFirst)
                        push_move(*p, Coord2d<float>(38, 28));
                    push_press(*p, Coord2d<float>(40, 30));
                });
                gui.join();
            });
            std::vector<std::uint8_t> const beforeIdle = image_copy(canvas);
            p->MainLoop();
            QObject::disconnect(during);
            EXPECT_FALSE(post);
            EXPECT_TRUE(p->GetFluid()->IsPictureHeld());
            EXPECT_TRUE(reported.IsEmpty()) << reported;
            EXPECT_TRUE(image_copy(canvas) == beforeIdle);

            // The press lands and its pass paints with the first move.
            QCoreApplication::sendPostedEvents();
            ASSERT_EQ(p->GetStrokeSession()->GetEventsBuffer().FrontType(), row.hoverFirst ? 1 : 2);
            push_move(*p, Coord2d<float>(46, 34));
            reported = BoundingBox<int>();
            p->MainLoop();
            EXPECT_TRUE(p->GetStrokeSession()->IsBrushDrawing());
            EXPECT_TRUE(p->GetFluid()->IsPictureHeld());
            ASSERT_FALSE(reported.IsEmpty());
            // Only the paint and its ring were composited; the rest of the
            // canvas still shows the sheet as before the idle pass.
            EXPECT_LT(std::int64_t(reported.Width()) * reported.Height(), std::int64_t(kWidth) * kHeight / 2)
                << reported;
            std::vector<std::uint8_t> const afterPress = image_copy(canvas);
            int outside = 0;
            for (std::size_t i = 0; i < afterPress.size(); i += 4) {
                int const x = int(i / 4) % canvas.mWidth, y = int(i / 4) / canvas.mWidth;
                if (!reported.Contains(x, y) && std::memcmp(&afterPress[i], &beforeIdle[i], 4) != 0)
                    ++outside;
            }
            EXPECT_EQ(outside, 0);

            if (row.byPause) {
                p->Pause();
                p->Update();
                EXPECT_FALSE(p->GetFluid()->IsPictureHeld());
                p->Resume();
                p->StopPeriodicUpdate();
            } else {
                push_move(*p, Coord2d<float>(52, 38));
                p->MainLoop();
                EXPECT_FALSE(p->GetFluid()->IsPictureHeld());
            }
            listener.lock()->mDisabled = true;
            std::vector<std::uint8_t> const shown = image_copy(canvas);
            engine_of(*p).UpdateAll();
            p->GetFluid()->Update(0);
            p->GetLayerManager()->Update(true);
            EXPECT_TRUE(image_copy(canvas) == shown);
        });
    }
}

// A press counted as posted that never lands holds the idle sheet's picture
// back only as long as passes wait for it; then the picture catches up and
// the steps draw again as they go.
TEST(PainterStrokes, APressThatNeverLandsHoldsTheIdlePictureForAMomentOnly)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless);
    headless.Run([p] {
        select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
        for (int i = 0; i < 3; ++i)
            p->MainLoop();
        p->GetStrokeSession()->StrokeEventPosted();
        p->MainLoop();
        EXPECT_TRUE(p->GetFluid()->IsPictureHeld());
        // The tick waits for the press, then gives up on it.
        p->Update();
        EXPECT_TRUE(p->GetFluid()->IsPictureHeld());
        QThread::msleep(250);
        p->Update();
        EXPECT_FALSE(p->GetFluid()->IsPictureHeld());
        p->Update();
        EXPECT_FALSE(p->GetFluid()->IsPictureHeld());
        p->GetStrokeSession()->StrokeEventLanded();

        Image& canvas = *p->GetCanvas()->GetImage();
        std::vector<std::uint8_t> const shown = image_copy(canvas);
        engine_of(*p).UpdateAll();
        p->GetFluid()->Update(0);
        p->GetLayerManager()->Update(true);
        EXPECT_TRUE(image_copy(canvas) == shown);
    });
}

// Between strokes a pass steps the wet sheet and composites only the pixels
// whose picture or paper relief changed; the canvas stays what compositing
// the whole wet region at every pass gives, bit for bit. Water lies on the
// whole sheet, dissolved pigment only in a patch, settled pigment thick
// enough for the relief in a band across it.
TEST(PainterIdlePass, OnlyWhatChangedIsCompositedAndTheCanvasStaysTheSame)
{
    constexpr int kPasses = 12;
    std::vector<std::uint64_t> hashes[2];
    BoundingBox<int> composited[2];
    for (int whole = 0; whole < 2; ++whole) {
        SCOPED_TRACE(whole ? "whole wet region" : "only what changed");
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        headless.Run([&, p] {
            p->SetupPainterCore(kWidth, kHeight);
            p->StopPeriodicUpdate();
            auto& e = static_cast<FluidEngineCPP&>(engine_of(*p));
            e.SetRenderRegion(whole ? FluidEngineCPP::RenderRegion::WholeWetRegion
                                    : FluidEngineCPP::RenderRegion::Changed);
            e.BeginCopyState();
            for (int y = 0; y < e.GetHeight(); ++y)
                for (int x = 0; x < e.GetWidth(); ++x) {
                    int const c = (y + e.GetBorderTop()) * e.GetStride() + x + e.GetBorderLeft();
                    auto set = [&](L::Enum type, float v) { e.Layer_GetView(type, 2).At<float>(c) = v; };
                    int const h = (x * 7 + y * 13) % 97;
                    set(L::LayerMass, 0.5f + float(h) * 0.01f);
                    if (x >= 40 && x < 80 && y >= 30 && y < 60) {
                        set(L::LayerDensA, float(200 + h * 5));
                        for (int i = 0; i < 3; ++i)
                            set(L::Enum(L::LayerDensR + i), float((h + 31 * i) % 100) * 0.01f);
                    }
                    if (y >= 90 && y < 110) {
                        set(L::LayerMidA, float(900 + h * 3));
                        for (int i = 0; i < 3; ++i)
                            set(L::Enum(L::LayerMidR + i), float((h + 17 * i) % 100) * 0.01f);
                    }
                }
            e.EndCopyState();
            e.mProcessBBox = e.GetBBox();
            e.UpdateAll();
            p->UpdateOldSnapPix();
            for (int pass = 0; pass < kPasses; ++pass) {
                p->MainLoop();
                std::vector<std::uint8_t> const pixels = image_copy(*p->GetCanvas()->GetImage());
                hashes[whole].push_back(fnv1a(pixels.data(), pixels.size()));
            }
            ASSERT_TRUE(e.IsWet());
            // One more step, and what it asks to composite.
            p->GetFluid()->Update(2);
            composited[whole] = p->GetLayerManager()->GetRedrawBox();
            p->GetLayerManager()->Update(true);
            hashes[whole].push_back(canvas_hash(*p));
        });
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // Plain water far from the paint is not composited again.
    EXPECT_FALSE(composited[0].Contains(190, 5)) << composited[0];
    EXPECT_FALSE(composited[0].Contains(5, 140)) << composited[0];
    EXPECT_EQ(composited[1], BoundingBox<int>(0, 0, kWidth - 1, kHeight - 1));
}

namespace {

// The planes of water, carried pigment and the step's scratch work of the
// plain engine, which a dry sheet leaves unbacked; the scratch planes are
// the last ones, and only a full step writes them.
struct LazyPlane
{
    float* data;
    std::size_t bytes;
    bool scratch;
};

std::vector<LazyPlane> lazy_planes(FluidEngineCPP& e)
{
    std::size_t const n = std::size_t(e.GetSize()) * 4;
    return {
        {e.GetMassBuffer().Side(0), n, false},    {e.GetMassBuffer().Side(1), n, false},
        {e.GetDensABuffer().Side(0), n, false},   {e.GetDensABuffer().Side(1), n, false},
        {e.GetDensRGBBuffer().Side(0), 3 * n, false}, {e.GetDensRGBBuffer().Side(1), 3 * n, false},
        {e.GetVelocity(), 2 * n, false},          {e.GetDiffusedVelocity(), 2 * n, true},
        {e.GetRatio(), n, true},                  {e.GetSplitU(), n, true},
        {e.GetSplitV(), n, true},                 {e.GetTemp1(), n, true},
        {e.GetTemp2(), n, true},
    };
}

// Backed pages of the planes (of the scratch planes only, when asked).
std::size_t backed_pages(FluidEngineCPP& e, bool scratchOnly)
{
    std::size_t pages = 0;
    for (LazyPlane const& plane : lazy_planes(e))
        if (plane.scratch || !scratchOnly)
            pages += resident_pages(plane.data, plane.bytes);
    return pages;
}

bool all_backed(FluidEngineCPP& e)
{
    std::uintptr_t const page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    for (LazyPlane const& plane : lazy_planes(e)) {
        std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(plane.data);
        if (resident_pages(plane.data, plane.bytes) != (at + plane.bytes - 1) / page - at / page + 1)
            return false;
    }
    return true;
}

// A watercolour stroke, one pointer event a pass, every move at the press
// time (the brush's hold test reads the time since the press), until its
// undo step is closed.
void timed_stroke(TestPainter& p, std::function<void()> const& afterPress = [] {})
{
    std::srand(7);
    Mouse press;
    press.Press(120, 100);
    press.SetButtons(Mouse::LEFT_BUTTON);
    Mouse::TimePoint const when = press.mTimePress;
    push(p, 2, [&p, press] { p.MousePress(press); });
    p.MainLoop();
    afterPress();
    Coord2d<float> at(120, 100);
    for (int i = 0; i < 12; ++i) {
        at = Coord2d<float>(at.x + 20, at.y + 12);
        push(p, 1, [&p, at, when] { p.MouseMove(at, when); });
        p.MainLoop();
        afterPress();
    }
    push_release(p, at);
    p.MainLoop();
    // The brush's finishing tail gets moves on the spot, as after a release.
    for (int pass = 0; pass < 200 && (p.IsBusy() || stroke_pending(p)); ++pass) {
        if (p.GetStrokeSession()->GetEventsBuffer().IsEmpty() && p.GetStrokeSession()->IsBrushDrawing())
            push(p, 1, [&p, at, when] { p.MouseMove(at, when); });
        p.MainLoop();
    }
}

constexpr int kBigWidth = 640;
constexpr int kBigHeight = 480;

} // namespace

// A sheet just made keeps its water planes unbacked through the set-up and
// while a brush draws on it; the passes while the painter rests bring them
// in, a slice a pass, and the values stay what they were.
TEST(PainterIdlePass, ANewSheetsWaterPlanesStayUnbackedUntilThePainterRestsAndThenComeIn)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(kBigWidth, kBigHeight);
        p->StopPeriodicUpdate();
        auto* const e = dynamic_cast<FluidEngineCPP*>(&engine_of(*p));
        ASSERT_NE(e, nullptr);
        // An allocator may write an array's first bytes.
        std::size_t const slack = 2 * lazy_planes(*e).size();
        EXPECT_LE(backed_pages(*e, false), slack);

        select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
        // While the brush draws the passes only render: no full step writes
        // the scratch planes, and nothing brings them in.
        timed_stroke(*p, [p, e, slack] {
            if (p->GetStrokeSession()->IsBrushDrawing())
                EXPECT_LE(backed_pages(*e, true), slack);
        });
        ASSERT_FALSE(p->IsBusy() || stroke_pending(*p));

        int passes = 0;
        while (!all_backed(*e) && passes < 1000) {
            p->MainLoop();
            ++passes;
        }
        EXPECT_TRUE(all_backed(*e)) << passes << " passes";
    });
}

// A stroke whose press comes before the planes are in, part way, or after:
// the same canvas and planes bit for bit, while the rest comes in during
// the passes after its release.
TEST(PainterStrokes, AStrokeStartedWhileThePlanesComeInPaintsTheSameBits)
{
    char const* const forms[] = {"none in", "three pieces in", "all in"};
    int const pieces[] = {0, 3, -1};
    std::uint64_t hashes[3] = {};
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(forms[form]);
        HeadlessPainter headless;
        TestPainter* const p = headless.painter();
        headless.Run([&, p] {
            p->SetupPainterCore(kBigWidth, kBigHeight);
            p->StopPeriodicUpdate();
            auto* const e = dynamic_cast<FluidEngineCPP*>(&engine_of(*p));
            ASSERT_NE(e, nullptr);
            select_tool(*p, ToolId::AQUARELLE_PAINT_WATERCOLOR);
            // What the idle passes had done when the press came.
            int left = pieces[form];
            e->BringPlanesIn([&left] { return left < 0 || left-- > 0; });
            EXPECT_EQ(all_backed(*e), pieces[form] < 0);
            timed_stroke(*p);
            ASSERT_FALSE(p->IsBusy() || stroke_pending(*p));
            for (int pass = 0; pass < 4; ++pass)
                p->MainLoop();
            hashes[form] = canvas_hash(*p);
        });
    }
    EXPECT_EQ(hashes[1], hashes[0]);
    EXPECT_EQ(hashes[2], hashes[0]);
}

TEST(PainterReplay, RecordedStrokeReplayedTwiceFromTheSameSheetGivesTheSameCanvas)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("stroke.dat");
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless);
    headless.Run([p, path] {
        select_tool(*p, ToolId::AQUARELLE_BLEND);
        p->RecordMouse(path);
        stroke(*p, Coord2d<float>(40, 30), 10, Coord2d<float>(8, 7));
        ASSERT_TRUE(settle(*p));
        p->RecordMouse(path);
    });
    ASSERT_TRUE(QFile::exists(path));

    std::uint64_t hashes[2] = {};
    std::uint64_t blank = 0;
    for (std::uint64_t& hash : hashes) {
        headless.Run([p, path, &hash, &blank] {
            p->SetupNewArtwork(float(kWidth), float(kHeight), [] {}, false);
            wet_sheet(engine_of(*p));
            p->UpdateOldSnapPix();
            p->GetLayerManager()->RequestFullRedraw();
            blank = canvas_hash(*p);
            std::srand(7);
            int finished = 0;
            auto connection = QObject::connect(p, &PainterQtInterface::ReplayMouseFinished, p,
                                               [&finished] { ++finished; }, Qt::DirectConnection);
            p->ReplayMouse(path);
            // The first pass starts the replay, the second plays the rest.
            p->MainLoop();
            p->MainLoop();
            QObject::disconnect(connection);
            EXPECT_EQ(finished, 1);
            ASSERT_TRUE(settle(*p));
            EXPECT_EQ(p->GetActions()->GetCount(), 1);
            hash = canvas_hash(*p);
        });
    }
    EXPECT_NE(hashes[0], blank);
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(PainterEngineChoice, SwitchingToTheSecondFamilyAndBackKeepsTheSheetAndRebindsTheTools)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless);
    headless.Run([p] {
        BrushManagerAquarelle* const engines = p->GetBrushManagerAquarelle();
        FluidEngine* const plain = p->GetFluid()->GetEngine();
        auto const sheet = canvas_cells(*p);
        auto* const eraser = p->GetAquarelleTool(ToolId::AQUARELLE_ERASER);

        p->UseEngineSimdMP();
        EXPECT_EQ(engines->GetEngineType(), T::ENGINE_SIMDMP);
        FluidEngine* const second = engines->GetFamily(T::ENGINE_SIMDMP).fluid.get();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(p->GetFluid()->GetEngine(), second);
        EXPECT_EQ(eraser->mpFluidEngine, second);
        EXPECT_EQ(canvas_cells(*p), sheet);
        // The pre-stroke snapshot follows the second family's layout.
        EXPECT_TRUE(Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().Fits(*second));

        p->UseEngineCPP();
        EXPECT_EQ(engines->GetEngineType(), T::ENGINE_CPP);
        EXPECT_EQ(p->GetFluid()->GetEngine(), plain);
        EXPECT_EQ(eraser->mpFluidEngine, plain);
        EXPECT_EQ(canvas_cells(*p), sheet);
        EXPECT_TRUE(Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().Fits(*plain));
        EXPECT_EQ(p->GetActions()->GetCount(), 0);
    });
}

TEST(PainterEngineChoice, AFamilyWithoutEnginesWarnsFailsAndChangesNothing)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless);
    headless.Run([p] {
        FluidEngine* const plain = p->GetFluid()->GetEngine();
        PlaneRecord const sheet = all_planes(*p, 13);
        testing::internal::CaptureStderr();
        p->UseEngineOpenCL();
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "WARNING: Not any suitable engine of type 1\n"
                       "ERROR: Failed to create engine of type engine_opencl\n");
        EXPECT_EQ(p->GetBrushManagerAquarelle()->GetEngineType(), T::ENGINE_CPP);
        EXPECT_EQ(p->GetFluid()->GetEngine(), plain);
        EXPECT_EQ(p->GetAquarelleTool(ToolId::AQUARELLE_DRY)->mpFluidEngine, plain);
        EXPECT_EQ(all_planes(*p, 13), sheet);
    });
}

// A new artwork brings a new recorder: the stroke a later switch finds
// pending is committed by that one, into the undo steps of the artwork open.
TEST(PainterEngineChoice, AStrokePendingAtASwitchAfterANewArtworkIsCommittedByItsRecorder)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless, 64, 48);
    headless.Run([p] {
        FluidUndoRecorder const* const first = p->GetStrokeSession()->GetFluidUndoRecorder();
        p->SetupNewArtwork(64.0f, 48.0f, [] {}, false);
        ASSERT_NE(p->GetStrokeSession()->GetFluidUndoRecorder(), first);
        wet_sheet(engine_of(*p));
        p->UpdateOldSnapPix();
        push_press(*p, Coord2d<float>(10, 10));
        p->MainLoop();
        for (int i = 1; i <= 4; ++i) {
            push_move(*p, Coord2d<float>(10.0f + 4.0f * float(i), 10.0f + 3.0f * float(i)));
            p->MainLoop();
        }
        ASSERT_TRUE(stroke_pending(*p)) << "the pen is down: the stroke waits for its end";
        ASSERT_EQ(p->GetActions()->GetCount(), 0);

        p->UseEngineSimdMP();
        ASSERT_EQ(p->GetBrushManagerAquarelle()->GetEngineType(), T::ENGINE_SIMDMP);
        EXPECT_FALSE(stroke_pending(*p));
        EXPECT_EQ(p->GetActions()->GetCount(), 1);
    });
}

// Asked from another thread, the switch runs on the painter thread.
TEST(PainterEngineChoice, AskedFromAnotherThreadTheSwitchRunsOnThePainterThread)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    set_up_wet(headless, 64, 48);
    p->UseEngineSimdMP();
    T::Enum type = T::ENGINE_NONE;
    // The switch was posted before this call and runs first.
    headless.Run([p, &type] { type = p->GetBrushManagerAquarelle()->GetEngineType(); });
    EXPECT_EQ(type, T::ENGINE_SIMDMP);
}

TEST(PainterEditPath, AskedFromAnotherThreadTheEditRunsOnThePainterThread)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(64, 48); });
    int editable = -1, bitmap = -1;
    headless.Run([&] {
        bitmap = p->GetLayerManager()->GetCurrentLayer()->GetId();
        editable = p->GetLayerManager()->AddNewLayerEditable()->GetId();
        static_cast<LayerEditable*>(p->GetLayerManager()->GetLayer(editable))->SetDirty(false);
    });
    QThread* ranOn = nullptr;
    int edits = 0;
    p->EditPath(editable, [&](EditorPath& path) {
        ranOn = QThread::currentThread();
        path.AppendPoint(1, 1, Coord2d<float>(3, 4), 0.5f);
    });
    p->EditPath(bitmap, [&](EditorPath&) { ++edits; });
    p->EditPath(12345, [&](EditorPath&) { ++edits; });
    bool dirty = false;
    std::size_t count = 0;
    // The edits were posted before this call and run first.
    headless.Run([&] {
        auto* const layer = static_cast<LayerEditable*>(p->GetLayerManager()->GetLayer(editable));
        dirty = layer->IsDirty();
        count = layer->mpPath->points.size();
    });
    EXPECT_EQ(ranOn, p->thread());
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(dirty) << "the layer heard the change";
    EXPECT_EQ(edits, 0) << "only an editable layer's stroke is edited";
}

TEST(PainterViewCommands, SampleFactorResizesTheFrameAndCanvasAndIsAnnounced)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] { p->SetupPainterCore(64, 48); });
    headless.Run([p] {
        p->mArtwork.mpImageOneFrame = std::make_unique<SizesOnlyFrame>(1001, 801);
        std::vector<float> stored, announced;
        p->mSampleFactorFunc = [&stored](float f) { stored.push_back(f); };
        QObject::connect(p, &PainterQtInterface::SampleFactorChanged, p,
                         [&announced](float f) { announced.push_back(f); }, Qt::DirectConnection);

        p->SetSampleFactor(2.0f);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mScale, 2.0f);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mWidth, 500);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mHeight, 400);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mBBox, p->GetCanvas()->GetBorderBox());
        EXPECT_EQ(p->GetCanvas()->mSampleFactor, 2.0f);
        EXPECT_EQ(stored, std::vector<float>{2.0f});
        EXPECT_EQ(announced, std::vector<float>{2.0f});

        // Below 1 the frame would be asked for more cells than it has.
        p->SetSampleFactor(0.5f);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mWidth, 1001);
        EXPECT_EQ(p->mArtwork.mpImageOneFrame->mHeight, 801);
        EXPECT_EQ(announced.size(), 2u);
        p->mSampleFactorFunc = nullptr;
    });
}

namespace {

// The canvas widget's side as the view commands reach it.
class OverlayFlagWidget : public TransformToolWidget
{
public:
    bool IsTransformOverlayVisible() const override { return false; }
    void StartMovingLayer() override {}
    void ConfirmTransform() override {}
    void SetTransformOverlayViewportMoving(bool moving) override { mFlags.push_back(moving); }

    std::vector<bool> mFlags;
};

} // namespace

TEST(PainterViewCommands, MovingTheViewSetsAndClearsTheOverlaysFlagOncePerMove)
{
    OverlayFlagWidget widget;
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p, &widget] {
        CanvasLinks links;
        links.mpTransformToolWidget = &widget;
        p->BindCanvas(links);
        p->SetupPainterCore(64, 48);
        p->EndMovingViewport();
        p->StartMovingViewport();
        p->StartMovingViewport();
        p->EndMovingViewport();
        p->EndMovingViewport();
        EXPECT_EQ(widget.mFlags, (std::vector<bool>{true, false}));
    });
}
