#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/painter/images/image.h"
#include "common/painter/stroke_repaint_thread.h"
#include "vector_rig.h"

namespace {

// What the thread told, in order, as "started f", "progress i/last f",
// "finished f interrupted", with the pointer state seen at each finish.
class Recorder
{
public:
    explicit Recorder(StrokeRepaintThread& thread, Mouse const* mouse)
        : mMouse(mouse)
    {
        QObject::connect(&thread, &PaintingThread::RepaintStarted, &thread,
                         [this, &thread] { Add("started " + std::to_string(int(thread.mFinalPass.load()))); },
                         Qt::DirectConnection);
        QObject::connect(&thread, &PaintingThread::Progress, &thread,
                         [this](int i, int last, int, bool full) {
                             {
                                 QMutexLocker lock(&mMutex);
                                 if (i >= 0) {
                                     ++mSteps;
                                     mLastProgress = std::to_string(last);
                                 }
                             }
                             if (i < 0)
                                 Add("progress " + std::to_string(i) + "/" + std::to_string(last));
                             if (onProgress)
                                 onProgress(i, full);
                         },
                         Qt::DirectConnection);
        QObject::connect(&thread, &PaintingThread::RepaintFinished, &thread,
                         [this](bool full, bool, bool interrupted) {
                             QMutexLocker lock(&mMutex);
                             mPointers.push_back(*mMouse);
                             mEvents.push_back("finished " + std::to_string(int(full)) + " "
                                               + std::to_string(int(interrupted)));
                         },
                         Qt::DirectConnection);
    }

    void Add(std::string const& e)
    {
        QMutexLocker lock(&mMutex);
        mEvents.push_back(e);
    }

    std::vector<std::string> Events()
    {
        QMutexLocker lock(&mMutex);
        return mEvents;
    }

    std::vector<Mouse> Pointers()
    {
        QMutexLocker lock(&mMutex);
        return mPointers;
    }

    int Steps()
    {
        QMutexLocker lock(&mMutex);
        return mSteps;
    }

    std::function<void(int, bool)> onProgress;
    std::string mLastProgress;

private:
    Mouse const* mMouse;
    QMutex mMutex;
    std::vector<std::string> mEvents;
    std::vector<Mouse> mPointers;
    int mSteps = 0;
};

bool wait_idle(StrokeRepaintThread& thread)
{
    QElapsedTimer timer;
    timer.start();
    while (thread.IsWorking() || thread.isRunning()) {
        if (timer.elapsed() > 120000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The rig with the Tindra brush current and a stroke of n points on its layer.
void prepare(VectorRig& rig, int n)
{
    rig.Run([&] {
        rig.p->GetBrushManager()->SelectBrush(ToolId::TINDRA);
        rig.p->ProcessEventsBuffer(false);
        rig.MakeStroke(n);
        rig.p->GetMouse()->Move(Coord2d<float>(7, 9));
        rig.p->GetMouse()->SetButtons(Mouse::RIGHT_BUTTON);
    });
}

using Events = std::vector<std::string>;

} // namespace

TEST(StrokeRepaintThread, DraftStepsFallFrom99ForTwoPointsTo1From100On)
{
    struct Case
    {
        int points;
        int steps;
    };
    for (Case const c : {Case{1, 100}, Case{2, 99}, Case{50, 51}, Case{99, 2}, Case{100, 1}, Case{400, 1}})
        EXPECT_EQ(StrokeRepaintThread::DraftIterations(c.points), c.steps) << c.points;

    // A pass hands the value to the brush.
    VectorRig rig;
    prepare(rig, 2);
    StrokeRepaintThread thread(rig.p);
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(rig.p->GetBrushTindra()->mRepaintIterations, 99);
}

TEST(StrokeRepaintThread, AnIdleThreadRunsOneFullPassAndGivesThePointerStateBack)
{
    VectorRig rig;
    prepare(rig, 6);
    Mouse const before = *rig.p->GetMouse();
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(recorder.Events(), (Events{"started 1", "finished 1 0"}));
    // Every point but the first two is a step; the brush then runs down.
    EXPECT_GE(recorder.Steps(), 4);
    EXPECT_EQ(recorder.mLastProgress, "5");
    for (Mouse const& m : recorder.Pointers())
        EXPECT_TRUE(m == before);
    EXPECT_TRUE(*rig.p->GetMouse() == before);
    EXPECT_TRUE(rig.p->GetBrushTindra()->mFullQuality);
    EXPECT_EQ(rig.p->GetBrushTindra()->mParamsLockCount, 0);
    EXPECT_TRUE(rig.p->IsStrokeRepaintEnabled());
}

TEST(StrokeRepaintThread, AOnePointStrokeOnlyStepsTheBrushUntilItStops)
{
    VectorRig rig;
    prepare(rig, 1);
    Mouse const before = *rig.p->GetMouse();
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(recorder.Events(), (Events{"started 1", "finished 1 0"}));
    // Steps past the last point report the last index 0.
    if (recorder.Steps() > 0) {
        EXPECT_EQ(recorder.mLastProgress, "0");
    }
    EXPECT_FALSE(rig.p->GetBrushTindra()->IsDrawing());
    EXPECT_TRUE(*rig.p->GetMouse() == before);
}

TEST(StrokeRepaintThread, ARequestDuringAFullPassInterruptsItThenADraftAndAFullPassFollow)
{
    VectorRig rig;
    prepare(rig, 12);
    Mouse const before = *rig.p->GetMouse();
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    EditorPath newer = rig.Path();
    newer.points.resize(5);
    bool asked = false;
    recorder.onProgress = [&](int i, bool full) {
        if (!asked && full && i == 3) {
            asked = true;
            thread.Repaint(newer, rig.LayerId(), false);
        }
    };
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(recorder.Events(), (Events{"started 1", "progress -1/1", "finished 1 1", "started 0", "finished 0 0",
                                         "started 1", "finished 1 0"}));
    // The later passes replayed the newer stroke of five points.
    EXPECT_EQ(recorder.mLastProgress, "4");
    for (Mouse const& m : recorder.Pointers())
        EXPECT_TRUE(m == before);
    EXPECT_TRUE(rig.p->GetBrushTindra()->mFullQuality);
}

TEST(StrokeRepaintThread, ARequestDuringADraftPassLetsItFinishThenOneFullPassRuns)
{
    VectorRig rig;
    prepare(rig, 12);
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    EditorPath second = rig.Path();
    second.points.resize(8);
    EditorPath third = rig.Path();
    third.points.resize(4);
    int asked = 0;
    // The second request cuts the full pass short and runs as a draft; the
    // third comes during that draft.
    recorder.onProgress = [&](int i, bool full) {
        if (asked == 0 && full && i == 3) {
            asked = 1;
            thread.Repaint(second, rig.LayerId(), true);
        } else if (asked == 1 && !full && i == 3) {
            asked = 2;
            thread.Repaint(third, rig.LayerId(), true);
        }
    };
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(recorder.Events(), (Events{"started 1", "progress -1/1", "finished 1 1", "started 0", "finished 0 0",
                                         "started 1", "finished 1 0"}));
    // The full pass replayed the newest stroke.
    EXPECT_EQ(recorder.mLastProgress, "3");
}

TEST(StrokeRepaintThread, AStopRequestEndsThePassAsInterruptedAndTheThread)
{
    VectorRig rig;
    prepare(rig, 12);
    Mouse const before = *rig.p->GetMouse();
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    recorder.onProgress = [&](int i, bool) {
        if (i == 3)
            thread.mStopRequested = true;
    };
    rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
    ASSERT_TRUE(wait_idle(thread));
    EXPECT_EQ(recorder.Events(), (Events{"started 1", "progress -1/1", "finished 1 1"}));
    EXPECT_TRUE(*rig.p->GetMouse() == before);
}

// A pass borrows the painter's brush and pointer state: it starts only once
// no painter pass runs, and a stop request ends the wait.
TEST(StrokeRepaintThread, APassTouchesThePaintersStateOnlyWhileHoldingItsMainLoopLock)
{
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        VectorRig rig;
        prepare(rig, 6);
        Mouse const before = *rig.p->GetMouse();
        StrokeRepaintThread thread(rig.p);
        Recorder recorder(thread, rig.p->GetMouse());
        QMutex* const mainLoop = rig.p->GetMainLoopMutex();
        mainLoop->lock();
        rig.Run([&] { thread.Repaint(rig.Path(), rig.LayerId(), true); });
        QThread::msleep(150);
        EXPECT_EQ(recorder.Steps(), 0);
        EXPECT_TRUE(*rig.p->GetMouse() == before);
        EXPECT_EQ(recorder.Events(), Events{"started 1"});
        if (stop)
            thread.mStopRequested = true;
        mainLoop->unlock();
        ASSERT_TRUE(wait_idle(thread));
        EXPECT_EQ(recorder.Events(), stop ? (Events{"started 1", "progress -1/1", "finished 1 1"})
                                          : (Events{"started 1", "finished 1 0"}));
        EXPECT_TRUE(*rig.p->GetMouse() == before);
    }
}

TEST(StrokeRepaintThread, AnEmptyPathClearsTheLayerWithoutStartingThePass)
{
    VectorRig rig;
    prepare(rig, 3);
    StrokeRepaintThread thread(rig.p);
    Recorder recorder(thread, rig.p->GetMouse());
    rig.Run([&] {
        rig.layer->mpImage->Fill(ColorA8(200, 100, 50, 255));
        thread.Repaint(EditorPath(), rig.LayerId(), true);
    });
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(recorder.Events().empty());
    EXPECT_EQ(rig.layer->mpImage->mpPixels[3].a, 0);
}

// The vector output of a pass cut short is closed before its file goes.
TEST(StrokeRepaintThread, AnInterruptedPassClosesItsSvgFileBeforeRemovingIt)
{
    struct Output : StrokeRepaintThread::SvgOutput
    {
        explicit Output(std::vector<std::string>* calls)
            : calls(calls)
        {
        }
        ~Output() override { calls->push_back("deleted"); }
        void FinishDocument() override { calls->push_back("finish"); }
        void Close() override { calls->push_back("close"); }
        void RemoveFile() override
        {
            // Removing an open file would leave it behind on some systems.
            calls->push_back(closed() ? "remove" : "remove while open");
        }
        bool closed() const { return std::find(calls->begin(), calls->end(), "close") != calls->end(); }
        std::vector<std::string>* calls;
    };
    for (bool interrupt : {true, false}) {
        SCOPED_TRACE(interrupt);
        VectorRig rig;
        prepare(rig, 10);
        StrokeRepaintThread thread(rig.p);
        Recorder recorder(thread, rig.p->GetMouse());
        std::vector<std::string> calls;
        recorder.onProgress = [&](int i, bool) {
            if (interrupt && i == 3)
                thread.mStopRequested = true;
        };
        rig.Run([&] {
            rig.layer->mpImage->Fill(ColorA8(200, 100, 50, 255));
            thread.mpSvgOutput = std::make_unique<Output>(&calls);
            thread.Repaint(rig.Path(), rig.LayerId(), true);
        });
        ASSERT_TRUE(wait_idle(thread));
        EXPECT_EQ(calls, interrupt ? (Events{"finish", "close", "remove", "deleted"})
                                   : (Events{"finish", "close", "deleted"}));
        EXPECT_EQ(thread.mpSvgOutput, nullptr);
    }
}
