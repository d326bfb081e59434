#include <cmath>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QRegion>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/viewport/viewport.h"
#include "common/painter/images/image.h"
#include "common/qt/canvas/cursor_manager.h"
#include "common/qt/canvas_rig.h"
#include "common/qt/canvas/glwidget.h"
#include "common/core/dpi_manager.h"
#include "debug/statistics_bunch.h"
#include "message_capture.h"
#include "test_support.h"

namespace {

char const* const kFallbackMessage =
    "Unable to initialize the canvas with default dimensions. Downscaling to 100x100 canvas.";

// Ends the process when the guarded scope takes longer than the limit: a
// hang then fails the test instead of stalling the suite.
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : mThread([this, seconds] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (!mCondition.wait_for(lock, std::chrono::seconds(seconds), [this] { return mDone; })) {
                std::fprintf(stderr, "watchdog: the test hung\n");
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mCondition.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mDone = false;
    std::thread mThread;
};

} // namespace

TEST(GLWidgetLifeCycle, ConstructorReturnsWithThePainterAliveOnItsOwnThread)
{
    GLWidget widget;
    PainterAquarelle* const painter = widget.GetPainter();
    ASSERT_NE(painter, nullptr);
    QThread* const painterThread = painter->thread();
    EXPECT_NE(painterThread, QThread::currentThread());
    EXPECT_EQ(painterThread->objectName(), "PainterThread");
    EXPECT_TRUE(painterThread->isRunning());
    auto* const viewportThread = widget.findChild<QThread*>("ViewportThread");
    ASSERT_NE(viewportThread, nullptr);
    EXPECT_TRUE(viewportThread->isRunning());
    EXPECT_EQ(widget.objectName(), "GLWidget");
    EXPECT_FALSE(widget.IsGLInitialized());
    EXPECT_FALSE(widget.IsCoreInitialized());
    // The painter knows the widget's side of the transform tool and pointer.
    EXPECT_EQ(painter->GetCanvasLinks().mpTransformToolWidget, &widget);
    EXPECT_EQ(painter->GetMouseGui(), &widget.mMouse);
}

TEST(GLWidgetLifeCycle, TheFirstResizeRunsTheCoreSetUpOnceAndTheViewportMovesToItsThread)
{
    std::unique_ptr<GLWidget> widget = make_canvas();
    std::atomic<int> setups{0};
    PainterAquarelle* const painter = widget->GetPainter();
    widget->mSetupPainterCore = [painter, &setups](bool) {
        ++setups;
        painter->SetupPainterCore(240, 180);
    };
    // Asked for before the timer exists: started once it does.
    widget->StartPeriodicUpdate();
    widget->resize(160, 120);
    widget->show();
    ASSERT_TRUE(process_events_until([&] { return widget->IsCoreInitialized(); }, 60000));
    EXPECT_TRUE(widget->IsGLInitialized());
    EXPECT_EQ(painter->GetCanvas()->GetWidth(), 240);
    EXPECT_EQ(painter->GetCanvasLinks().mpGLWidget, widget.get());
    EXPECT_EQ(painter->GetViewport()->thread(), widget->findChild<QThread*>("ViewportThread"));
    ASSERT_NE(widget->GetUpdateTimer(), nullptr);
    EXPECT_EQ(widget->GetUpdateTimer()->interval(), 33);
    EXPECT_TRUE(widget->GetUpdateTimer()->isActive());
    ASSERT_NE(widget->GetActionLabel(), nullptr);
    EXPECT_EQ(widget->GetActionLabel()->objectName(), "actionLabel");

    widget->resize(200, 150);
    process_events_until([] { return false; }, 100);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(painter->GetViewport()->mWidth, 200);
    widget->StopPeriodicUpdate();
    EXPECT_FALSE(widget->GetUpdateTimer()->isActive());
}

TEST(GLWidgetLifeCycle, AFailedCoreSetUpRetriesAtTheFallbackSizeWithItsMessage)
{
    MessageCapture messages;
    std::unique_ptr<GLWidget> widget = make_canvas([](PainterAquarelle* p, bool fallback) {
        if (!fallback)
            throw std::runtime_error("no room for the canvas");
        p->SetupPainterCore(100, 100);
    });
    widget->resize(160, 120);
    widget->show();
    ASSERT_TRUE(process_events_until([&] { return widget->IsCoreInitialized(); }, 60000));
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, QString(kFallbackMessage) + "\n\nError: no room for the canvas");
    EXPECT_EQ(widget->GetPainter()->GetCanvas()->GetWidth(), 100);
    EXPECT_EQ(widget->GetPainter()->GetCanvas()->GetHeight(), 100);
}

// The process ends, so it runs in a child process of its own.
TEST(GLWidgetLifeCycleDeathTest, ASecondFailureShowsItsMessageAndEndsTheProgramWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MessageCapture messages;
            std::unique_ptr<GLWidget> widget = make_canvas([](PainterAquarelle*, bool fallback) {
                throw std::runtime_error(fallback ? "still no room" : "no room");
            });
            widget->resize(160, 120);
            widget->show();
            int const code = QCoreApplication::exec();
            for (MessageCapture::Message const& m : messages.Messages())
                std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            std::fflush(stderr);
            std::_Exit(code);
        },
        testing::ExitedWithCode(1), "message: Unable to initialize the application.\n\nError: still no room");
}

TEST(GLWidgetFaults, DestroyingTheWidgetBeforeThePainterCoreExistsDoesNotHang)
{
    Watchdog watchdog(120);
    auto const start = std::chrono::steady_clock::now();
    // Never resized: no core, no update timer.
    { GLWidget widget; }
    // The set-up asked for and still queued or running.
    {
        std::unique_ptr<GLWidget> widget = make_canvas();
        widget->resize(160, 120);
        widget->show();
    }
    // The set-up parks the GUI thread while the widget is being destroyed.
    {
        std::atomic<bool> entered{false};
        std::unique_ptr<GLWidget> widget = make_canvas([&entered](PainterAquarelle* p, bool) {
            entered = true;
            GUI_PauseResume_ScopedGuard guard(p);
            QThread::msleep(20);
        });
        widget->resize(160, 120);
        widget->show();
        while (!entered)
            QThread::msleep(1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

namespace {
QStringList gThreadWarnings;
void keep_thread_warnings(QtMsgType, QMessageLogContext const&, QString const& text)
{
    if (text.contains("another thread"))
        gThreadWarnings << text;
}
} // namespace

TEST(GLWidgetFaults, ClosingWhileAWetToolFinishesItsStrokeStopsItsTimerOnThePainterThread)
{
    Watchdog watchdog(120);
    gThreadWarnings.clear();
    QtMessageHandler const previous = qInstallMessageHandler(&keep_thread_warnings);
    {
        std::unique_ptr<GLWidget> widget = shown_canvas();
        PainterAquarelle* const painter = widget->GetPainter();
        bool finishing = false;
        run_on_thread(painter->thread(), [&] {
            BrushAquarelle* const tool = painter->GetAquarelleTool(ToolId::AQUARELLE_PAINT_WATERCOLOR);
            ASSERT_NE(tool, nullptr);
            // Long enough to be still running when the widget goes.
            tool->SetFinishing(true);
            finishing = tool->mFinishing;
        });
        EXPECT_TRUE(finishing);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(gThreadWarnings.isEmpty()) << gThreadWarnings.join("\n").toStdString();
}

TEST(GLWidgetFaults, GuiPauseHandshakeWaitsOnExplicitFlags)
{
    GLWidget widget;
    PainterAquarelle* const painter = widget.GetPainter();
    std::atomic<int> pauseSignals{0};
    QObject::connect(painter, &PainterQtInterface::GuiPauseSignal, painter, [&] { ++pauseSignals; },
                     Qt::DirectConnection);

    std::atomic<bool> done{false};
    bool parkedOnReturn = false, parkedAfterSpuriousWake = false, parkedWhileNested = false;
    painter->Exec(
        [&] {
            painter->GuiPause();
            parkedOnReturn = widget.IsGuiParked();
            {
                // A wake-up nobody asked for must not release the GUI.
                QMutexLocker lock(&painter->mLoop.mGuiPauseMutex);
                painter->mLoop.mGuiPauseCondition.wakeAll();
            }
            QThread::msleep(30);
            parkedAfterSpuriousWake = widget.IsGuiParked();
            painter->GuiPause();
            painter->GuiResume();
            QThread::msleep(20);
            parkedWhileNested = widget.IsGuiParked();
            painter->GuiResume();
            done = true;
        },
        "");
    ASSERT_TRUE(process_events_until([&] { return done && !widget.IsGuiParked(); }, 20000));
    EXPECT_TRUE(parkedOnReturn);
    EXPECT_TRUE(parkedAfterSpuriousWake);
    EXPECT_TRUE(parkedWhileNested);
    // Only the outer pause asks the GUI to park.
    EXPECT_EQ(pauseSignals, 1);
}

TEST(GLWidgetPainting, GrabShowsTheViewportRenderImage)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(160, 120);
    PainterAquarelle* const painter = widget->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized(); }, 20000));
    Viewport* const viewport = painter->GetViewport();
    // The timer's renders bring the composited paper into the render image.
    widget->StartPeriodicUpdate();
    ASSERT_TRUE(process_events_until(
        [&] {
            QMutexLocker lock(&viewport->mMutex);
            Image const* render = viewport->mpRenderImage.get();
            return render && render->mpPixels[60 * render->mWidth + 80].r > 200;
        },
        20000));
    widget->StopPeriodicUpdate();
    QImage const shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(160, 120));

    QMutexLocker lock(&viewport->mMutex);
    Image const* const render = viewport->mpRenderImage.get();
    ASSERT_NE(render, nullptr);
    QTransform const forward(viewport->mTransform.m11, viewport->mTransform.m12, viewport->mTransform.m21,
                             viewport->mTransform.m22, viewport->mTransform.dx, viewport->mTransform.dy);
    QRect const canvasRect = forward.mapRect(QRectF(0, 0, 240, 180)).toAlignedRect() & shot.rect();
    ASSERT_FALSE(canvasRect.isEmpty());
    int compared = 0;
    for (int y = canvasRect.top() + 1; y < canvasRect.bottom(); ++y) {
        for (int x = canvasRect.left() + 1; x < canvasRect.right(); ++x) {
            ColorA8 const& c = render->mpPixels[y * render->mWidth + x];
            QRgb const s = shot.pixel(x, y);
            ASSERT_EQ(qRed(s), c.r) << x << "," << y;
            ASSERT_EQ(qGreen(s), c.g) << x << "," << y;
            ASSERT_EQ(qBlue(s), c.b) << x << "," << y;
            // The new artwork is white wet paper, its grain a few steps darker.
            ASSERT_GT(qRed(s), 200);
            ASSERT_GT(qGreen(s), 200);
            ASSERT_GT(qBlue(s), 200);
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    // Around the canvas lies the view's background.
    if (canvasRect.left() > 0) {
        EXPECT_EQ(shot.pixel(0, shot.height() / 2) & 0xffffff, 0x6e6e6eu);
    }
}

TEST(GLWidgetPainting, TheFrameTimeRingOverwritesItsOldestEntry)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(80, 60);
    ASSERT_TRUE(process_events_until([&] { return widget->GetPainter()->IsArtworkInitialized(); }, 20000));
    std::vector<float> rates;
    QObject::connect(widget.get(), &GLWidget::FpsChanged, [&](float fps) { rates.push_back(fps); });

    int const before = widget->GetFrameTimeCount();
    for (int i = before; i < 10; ++i)
        widget->grab();
    ASSERT_EQ(widget->GetFrameTimeCount(), 10);
    int const oldest = widget->GetFrameTimeIndex();
    float const oldValue = widget->GetFrameTimes()[oldest];
    // A pause the old entry cannot equal, so the overwrite shows.
    int const pause = oldValue < 250 || oldValue > 1000 ? 300 : int(oldValue) + 100;
    QThread::msleep(pause);
    widget->grab();
    EXPECT_EQ(widget->GetFrameTimeCount(), 10);
    EXPECT_EQ(widget->GetFrameTimeIndex(), (oldest + 1) % 10);
    float const newValue = widget->GetFrameTimes()[oldest];
    EXPECT_GE(newValue, float(pause));
    EXPECT_NE(newValue, oldValue);

    float sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += widget->GetFrameTimes()[i];
    ASSERT_FALSE(rates.empty());
    EXPECT_FLOAT_EQ(rates.back(), float(1000.0 / (double(sum) / 10)));
    EXPECT_GT(widget->GetStatistics().Get("timer_GLWidget_paintEvent").mCount, 10);
}

TEST(GLWidgetSigns, SignsShowOnTheActionLabelAndFollowTheInterfaceSize)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(160, 120);
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    EXPECT_EQ(widget->GetSignPixmap(GLWidget::SIGN_UNDO).height(), 80);

    QLabel* const label = widget->GetActionLabel();
    ASSERT_NE(label, nullptr);
    auto* const effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0.0);

    struct Case
    {
        std::function<void()> show;
        GLWidget::Sign sign;
    };
    Case const cases[] = {
        {[&] { widget->ShowRedoSign(); }, GLWidget::SIGN_REDO},
        {[&] { widget->ShowUndoSign(); }, GLWidget::SIGN_UNDO},
        {[&] { widget->ShowFluidActionSign(2); }, GLWidget::SIGN_DRY_CANVAS},
        {[&] { widget->ShowFluidActionSign(3); }, GLWidget::SIGN_WET_CANVAS},
        {[&] { widget->ShowFluidActionSign(4); }, GLWidget::SIGN_FAST_DRY},
    };
    for (Case const& c : cases) {
        c.show();
        EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), widget->GetSignPixmap(c.sign).toImage()) << int(c.sign);
    }
    // An ordinary stroke's end shows nothing new.
    widget->ShowFluidActionSign(1);
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), widget->GetSignPixmap(GLWidget::SIGN_FAST_DRY).toImage());
    EXPECT_TRUE(process_events_until([&] { return effect->opacity() > 0.5; }, 5000));

    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    EXPECT_TRUE(process_events_until([&] { return label->width() == 164; }, 5000));
    EXPECT_EQ(widget->GetSignPixmap(GLWidget::SIGN_UNDO).height(), 160);
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    EXPECT_TRUE(process_events_until([&] { return label->width() == 82; }, 5000));
}

namespace {

// The union of the regions the widget was asked to repaint.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            mRegion += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion mRegion;
};

} // namespace

TEST(GLWidgetRepaint, TheCursorBoxGrowsByFourTimesTheDistanceMoved)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(400, 300);
    PainterAquarelle* const painter = widget->GetPainter();
    ToolManager* const tools = painter->GetBrushManager();
    tools->SelectBrush(ToolId::AQUARELLE_ERASER);
    ASSERT_NE(tools->mpSelectedBrush.load(), nullptr);
    process_events_until([] { return false; }, 200);
    // The pointer comes onto the canvas; the test then places it by hand.
    QMouseEvent enter(QEvent::MouseMove, QPointF(200, 150), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &enter);

    auto const repaintAfterMove = [&](float x, float y) {
        widget->mMouse.mPos = Coord2d<float>(x, y);
        process_events_until([] { return false; }, 50);
        PaintRecorder recorder(widget.get());
        QMetaObject::invokeMethod(widget.get(), "Update");
        process_events_until([&] { return !recorder.mRegion.isEmpty(); }, 2000);
        return recorder.mRegion.boundingRect();
    };
    repaintAfterMove(200, 150);
    QRect const still = repaintAfterMove(200, 150);
    ASSERT_FALSE(still.isEmpty());
    QRect const moved = repaintAfterMove(210, 150);
    // Centred 10 pixels further right and grown by 40 on every side.
    EXPECT_EQ(moved.width(), still.width() + 80);
    EXPECT_EQ(moved.height(), still.height() + 80);
    EXPECT_EQ(moved.center().x(), still.center().x() + 10);
}

// A piece of the ring stood at the top-left corner after start, drawn for
// a pointer place no event had given.
TEST(GLWidgetRepaint, NoCursorIsDrawnUntilThePointerIsOnTheCanvasNorAfterItLeft)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(400, 300);
    ToolManager* const tools = widget->GetPainter()->GetBrushManager();
    tools->SelectBrush(ToolId::AQUARELLE_ERASER);
    ASSERT_NE(tools->mpSelectedBrush.load(), nullptr);
    process_events_until([] { return false; }, 200);
    // What one update repaints, waited for a little.
    auto const repainted = [&] {
        PaintRecorder recorder(widget.get());
        QMetaObject::invokeMethod(widget.get(), "Update");
        process_events_until([&] { return !recorder.mRegion.isEmpty(); }, 300);
        return recorder.mRegion;
    };
    QRect const corner(0, 0, 8, 8);
    EXPECT_FALSE(repainted().intersects(corner)) << "before the pointer came";

    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &move);
    QRegion const over = repainted();
    EXPECT_TRUE(over.contains(QPoint(200, 150)));
    EXPECT_FALSE(over.intersects(corner));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget.get(), &leave);
    // The ring's last place may be repainted once to clear it; then no
    // cursor is drawn.
    repainted();
    QRegion const after = repainted();
    EXPECT_FALSE(after.contains(QPoint(200, 150)));
    EXPECT_FALSE(after.intersects(corner));
}

TEST(GLWidgetRepaint, MovingTheWidgetInItsWindowKeepsTheViewAndThePointerOnScreen)
{
    QWidget window;
    window.resize(300, 200);
    auto* const canvas = make_canvas().release();
    canvas->setParent(&window);
    canvas->setGeometry(0, 0, 240, 180);
    window.show();
    ASSERT_TRUE(process_events_until([&] { return canvas->IsCoreInitialized(); }, 60000));
    Viewport* const viewport = canvas->GetPainter()->GetViewport();
    // The view lives on its own thread: it is changed and read there.
    struct View
    {
        int width;
        double sx, dx;
    };
    auto view = [viewport] {
        View seen{};
        run_on_thread(viewport->thread(), [&] {
            seen = View{viewport->mWidth, viewport->GetTransforms().forward.sx, viewport->GetTransforms().forward.dx};
        });
        return seen;
    };
    // The first size reaches the viewport on its own thread; a late one would
    // move the view after it is read below.
    ASSERT_TRUE(process_events_until([&] { return view().width == 240; }, 5000));
    // At 100 % the canvas fills the view, so a resize keeps the view as it is.
    run_on_thread(viewport->thread(), [viewport] { viewport->Zoom100(); });
    ASSERT_EQ(view().sx, 1.0);
    double const before = view().dx;
    canvas->mMouse.mPos = Coord2d<float>(50, 60);

    // A panel opened on the left pushes the canvas 30 pixels right.
    canvas->setGeometry(30, 0, 210, 180);
    // The viewport's own thread applies the resize.
    process_events_until([&] {
        View const now = view();
        return now.width == 210 && std::abs(now.dx - (before - 30.0)) < 1e-6;
    }, 5000);
    EXPECT_FLOAT_EQ(canvas->mMouse.mPos.x, 20.0f);
    EXPECT_FLOAT_EQ(canvas->mMouse.mPos.y, 60.0f);
    View const after = view();
    EXPECT_NEAR(after.dx, before - 30.0, 1e-6);
    EXPECT_EQ(after.width, 210);
}

TEST(GLWidgetRepaint, TheCursorOverAHiddenOrLockedLayerShowsItsStateOnTheWidget)
{
    struct Case
    {
        char const* what;
        std::function<void(Layer*)> change;
        CursorType::Enum cursor;
    };
    Case const cases[] = {
        {"hidden", [](Layer* layer) { layer->SetVisible(false); }, CursorType::LAYER_HIDDEN},
        // Painting there changes nothing: the cursor is the sign of it.
        {"locked", [](Layer* layer) { layer->SetLocked(true); }, CursorType::LAYER_LOCKED},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GLWidget> widget = shown_canvas(200, 150);
        PainterAquarelle* const painter = widget->GetPainter();
        CursorManager& cursors = CursorManager::GetInstance();
        QCursor::setPos(widget->mapToGlobal(QPoint(100, 75)));
        widget->mMouse.mPos = Coord2d<float>(100, 75);
        if (QApplication::widgetAt(QCursor::pos()) != widget.get())
            GTEST_SKIP() << "the platform does not report the widget under the pointer";

        Layer* const layer = painter->GetLayerManager()->GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        c.change(layer);
        ASSERT_TRUE(process_events_until(
            [&] { return !painter->GetBrushManager()->mCanDraw && !painter->GetLayerManager()->IsUpdatePending(); },
            5000));
        widget->UpdateCursor();
        EXPECT_EQ(widget->cursor().pixmap().toImage(), cursors.GetCursor(c.cursor).pixmap().toImage());

        // Panning wins over the layer's state.
        painter->StartMovingViewport();
        ASSERT_TRUE(process_events_until([&] { return painter->GetViewport()->mIsMoving.load(); }, 5000));
        widget->UpdateCursor();
        EXPECT_EQ(widget->cursor().pixmap().toImage(), cursors.GetCursor(CursorType::MOVE).pixmap().toImage());
        painter->EndMovingViewport();
    }
}

TEST(GLWidgetLifeCycle, TheStatisticsReportIsWrittenEvenWithoutAPaint)
{
    testing::internal::CaptureStderr();
    { GLWidget widget; }
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("statistics:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("SUM"), std::string::npos) << err;
}
