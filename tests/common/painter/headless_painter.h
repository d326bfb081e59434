#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

#include "parameters/exec_in_thread.h"
#include "run_on_thread.h"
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

    // Runs the function on the painter thread and returns once it ended.
    void Run(std::function<void()> const& function) { run_on_thread(&mThread, function); }

    TestPainter* painter() const { return mpPainter; }

    QThread mThread;

private:
    QObject mGuiSide;
    TestPainter* mpPainter = nullptr;
};
