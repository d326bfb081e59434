// The latency of painting: from a pointer move handed to the canvas widget to
// the first painted frame that shows the painter's state after that move,
// with the default watercolour brush at size 100 (the medium holds it to its
// largest size) on a 2048 x 2048 artwork in a 1280 x 800 view. Strokes of
// 120 moves, at 60 and at 30 per second, run through the whole program path:
// the widget
// posts the move records, the painter thread takes them between brush steps
// (then composites), the widget's 33 ms timer has the viewport thread render
// what changed, and the widget paints the render image.
//
// A sample's stages: posted (t0) -> the painter pass that took it ended (tp)
// -> the viewport published a frame holding that pass (tv: the canvas
// changes of a pass are rendered as they reach the viewport thread, before
// a mark the pass end posts there) -> a paint covering the pointer began
// after tv and finished (tf). The latency is tf - t0. The strokes run on
// the sheet: a move beside it paints nothing that a frame could show.
// The target is 50 ms at the 95th percentile; the floor printed beside it,
// measured in the same run, is one full timer interval plus the 95th
// percentiles of a painter pass, a render and a paint.
//
// The rows on a sheet wetted all over (2048 x 2048 and 4096 x 4096) paint
// strokes 300 ms apart, as a hand does, without waiting for the painter in
// between; every posted move counts, and one never shown within 5 s of the
// last stroke counts as missed. Besides still water on every cell, the
// sheets painters make: washed with the Water tool, and random in every
// cell (whose undo records barely compress); at 4096 x 4096 the still and
// the random one also with the records compressed as before, beside the painter's threads
// and every lane compressed. The still 2048 x 2048 sheet and the washed and
// random 4096 x 4096 ones run also beside six busy processes the bench
// starts and ends itself: forked before any artwork exists, held
// stopped until their rows, and their busy cores printed beside each. Beside
// each 4096 x 4096 row, the step alone: idle steps of its sheet timed after
// the strokes, without a pass's compositing or hand-offs, and the row's
// hand-offs of the undo records: the commits' copies of the sheet, the
// waits for the spare record, the second records made while it was lent
// out, the presses' waits for the copy and the process's page faults. The
// washed and the random 4096 x 4096 sheets run also with a commit waiting
// for the one spare record while the last record is still compressed out
// of it, as before. On the flowing 4096 x 4096 sheet (bench_fluid_step's:
// water, pigment and a gentle flow on every cell), five runs of 8 strokes,
// each on the sheet made afresh, print the worst move of each. A last row
// holds the pen still for 2 s
// on the wet 2048 x 2048 sheet and reads the painter thread's CPU clock.

#include "bench_support.h"
#include "wet_sheets.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "debug/statistics_bunch.h"
#include "common/qt/canvas/glwidget.h"
#include "fileformats/auto_saver.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine_cpp.h"
#include "parameters/exec_in_thread.h"
#include "parameters/float_mode.h"
#include "parameters/parameter_number.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_compressed.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = bench::Clock;

constexpr int kCanvasSize = 2048;
constexpr int kLargeCanvasSize = 4096;
constexpr int kStrokeGapMs = 300;
constexpr int kBusyProcesses = 6;
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;
constexpr int kMovesPerStroke = 120;
constexpr int kStrokes = 6;
constexpr double kTargetMs = 50.0;
constexpr double kTimerMs = 33.0;

double ms_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Serves this thread's events for ms, asleep between them as the GUI
// thread of the program is: a polling loop here took a core from the
// painter on a two-core run.
void spin_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves this thread's events until the condition holds, looking again
// every millisecond.
void spin_until(std::function<bool()> const& condition, int timeoutMs)
{
    Clock::time_point const start = Clock::now();
    while (!condition() && ms_between(start, Clock::now()) < timeoutMs)
        spin_for(1);
}

struct Sample
{
    QPoint widgetPos;
    Coord2d<float> canvasPos;
    Clock::time_point t0, tp, tv, tf;
    bool taken = false, rendered = false, shown = false;
    int stroke = 0, move = 0;
};

// The slowest move of a run and where its time went: waiting for the pass
// that took it, then for the frame holding that pass, then for the paint.
struct WorstMove
{
    int stroke = -1, move = -1;
    double takenMs = 0, publishedMs = 0, shownMs = 0;
};

WorstMove worst_move(std::vector<Sample> const& samples)
{
    WorstMove w;
    for (Sample const& s : samples) {
        if (!s.shown)
            continue;
        double const ms = ms_between(s.t0, s.tf);
        if (w.stroke >= 0 && ms <= w.shownMs)
            continue;
        w = WorstMove{s.stroke, s.move, ms_between(s.t0, s.tp), ms_between(s.t0, s.tv), ms};
    }
    return w;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t const rank = std::size_t(std::max(1.0, std::ceil(p * double(values.size()))));
    return values[std::min(values.size(), rank) - 1];
}

// The canvas, its threads and the stage stamps of the samples in flight.
class Rig : public QObject
{
public:
    explicit Rig(int canvasSize) : mCanvasSize(canvasSize)
    {
        PainterAquarelle* const painter = mCanvas.GetPainter();
        mPainter = painter;
        mCanvas.mSetupPainterCore = [painter, canvasSize](bool) { painter->SetupPainterCore(canvasSize, canvasSize); };
        mCanvas.resize(kViewWidth, kViewHeight);
        mCanvas.show();
        spin_until([&] { return mCanvas.IsCoreInitialized() && painter->IsArtworkInitialized(); }, 600000);
        mViewport = painter->GetViewport();
        mViewportThread = mCanvas.findChild<QThread*>("ViewportThread");

        bench::run_on(painter->thread(), [painter, this] {
            ToolManager* const tools = painter->GetBrushManager();
            tools->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
            painter->ProcessEventsBuffer(false);
            ParameterFloat* const size = painter->GetAquarelleTool(ToolId::AQUARELLE_PAINT_WATERCOLOR)->GetBrushSizeParam();
            size->SetOutputValue(100);
            mBrushSize = size->mValue;
        });

        // Painter thread: the pass that took a move ends with the painter's
        // pointer at the move's canvas position.
        connect(painter, &PainterQtInterface::MainLoopBegin, painter, [this] { mPassStart = Clock::now(); },
                Qt::DirectConnection);
        connect(painter, &PainterQtInterface::MainLoopEnd, painter, [this, painter] {
            Clock::time_point const now = Clock::now();
            std::lock_guard<std::mutex> lock(mMutex);
            mPassMs.push_back(ms_between(mPassStart, now));
            Coord2d<float> const at = painter->GetMouse()->mPos;
            for (std::size_t i = mFirstUntaken; i < mSamples.size(); ++i) {
                if (mSamples[i].canvasPos.x != at.x || mSamples[i].canvasPos.y != at.y)
                    continue;
                for (std::size_t j = mFirstUntaken; j <= i; ++j) {
                    mSamples[j].taken = true;
                    mSamples[j].tp = now;
                }
                mFirstUntaken = i + 1;
                break;
            }
            // The canvas changes of the pass went to the viewport thread
            // before this mark, each rendered there as it arrives; when the
            // mark runs, the last frame published holds them. The
            // frame's publication, not a later render the timer asks for,
            // is what a paint must follow: that paint may well start
            // before any such later render ends.
            exec_in_thread(mViewportThread, [this, now] {
                std::lock_guard<std::mutex> lock(mMutex);
                for (Sample& s : mSamples) {
                    if (s.taken && !s.rendered && s.tp <= now) {
                        s.rendered = true;
                        s.tv = mLastPublished;
                        ShownByPaintsDone(s);
                    }
                }
            }, false, "");
        }, Qt::DirectConnection);
        connect(mViewport, &Viewport::Updated, mViewport, [this] {
            std::lock_guard<std::mutex> lock(mMutex);
            mLastPublished = Clock::now();
        }, Qt::DirectConnection);

        // GUI thread, right after the timer asked the viewport thread for a
        // render: a mark queued behind that render stamps its end (the
        // render time of the floor).
        QThread* const viewportThread = mViewportThread;
        connect(mCanvas.GetUpdateTimer(), &QTimer::timeout, this, [this, viewportThread] {
            Clock::time_point const asked = Clock::now();
            exec_in_thread(viewportThread, [this, asked] {
                Clock::time_point const now = Clock::now();
                std::lock_guard<std::mutex> lock(mMutex);
                mRenderMs.push_back(ms_between(asked, now));
            }, false, "");
        });
        mCanvas.installEventFilter(this);
        mCanvas.StartPeriodicUpdate();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &mCanvas || event->type() != QEvent::Paint)
            return false;
        Clock::time_point const start = Clock::now();
        QRegion const region = static_cast<QPaintEvent*>(event)->region();
        std::size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            index = mPaintLog.size();
            mPaintLog.push_back(Paint{start, start, region, false});
        }
        // Stamped once the paint and the flush that follows it are done.
        QTimer::singleShot(0, this, [this, index] {
            Clock::time_point const now = Clock::now();
            std::lock_guard<std::mutex> lock(mMutex);
            if (index >= mPaintLog.size())
                return;
            Paint& paint = mPaintLog[index];
            paint.end = now;
            paint.done = true;
            bool covers = false;
            for (Sample& s : mSamples) {
                if (s.rendered && !s.shown && s.tv < paint.start && paint.region.contains(s.widgetPos)) {
                    s.shown = true;
                    s.tf = now;
                    covers = true;
                }
            }
            if (covers)
                mPaintMs.push_back(ms_between(paint.start, now));
        });
        return false;
    }

    // A paint of the canvas widget: when it began, what it covered, when it
    // and the flush after it were done.
    struct Paint
    {
        Clock::time_point start, end;
        QRegion region;
        bool done;
    };

    // Under the lock, for a sample whose frame was just published: a paint
    // may have begun after the publication before the sample learnt of it.
    void ShownByPaintsDone(Sample& s)
    {
        // The log is in the order the paints began: the ones after the
        // publication are at its end.
        Paint const* first = nullptr;
        for (auto it = mPaintLog.rbegin(); it != mPaintLog.rend() && s.tv < it->start; ++it)
            if (it->done && it->region.contains(s.widgetPos))
                first = &*it;
        if (first) {
            s.shown = true;
            s.tf = first->end;
        }
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(mCanvas.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&mCanvas, &event);
    }

    // Where the strokes run in the view: on the sheet, the brush's radius
    // inside its left and right edges. A move beside the sheet paints
    // nothing, so no frame could ever show it; such moves were counted as
    // the slowest and as missed ones.
    struct Track
    {
        int left;
        int step;
    };
    Track StrokeTrack() const
    {
        AffineTransformMapper const m = mViewport->GetTransforms().forward;
        auto widgetX = [&](float x, float y) { return float(m.m11 * x + m.m21 * y + m.dx); };
        float const mid = float(mCanvasSize) * 0.5f;
        float const a = widgetX(0.0f, mid), b = widgetX(float(mCanvasSize), mid);
        float const scale = std::abs(b - a) / float(mCanvasSize);
        int const margin = int(std::ceil(std::max(mBrushSize, 1.0f) * scale)) + 2;
        int const left = int(std::ceil(std::min(a, b))) + margin;
        int const right = int(std::floor(std::max(a, b))) - margin;
        return Track{left, std::max(1, std::min(7, (right - left) / kMovesPerStroke))};
    }

    Coord2d<float> ToCanvas(QPoint p) const
    {
        AffineTransformMapper const m = mViewport->GetTransforms().inverse;
        return Coord2d<float>(float(m.m11 * p.x() + m.m21 * p.y() + m.dx), float(m.m12 * p.x() + m.m22 * p.y() + m.dy));
    }

    bool PainterIdle()
    {
        bool idle = false;
        PainterAquarelle* const painter = mPainter;
        bench::run_on(painter->thread(), [&] {
            idle = !painter->IsBusy()
                   && !painter->GetStrokeSession()->HasPendingFluidStroke();
        });
        return idle;
    }

    struct StrokeResult
    {
        std::vector<double> latencies, passMs, renderMs, paintMs;
        int missed = 0;
        WorstMove worst;
    };

    // Whether a painter pass that does not move the water redraws the whole
    // wet region, as it did before, or only what the brush changed.
    void SetWholeWetRegionRedrawn(bool whole)
    {
        PainterAquarelle* const painter = mPainter;
        bench::run_on(painter->thread(), [painter, whole] {
            Fluid* const fluid = painter->GetFluid();
            if (auto* const engine = dynamic_cast<FluidEngineCPP*>(fluid ? fluid->GetEngine() : nullptr))
                engine->SetRenderRegion(whole ? FluidEngineCPP::RenderRegion::WholeWetRegion
                                              : FluidEngineCPP::RenderRegion::Changed);
        });
    }

    // The safety copy as the main window keeps it, polled between passes
    // every 250 ms, but due at once: taken in every pause between strokes
    // and written in the background while the next one is painted.
    void SetSafetyCopies(bool on)
    {
        mSafetyTimer.reset();
        if (!on)
            return;
        AutoSaver& saver = AutoSaver::GetInstance();
        saver.mInterval = std::chrono::seconds(0);
        saver.mPenUpDelay = std::chrono::seconds(0);
        mSafetyTimer = std::make_unique<QTimer>();
        PainterAquarelle* const painter = mPainter;
        auto const queued = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(mSafetyTimer.get(), &QTimer::timeout, [this, painter, queued] {
            if (queued->exchange(true))
                return;
            painter->ExecBeforeMainLoop([this, painter, queued] {
                queued->store(false);
                bool const pressed = painter->GetStrokeSession()->IsBrushDrawing()
                                     || painter->GetMouse()->mButtons != Mouse::NO_BUTTON;
                AutoSaver& saver = AutoSaver::GetInstance();
                saver.NoteChange();
                Clock::time_point const start = Clock::now();
                if (saver.Poll(painter, pressed)) {
                    std::lock_guard<std::mutex> lock(mMutex);
                    mSnapshotMs.push_back(ms_between(start, Clock::now()));
                }
            }, false);
        });
        mSafetyTimer->start(250);
        // The first copy's buffers are made before the strokes, as they are
        // in the program long before a copy is due.
        bench::run_on(painter->thread(), [painter] {
            AutoSaver& saver = AutoSaver::GetInstance();
            saver.NoteChange();
            saver.Poll(painter, false);
            saver.WaitForCopy();
        });
    }

    // Water on every cell of the sheet, no pigment, as a wash with the water
    // brush leaves it; the undo snapshot taken of it.
    void WetAllOver()
    {
        PainterAquarelle* const painter = mPainter;
        bench::run_on(painter->thread(), [painter] {
            FluidEngine* const e = painter->GetFluid()->GetEngine();
            e->BeginCopyState();
            FluidPlaneView const mass = e->Layer_GetView(FluidEngine_LayerType::LayerMass, 2);
            for (int y = 0; y < e->GetHeight(); ++y)
                for (int x = 0; x < e->GetWidth(); ++x) {
                    int const c = (y + e->GetBorderTop()) * e->GetStride() + x + e->GetBorderLeft();
                    mass.At<float>(c) = 1.5f + float((x * 7 + y * 13) % 97) * 0.01f;
                }
            e->EndCopyState();
            e->mProcessBBox = e->GetBBox();
            e->UpdateAll();
            painter->UpdateOldSnapPix();
        });
        spin_until([&] { return PainterIdle(); }, 60000);
    }

    // The sheets painters make, beside the still water above: washed with
    // the Water tool, or random in every cell; the watercolour chosen again
    // and the wash's own steps left out of the history.
    void WashedAllOver(bool random, bool flowing = false)
    {
        PainterAquarelle* const painter = mPainter;
        bench::run_on(painter->thread(), [painter, random, flowing] {
            bench::paint_sheet(*painter, random, flowing);
            painter->GetActions()->Clear();
            painter->UpdateOldSnapPix();
            painter->GetBrushManager()->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
            painter->ProcessEventsBuffer(false);
        });
        spin_until([&] { return PainterIdle(); }, 60000);
    }

    struct StrokeResult;

    // The step alone beside the strokes: idle steps of the sheet as a
    // pass takes them, without the pass's compositing and hand-offs.
    std::vector<double> StepsAlone(int steps)
    {
        std::vector<double> ms;
        PainterAquarelle* const painter = mPainter;
        bench::run_on(painter->thread(), [painter, steps, &ms] {
            painter->WaitForFluidCapture();
            for (int i = 0; i < steps; ++i) {
                Clock::time_point const start = Clock::now();
                painter->GetFluid()->Update(2);
                ms.push_back(ms_between(start, Clock::now()));
            }
        });
        return ms;
    }

    // The painter thread's CPU seconds, read on that thread from its own
    // clock, which a busy machine does not stretch as it does wall time.
    double PainterCpuSeconds()
    {
        double seconds = 0;
        bench::run_on(mPainter->thread(), [&seconds] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            seconds = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
        });
        return seconds;
    }

    // A press and a few moves, then the pen held still for restMs: the
    // painter thread's CPU time over the rest and the rest's wall time.
    std::pair<double, double> PenResting(int row, int restMs)
    {
        Track const track = StrokeTrack();
        QPoint at(track.left, 120 + (row % 10) * 56);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 10; ++i) {
            at += QPoint(track.step, 0);
            Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            spin_for(16);
        }
        // The moves taken: the painter waits on its events from here on.
        Coord2d<float> const last = ToCanvas(at);
        PainterAquarelle* const painter = mPainter;
        spin_until(
            [&] {
                bool taken = false;
                bench::run_on(painter->thread(), [&] {
                    Coord2d<float> const p = painter->GetMouse()->mPos;
                    taken = painter->GetStrokeSession()->GetEventsBuffer().IsEmpty() && p.x == last.x && p.y == last.y;
                });
                return taken;
            },
            60000);
        double const cpu0 = PainterCpuSeconds();
        Clock::time_point const start = Clock::now();
        spin_for(restMs);
        double const cpu1 = PainterCpuSeconds();
        double const wall = ms_between(start, Clock::now()) / 1000.0;
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        spin_until([&] { return PainterIdle(); }, 60000);
        return {cpu1 - cpu0, wall};
    }

    // Strokes with the gap between one release and the next press, the
    // painter never waited for; the hand keeps moving through the gap.
    // Every move posted counts: shown, or missed when it is not shown 5 s
    // after the last release.
    StrokeResult Series(int& row, int strokes, int intervalMs, int gapMs);

    // One stroke along a row, on paper dried first when asked: the latencies
    // of its moves and the stage times measured meanwhile.
    StrokeResult Stroke(int row, int intervalMs, bool dryFirst)
    {
        if (dryFirst) {
            PainterAquarelle* const painter = mPainter;
            bench::run_on(painter->thread(), [painter] { painter->DryFluidToActiveLayer(); });
            spin_until([&] { return PainterIdle(); }, 60000);
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mPassMs.clear();
            mRenderMs.clear();
            mPaintMs.clear();
        }
        int const y = 120 + (row % 10) * 56;
        Track const track = StrokeTrack();
        QPoint at(track.left, y);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        spin_for(intervalMs);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSamples.clear();
            mFirstUntaken = 0;
        }
        for (int i = 0; i < kMovesPerStroke; ++i) {
            at += QPoint(track.step, (i / 10) % 2 ? 2 : -2);
            Sample s;
            s.widgetPos = at;
            s.canvasPos = ToCanvas(at);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                s.t0 = Clock::now();
                mSamples.push_back(s);
            }
            Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            spin_for(intervalMs);
        }
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        spin_until(
            [&] {
                std::lock_guard<std::mutex> lock(mMutex);
                return std::all_of(mSamples.begin(), mSamples.end(), [](Sample const& s) { return s.shown; });
            },
            20000);
        for (int i = 0; i < 20; ++i) {
            at += QPoint(1, 0);
            Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            spin_for(2);
        }
        spin_until([&] { return PainterIdle(); }, 60000);

        StrokeResult result;
        std::lock_guard<std::mutex> lock(mMutex);
        for (Sample const& s : mSamples) {
            if (s.shown)
                result.latencies.push_back(ms_between(s.t0, s.tf));
            else
                ++result.missed;
        }
        mSamples.clear();
        result.passMs = mPassMs;
        result.renderMs = mRenderMs;
        result.paintMs = mPaintMs;
        return result;
    }

    int mCanvasSize = 0;
    GLWidget mCanvas;
    PainterAquarelle* mPainter = nullptr;
    Viewport* mViewport = nullptr;
    QThread* mViewportThread = nullptr;
    float mBrushSize = 0;
    std::mutex mMutex;
    std::vector<Sample> mSamples;
    std::vector<Paint> mPaintLog;
    std::size_t mFirstUntaken = 0;
    Clock::time_point mPassStart;
    // The end of the viewport's last render, stamped on its thread.
    Clock::time_point mLastPublished;
    std::vector<double> mPassMs, mRenderMs, mPaintMs;
    // The painter-thread time of each safety copy taken.
    std::vector<double> mSnapshotMs;
    std::unique_ptr<QTimer> mSafetyTimer;
};

Rig::StrokeResult Rig::Series(int& row, int strokes, int intervalMs, int gapMs)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPassMs.clear();
        mRenderMs.clear();
        mPaintMs.clear();
        mSamples.clear();
        mFirstUntaken = 0;
    }
    QPoint at;
    Track const track = StrokeTrack();
    for (int stroke = 0; stroke < strokes; ++stroke) {
        at = QPoint(track.left, 120 + (row++ % 10) * 56);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        spin_for(intervalMs);
        for (int i = 0; i < kMovesPerStroke; ++i) {
            at += QPoint(track.step, (i / 10) % 2 ? 2 : -2);
            Sample s;
            s.widgetPos = at;
            s.canvasPos = ToCanvas(at);
            s.stroke = stroke;
            s.move = i;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                s.t0 = Clock::now();
                mSamples.push_back(s);
            }
            Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            spin_for(intervalMs);
        }
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Clock::time_point const released = Clock::now();
        while (ms_between(released, Clock::now()) < gapMs) {
            at += QPoint(0, 1);
            Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            spin_for(intervalMs);
        }
    }
    spin_until(
        [&] {
            std::lock_guard<std::mutex> lock(mMutex);
            return std::all_of(mSamples.begin(), mSamples.end(), [](Sample const& s) { return s.shown; });
        },
        5000);
    StrokeResult result;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (Sample const& s : mSamples) {
            if (s.shown)
                result.latencies.push_back(ms_between(s.t0, s.tf));
            else
                ++result.missed;
        }
        result.worst = worst_move(mSamples);
        mSamples.clear();
        mFirstUntaken = 0;
        result.passMs = mPassMs;
        result.renderMs = mRenderMs;
        result.paintMs = mPaintMs;
    }
    spin_until([&] { return PainterIdle(); }, 60000);
    return result;
}

enum class WetSheet
{
    Still,
    Washed,
    Random,
    Flowing,
};

struct Case
{
    char const* name;
    int intervalMs;
    bool dryFirst;
    bool wholeWetRegion;
    // The rows of strokes 300 ms apart on a sheet wetted all over: still
    // water, or washed with the Water tool, or random in every cell.
    int canvasSize = kCanvasSize;
    bool wetAllOver = false;
    WetSheet sheet = WetSheet::Still;
    // The strokes' undo records compressed as before: beside the painter's
    // threads, every lane compressed.
    bool handOffAsBefore = false;
    // A commit waits while the one spare record is lent out, as before.
    bool spareWaits = false;
    // The commits' hand-offs over the row: the snapshot's figures, the
    // presses' waits for the last copy, the page faults of the process.
    ActionBrushStrokeFluid_Snapshot::HandOffFigures handOff{};
    int captureWaits = 0;
    double captureWaitMs = 0;
    long minorFaults = 0;
    int busyProcesses = 0;
    // The cores the busy processes kept busy on average over the row.
    double busyCores = 0;
    // 0: none.
    double targetP95Ms = kTargetMs;
    double targetMaxMs = 0;
    // Safety copies taken and written while the strokes are painted.
    bool safetyCopies = false;
    std::vector<double> snapshotMs{};
    std::vector<double> latencies{}, passMs{}, renderMs{}, paintMs{};
    // Idle steps of the sheet timed alone after the strokes.
    std::vector<double> stepMs{};
    int missed = 0;
    WorstMove worst{};
    // Strokes in a run, and runs, each on the sheet made afresh with an
    // empty history: the worst move of each.
    int strokes = kStrokes;
    int runs = 1;
    std::vector<WorstMove> runWorst{};
};

void append(std::vector<double>& to, std::vector<double> const& from) { to.insert(to.end(), from.begin(), from.end()); }

Case wet_all_over(char const* name, int size, int busy, double p95, double max, WetSheet sheet = WetSheet::Still)
{
    Case c{name, 16, false, false};
    c.sheet = sheet;
    c.canvasSize = size;
    c.wetAllOver = true;
    c.busyProcesses = busy;
    c.targetP95Ms = p95;
    c.targetMaxMs = max;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before the application and its threads: a fork copies only this thread.
    // Forked before any artwork exists, held stopped until their row.
    bench::BusyProcesses spinners(kBusyProcesses, true);
    QApplication app(argc, argv);
    enable_flush_to_zero();
    enable_flush_to_zero_in_openmp_workers();

    std::unique_ptr<Rig> rig;
    auto rig_of = [&rig](int size) -> Rig& {
        if (!rig || rig->mCanvasSize != size) {
            // One artwork at a time: the large one needs the memory.
            rig.reset();
            rig = std::make_unique<Rig>(size);
        }
        return *rig;
    };
    int row = 0;
    std::vector<Case> cases = {
        {"dry_paper_60_moves_per_second", 16, true, false},
        {"dry_paper_30_moves_per_second", 33, true, false},
        // Every stroke over the still wet paint of the ones before, first
        // with the whole wet region redrawn at every pass, as before; the
        // sheet only gets wetter, so the later case paints on more water.
        {"wet_paper_60_whole_region_redrawn", 16, false, true},
        {"wet_paper_60_moves_per_second", 16, false, false},
        wet_all_over("wet_all_over_2048_300ms_apart", kCanvasSize, 0, 50.0, 100.0),
        wet_all_over("wet_all_over_2048_six_busy", kCanvasSize, kBusyProcesses, 100.0, 0),
        wet_all_over("washed_2048_300ms_apart", kCanvasSize, 0, 50.0, 100.0, WetSheet::Washed),
        wet_all_over("random_2048_300ms_apart", kCanvasSize, 0, 50.0, 100.0, WetSheet::Random),
        wet_all_over("wet_all_over_4096_300ms_apart", kLargeCanvasSize, 0, 100.0, 250.0),
        wet_all_over("wet_all_over_4096_hand_off_as_before", kLargeCanvasSize, 0, 100.0, 250.0),
        wet_all_over("washed_4096_300ms_apart", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Washed),
        wet_all_over("washed_4096_spare_waits", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Washed),
        wet_all_over("random_4096_300ms_apart", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Random),
        wet_all_over("random_4096_spare_waits", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Random),
        wet_all_over("random_4096_hand_off_as_before", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Random),
        wet_all_over("washed_4096_six_busy", kLargeCanvasSize, kBusyProcesses, 100.0, 250.0, WetSheet::Washed),
        wet_all_over("random_4096_six_busy", kLargeCanvasSize, kBusyProcesses, 100.0, 250.0, WetSheet::Random),
        wet_all_over("wet_all_over_2048_safety_copies", kCanvasSize, 0, 50.0, 100.0),
        wet_all_over("flowing_4096_8_strokes_5_runs", kLargeCanvasSize, 0, 100.0, 250.0, WetSheet::Flowing),
    };
    cases[cases.size() - 2].safetyCopies = true;
    cases.back().strokes = 8;
    cases.back().runs = 5;
    for (Case& c : cases) {
        c.handOffAsBefore = std::strstr(c.name, "_hand_off_as_before") != nullptr;
        c.spareWaits = std::strstr(c.name, "_spare_waits") != nullptr;
    }
    // The copies go to a data folder of the bench's own.
    QTemporaryDir dataFolder;
    qputenv("VELLORA_DATA_DIR", (dataFolder.path() + "/data").toUtf8());
    // The pen held still on the sheet wetted all over.
    constexpr int kRestMs = 2000;
    constexpr double kRestCpuTarget = 0.05;
    double restCpu = -1, restWall = 0;
    benchmark::RegisterBenchmark("pen_resting_2s_wet_all_over_2048",
                                 [&](benchmark::State& state) {
                                     Rig& r = rig_of(kCanvasSize);
                                     r.SetWholeWetRegionRedrawn(false);
                                     r.WetAllOver();
                                     for (auto _ : state) {
                                         std::pair<double, double> const f = r.PenResting(row++, kRestMs);
                                         restCpu = f.first;
                                         restWall = f.second;
                                         state.SetIterationTime(f.first);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    for (Case& c : cases) {
        benchmark::RegisterBenchmark(c.name,
                                     [&rig_of, &row, &c, &spinners](benchmark::State& state) {
                                         Rig& r = rig_of(c.canvasSize);
                                         r.SetWholeWetRegionRedrawn(c.wholeWetRegion);
                                         std::unique_ptr<bench::BusyProcesses::Spinning> busy;
                                         auto const make_sheet = [&r, &c] {
                                             if (c.sheet == WetSheet::Still)
                                                 r.WetAllOver();
                                             else
                                                 r.WashedAllOver(c.sheet == WetSheet::Random, c.sheet == WetSheet::Flowing);
                                         };
                                         if (c.wetAllOver) {
                                             make_sheet();
                                             if (c.busyProcesses > 0)
                                                 busy = std::make_unique<bench::BusyProcesses::Spinning>(spinners, &c.busyCores);
                                         }
                                         r.SetSafetyCopies(c.safetyCopies);
                                         r.mSnapshotMs.clear();
                                         ActionBrushStrokeFluid::SetCompressionGivesWay(!c.handOffAsBefore);
                                         ActionBrushStrokeFluid_Compressed::SetNoiseStored(!c.handOffAsBefore);
                                         ActionBrushStrokeFluid_Snapshot::SetSpareWaits(c.spareWaits);
                                         ActionBrushStrokeFluid_Snapshot& snapshot =
                                             Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
                                         auto const captureWaits = [&r] {
                                             StatisticsBunch::Series series;
                                             PainterAquarelle* const painter = r.mPainter;
                                             bench::run_on(painter->thread(), [&] {
                                                 series = painter->GetStatistics()->Get("timer_fluid_capture_wait");
                                             });
                                             return series;
                                         };
                                         auto const minor_faults = [] {
                                             rusage usage{};
                                             getrusage(RUSAGE_SELF, &usage);
                                             return long(usage.ru_minflt);
                                         };
                                         snapshot.TakeHandOffFigures();
                                         StatisticsBunch::Series const waitsBefore = captureWaits();
                                         long const faultsBefore = minor_faults();
                                         int run = 0;
                                         for (auto _ : state) {
                                             if (c.wetAllOver && run++ > 0) {
                                                 state.PauseTiming();
                                                 make_sheet();
                                                 state.ResumeTiming();
                                             }
                                             // The series is one iteration: its strokes never wait.
                                             Rig::StrokeResult const result = c.wetAllOver
                                                 ? r.Series(row, c.strokes, c.intervalMs, kStrokeGapMs)
                                                 : r.Stroke(row++, c.intervalMs, c.dryFirst);
                                             if (c.runs > 1)
                                                 c.runWorst.push_back(result.worst);
                                             append(c.latencies, result.latencies);
                                             append(c.passMs, result.passMs);
                                             append(c.renderMs, result.renderMs);
                                             append(c.paintMs, result.paintMs);
                                             c.missed += result.missed;
                                             if (result.worst.shownMs > c.worst.shownMs)
                                                 c.worst = result.worst;
                                             double sum = 0;
                                             for (double v : result.latencies)
                                                 sum += v;
                                             double const mean = result.latencies.empty() ? 0 : sum / double(result.latencies.size());
                                             state.SetIterationTime(mean / 1000.0);
                                         }
                                         c.handOff = snapshot.TakeHandOffFigures();
                                         StatisticsBunch::Series const waitsAfter = captureWaits();
                                         c.captureWaits = waitsAfter.mCount - waitsBefore.mCount;
                                         c.captureWaitMs = double(waitsAfter.mSum - waitsBefore.mSum) * 1e3;
                                         c.minorFaults = minor_faults() - faultsBefore;
                                         ActionBrushStrokeFluid_Snapshot::SetSpareWaits(false);
                                         if (c.wetAllOver && c.canvasSize == kLargeCanvasSize)
                                             c.stepMs = r.StepsAlone(5);
                                         r.SetSafetyCopies(false);
                                         AutoSaver::GetInstance().WaitForCopy();
                                         ActionBrushStrokeFluid::SetCompressionGivesWay(true);
                                         ActionBrushStrokeFluid_Compressed::SetNoiseStored(true);
                                         std::lock_guard<std::mutex> lock(r.mMutex);
                                         c.snapshotMs = r.mSnapshotMs;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(c.wetAllOver ? c.runs : kStrokes);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nPointer move to painted frame, watercolour size %.1f (asked 100), %d x %d view, %d strokes of %d"
                " moves per input; the wet-all-over rows: strokes %d ms apart, %d busy processes beside the busy one\n",
                rig ? rig->mBrushSize : 0.0f, kViewWidth, kViewHeight, kStrokes, kMovesPerStroke, kStrokeGapMs,
                kBusyProcesses);
    std::printf("floor = timer %.0f ms + painter pass p95 + render p95 + paint p95, from the same strokes;"
                " missed: moves posted and never shown\n", kTimerMs);
    std::printf("%-32s %6s %8s %8s %8s %10s %10s %7s %18s %18s %12s\n", "input", "size", "p50 ms", "p95 ms", "max ms",
                "pass p95", "floor ms", "missed", "p95 / target", "max / target", "p95 / floor");
    for (Case const& c : cases) {
        // Left out by a filter.
        if (c.latencies.empty() && c.missed == 0)
            continue;
        double const p95 = percentile(c.latencies, 0.95);
        double const max = percentile(c.latencies, 1.0);
        double const pass = percentile(c.passMs, 0.95);
        double const floor = kTimerMs + pass + percentile(c.renderMs, 0.95) + percentile(c.paintMs, 0.95);
        char maxText[32] = "-";
        if (c.targetMaxMs > 0)
            std::snprintf(maxText, sizeof maxText, "%.2f of %.0f %s", max / c.targetMaxMs, c.targetMaxMs,
                          max <= c.targetMaxMs ? "met" : "miss");
        bool const counted = c.wetAllOver;
        std::printf("%-32s %6d %8.1f %8.1f %8.1f %10.1f %10.1f %7d %6.2f of %3.0f %-4s %18s %12.2f%s\n", c.name,
                    c.canvasSize, percentile(c.latencies, 0.50), p95, max, pass, floor, c.missed,
                    p95 / c.targetP95Ms, c.targetP95Ms, p95 <= c.targetP95Ms ? "met" : "miss", maxText, p95 / floor,
                    counted && c.missed > 0 ? "  moves missed" : "");
    }
    for (Case const& c : cases) {
        if (!c.wetAllOver || c.worst.stroke < 0)
            continue;
        std::printf("%-32s worst: stroke %d move %d, taken after %.1f ms, in a published frame after %.1f ms, painted"
                    " after %.1f ms\n",
                    c.name, c.worst.stroke, c.worst.move, c.worst.takenMs, c.worst.publishedMs, c.worst.shownMs);
    }
    for (Case const& c : cases) {
        if (!c.wetAllOver || c.canvasSize != kLargeCanvasSize || c.latencies.empty())
            continue;
        ActionBrushStrokeFluid_Snapshot::HandOffFigures const& h = c.handOff;
        std::printf("%-32s hand-offs (%s): %d commit copies, mean %.1f ms, longest %.1f ms; %d waits for the"
                    " spare, mean %.1f ms, longest %.1f ms; %d second records; %d press waits for the copy, mean"
                    " %.1f ms; %ld page faults\n",
                    c.name, c.spareWaits ? "spare waited for" : "second record", h.exchanges,
                    h.exchanges ? h.copyMs / h.exchanges : 0.0, h.longestCopyMs, h.spareWaits,
                    h.spareWaits ? h.spareWaitMs / h.spareWaits : 0.0, h.longestSpareWaitMs, h.secondRecords,
                    c.captureWaits, c.captureWaits ? c.captureWaitMs / c.captureWaits : 0.0, c.minorFaults);
    }
    for (Case const& c : cases) {
        if (c.runWorst.empty())
            continue;
        std::printf("%-32s %zu runs of %d strokes, %d ms apart, each on the sheet made afresh; the worst move of each"
                    " run (target %.0f ms):",
                    c.name, c.runWorst.size(), c.strokes, kStrokeGapMs, c.targetMaxMs);
        bool met = true;
        for (WorstMove const& w : c.runWorst) {
            std::printf(" %.1f (stroke %d)", w.shownMs, w.stroke);
            met = met && w.stroke >= 0 && w.shownMs <= c.targetMaxMs;
        }
        std::printf("; %s\n", met ? "met in every run" : "miss");
    }
    for (Case const& c : cases) {
        if (!c.stepMs.empty())
            std::printf("%-32s the step alone on the sheet after the strokes, %zu idle steps: p50 %.1f ms, max %.1f"
                        " ms\n",
                        c.name, c.stepMs.size(), percentile(c.stepMs, 0.5), percentile(c.stepMs, 1.0));
    }
    for (Case const& c : cases) {
        if (c.safetyCopies && !c.latencies.empty())
            std::printf("%-32s %zu safety copies taken between the strokes and written beside them (%s), the"
                        " painter thread's part p50 %.1f ms, max %.1f ms\n",
                        c.name, c.snapshotMs.size(), AutoSaver::GetInstance().Exists() ? "the last one there" : "none there",
                        percentile(c.snapshotMs, 0.5), percentile(c.snapshotMs, 1.0));
    }
    for (Case const& c : cases) {
        if (c.busyProcesses > 0 && c.busyCores > 0)
            std::printf("%-32s %d busy processes beside it, forked before any artwork: %.1f cores kept busy on average\n",
                        c.name, c.busyProcesses, c.busyCores);
    }
    if (restCpu >= 0)
        std::printf("pen resting %.1f s on the 2048 x 2048 sheet wetted all over: painter thread CPU %.1f ms, %.2f %% of"
                    " the rest (target %.0f %%, %s)\n",
                    restWall, restCpu * 1e3, 100.0 * restCpu / restWall, 100.0 * kRestCpuTarget,
                    restCpu <= kRestCpuTarget * restWall ? "met" : "miss");
    bench::print_load_average();
    return 0;
}
