#pragma once

#include <functional>

#include "common/painter/painting_thread.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/delayed_events.h"

class Image;
class LayerCorona;

// Runs the Corona simulation of the artwork's first Corona layer in the
// background: pass by pass the Corona brush steps up to the layer's target
// number of iterations, the layer effects are applied and the canvas
// recomposited, every iteration reported with Progress(int). Scene changes
// (ApplySceneChange) are applied between iterations and followed by a short
// continuation pass.
//
// Threads: requests come from the painter thread, the passes run on this
// thread. The thread mutex guards the request flags and the pass
// boundaries; compositing takes the painter's main-loop lock, so that no
// painter tick composites at the same time.
class CoronaPaintingThread : public PaintingThread
{
    Q_OBJECT

public:
    CoronaPaintingThread(PainterInterface* painter, QObject* parent = nullptr);
    ~CoronaPaintingThread() override;

    // Always restarts the simulation from scratch.
    void RequestRepaint(bool first, int layerId, bool callerFlag) override;
    // Resumes where the simulation stopped.
    void ResumeProcessing() override;
    bool CanRestartByStartCall() override { return true; }

    // Queues a change of the scene for the next iteration (or runs it now
    // where the queue allows) and asks for a continuation pass.
    void ApplySceneChange(std::function<void()> const& change, bool restartTimer);
    // Empties the accumulation frame and the layer's iteration count.
    void ClearScene();
    // Runs change with the thread stopped, then resumes it.
    void ExecStopped(std::function<void()> const& change);
    void SetColor(ColorA8 const& colour);
    void AddColorChangedCallback(QThread* target, std::function<void(ColorA8)> const& function, bool callNow);
    // Effects, recomposite, canvas marked changed. Skipped while another
    // caller runs it.
    void Update();

    // Iterations between two updates of the picture at count on a layer of
    // width x height.
    static int UpdateInterval(int count, int width, int height);

    std::atomic<bool> mFromScratch{true};
    // Red 95, green 0, blue 255 (the pixel order is blue first).
    ColorA8 mColor{255, 0, 95, 255};
    std::atomic<bool> mContinueRequested{false};
    std::atomic<bool> mContinuing{false};
    DelayedEvents mEvents{""};
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ColorA8> mColorChangedCallbacks;

signals:
    void Progress(int iterations);

protected:
    void run() override;

private:
    LayerCorona* FirstCoronaLayer() const;
    // Draws the Corona brush's simulated frame over the layer's picture;
    // false when there is no frame of the picture's size to draw.
    bool DrawSimulatedFrame(Image* picture, float opacity);
};
