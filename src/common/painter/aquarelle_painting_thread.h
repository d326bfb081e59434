#pragma once

#include "common/painter/painting_thread.h"
#include "parameters/delayed_events.h"

// The background repaint thread kept for the watercolour media. Its passes
// paint nothing: each checks that the artwork has a Corona bitmap layer and
// reports its start and end, so the request, restart and stop protocol of
// its base runs with an empty pass.
class AquarellePaintingThread : public PaintingThread
{
    Q_OBJECT

public:
    AquarellePaintingThread(PainterInterface* painter, QObject* parent = nullptr);
    ~AquarellePaintingThread() override;

    void RequestRepaint(bool first, int layerId, bool callerFlag) override;
    void ResumeProcessing() override;
    bool CanRestartByStartCall() override { return true; }

    // Neither filled nor drained by the passes.
    DelayedEvents mEvents{""};

signals:
    // Declared for the protocol's listeners; never emitted.
    void Progress(int iterations);

protected:
    void run() override;
};
