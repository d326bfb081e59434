#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/wacom_controller.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_test_support.h"
#include "fluid/layer_fluid.h"
#include "parameters/singleton.h"
#include "undo/action.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"
#include "undo/fluid_undo_support.h"

// The stroke session without a painter: the tools, layers, wet paint, undo
// stack, canvas and tablet built as the core set-up builds them, a recording
// host in the painter's place, and passes that drive the session in the
// order the painter's main loop does.

namespace {

constexpr int kSheetWidth = 64;
constexpr int kSheetHeight = 48;

// What the painter does for the session, recorded. A stroke starts the
// active brush as Painter::StartStroke does.
class RecordingHost : public StrokeHost
{
public:
    explicit RecordingHost(std::unique_ptr<ToolManager> const& tools) : mTools(tools) {}

    bool IsDrawingBrushIcon() const override { return false; }
    bool StartStroke() override
    {
        if (!mTools || !mTools->StartDrawing(AffineTransformMapper()))
            return false;
        ++mStarted;
        if (mpSession)
            mStartStates.push_back(mpSession->GetStrokeState());
        return true;
    }
    void AnnounceClick() override { ++mClicks; }
    bool AskBeforeSecondStroke(Layer*) override { return false; }
    bool EditorHasPath() const override { return false; }
    bool IsColorTracingEnabled() const override { return false; }
    void UseTracedColor(ColorA8) override {}
    std::vector<ColorA8> FillColors() const override { return {}; }
    bool DrainsEventsAtPassStart() const override { return false; }
    void BeforeQueuedBrushStep() override {}
    AffineTransformParams RecordedViewTransform() const override { return {}; }
    void MakeCanvasForReplay(int, int) override {}
    void ReplayEnded(bool) override {}
    void WakePass() override {}
    void FluidCommitted(Clock::time_point) override { ++mCommits; }

    // Set once the session exists: the state each stroke starts from is
    // read as its brush has started.
    StrokeSession const* mpSession = nullptr;
    int mStarted = 0;
    int mClicks = 0;
    int mCommits = 0;
    std::vector<StrokeState> mStartStates;

private:
    std::unique_ptr<ToolManager> const& mTools;
};

// The layer manager's side of the painter: the canvas and the wet layers.
class SheetHost : public LayerManagerHost
{
public:
    explicit SheetHost(std::unique_ptr<Canvas> const& canvas) : mCanvas(canvas) {}

    Canvas* GetCanvas() override { return mCanvas.get(); }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return type == LayerType::FLUID ? new LayerFluid(width, height, id) : nullptr;
    }

private:
    std::unique_ptr<Canvas> const& mCanvas;
};

// The painter as the tool manager and the tablet see it. What it is handed
// lands in the session's events buffer, as Painter::PushToEventsBuffer puts
// it there on the painter thread: the pointer events and the activation of
// a selected tool.
class ToolsPainter : public PainterInterface
{
public:
    ToolsPainter(StrokeSession& session, Palette& palette, std::unique_ptr<Fluid> const& fluid)
        : mSession(session), mPalette(palette), mFluid(fluid)
    {
    }

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return mFluid.get(); }
    void PushToEventsBuffer(EventsBuffer::Event const& event) override
    {
        mSession.GetEventsBuffer().Push(event);
        mSession.WakeForEvent(event.Kind());
    }

private:
    StrokeSession& mSession;
    Palette& mPalette;
    std::unique_ptr<Fluid> const& mFluid;
};

// A bitmap tool whose steps a test can follow: each drawing step darkens
// the target's pixel under the pointer and reports that pixel to the layers,
// where the session takes a bitmap step's box from.
class PixelBrush : public Brush
{
public:
    PixelBrush(Mouse const* mouse, LayerManager* layers)
        : Brush(ToolId::SIMPLE, mouse, kSheetWidth, kSheetHeight)
        , mpLayers(layers)
    {
    }

    void UpdateParams() override {}
    void UpdateInternal(AffineTransformMapper const&) override
    {
        if (!IsDrawing() || !mpImage || !mpMouse)
            return;
        int const x = std::clamp(int(mpMouse->mPos.x), 0, mpImage->mWidth - 1);
        int const y = std::clamp(int(mpMouse->mPos.y), 0, mpImage->mHeight - 1);
        mpImage->mpPixels[y * mpImage->mWidth + x] = ColorA8(0, 0, 0, 255);
        mpLayers->AddUpdateBox(BoundingBox<int>(x, y, x, y));
    }

    LayerManager* const mpLayers;
};

template <class T>
std::unique_ptr<Brush> make_wet_tool(Mouse const* mouse, Palette* palette)
{
    return std::make_unique<T>(mouse, kSheetWidth, kSheetHeight, palette);
}

// The watercolour tools in the order the core set-up makes them, the smudge
// tool first (the media and the wet tool take paint from it).
struct WetToolEntry
{
    ToolId::Enum id;
    std::unique_ptr<Brush> (*make)(Mouse const*, Palette*);
};

WetToolEntry const kWetTools[] = {
    {ToolId::AQUARELLE_SMUDGE, &make_wet_tool<BrushAquarelleSmudge>},
    {ToolId::AQUARELLE_PAINT_WATERCOLOR, &make_wet_tool<BrushAquarellePaintWatercolor>},
    {ToolId::AQUARELLE_PAINT_ACRYLIC, &make_wet_tool<BrushAquarellePaintAcrylic>},
    {ToolId::AQUARELLE_PAINT_INK, &make_wet_tool<BrushAquarellePaintInk>},
    {ToolId::AQUARELLE_PAINT_PENCIL, &make_wet_tool<BrushAquarellePaintPencil>},
    {ToolId::AQUARELLE_PAINT_PASTEL, &make_wet_tool<BrushAquarellePaintPastel>},
    {ToolId::AQUARELLE_PAINT_MARKER, &make_wet_tool<BrushAquarellePaintMarker>},
    {ToolId::AQUARELLE_PAINT_AIRBRUSH, &make_wet_tool<BrushAquarellePaintAirbrush>},
    {ToolId::AQUARELLE_ERASER, &make_wet_tool<BrushAquarelleEraser>},
    {ToolId::AQUARELLE_BLEND, &make_wet_tool<BrushAquarelleBlend>},
    {ToolId::AQUARELLE_BLOW, &make_wet_tool<BrushAquarelleBlow>},
    {ToolId::AQUARELLE_WET, &make_wet_tool<BrushAquarelleWet>},
    {ToolId::AQUARELLE_DRY, &make_wet_tool<BrushAquarelleDry>},
};

// The artwork as a stroke can change it: the wet sheet's undo planes over
// the canvas and the bitmap layer's pixels.
struct Artwork
{
    std::vector<std::vector<std::uint32_t>> wet;
    std::vector<std::uint32_t> bitmap;

    bool operator==(Artwork const& other) const { return wet == other.wet && bitmap == other.bitmap; }
};

// A bitmap layer under a wet layer on a small sheet, the session over them
// with the watercolour tools and a bitmap tool, the wet layer current and
// the watercolour medium active.
struct SessionRig
{
    std::unique_ptr<ToolManager> tools;
    RecordingHost host{tools};
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>("", float(kSheetWidth), float(kSheetHeight));
    SheetHost sheetHost{canvas};
    std::unique_ptr<LayerManager> layers = std::make_unique<LayerManager>(&sheetHost);
    std::unique_ptr<Fluid> fluid = std::make_unique<Fluid>();
    Actions actions;
    std::unique_ptr<WacomController> wacom;
    StrokeSession session{tools, layers, fluid, actions, canvas, wacom, host};
    Palette palette;
    ToolsPainter painterSide{session, palette, fluid};
    std::vector<std::unique_ptr<Brush>> brushes;
    LayerBitmap* bitmap = nullptr;
    LayerFluid* wet = nullptr;
    // Where the script's pointer is and how far each of its moves goes.
    Coord2d<float> pointer{4, 4};
    Coord2d<float> step{3, 2};
    // The pointer's clock: a sample every 8 ms from the press, so that no
    // step takes the press for a long one however slowly it runs.
    Mouse::TimePoint when;

    SessionRig()
    {
        host.mpSession = &session;
        actions.SetMemoryFigures([] { return std::uint64_t(64) << 30; }, [] { return std::uint64_t(32) << 30; });
        layers->SetReversedOrder(true);
        set_paper(fluid->mParams, "/nonexistent/paper.png");
        fluid->mpMouse = &session.GetMouse();
        fluid->SetLayerManager(layers.get());
        fluid->SetPictureHold([this] { return session.HoldsFluidPicture(); });
        FluidUndoRecorder* const recorder = session.MakeFluidUndoRecorder();

        auto manager = std::make_unique<BrushManagerAquarelle>(kSheetWidth, kSheetHeight, &painterSide);
        BrushManagerAquarelle* const engines = manager.get();
        tools = std::move(manager);
        Mouse const* const mouse = &session.GetMouse();
        for (WetToolEntry const& entry : kWetTools) {
            brushes.push_back(entry.make(mouse, &palette));
            tools->AddTool(entry.id, brushes.back().get());
        }
        if (auto* const wetTool = dynamic_cast<BrushAquarelleWet*>(tools->GetTool(ToolId::AQUARELLE_WET)))
            wetTool->mpSmudge = dynamic_cast<BrushAquarelleSmudge*>(tools->GetTool(ToolId::AQUARELLE_SMUDGE));
        brushes.push_back(std::make_unique<PixelBrush>(mouse, layers.get()));
        tools->AddTool(ToolId::SIMPLE, brushes.back().get());
        wacom = std::make_unique<WacomController>(&painterSide);

        engines->mpFluid = fluid.get();
        engines->mFluidUndo = [recorder] { return recorder; };
        if (!engines->SetEngine(AquarelleEngineType::ENGINE_CPP, false))
            throw std::runtime_error("the plain engines could not be made");
        bitmap = layers->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
        wet = static_cast<LayerFluid*>(layers->AddNewLayerFluid());
        Engine().LoadFromLayerFluid(wet, layers.get());
        fluid->mpOutputImage = wet->mpImage;
        recorder->ResizeSnapshot();
        Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().Resize(kSheetWidth, kSheetHeight);
        UseLayer(wet);
        SelectTool(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    }

    ~SessionRig()
    {
        // The open strokes and the steps refer to the layers and the wet
        // paint; the engines go after the controller stopped using them.
        session.DropActionBitmap();
        session.DropFluidUndoRecorder();
        actions.Clear();
        fluid->SetEngine(nullptr);
        tools.reset();
        brushes.clear();
        wacom.reset();
        layers.reset();
        fluid.reset();
    }

    FluidEngine& Engine() const { return *fluid->GetEngine(); }

    // The layer made current as the painter's layer listeners follow it: the
    // brushes retargeted and the pre-stroke snapshot taken of it.
    void UseLayer(LayerBitmap* layer)
    {
        layers->SelectLayer(layer->GetId(), true);
        tools->SetImage(layer->mpImage);
        session.UpdateOldSnapPix();
    }

    // The selection lands in the events buffer; the next pass activates it.
    void SelectTool(ToolId::Enum id)
    {
        tools->SelectBrush(id);
        session.ProcessEventsBuffer(false);
    }

    Brush* Active() const { return tools->mpActiveBrush.load(); }

    void Post(EventKind kind, std::function<void()> const& function)
    {
        painterSide.PushToEventsBuffer(EventsBuffer::Event(kind, function));
    }

    // A press as the canvas widget posts it; a touch press takes the local
    // copy of the wet planes first.
    void PostPress(Coord2d<float> at, bool touch)
    {
        Mouse mouse;
        mouse.Press(int(at.x), int(at.y));
        mouse.SetButtons(Mouse::LEFT_BUTTON);
        when = mouse.mTimePress;
        if (touch)
            session.PrepareFluidTemp(at);
        Post(EventKind::PRESS, [this, mouse] { session.Press(mouse); });
    }

    void PostMove(Coord2d<float> to)
    {
        when += std::chrono::milliseconds(8);
        Mouse::TimePoint const at = when;
        Post(EventKind::MOVE, [this, to, at] { session.Move(to, at); });
    }

    void PostRelease(Coord2d<float> at)
    {
        Post(EventKind::RELEASE, [this, at] { session.Release(at, Mouse::LEFT_BUTTON); });
    }

    // One main-loop pass as Painter::MainLoop and PainterAquarelle's brush
    // step run it.
    void Pass()
    {
        bool const taken = session.ProcessEventsBuffer(false);
        if (!taken && session.IsBrushDrawing())
            return;
        AffineTransformMapper const view;
        layers->ClearUpdateBox();
        tools->Update(view);
        session.TakeQueuedBrushSteps(view);
        fluid->Update(session.GetEventsBuffer().IsEmpty() && !session.IsBrushDrawing() ? 2 : 0);
        // A commit that steps the sheet once more waits for the compositing.
        bool const closedBefore = !session.FluidCommitStepsTheSheet();
        if (closedBefore)
            session.UpdateAndAnnounceActionFluid();
        layers->Update(true);
        session.CloseActionBitmapAfterStep();
        if (!closedBefore)
            session.UpdateAndAnnounceActionFluid();
    }

    // Passes until the stroke has ended and its undo step is closed. While
    // the brush finishes without pointer events it gets moves on the spot,
    // as the canvas widget sends after a release. False when that does not
    // happen.
    bool Settle()
    {
        for (int pass = 0; pass < 200; ++pass) {
            bool const eventsLeft = !session.GetEventsBuffer().IsEmpty();
            if (!eventsLeft && !session.IsBrushDrawing() && !session.HasPendingFluidStroke()
                && !session.GetActionBitmap())
                return true;
            if (!eventsLeft && session.IsBrushDrawing())
                PostMove(session.GetMouse().mPos);
            Pass();
        }
        return false;
    }

    // The pointer script, one pass per pointer event: p a press, t a touch
    // press, m a move by the step, r the release; c the touch becoming a
    // gesture and f the stroke cut short, each at once between two passes as
    // the painter thread runs them; a space the pointer resting until the
    // stroke has ended (a press in its finishing tail would carry it on).
    void Play(std::string const& script)
    {
        for (char const c : script) {
            switch (c) {
            case ' ':
                EXPECT_TRUE(Settle());
                break;
            case 'p':
            case 't':
                PostPress(pointer, c == 't');
                Pass();
                break;
            case 'm':
                pointer = Coord2d<float>(pointer.x + step.x, pointer.y + step.y);
                PostMove(pointer);
                Pass();
                break;
            case 'r':
                PostRelease(pointer);
                Pass();
                break;
            case 'c':
                session.CancelTouchStroke();
                break;
            case 'f':
                session.FinishDrawing();
                break;
            default:
                ADD_FAILURE() << "no such pointer event: " << c;
            }
        }
    }

    Artwork Picture() const
    {
        FluidEngine& e = Engine();
        Artwork a;
        a.wet = capture(e, e.ToEngineBBox(BoundingBox<int>(0, 0, e.GetWidth() - 1, e.GetHeight() - 1)), 12).words;
        Image const& image = *bitmap->mpImage;
        a.bitmap.resize(std::size_t(image.mCount));
        std::memcpy(a.bitmap.data(), image.mpPixels, a.bitmap.size() * 4);
        return a;
    }

    // The types of the steps on the undo stack, oldest first, read by undoing
    // them all; the stack is left with every step undone.
    std::vector<int> UndoAll()
    {
        std::vector<int> types;
        while (Action* const action = actions.Undo())
            types.insert(types.begin(), action->GetType());
        return types;
    }
};

void expect_same_state(StrokeState const& actual, StrokeState const& expected)
{
    EXPECT_EQ(actual.mFirstStep, expected.mFirstStep);
    EXPECT_EQ(actual.mClick, expected.mClick);
    EXPECT_FLOAT_EQ(actual.mLastPressure, expected.mLastPressure);
    EXPECT_FLOAT_EQ(actual.mLastSegmentLength, expected.mLastSegmentLength);
    EXPECT_EQ(actual.mDabCounter, expected.mDabCounter);
}

// What a sequence's watercolour stroke leaves in the state, from the
// medium's own rules: a click's one more step draws at pressure 3 from the
// press point; a stroke of mouse moves rises from the first step's 0.25 and
// dabs as it goes.
enum class Ends
{
    Unchecked,
    Click,
    Moving,
};

constexpr int kWetStep = ActionType::ACTION_BRUSH_STROKE_FLUID;
constexpr int kBitmapStep = ActionType::ACTION_BRUSH_STROKE_BITMAP;

} // namespace

TEST(StrokeSession, EachPointerSequenceLeavesItsUndoStepsAndTheStrokeStateItsBrushSteppedWith)
{
    struct Row
    {
        char const* name;
        bool onBitmap;
        ToolId::Enum tool;
        // Pointer events as SessionRig::Play reads them.
        char const* script;
        std::vector<int> steps;
        // The artwork is as it was before the sequence, without an undo.
        bool takenBack;
        Ends ends;
    };
    ToolId::Enum const W = ToolId::AQUARELLE_PAINT_WATERCOLOR, B = ToolId::SIMPLE;
    // Wet strokes of eight moves: a shorter one may lay no paint at the
    // mouse's low starting pressure.
    Row const rows[] = {
        {"a wet stroke", false, W, "pmmmmmmmmr", {kWetStep}, false, Ends::Moving},
        {"a wet click", false, W, "pr", {kWetStep}, false, Ends::Click},
        {"two wet strokes", false, W, "pmmmmmmmmr pmmmmmmmmr", {kWetStep, kWetStep}, false, Ends::Moving},
        {"a touch stroke that becomes a gesture", false, W, "tmmmmmmmmc", {}, true, Ends::Moving},
        // Without a local copy taken at the press nothing can take the paint
        // back: the stroke stays, as one step.
        {"a gesture over a press that took no local copy", false, W, "pmmmmmmmmc", {kWetStep}, false,
         Ends::Moving},
        {"a wet stroke cut short", false, W, "pmmmmmmmmf", {kWetStep}, false, Ends::Moving},
        {"a bitmap stroke", true, B, "pmmmmr", {kBitmapStep}, false, Ends::Unchecked},
        {"a bitmap click", true, B, "pr", {kBitmapStep}, false, Ends::Unchecked},
        {"two bitmap strokes", true, B, "pmmr pmmr", {kBitmapStep, kBitmapStep}, false, Ends::Unchecked},
        {"a bitmap stroke that becomes a gesture", true, B, "pmmmc", {}, true, Ends::Unchecked},
        {"a bitmap stroke cut short", true, B, "pmmmf", {kBitmapStep}, false, Ends::Unchecked},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        SessionRig rig;
        if (row.onBitmap)
            rig.UseLayer(rig.bitmap);
        rig.SelectTool(row.tool);
        ASSERT_EQ(rig.session.CurrentToolId(), row.tool);
        Brush* const brush = rig.Active();
        Artwork const before = rig.Picture();

        // The last event played on its own: what it takes back must have
        // been painted.
        std::string const script(row.script);
        rig.Play(script.substr(0, script.size() - 1));
        if (row.takenBack)
            ASSERT_FALSE(rig.Picture() == before) << "the stroke painted nothing: the case is not shown";
        char const end = script.back();
        rig.Play(std::string(1, end));
        // A stroke cut short or become a gesture stops at once; cut short,
        // its step is closed at once too.
        if (end == 'c' || end == 'f') {
            EXPECT_FALSE(rig.session.IsBrushDrawing());
            EXPECT_EQ(rig.session.GetActionBitmap(), nullptr);
        }
        if (end == 'f') {
            EXPECT_FALSE(rig.session.HasPendingFluidStroke());
            EXPECT_EQ(rig.actions.GetCount(), int(row.steps.size()));
        }
        ASSERT_TRUE(rig.Settle());
        Artwork const after = rig.Picture();
        EXPECT_EQ(after == before, row.takenBack);

        auto const is_press = [](char c) { return c == 'p' || c == 't'; };
        int const presses = int(std::count_if(script.begin(), script.end(), is_press));
        EXPECT_EQ(rig.host.mClicks, presses);
        EXPECT_EQ(rig.host.mStarted, presses);
        for (StrokeState const& start : rig.host.mStartStates)
            expect_same_state(start, StrokeState{});
        EXPECT_EQ(rig.host.mCommits, int(std::count(row.steps.begin(), row.steps.end(), kWetStep)));

        // The brush stepped with the session's state.
        StrokeState const& state = rig.session.GetStrokeState();
        EXPECT_EQ(&brush->Stroke(), &state);
        if (row.ends != Ends::Unchecked) {
            EXPECT_FALSE(state.mFirstStep);
            EXPECT_FALSE(state.mClick);
        }
        if (row.ends == Ends::Click) {
            EXPECT_FLOAT_EQ(state.mLastPressure, 3.0f);
            EXPECT_FLOAT_EQ(state.mLastSegmentLength, 0.0f);
        } else if (row.ends == Ends::Moving) {
            EXPECT_GT(state.mLastPressure, 0.25f);
            EXPECT_GT(state.mDabCounter, 0u);
        }

        // Undoing every step gives the artwork before the sequence back, and
        // redoing them the one after it.
        EXPECT_EQ(rig.actions.GetCount(), int(row.steps.size()));
        EXPECT_EQ(rig.UndoAll(), row.steps);
        EXPECT_TRUE(rig.Picture() == before);
        while (rig.actions.Redo()) {
        }
        EXPECT_TRUE(rig.Picture() == after);
    }
}

// The state is the session's, handed to whichever brush starts a stroke: a
// stroke of one tool must leave nothing in it for the next tool's, whose
// steps go exactly as the same strokes' in a session that never drew.
TEST(StrokeSession, EachToolsStrokeStartsFromTheFreshStateNotWhereTheLastStrokeLeftIt)
{
    struct Row
    {
        char const* name;
        ToolId::Enum first;
        char const* firstScript;
        ToolId::Enum second;
    };
    Row const rows[] = {
        {"watercolour, then the eraser", ToolId::AQUARELLE_PAINT_WATERCOLOR, "pmmmmmmr", ToolId::AQUARELLE_ERASER},
        {"a click of the blend tool, then watercolour", ToolId::AQUARELLE_BLEND, "pr",
         ToolId::AQUARELLE_PAINT_WATERCOLOR},
        {"ink, then ink again", ToolId::AQUARELLE_PAINT_INK, "pmmmmr", ToolId::AQUARELLE_PAINT_INK},
        {"pencil, then pastel", ToolId::AQUARELLE_PAINT_PENCIL, "pmmmmr", ToolId::AQUARELLE_PAINT_PASTEL},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The second tool's press and two moves, the state after the pass of
        // each; its selection is taken in the pass of the press.
        auto second_stroke = [&row](SessionRig& rig) {
            rig.tools->SelectBrush(row.second);
            std::vector<StrokeState> seen;
            Coord2d<float> at(40, 30);
            rig.PostPress(at, false);
            rig.Pass();
            seen.push_back(rig.session.GetStrokeState());
            for (int i = 0; i < 2; ++i) {
                at = Coord2d<float>(at.x - 5, at.y + 3);
                rig.PostMove(at);
                rig.Pass();
                seen.push_back(rig.session.GetStrokeState());
            }
            return seen;
        };
        std::vector<StrokeState> fresh;
        {
            SessionRig rig;
            fresh = second_stroke(rig);
        }

        SessionRig rig;
        rig.SelectTool(row.first);
        rig.Play(row.firstScript);
        ASSERT_TRUE(rig.Settle());
        StrokeState const& state = rig.session.GetStrokeState();
        ASSERT_FALSE(state.mFirstStep) << "the first stroke left the state as a fresh one: the case is not shown";
        ASSERT_EQ(rig.actions.GetCount(), 1);

        std::vector<StrokeState> const seen = second_stroke(rig);
        ASSERT_EQ(rig.session.CurrentToolId(), row.second);
        EXPECT_EQ(&rig.Active()->Stroke(), &state);
        ASSERT_EQ(rig.host.mStartStates.size(), 2u);
        expect_same_state(rig.host.mStartStates[1], StrokeState{});
        ASSERT_EQ(seen.size(), fresh.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pass " << i << " of the second stroke");
            expect_same_state(seen[i], fresh[i]);
        }

        rig.PostRelease(rig.session.GetMouse().mPos);
        rig.Pass();
        ASSERT_TRUE(rig.Settle());
        EXPECT_EQ(rig.actions.GetCount(), 2);
    }
}
