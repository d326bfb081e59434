#pragma once

#include "common/painter/thread_base.h"

class PainterInterface;

// A thread that repaints one layer of the painter's artwork away from the
// painter thread, in passes: interim passes while requests keep arriving,
// then one final pass. Derived threads run the passes (the protocol is
// written at RequestRepaint and ShouldRepaintAgain) and emit the signals.
class PaintingThread : public ThreadBase
{
    Q_OBJECT

public:
    PaintingThread(PainterInterface* painter, QObject* parent = nullptr);

    // Asks for a repaint of the layer; dropped while blocked or before the
    // artwork exists. first is for the derived threads.
    virtual void RequestRepaint(bool first, int layerId, bool callerFlag);
    // Starts without removing a block.
    void ResumeProcessing() override;
    // At the end of every pass, with mMutex held: whether another pass must
    // run. Clears both requests.
    bool ShouldRepaintAgain();
    // Marks the layer's whole image changed and recomposites it, under the
    // painter's main-loop lock so that no tick composites at the same time;
    // false when a stop request ended the wait for that lock first.
    bool RefreshLayer(int layerId);
    // Fills the layer's image with transparent black; marks nothing.
    void ClearLayer(int layerId);

    PainterInterface* mpPainter;
    std::atomic<bool> mFinalPass{false};
    std::atomic<int> mLayerId{0};
    std::atomic<bool> mCallerFlag{true};

signals:
    void RepaintStarted();
    void RepaintFinished(bool finalPass, bool callerFlag, bool cutShort);
    void Progress(int a, int b, int c, bool d);
};
