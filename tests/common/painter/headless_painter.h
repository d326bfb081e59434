#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

#include "parameters/exec_in_thread.h"
#include "painter_rig.h"

// A painter on a thread of its own, as the program runs it, with the test's
// thread in the part of the GUI thread: while it waits for work it gave the
// painter, it keeps its events running and parks when the painter asks for
// a GUI pause. Made and destroyed on the painter thread.
class HeadlessPainter
{
public:
    HeadlessPainter()
    {
        mThread.start();
        Run([this] { mpPainter = new TestPainter; });
        QObject::connect(mpPainter, &PainterQtInterface::GuiPauseSignal, &mGuiSide,
                         [this] { mpPainter->ParkGuiThread(); }, Qt::QueuedConnection);
    }

    ~HeadlessPainter()
    {
        Run([this] { delete mpPainter; });
        mThread.quit();
        mThread.wait();
    }

    HeadlessPainter(HeadlessPainter const&) = delete;
    HeadlessPainter& operator=(HeadlessPainter const&) = delete;

    // Runs the function on the painter thread and returns once it ended,
    // with the exception it threw, if any.
    void Run(std::function<void()> const& function)
    {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        exec_in_thread(&mThread, [&] {
            try {
                function();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        }, false, "");
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (error)
            std::rethrow_exception(error);
    }

    TestPainter* painter() const { return mpPainter; }

    QThread mThread;

private:
    QObject mGuiSide;
    TestPainter* mpPainter = nullptr;
};
