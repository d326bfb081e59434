#include "common/qt/main_window_canvas.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>

#include <atomic>

#include "common/painter/painter_aquarelle.h"
#include "parameters/exec_in_thread.h"

namespace {

// Runs the function on the thread and returns once it ran, keeping the
// calling thread's events going so that a painter asking the GUI thread to
// park meanwhile is answered.
void run_and_wait(QThread* thread, std::function<void()> const& function)
{
    std::atomic<bool> done{false};
    exec_in_thread(thread, [&] {
        function();
        done = true;
    }, false, "");
    while (!done)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

// The canvas until the canvas widget joins the program: a painter on a
// thread of its own whose core is set up at the first resize, and an empty
// drawing surface.
class CanvasStandIn : public QWidget, public CanvasWidgetInterface
{
public:
    explicit CanvasStandIn(QWidget* parent) : QWidget(parent)
    {
        setObjectName("GLWidget");
        setFocusPolicy(Qt::ClickFocus);
        mThread.setObjectName("PainterThread");
        mThread.start();
        run_and_wait(&mThread, [this] { mpPainter = new PainterAquarelle; });
        QObject::connect(mpPainter, &PainterQtInterface::GuiPauseSignal, this,
                         [this] { mpPainter->ParkGuiThread(); }, Qt::QueuedConnection);
    }

    ~CanvasStandIn() override
    {
        // The thread ends with the painter's deletion, so that no work
        // posted to the painter afterwards runs without it.
        PainterAquarelle* const painter = mpPainter;
        exec_in_thread(&mThread, [painter] {
            delete painter;
            QThread::currentThread()->quit();
        }, false, "");
        while (!mThread.wait(5))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    }

    QWidget* GetWidget() override { return this; }
    PainterQtInterface* GetPainter() const override { return mpPainter; }
    void StartPeriodicUpdate() override {}
    void StopPeriodicUpdate() override {}
    void UpdateWholeWidget() override { update(); }
    bool IsCursorShown() const override { return mCursorShown; }
    void SetCursorShown(bool shown) override { mCursorShown = shown; }
    bool AreDotsShown() const override { return mDotsShown; }
    void SetDotsShown(bool shown) override { mDotsShown = shown; }
    bool IsSplashShown() const override { return mSplashShown; }
    void SetSplashShown(bool shown) override { mSplashShown = shown; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (mCoreRequested || event->size().isEmpty())
            return;
        mCoreRequested = true;
        PainterAquarelle* const painter = mpPainter;
        mpPainter->Exec([painter] { painter->SetupPainterCore(); }, "");
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
    }

private:
    QThread mThread;
    PainterAquarelle* mpPainter = nullptr;
    bool mCoreRequested = false;
    bool mCursorShown = true;
    bool mDotsShown = true;
    bool mSplashShown = true;
};

} // namespace

CanvasWidgetInterface* create_canvas_widget(QWidget* parent)
{
    return new CanvasStandIn(parent);
}
