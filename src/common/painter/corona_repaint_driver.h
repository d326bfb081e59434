#pragma once

#include <memory>

class CoronaPaintingThread;
class PainterQtInterface;

// The painter's one Corona painting thread, made on first need and
// reporting through the painter's repaint signals. Each main-loop pass asks
// it whether the first Corona layer's marks call for work: a stale picture
// is simulated again from scratch, stale effects alone are applied again
// in a short continuation pass.
class CoronaRepaintDriver
{
public:
    explicit CoronaRepaintDriver(PainterQtInterface* painter);
    // Stops and waits for the thread before the painter's objects go.
    ~CoronaRepaintDriver();
    CoronaRepaintDriver(CoronaRepaintDriver const&) = delete;
    CoronaRepaintDriver& operator=(CoronaRepaintDriver const&) = delete;

    // Painter thread.
    void Poll();
    // Null until the first Corona layer needed it.
    CoronaPaintingThread* Thread() const { return mpThread.get(); }

private:
    PainterQtInterface* mpPainter;
    std::unique_ptr<CoronaPaintingThread> mpThread;
};
