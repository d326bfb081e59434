#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "fluid_undo_support.h"
#include "message_capture.h"

using L = FluidEngine_LayerType;

namespace {

using Words = std::vector<std::vector<std::uint32_t>>;

WetEngine other_kind(WetEngine kind)
{
    return kind == WetEngine::Plain ? WetEngine::Second : WetEngine::Plain;
}

UndoEngine only(WetEngine kind)
{
    return kind == WetEngine::Plain ? UndoEngine::Plain : UndoEngine::Second;
}

std::uint32_t bits_of(float f)
{
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

float float_of(std::uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// A Flow word of one engine as the other keeps it: a flow level (plain) and
// a wetness (second).
std::uint32_t flow_word_into(std::uint32_t word, WetEngine from)
{
    if (from == WetEngine::Plain)
        return bits_of(flow_level_to_wetness(float(std::int32_t(word))));
    return std::uint32_t(std::int32_t(flow_wetness_to_level(float_of(word))));
}

// Planes 0 to 11 of every canvas pixel, as the engine keeps them.
Words canvas_words(FluidEngine& engine)
{
    Words words;
    for (int p = 0; p < 12; ++p) {
        FluidPlaneView const v = engine.Layer_GetView(L::Enum(p), 0);
        std::vector<std::uint32_t> plane;
        for (int y = 0; y < engine.GetHeight(); ++y)
            for (int x = 0; x < engine.GetWidth(); ++x)
                plane.push_back(v.At<std::uint32_t>(v.CanvasCellIndex(x, y)));
        words.push_back(std::move(plane));
    }
    return words;
}

Words converted(Words words, WetEngine from)
{
    for (std::uint32_t& w : words[L::LayerFlow])
        w = flow_word_into(w, from);
    return words;
}

BoundingBox<int> on_canvas(BoundingBox<int> const& canvasBox, int width, int height)
{
    return canvasBox.Intersected(BoundingBox<int>(0, 0, width - 1, height - 1));
}

struct SwitchRow
{
    WetEngine from;
    char const* what;
    BoundingBox<int> canvasBox;
};

constexpr int kW = 37;
constexpr int kH = 21;

SwitchRow const kSwitchRows[] = {
    {WetEngine::Plain, "inside the canvas", BoundingBox<int>(3, 2, 20, 12)},
    {WetEngine::Plain, "into the border", BoundingBox<int>(-3, -1, 8, 5)},
    {WetEngine::Plain, "border only", BoundingBox<int>(-3, 0, -1, kH - 1)},
    {WetEngine::Second, "inside the canvas", BoundingBox<int>(3, 2, 20, 12)},
    {WetEngine::Second, "into the border", BoundingBox<int>(30, 15, kW, kH)},
    {WetEngine::Second, "border only", BoundingBox<int>(-3, 0, -1, kH - 1)},
};

} // namespace

// Undo actions recorded before a switch of engines used to refuse to undo
// ("Unable to undo your action."): their cells were in the other grid.
TEST(FluidUndoEngineSwitch, AStrokeRecordedBeforeASwitchUndoesAndRedoesInCanvasCells)
{
    for (SwitchRow const& row : kSwitchRows) {
        SCOPED_TRACE(std::string(wet_engine_name(row.from)) + ", " + row.what);
        // A refused undo is reported here rather than in a dialog.
        MessageCapture messages;
        std::mt19937 rng(11);
        UndoArtwork art(kW, kH, only(row.from));
        scribble(art.Engine(), grid_of(art.Engine()), rng);
        art.recorder.UpdateOldSnapPix();
        Words const before = canvas_words(art.Engine());
        art.Stroke(art.Cells(row.canvasBox.x0, row.canvasBox.y0, row.canvasBox.x1, row.canvasBox.y1), rng);
        ASSERT_EQ(art.actions.GetCount(), 1);
        auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
        ASSERT_NE(action, nullptr);
        Words const after = canvas_words(art.Engine());
        BoundingBox<int> const cut = on_canvas(row.canvasBox, kW, kH);
        ASSERT_EQ(after == before, cut.IsEmpty());

        art.Switch();
        ASSERT_EQ(art.Kind(), other_kind(row.from));
        Words const beforeThere = converted(before, row.from);
        Words const afterThere = converted(after, row.from);
        ASSERT_TRUE(canvas_words(art.Engine()) == afterThere);

        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(art.actions.Undo(), nullptr) << "round " << round;
            EXPECT_TRUE(canvas_words(art.Engine()) == beforeThere) << "undo, round " << round;
            EXPECT_EQ(action->GetBBox(), cut.IsEmpty() ? BoundingBox<int>() : art.Cells(cut.x0, cut.y0, cut.x1, cut.y1));
            EXPECT_TRUE(snapshot_equals_engine(art));
            if (round == 0) {
                ASSERT_NE(art.actions.Redo(), nullptr);
                EXPECT_TRUE(canvas_words(art.Engine()) == afterThere) << "redo";
            }
        }
        EXPECT_TRUE(messages.Messages().empty());
    }
}

TEST(FluidUndoEngineSwitch, ASwitchCommitsThePendingStrokeInItsGridAndRefitsTheSnapshot)
{
    for (WetEngine const from : {WetEngine::Plain, WetEngine::Second})
        for (bool const pending : {true, false}) {
            SCOPED_TRACE(std::string(wet_engine_name(from)) + (pending ? ", stroke pending" : ", nothing pending"));
            MessageCapture messages;
            std::mt19937 rng(12);
            UndoArtwork art(kW, kH, only(from));
            scribble(art.Engine(), grid_of(art.Engine()), rng);
            art.recorder.UpdateOldSnapPix();
            Words const before = canvas_words(art.Engine());
            BoundingBox<int> const oldCells = art.Cells(4, 3, 14, 9);
            if (pending) {
                art.recorder.StartStroke(false);
                scribble(art.Engine(), oldCells, rng);
                art.Engine().mProcessBBox = oldCells;
                art.recorder.AfterBrushStep(true);
                ASSERT_NE(art.recorder.GetPendingAction(), nullptr);
            }

            art.Switch();
            EXPECT_EQ(art.recorder.GetPendingAction(), nullptr);
            EXPECT_TRUE(snapshot_equals_engine(art));
            EXPECT_TRUE(art.Engine().GetChangedBBox().IsEmpty());
            if (!pending) {
                EXPECT_EQ(art.actions.GetCount(), 0);
                continue;
            }
            ASSERT_EQ(art.actions.GetCount(), 1);
            auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetBBox(), oldCells);

            // Widening the step after the switch used to refuse with an exception.
            EXPECT_NO_THROW(art.recorder.UpdatePreviousFluidAction());
            EXPECT_EQ(action->GetBBox(), art.Cells(4, 3, 14, 9));
            ASSERT_NE(art.actions.Undo(), nullptr);
            EXPECT_TRUE(canvas_words(art.Engine()) == converted(before, from));
            EXPECT_TRUE(messages.Messages().empty());
        }
}

TEST(FluidUndoEngineSwitch, ALocalCopyTakenBeforeASwitchIsNeverWrittenBack)
{
    for (WetEngine const from : {WetEngine::Plain, WetEngine::Second}) {
        SCOPED_TRACE(wet_engine_name(from));
        std::mt19937 rng(13);
        UndoArtwork art(120, 90, only(from));
        ActionBrushStrokeFluidTemp copy(art.manager.get(), art.fluid.get(), 401, 401);
        copy.SetBBox(BoundingBox<int>(0, 0, 60, 60));
        copy.CopyLayer(&art.Engine(), art.layer->GetId());
        ASSERT_TRUE(copy.IsValid());

        art.recorder.TakeTouchCopy(40.0f, 40.0f);
        art.recorder.StartStroke(true);
        BoundingBox<int> const box = art.Cells(16, 16, 56, 56);
        scribble(art.Engine(), box, rng);
        art.Engine().mProcessBBox = box;
        art.recorder.AfterBrushStep(true);

        art.Switch();
        EXPECT_FALSE(art.recorder.GetTouchCopy()->IsValid());
        PlaneRecord const now = capture(art.Engine(), grid_of(art.Engine()));
        // The switch made the stroke an undo step; cancelling it now keeps it.
        EXPECT_FALSE(art.recorder.CancelStroke());
        EXPECT_TRUE(capture(art.Engine(), grid_of(art.Engine())) == now);
        EXPECT_EQ(art.actions.GetCount(), 1);
        // A copy still valid but of the other grid is refused too.
        EXPECT_FALSE(copy.RestoreLayer());
        EXPECT_TRUE(capture(art.Engine(), grid_of(art.Engine())) == now);
    }
}

TEST(FluidUndoEngineSwitch, ConvertingARecordMapsItsCanvasCellsIntoTheOtherGrid)
{
    UndoArtwork art(kW, kH);
    FluidEngineSimdMP second(kW, kH, &art.fluid->mParams);
    second.Init();
    FluidEngine* const engines[] = {art.engine.get(), &second};
    BoundingBox<int> const canvasBoxes[] = {
        BoundingBox<int>(2, 3, 10, 9),
        BoundingBox<int>(-3, -1, kW + 3, kH),
        BoundingBox<int>(-3, 0, -1, 5),
    };
    using Grid = ActionBrushStrokeFluid_Layers::Grid;
    for (WetEngine const from : {WetEngine::Plain, WetEngine::Second})
        for (BoundingBox<int> const& canvasBox : canvasBoxes) {
            SCOPED_TRACE(::testing::Message() << wet_engine_name(from) << " " << canvasBox);
            FluidEngine& a = *engines[int(from)];
            FluidEngine& b = *engines[1 - int(from)];
            BoundingBox<int> const cells = a.ToEngineBBox(canvasBox);
            ActionBrushStrokeFluid_Layers record;
            record.Resize(cells.Width(), cells.Height());
            int const n = cells.Width() * cells.Height();
            for (int p = 0; p < 12; ++p) {
                auto* w = static_cast<std::uint32_t*>(record.Plane(p));
                for (int i = 0; i < n; ++i)
                    w[i] = p != L::LayerFlow                ? std::uint32_t(p * 100000 + i)
                           : from == WetEngine::Plain       ? std::uint32_t(i % 300)
                                                            : bits_of(float(i % 101) / 100.0f);
            }
            auto* marks = static_cast<std::uint8_t*>(record.Plane(L::LayerChangeMap));
            for (int i = 0; i < n; ++i)
                marks[i] = std::uint8_t(i % 3 == 0);
            ActionBrushStrokeFluid_Layers original;
            original.Resize(cells.Width(), cells.Height());
            original.PlaceFrom(record, 0, 0);

            // Into its own grid nothing changes.
            EXPECT_EQ(record.ConvertGrid(cells, Grid::Of(a), Grid::Of(a)), cells);
            EXPECT_EQ(record.GetWidth(), cells.Width());

            BoundingBox<int> const cut = on_canvas(canvasBox, kW, kH);
            BoundingBox<int> const there = record.ConvertGrid(cells, Grid::Of(a), Grid::Of(b));
            ASSERT_EQ(there, cut.IsEmpty() ? BoundingBox<int>() : b.ToEngineBBox(cut));
            ASSERT_EQ(record.GetWidth(), cut.Width());
            ASSERT_EQ(record.GetHeight(), cut.Height());
            for (int p = 0; p < 13; ++p)
                for (int y = cut.y0; y <= cut.y1; ++y)
                    for (int x = cut.x0; x <= cut.x1; ++x) {
                        int const k = (y - cut.y0) * cut.Width() + (x - cut.x0);
                        int const o = (y + a.GetBorderTop() - cells.y0) * cells.Width() + (x + a.GetBorderLeft() - cells.x0);
                        if (p == L::LayerChangeMap) {
                            ASSERT_EQ(static_cast<std::uint8_t const*>(record.Plane(p))[k],
                                      static_cast<std::uint8_t const*>(original.Plane(p))[o]);
                            continue;
                        }
                        std::uint32_t const was = static_cast<std::uint32_t const*>(original.Plane(p))[o];
                        ASSERT_EQ(static_cast<std::uint32_t const*>(record.Plane(p))[k],
                                  p == L::LayerFlow ? flow_word_into(was, from) : was)
                            << "plane " << p << " pixel " << x << "," << y;
                    }
        }

    // A conversion that cannot allocate leaves the record as it was.
    ActionBrushStrokeFluid_Layers record;
    record.Resize(5, 4);
    void* const plane = record.Plane(L::LayerMass);
    ActionBrushStrokeFluid_Layers::sBeforeAllocation = [](std::size_t) { throw std::bad_alloc(); };
    EXPECT_THROW(record.ConvertGrid(art.Cells(0, 0, 4, 3), Grid::Of(*art.engine), Grid::Of(second)), std::bad_alloc);
    ActionBrushStrokeFluid_Layers::sBeforeAllocation = nullptr;
    EXPECT_EQ(record.GetWidth(), 5);
    EXPECT_EQ(record.Plane(L::LayerMass), plane);
}
