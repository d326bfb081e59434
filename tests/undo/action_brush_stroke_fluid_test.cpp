#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <new>
#include <sstream>

#include "debug/dbg.h"
#include "fluid_undo_support.h"
#include "message_capture.h"
#include "fluid/fluid_step_gate.h"
#include "fluid/zero_pages.h"
#include "test_actions.h"
#include "undo/action_brush_stroke_fluid_compressed.h"
#include "undo/record_pages.h"

using L = FluidEngine_LayerType;

namespace {

// Planes 0 to 11 of every cell of the grid.
PlaneRecord state(UndoArtwork& art)
{
    return capture(art.Engine(), grid_of(art.Engine()), 12);
}

// Undoes every step back to states[0], then redoes them all, each landing
// bit for bit on the state recorded after that step.
void expect_undo_and_redo_through(UndoArtwork& art, std::vector<PlaneRecord> const& states)
{
    int const steps = int(states.size()) - 1;
    ASSERT_EQ(art.actions.GetCount(), steps);
    for (int k = steps - 1; k >= 0; --k) {
        ASSERT_NE(art.actions.Undo(), nullptr);
        EXPECT_TRUE(state(art) == states[std::size_t(k)]) << "undo to " << k;
    }
    for (int k = 1; k <= steps; ++k) {
        ASSERT_NE(art.actions.Redo(), nullptr);
        EXPECT_TRUE(state(art) == states[std::size_t(k)]) << "redo to " << k;
    }
}

bool change_map_all(FluidEngine& engine, int value)
{
    FluidPlaneView const v = engine.Layer_GetView(L::LayerChangeMap, 0);
    for (int k = 0; k < engine.GetSize(); ++k)
        if (v.GetAsFloat(k) != float(value))
            return false;
    return true;
}

// Runs with either engine installed from the start and after a switch either way.
class ActionBrushStrokeFluidOnEngine : public ::testing::TestWithParam<UndoEngine>
{
};

INSTANTIATE_TEST_SUITE_P(Engines, ActionBrushStrokeFluidOnEngine, ::testing::ValuesIn(kUndoEngines), undo_engine_name);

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

TEST_P(ActionBrushStrokeFluidOnEngine, NothingChangedGivesAnInvalidActionTheStackDiscards)
{
    UndoArtwork art(16, 12, GetParam());
    auto* a = new ActionBrushStrokeFluid(art.layer->GetId(), art.manager.get(), art.fluid.get(),
                                         ActionBrushStrokeFluid::STROKE);
    a->Finish();
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetLayers().GetWidth(), 0);
    EXPECT_EQ(a->GetLayers().GetHeight(), 0);
    EXPECT_FALSE(art.actions.Add(a));
    EXPECT_EQ(art.actions.GetCount(), 0);
}

// A box of a small sheet, and a sheet wetted all over whose every cell the
// stroke changes, as water everywhere does: that commit takes the snapshot's
// planes as its record and refreshes the snapshot in their place.
struct PaintedRow
{
    char const* what;
    int width, height;
    bool wholeSheet;
};

PaintedRow const kPaintedRows[] = {
    {"a painted box", 20, 14, false},
    {"the whole wet sheet", 100, 80, true},
};

TEST_P(ActionBrushStrokeFluidOnEngine, UndoRedoUndoOverAPaintedBoxGivesTheRecordedStatesBitForBit)
{
    for (PaintedRow const& row : kPaintedRows) {
        SCOPED_TRACE(row.what);
        std::mt19937 rng(1);
        UndoArtwork art(row.width, row.height, GetParam());
        scribble(art.Engine(), grid_of(art.Engine()), rng);
        art.recorder.UpdateOldSnapPix();
        PlaneRecord const before = state(art);

        BoundingBox<int> const box = row.wholeSheet ? grid_of(art.Engine()) : art.Cells(2, 1, 11, 7);
        art.Stroke(box, rng);
        ASSERT_EQ(art.actions.GetCount(), 1);
        auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetBBox(), box);
        EXPECT_EQ(action->GetLayers().GetWidth(), box.Width());
        EXPECT_EQ(action->GetLayers().GetHeight(), box.Height());
        PlaneRecord const after = state(art);
        ASSERT_FALSE(after == before);
        // The commit refreshed the snapshot over the box.
        EXPECT_TRUE(snapshot_equals_engine(art));

        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(art.actions.Undo(), nullptr);
            EXPECT_TRUE(state(art) == before) << "undo " << round;
            EXPECT_TRUE(change_map_all(art.Engine(), 1));
            EXPECT_TRUE(art.Engine().GetChangedBBox().IsEmpty());
            EXPECT_EQ(art.Engine().GetUpdateBBox(), art.Engine().GetBBox());
            EXPECT_TRUE(snapshot_equals_engine(art));
            // The scratch planes hold the velocity of the box.
            EXPECT_TRUE(capture(art.Engine(), box, 1).words[0] ==
                        capture(art.Engine(), box, 14).words[L::LayerTemp1]);

            if (round == 0) {
                ASSERT_NE(art.actions.Redo(), nullptr);
                EXPECT_TRUE(state(art) == after);
                EXPECT_TRUE(change_map_all(art.Engine(), 1));
                EXPECT_TRUE(snapshot_equals_engine(art));
            }
        }
    }
}

// Steps whose boxes grow to the whole sheet and shrink again, taken back
// and done again in turn: each undo gives the state before its step, each
// redo the state after it, bit for bit, whichever way each was recorded.
TEST_P(ActionBrushStrokeFluidOnEngine, StepsOverBoxesOfEverySizeUndoAndRedoInTurn)
{
    std::mt19937 rng(31);
    UndoArtwork art(90, 72, GetParam());
    scribble(art.Engine(), grid_of(art.Engine()), rng);
    art.recorder.UpdateOldSnapPix();
    BoundingBox<int> const grid = grid_of(art.Engine());
    int const w = art.Engine().GetWidth(), h = art.Engine().GetHeight();

    enum class Kind
    {
        Painted,
        Untouched,
    };
    struct Step
    {
        char const* what;
        BoundingBox<int> box;
        Kind kind;
    };
    Step const steps[] = {
        {"a small stroke", art.Cells(3, 4, 20, 30), Kind::Painted},
        {"the whole sheet", grid, Kind::Painted},
        {"the whole sheet, nothing changed", grid, Kind::Untouched},
        {"over the grid's edge", art.Cells(-20, -20, w + 20, h + 20), Kind::Painted},
        {"half the sheet", art.Cells(0, 0, w / 2, h - 1), Kind::Painted},
        // Rows and columns left out on every side, starting off any word boundary.
        {"most of the sheet, a margin kept", art.Cells(3, 1, w - 3, h - 2), Kind::Painted},
        {"the whole sheet again", grid, Kind::Painted},
    };
    std::vector<PlaneRecord> states{state(art)};
    for (Step const& step : steps) {
        if (step.kind == Kind::Painted) {
            art.Stroke(step.box, rng);
        } else {
            art.recorder.StartStroke(false);
            art.Engine().mProcessBBox = step.box;
            art.recorder.AfterBrushStep(false);
        }
        states.push_back(state(art));
    }
    ASSERT_EQ(art.actions.GetCount(), int(std::size(steps)));
    // Nothing changed: that step holds the sheet as it is.
    EXPECT_TRUE(states[3] == states[2]);

    for (int i = int(std::size(steps)) - 1; i >= 0; --i) {
        ASSERT_NE(art.actions.Undo(), nullptr) << steps[i].what;
        EXPECT_TRUE(state(art) == states[std::size_t(i)]) << "undo " << steps[i].what;
        EXPECT_TRUE(snapshot_equals_engine(art)) << steps[i].what;
    }
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_NE(art.actions.Redo(), nullptr) << steps[i].what;
        EXPECT_TRUE(state(art) == states[i + 1]) << "redo " << steps[i].what;
    }
}

// A commit over most of the sheet leaves the snapshot's copy of the planes
// to a worker. Whatever writes the sheet right after it (the next stroke's
// paint, an undo) must wait for that copy: the snapshot then holds the
// committed state bit for bit, and undo and redo give it back.
TEST_P(ActionBrushStrokeFluidOnEngine, WritingTheSheetRightAfterAWholeSheetCommitKeepsTheCommittedStateWhole)
{
    enum class Next
    {
        Stroke,
        Undo,
    };
    struct Row
    {
        char const* what;
        Next next;
    };
    Row const rows[] = {
        {"the next stroke paints the whole sheet at once", Next::Stroke},
        {"an undo at once", Next::Undo},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::mt19937 rng(41);
        UndoArtwork art(120, 90, GetParam());
        BoundingBox<int> const grid = grid_of(art.Engine());
        scribble(art.Engine(), grid, rng);
        art.recorder.UpdateOldSnapPix();
        PlaneRecord const before = state(art);

        HeldBackCapture const held;
        art.Stroke(grid, rng);
        // Read while the copy runs: reading beside it is allowed.
        PlaneRecord const after = state(art);
        ASSERT_FALSE(after == before);
        if (row.next == Next::Stroke) {
            art.Stroke(grid, rng);
            PlaneRecord const second = state(art);
            ASSERT_EQ(art.actions.GetCount(), 2);
            ASSERT_NE(art.actions.Undo(), nullptr);
            EXPECT_TRUE(state(art) == after);
            ASSERT_NE(art.actions.Undo(), nullptr);
            EXPECT_TRUE(state(art) == before);
            ASSERT_NE(art.actions.Redo(), nullptr);
            EXPECT_TRUE(state(art) == after);
            ASSERT_NE(art.actions.Redo(), nullptr);
            EXPECT_TRUE(state(art) == second);
        } else {
            ASSERT_NE(art.actions.Undo(), nullptr);
            EXPECT_TRUE(state(art) == before);
            ASSERT_NE(art.actions.Redo(), nullptr);
            EXPECT_TRUE(state(art) == after);
            EXPECT_TRUE(snapshot_equals_engine(art));
        }
    }
}

// A step dropped while its record is still being compressed, and a snapshot
// resized meanwhile: the record is freed once, the spare record is given
// back or made anew, and the next steps undo as ever.
TEST_P(ActionBrushStrokeFluidOnEngine, AStepDroppedWhileItsRecordIsMadeLeavesTheNextOnesWhole)
{
    std::mt19937 rng(32);
    UndoArtwork art(80, 70, GetParam());
    BoundingBox<int> const grid = grid_of(art.Engine());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        art.Stroke(grid, rng);
        art.actions.Clear();
        if (round == 1)
            // A snapshot of another size, refit at the next commit.
            art.Snapshot().Resize(5, 5);
        art.recorder.UpdateOldSnapPix();
        PlaneRecord const before = state(art);
        art.Stroke(grid, rng);
        PlaneRecord const after = state(art);
        ASSERT_NE(art.actions.Undo(), nullptr);
        EXPECT_TRUE(state(art) == before);
        ASSERT_NE(art.actions.Redo(), nullptr);
        EXPECT_TRUE(state(art) == after);
    }
}

// A gate the test's hooks wait at; the hooks are plain functions, so its
// state is static, one per Tag.
template <class Tag>
struct HookGate
{
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& Opened()
    {
        static std::condition_variable c;
        return c;
    }
    static bool& Open()
    {
        static bool open = true;
        return open;
    }
    static void Close()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Open() = false;
    }
    static void OpenNow()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Open() = true;
        }
        Opened().notify_all();
    }
    // Waits while closed, longest at most, under the gate's lock; then
    // runs then (under it too). False when the gate stayed closed.
    template <class Then>
    static bool Pass(std::chrono::seconds longest, Then then)
    {
        std::unique_lock<std::mutex> lock(Mutex());
        bool const opened = Opened().wait_for(lock, longest, [] { return Open(); });
        then(opened);
        return opened;
    }
};

// Until every lent record is back (60 s at most).
void wait_until_no_record_is_lent()
{
    std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> const spare =
        Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().GetSpare();
    std::unique_lock<std::mutex> lock(spare->mutex);
    spare->returned.wait_for(lock, std::chrono::seconds(60), [&] { return spare->lent == 0; });
}

// Whether work that holds off for steps moves on within longest while a
// step runs.
bool held_off_work_moves_on_beside_a_step(std::chrono::milliseconds longest)
{
    std::future<void> waiter;
    bool movedOn = false;
    {
        FluidStepGate::Step const step;
        waiter = std::async(std::launch::async, [] { FluidStepGate::WaitWhileStepping(std::chrono::hours(1)); });
        movedOn = waiter.wait_for(longest) == std::future_status::ready;
    }
    waiter.wait();
    return movedOn;
}

// Holds every commit's worker before its copy until opened (or 5 s gone),
// so that the record the worker compresses out of the spare stays lent.
struct GateHeldCapture
{
    using Gate = HookGate<GateHeldCapture>;
    // Workers let through since the gate was closed.
    static int& Passed()
    {
        static int passed = 0;
        return passed;
    }

    GateHeldCapture()
    {
        Gate::Close();
        {
            std::lock_guard<std::mutex> lock(Gate::Mutex());
            Passed() = 0;
        }
        ActionBrushStrokeFluid_Snapshot::sBeforeCapture = [] {
            Gate::Pass(std::chrono::seconds(5), [](bool) { ++Passed(); });
        };
    }
    ~GateHeldCapture()
    {
        OpenGate();
        Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().WaitForCapture();
        // Another commit's worker may not have reached the hook yet: it goes
        // only once every lent record is back.
        wait_until_no_record_is_lent();
        ActionBrushStrokeFluid_Snapshot::sBeforeCapture = nullptr;
    }
    static void OpenGate() { Gate::OpenNow(); }
    static int PassedNow()
    {
        std::lock_guard<std::mutex> lock(Gate::Mutex());
        return Passed();
    }
};

// The next whole-sheet commit never waits while the previous commit's record
// is still compressed out of the spare: it takes a second record. A third
// waits for one of the two to come back, and once both are back one is kept.
// Where a second record would eat into the free-memory reserve the commit
// waits for the lent one instead, dropping no step. Undo and redo of every
// step stay bit for bit.
TEST_P(ActionBrushStrokeFluidOnEngine, ACommitNeverWaitsForThePreviousRecordsCompression)
{
    struct Row
    {
        char const* what;
        int commitsHeld;
        bool room;
    };
    Row const rows[] = {
        {"a second commit while the first record is held", 2, true},
        {"a third commit while two records are held", 3, true},
        {"a second commit with no room for a second record", 2, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::mt19937 rng(57);
        UndoArtwork art(60, 50, GetParam());
        BoundingBox<int> const grid = grid_of(art.Engine());
        scribble(art.Engine(), grid, rng);
        art.recorder.UpdateOldSnapPix();
        std::vector<PlaneRecord> states = {state(art)};
        std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> const spare = art.Snapshot().GetSpare();
        // Let through after a while by another thread; the commit that
        // returns after it waited for a record to come back.
        std::atomic<bool> opened{false};
        auto const commit_opening_the_gate = [&] {
            std::thread opener([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                opened = true;
                GateHeldCapture::OpenGate();
            });
            art.Stroke(grid, rng);
            opener.join();
        };
        art.Snapshot().TakeHandOffFigures();
        {
            GateHeldCapture const gate;
            art.Stroke(grid, rng);
            states.push_back(state(art));
            if (!row.room) {
                MemoryManager::GetInstance()->mpActions = &art.actions;
                std::uint64_t const total = std::uint64_t(8) << 30;
                std::uint64_t const reserve = std::uint64_t(Actions::MemoryReserve(total));
                art.actions.SetMemoryFigures([] { return total; }, [reserve] { return reserve + 1000; });
                commit_opening_the_gate();
                EXPECT_TRUE(opened.load());
                MemoryManager::GetInstance()->mpActions = nullptr;
                states.push_back(state(art));
                ASSERT_EQ(art.actions.GetCount(), 2);
            } else {
                art.Stroke(grid, rng);
                states.push_back(state(art));
                // No worker let through yet: the second commit did not wait
                // for the first record.
                EXPECT_EQ(GateHeldCapture::PassedNow(), 0);
                {
                    std::lock_guard<std::mutex> lock(spare->mutex);
                    EXPECT_EQ(spare->lent, 2);
                }
                // The next commit would wait for them: their compression
                // no longer gives way to steps.
                EXPECT_TRUE(held_off_work_moves_on_beside_a_step(std::chrono::seconds(5)));
                if (row.commitsHeld == 3) {
                    commit_opening_the_gate();
                    // Never a third record: this commit waited for one to come back.
                    EXPECT_TRUE(opened.load());
                    states.push_back(state(art));
                }
            }
        }
        EXPECT_EQ(art.Snapshot().TakeHandOffFigures().secondRecords, row.room ? 1 : 0);
        expect_undo_and_redo_through(art, states);
        if (HasFatalFailure())
            return;
        {
            std::lock_guard<std::mutex> lock(spare->mutex);
            EXPECT_EQ(spare->lent, 0);
            EXPECT_TRUE(spare->layers != nullptr);
        }
        EXPECT_FALSE(held_off_work_moves_on_beside_a_step(std::chrono::milliseconds(100)))
            << "compression still hurried with every record back";
    }
}

// Compressing threads that give way beside busy programs crawl: here each
// band waits 400 ms before they take it. A commit that must wait for one of
// the two lent records takes the bands left itself, so it waits about one
// band's delay, not for the whole record at the crawlers' pace (several
// seconds), and every step still undoes and redoes bit for bit.
TEST(ActionBrushStrokeFluid, ACommitWaitingForALentRecordCompressesItsBandsItself)
{
    struct CrawlingCompression
    {
        static std::atomic<bool>& Crawls()
        {
            static std::atomic<bool> crawls{false};
            return crawls;
        }
        CrawlingCompression()
        {
            Crawls() = true;
            ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand = [] {
                if (Crawls())
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
            };
        }
        ~CrawlingCompression()
        {
            // The last record need not crawl too.
            Crawls() = false;
            wait_until_no_record_is_lent();
            ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand = nullptr;
        }
    };
    std::mt19937 rng(91);
    // Five bands a plane: 65 a record.
    UndoArtwork art(60, 300);
    BoundingBox<int> const grid = grid_of(art.Engine());
    scribble(art.Engine(), grid, rng);
    art.recorder.UpdateOldSnapPix();
    std::vector<PlaneRecord> states = {state(art)};
    art.Snapshot().TakeHandOffFigures();
    double waitedMs = 0;
    {
        CrawlingCompression const crawling;
        art.Stroke(grid, rng);
        states.push_back(state(art));
        art.Stroke(grid, rng);
        states.push_back(state(art));
        auto const start = std::chrono::steady_clock::now();
        art.Stroke(grid, rng);
        waitedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        states.push_back(state(art));
    }
    ActionBrushStrokeFluid_Snapshot::HandOffFigures const figures = art.Snapshot().TakeHandOffFigures();
    EXPECT_EQ(figures.secondRecords, 1);
    EXPECT_EQ(figures.spareWaits, 1);
    // At the crawlers' pace the record takes 65 bands / 4 threads x 400 ms.
    EXPECT_LT(waitedMs, 3000.0) << "the third commit waited " << waitedMs << " ms";
    ASSERT_EQ(states.size(), 4u);
    expect_undo_and_redo_through(art, states);
}

TEST_P(ActionBrushStrokeFluidOnEngine, UndoMarksTheLayerPixelsOfTheBox)
{
    std::mt19937 rng(2);
    UndoArtwork art(20, 14, GetParam());
    art.Stroke(art.Cells(-2, -1, 5, 5), rng);
    art.layer->mpImage->ResetUpdate();
    ASSERT_NE(art.actions.Undo(), nullptr);
    EXPECT_EQ(art.layer->mpImage->mUpdatedBBox, BoundingBox<int>(0, 0, 5, 5));
}

// Beside busy programs a compressing thread that gives way can take seconds
// to finish a record after its last band is compressed (putting the bands in
// place, ending its threads), and a commit waiting for that record waited
// for all of it. Here the threads that give way are held before their first
// band until the third commit is done (20 s at most): that commit takes the
// bands of the first lent record itself, gets it back as soon as its bands
// are read, and leaves the second to its own threads. Every step still
// undoes and redoes bit for bit.
TEST(ActionBrushStrokeFluid, ACommitWaitingForALentRecordGetsItOnceItsBandsAreRead)
{
    struct HeldCompression
    {
        using Gate = HookGate<HeldCompression>;
        static bool& TimedOut()
        {
            static bool timedOut = false;
            return timedOut;
        }
        HeldCompression()
        {
            Gate::Close();
            {
                std::lock_guard<std::mutex> lock(Gate::Mutex());
                TimedOut() = false;
            }
            ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand = [] {
                Gate::Pass(std::chrono::seconds(20), [](bool opened) { TimedOut() = TimedOut() || !opened; });
            };
        }
        ~HeldCompression()
        {
            Gate::OpenNow();
            wait_until_no_record_is_lent();
            ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand = nullptr;
        }
        static bool TimedOutNow()
        {
            std::lock_guard<std::mutex> lock(Gate::Mutex());
            return TimedOut();
        }
    };
    std::mt19937 rng(93);
    UndoArtwork art(60, 300);
    BoundingBox<int> const grid = grid_of(art.Engine());
    scribble(art.Engine(), grid, rng);
    art.recorder.UpdateOldSnapPix();
    std::vector<PlaneRecord> states = {state(art)};
    art.Snapshot().TakeHandOffFigures();
    {
        HeldCompression const held;
        for (int k = 0; k < 3; ++k) {
            art.Stroke(grid, rng);
            states.push_back(state(art));
        }
        EXPECT_FALSE(HeldCompression::TimedOutNow()) << "the third commit waited for the held threads";
        std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> const spare = art.Snapshot().GetSpare();
        std::lock_guard<std::mutex> lock(spare->mutex);
        EXPECT_EQ(spare->lent, 2) << "the third commit compressed more than the record it waited for";
    }
    ActionBrushStrokeFluid_Snapshot::HandOffFigures const figures = art.Snapshot().TakeHandOffFigures();
    EXPECT_EQ(figures.secondRecords, 1);
    EXPECT_EQ(figures.spareWaits, 1);
    ASSERT_EQ(states.size(), 4u);
    expect_undo_and_redo_through(art, states);
}

TEST_P(ActionBrushStrokeFluidOnEngine, WideningKeepsTheRecordInsideAndTakesTheSnapshotOutside)
{
    std::mt19937 rng(3);
    UndoArtwork art(24, 18, GetParam());
    scribble(art.Engine(), grid_of(art.Engine()), rng);
    FluidPlaneView const mass = art.View(L::LayerMass);
    for (int k = 0; k < art.Engine().GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    art.recorder.UpdateOldSnapPix();
    PlaneRecord const before = state(art);

    BoundingBox<int> const box = art.Cells(2, 2, 8, 8);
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

    // Water lands beside the box after the commit; the region search widens
    // the engine's changed box around it.
    PlaneRecord const committed = state(art);
    mass.At<float>(art.Cell(15, 12)) = 1.0f;
    find_water(art.Engine());
    BoundingBox<int> const changed = art.Engine().GetChangedBBox();
    ASSERT_FALSE(changed.IsEmpty());
    ASSERT_TRUE(changed.Contains(art.Cell(15, 12) % art.Engine().GetStride(), art.Cell(15, 12) / art.Engine().GetStride()));
    action->ExtendToChangedBBox();
    BoundingBox<int> widened = box;
    widened.Add(changed);
    EXPECT_EQ(action->GetBBox(), widened);

    // Undo now also takes the water back: the box goes to its state before
    // the stroke, the rest of the widened box to the state at the commit.
    ASSERT_NE(art.actions.Undo(), nullptr);
    PlaneRecord const undone = state(art);
    int const stride = art.Engine().GetStride();
    for (int p = 0; p < 12; ++p)
        for (int y = widened.y0; y <= widened.y1; ++y)
            for (int x = widened.x0; x <= widened.x1; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                std::uint32_t const expected = box.Contains(x, y) ? before.words[p][k] : committed.words[p][k];
                ASSERT_EQ(undone.words[p][k], expected) << "plane " << p << " cell " << x << "," << y;
            }
}

TEST_P(ActionBrushStrokeFluidOnEngine, RefreshingCopiesTheRegionOfBoxAndChangedBoxAndEmptiesIt)
{
    std::mt19937 rng(4);
    UndoArtwork art(16, 12, GetParam());
    FluidEngine& engine = art.Engine();
    PlaneRecord const old = capture(engine, grid_of(engine));
    scribble(engine, grid_of(engine), rng);
    FluidPlaneView const mass = art.View(L::LayerMass);
    for (int k = 0; k < engine.GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    mass.At<float>(art.Cell(3, 3)) = 1.0f;
    find_water(engine);
    BoundingBox<int> const changed = engine.GetChangedBBox();
    EXPECT_FALSE(changed.IsEmpty());
    PlaneRecord const now = capture(engine, grid_of(engine));

    // The region is the box around both.
    BoundingBox<int> const box = art.Cells(-1, -1, 1, 0);
    BoundingBox<int> region = box;
    region.Add(changed);
    art.Snapshot().CopyBBoxFrom(&engine, box);
    EXPECT_TRUE(engine.GetChangedBBox().IsEmpty());
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    int const stride = engine.GetStride();
    for (int p = 0; p < 12; ++p) {
        auto const* snap = static_cast<std::uint32_t const*>(s.Plane(p));
        for (int y = 0; y < engine.GetRows(); ++y)
            for (int x = 0; x < stride; ++x) {
                std::size_t const k = std::size_t(y) * stride + x;
                bool const copied = region.Contains(x, y);
                ASSERT_EQ(snap[k], copied ? now.words[p][k] : old.words[p][k]) << "plane " << p << " " << x << "," << y;
            }
    }

    // Empty box, empty changed box: nothing copied, the changed box stays empty.
    auto const* snapMass = static_cast<std::uint32_t const*>(s.Plane(L::LayerMass));
    std::vector<std::uint32_t> const held(snapMass, snapMass + engine.GetSize());
    scribble(engine, grid_of(engine), rng);
    art.Snapshot().CopyBBoxFrom(&engine, BoundingBox<int>());
    EXPECT_EQ(std::vector<std::uint32_t>(snapMass, snapMass + engine.GetSize()), held);
    EXPECT_TRUE(engine.GetChangedBBox().IsEmpty());
}

namespace {

// All 13 planes of the snapshot against the engine, change marks included.
bool snapshot_holds_engine(UndoArtwork& art)
{
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    PlaneRecord const engine = capture(art.Engine(), grid_of(art.Engine()));
    for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p) {
        std::size_t const n = engine.words[p].size();
        if (p == L::LayerChangeMap) {
            auto const* marks = static_cast<std::uint8_t const*>(s.Plane(p));
            if (!std::equal(marks, marks + n, engine.words[p].begin()))
                return false;
        } else if (std::memcmp(engine.words[p].data(), s.Plane(p), n * 4) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// A dry sheet's snapshot holds no pages for its zero planes, yet a refresh
// writes zeros over whatever the snapshot held before, and undo gives the
// planes back bit for bit.
TEST_P(ActionBrushStrokeFluidOnEngine, ZeroRowsOverHeldValuesAreCopiedAndZeroRowsOverZerosTakeNoPages)
{
    // A size of its own and no kept blocks: the snapshot's pages are fresh.
    RecordPages::Release();
    std::mt19937 rng(12);
    UndoArtwork art(509, 263, GetParam());
    FluidEngine& engine = art.Engine();
    ActionBrushStrokeFluid_Layers const& s = art.Snapshot().GetLayers();
    std::size_t const cells = std::size_t(s.GetWidth()) * s.GetHeight();
    // A switch of engines converts the whole snapshot; an open installs none.
    bool const switched = GetParam() == UndoEngine::PlainToSecond || GetParam() == UndoEngine::SecondToPlain;
    for (int p : {L::LayerU, L::LayerV, L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerDensA}) {
        if (!switched)
            EXPECT_LE(resident_pages(s.Plane(p), cells * 4), std::size_t(1)) << "plane " << p;
    }
    EXPECT_TRUE(snapshot_holds_engine(art));

    // Values everywhere, then zeros everywhere but a band of rows and a
    // column: every refresh leaves the snapshot the engine's planes.
    scribble(engine, grid_of(engine), rng);
    art.recorder.UpdateOldSnapPix();
    EXPECT_TRUE(snapshot_holds_engine(art));
    engine.ClearAll();
    scribble(engine, BoundingBox<int>(0, 100, engine.GetStride() - 1, 104), rng);
    scribble(engine, BoundingBox<int>(300, 0, 300, engine.GetRows() - 1), rng);
    art.recorder.UpdateOldSnapPix();
    EXPECT_TRUE(snapshot_holds_engine(art));

    PlaneRecord const before = state(art);
    art.Stroke(art.Cells(280, 90, 320, 130), rng);
    ASSERT_FALSE(state(art) == before);
    ASSERT_NE(art.actions.Undo(), nullptr);
    EXPECT_TRUE(state(art) == before);
    // Undo marks every cell changed in the engine, not in the snapshot.
    EXPECT_TRUE(snapshot_equals_engine(art));
}

TEST_P(ActionBrushStrokeFluidOnEngine, OutOfMemoryDropsOldStepsAndTriesAgain)
{
    std::mt19937 rng(5);
    UndoArtwork art(16, 12, GetParam());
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
    art.Stroke(art.Cells(-1, -1, 4, 4), rng);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(art.actions.GetCount(), 5);
    EXPECT_NE(dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction()), nullptr);

    // Nothing more to drop: the stroke's commit fails and the history goes.
    failures = 1000;
    art.Stroke(art.Cells(-1, -1, 4, 4), rng);
    EXPECT_EQ(art.actions.GetCount(), 0);
    EXPECT_EQ(art.recorder.GetPendingAction(), nullptr);

    ActionBrushStrokeFluid_Layers::sBeforeAllocation = nullptr;
    MemoryManager::GetInstance()->mpActions = nullptr;
}

// On a system that hands out memory it does not have, the allocation of a
// record never fails; the machine does. The reserve must act before it.
TEST_P(ActionBrushStrokeFluidOnEngine, ARecordThatWouldEatIntoTheFreeMemoryReserveDropsOldStepsBeforeItIsMade)
{
    std::mt19937 rng(6);
    UndoArtwork art(16, 12, GetParam());
    ActionLog log;
    int target = 0;
    for (int i = 1; i <= 5; ++i)
        art.actions.Add(new ValueAction(&log, i, &target, i - 1, i, false));
    MemoryManager::GetInstance()->mpActions = &art.actions;
    std::uint64_t const total = std::uint64_t(8) << 30;
    std::uint64_t const reserve = std::uint64_t(Actions::MemoryReserve(total));
    // Above the reserve by less than the record takes; every dropped step
    // gives back plenty.
    art.actions.SetMemoryFigures([] { return total; },
                                 [&log, reserve] { return reserve + 1000 + std::uint64_t(log.destroyed) * 100000; });

    art.Stroke(art.Cells(-1, -1, 4, 4), rng);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(art.actions.GetCount(), 5);
    EXPECT_NE(dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction()), nullptr);

    // With room enough nothing goes.
    art.actions.SetMemoryFigures([] { return total; }, [reserve] { return reserve + 100000; });
    art.Stroke(art.Cells(-1, -1, 4, 4), rng);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(art.actions.GetCount(), 6);

    // A step over the whole sheet, whose record is made on a worker, too
    // (the first such step also makes the snapshot's spare record).
    art.Stroke(grid_of(art.Engine()), rng);
    art.recorder.WaitForCapture();
    EXPECT_EQ(log.destroyed, 1);
    art.actions.SetMemoryFigures([] { return total; },
                                 [&log, reserve] { return reserve + 1000 + std::uint64_t(log.destroyed - 1) * 100000; });
    art.Stroke(grid_of(art.Engine()), rng);
    art.recorder.WaitForCapture();
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(art.actions.GetCount(), 7);
    MemoryManager::GetInstance()->mpActions = nullptr;
    // The steps report to the log as they go.
    art.actions.Clear();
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

TEST_P(ActionBrushStrokeFluidOnEngine, ASnapshotOfAnotherGridIsRefitNotOverrun)
{
    std::mt19937 rng(6);
    UndoArtwork art(16, 12, GetParam());
    // A snapshot still of a smaller sheet, as after installing another
    // engine without telling the painter.
    art.Snapshot().Resize(5, 5);
    BoundingBox<int> const box = art.Cells(0, 0, 6, 6);
    scribble(art.Engine(), box, rng);
    art.Engine().mProcessBBox = box;
    art.recorder.StartStroke(false);
    art.recorder.AfterBrushStep(false);
    ASSERT_EQ(art.actions.GetCount(), 1);
    EXPECT_EQ(art.Snapshot().GetLayers().GetWidth(), art.Engine().GetStride());
    EXPECT_EQ(art.Snapshot().GetLayers().GetHeight(), art.Engine().GetRows());
    // Nothing known from before: undoing it leaves the sheet as it is.
    PlaneRecord const now = state(art);
    ASSERT_NE(art.actions.Undo(), nullptr);
    EXPECT_TRUE(state(art) == now);
}

TEST_P(ActionBrushStrokeFluidOnEngine, AnActionFromACanvasOfAnotherSizeIsNeverWrittenIntoThisOne)
{
    for (WetEngine const kind : {WetEngine::Plain, WetEngine::Second}) {
        std::mt19937 rng(7);
        UndoArtwork art(16, 12, GetParam());
        art.Stroke(art.Cells(0, 0, 6, 6), rng);
        ASSERT_EQ(art.actions.GetCount(), 1);

        // The same artwork in an engine of a wider canvas.
        std::unique_ptr<FluidEngine> other;
        if (kind == WetEngine::Plain)
            other = std::make_unique<FluidEngineCPP>(20, 12, &art.fluid->mParams);
        else
            other = std::make_unique<FluidEngineSimdMP>(20, 12, &art.fluid->mParams);
        other->Init();
        FluidEngine& own = art.Engine();
        art.fluid->SetEngine(other.get());
        PlaneRecord const untouched = capture(*other, grid_of(*other));
        MessageCapture messages;
        EXPECT_EQ(art.actions.Undo(), nullptr) << wet_engine_name(kind);
        EXPECT_TRUE(capture(*other, grid_of(*other)) == untouched) << wet_engine_name(kind);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(messages.Messages()[0].text.contains("Unable to undo your action."));
        art.fluid->SetEngine(&own);
    }
}

// The plain engine's whole-sheet operations step and signal, so each is an
// undo step; the second engine's only set marks for its next step and make none.
TEST_P(ActionBrushStrokeFluidOnEngine, WholeSheetOperationsAreUndoableWhereTheEngineSignalsThem)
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
        UndoArtwork art(18, 14, GetParam());
        int signalled = 0;
        QObject::connect(art.fluid.get(), &Fluid::ActionFluidEnd, [&signalled](FluidActionType::Enum) { ++signalled; });
        // Water and pigment inside the sheet, none in the border.
        scribble(art.Engine(), art.Cells(1, 1, 12, 10), rng, false);
        art.recorder.UpdateOldSnapPix();
        PlaneRecord const before = state(art);

        (art.Engine().*r.op)();
        if (art.Kind() == WetEngine::Second) {
            EXPECT_EQ(signalled, 0) << "type " << r.type;
            EXPECT_EQ(art.actions.GetCount(), 0) << "type " << r.type;
            continue;
        }
        EXPECT_EQ(signalled, 1) << "type " << r.type;
        ASSERT_EQ(art.actions.GetCount(), 1) << "type " << r.type;
        auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetFluidActionType(), r.type);
        EXPECT_EQ(action->GetBBox(), art.Engine().GetBBox());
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

TEST_P(ActionBrushStrokeFluidOnEngine, WideningThePreviousStepOnlyForTheCurrentWetLayer)
{
    std::mt19937 rng(9);
    UndoArtwork art(20, 16, GetParam());
    FluidPlaneView const mass = art.View(L::LayerMass);
    BoundingBox<int> const box = art.Cells(-1, -1, 2, 2);
    art.Stroke(box, rng);
    for (int k = 0; k < art.Engine().GetSize(); ++k)
        mass.At<float>(k) = 0.0f;
    mass.At<float>(art.Cell(12, 10)) = 1.0f;
    find_water(art.Engine());
    auto* action = dynamic_cast<ActionBrushStrokeFluid*>(art.actions.GetCurrentAction());
    ASSERT_NE(action, nullptr);

    LayerBitmap* bitmap = art.manager->AddNewLayerBitmap(ColorA8());
    art.manager->SelectLayer(bitmap->GetId(), true);
    art.recorder.UpdatePreviousFluidAction();
    EXPECT_EQ(action->GetBBox(), box);

    art.manager->SelectLayer(art.layer->GetId(), true);
    art.recorder.UpdatePreviousFluidAction();
    BoundingBox<int> const water = art.Cells(12, 10, 12, 10);
    EXPECT_NE(action->GetBBox(), box);
    EXPECT_TRUE(action->GetBBox().Contains(water.x0, water.y0));
}

namespace {

// Runs in a working folder of its own that has a "tmp" folder, where a dump
// written relative to the working folder would land.
struct ScopedWorkingFolder
{
    QTemporaryDir dir;
    QString before = QDir::currentPath();
    ScopedWorkingFolder()
    {
        QDir(dir.path()).mkpath("tmp");
        QDir::setCurrent(dir.path());
    }
    ~ScopedWorkingFolder() { QDir::setCurrent(before); }
    QStringList Written() const
    {
        return QDir(dir.path() + "/tmp").entryList(QDir::Files) + QDir(dir.path()).entryList(QDir::Files);
    }
};

} // namespace

TEST(ActionBrushStrokeFluid, AStrokesDumpNeverWritesIntoTheWorkingFolder)
{
    ActionBrushStrokeFluid_Layers r;
    r.Resize(3, 2);
    ScopedWorkingFolder const working;
    ASSERT_TRUE(working.dir.isValid());
    r.DumpMidA("stroke");
    EXPECT_TRUE(working.Written().isEmpty()) << working.Written().join(' ').toStdString();

    QTemporaryDir privateFolder;
    ASSERT_TRUE(privateFolder.isValid());
    r.DumpMidA("stroke", privateFolder.path());
    EXPECT_EQ(QDir(privateFolder.path()).entryList(QDir::Files).size(), 1);
    // Not while the developer notes are off.
    Dbg::GetInstance().SetEnabled(false);
    r.DumpMidA("quiet", privateFolder.path());
    Dbg::GetInstance().SetEnabled(true);
    EXPECT_EQ(QDir(privateFolder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(working.Written().isEmpty());
}
