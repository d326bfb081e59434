#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fluid_undo_support.h"
#include "undo/record_pages.h"

using L = FluidEngine_LayerType;

#if defined(__SANITIZE_THREAD__)
#define THREAD_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define THREAD_CHECKS 1
#endif
#endif
#ifndef THREAD_CHECKS
#define THREAD_CHECKS 0
#endif

namespace {

// The process's resident memory, in bytes.
double resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A sheet washed all over: water on every cell, and every stroke's passes
// move the water of the whole sheet a little while the brush lays pigment
// in its own box, so every step covers the whole grid.
struct WashedSheet : UndoArtwork
{
    std::mt19937 rng{11};

    WashedSheet(int size) : UndoArtwork(size, size)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int p : {L::LayerU, L::LayerV, L::LayerMass}) {
            FluidPlaneView const v = View(L::Enum(p));
            for (int cell = 0; cell < v.stride * v.rows; ++cell)
                v.At<float>(cell) = p == L::LayerMass ? 0.5f + 0.5f * unit(rng) : unit(rng) - 0.5f;
        }
        recorder.UpdateOldSnapPix();
        // The engine's scratch planes in use, as the steps of a session
        // leave them: a plane of zeros takes no pages until written, and
        // what the process holds later is to be the history's.
        FluidEngineCPP& plain = dynamic_cast<FluidEngineCPP&>(Engine());
        std::size_t const n = std::size_t(plain.GetSize());
        for (float* p : {plain.GetSplitU(), plain.GetSplitV(), plain.GetRatio(), plain.GetTemp1(), plain.GetTemp2()})
            std::fill_n(p, n, 0.0f);
        std::fill_n(plain.GetDiffusedVelocity(), 2 * n, 0.0f);
        std::copy_n(plain.GetMassBuffer().Current(), n, plain.GetMassBuffer().Other());
        for (int side = 0; side < 2; ++side) {
            std::fill_n(plain.GetDensABuffer().Side(side), n, 0.0f);
            std::fill_n(plain.GetDensRGBBuffer().Side(side), 3 * n, 0.0f);
        }
    }

    void WashedStroke(int index)
    {
        std::uniform_real_distribution<float> nudge(-1e-3f, 1e-3f);
        recorder.StartStroke(false);
        for (int p : {L::LayerU, L::LayerV, L::LayerMass}) {
            FluidPlaneView const v = View(L::Enum(p));
            for (int cell = 0; cell < v.stride * v.rows; ++cell)
                v.At<float>(cell) += nudge(rng);
        }
        int const x = 8 + (index * 37) % (Engine().GetWidth() - 64);
        scribble(Engine(), Cells(x, x / 2, x + 40, x / 2 + 12), rng, false);
        Engine().mProcessBBox = grid_of(Engine());
        recorder.AfterBrushStep(true);
        recorder.AfterBrushStep(false);
        // The record is complete before the figure is read.
        recorder.WaitForCapture();
        if (auto* action = dynamic_cast<ActionBrushStrokeFluid*>(actions.GetCurrentAction()))
            action->GetRecordBytes();
    }
};

constexpr char const* kChildMark = "VELLORA_HISTORY_MEMORY_CHILD";

// Runs this test alone in a child process whose address checker keeps no
// freed memory back for its own checks (that would hide whether the
// history's memory goes back); true when the child passed.
bool passes_in_child(std::string const& test)
{
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    options += ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    std::string const filter = "--gtest_filter=" + test;
    pid_t const child = fork();
    if (child == 0) {
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        setenv(kChildMark, "1", 1);
        execl("/proc/self/exe", "test_undo", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Strokes on a washed sheet past a full history: each new step replaces the
// oldest, so what the process holds must stop growing; undoing and redoing
// steps must not grow it either, every undo still restores the planes bit
// for bit, and the steps' memory goes back to the system once they leave
// the history rather than staying with the process.
TEST(FluidHistoryMemory, ResidentMemoryStaysFlatOnceTheHistoryIsFullAndGoesBackWithTheSteps)
{
#if THREAD_CHECKS
    GTEST_SKIP() << "the thread checker's shadow memory is no measure of the history's";
#endif
    if (!std::getenv(kChildMark)) {
        ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        EXPECT_TRUE(passes_in_child(std::string(info->test_suite_name()) + "." + info->name()));
        return;
    }
    WashedSheet sheet(320);
    // From the second step on: the first makes the snapshot's spare record
    // out of the set-up's snapshot, whose planes of zeros took no pages; the
    // second's copy of the sheet into it writes them all.
    sheet.WashedStroke(0);
    sheet.WashedStroke(1);
    double const before = resident_bytes();
    double atFull = 0;
    for (int i = 2; i < Actions::kMaxActions + 10; ++i) {
        sheet.WashedStroke(i);
        if (i + 1 == Actions::kMaxActions)
            atFull = resident_bytes();
    }
    ASSERT_EQ(sheet.actions.GetCount(), Actions::kMaxActions);
    double const after = resident_bytes();
    auto mb = [](double bytes) { return bytes / 1048576.0; };
    EXPECT_LE(after, atFull * 1.10) << "resident MB before the strokes: " << mb(before) << ", at "
                                    << Actions::kMaxActions << " strokes: " << mb(atFull)
                                    << ", ten strokes later: " << mb(after);

    // Undo and redo still give the planes back bit for bit.
    FluidEngine& engine = sheet.Engine();
    PlaneRecord const last = capture(engine, grid_of(engine), 12);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(sheet.actions.Undo(), nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(sheet.actions.Redo(), nullptr);
    sheet.recorder.WaitForCapture();
    EXPECT_TRUE(capture(engine, grid_of(engine), 12) == last);

    // The history's share of the process goes with it, but for the pages
    // kept for the next record.
    sheet.actions.Clear();
    double const cleared = resident_bytes() - double(RecordPages::KeptBytes());
    EXPECT_LE(cleared - before, 0.25 * (after - before))
        << "resident MB after the first stroke: " << mb(before) << ", with the history full: " << mb(after)
        << ", once it is cleared (less the pages kept): " << mb(cleared);
}
