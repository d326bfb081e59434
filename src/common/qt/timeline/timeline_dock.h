#pragma once

#include <QDockWidget>
#include <QElapsedTimer>

#include <deque>
#include <memory>

#include "animation/render/render_parameters.h"

class DialogRendering;
class FrameFiles;
class LayerCorona;
class PainterQtInterface;
class VideoEncoder;

// The timeline dock's rendering: frame by frame it sets the animation to a
// frame, lets the painter simulate the Corona layer up to its target and
// takes the finished canvas, into the frame cache (a preview) or into files
// and, for a video, through the encoder (a final render, shown in the
// rendering dialog). Driven by the painter's repaint signals. GUI thread.
class TimelineDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit TimelineDock(QWidget* parent = nullptr);
    // Ends an encoder still running and removes this render's frame folder.
    ~TimelineDock() override;

    void SetPainter(PainterQtInterface* painter);
    void PainterInitializationFinished() { mPainterInitialized = true; }
    DialogRendering* GetDialogRendering() const { return mpDialogRendering; }
    // The milliseconds the rest of the render is expected to take.
    float EstimateRemainingTime() const;
    // One more frame time for the average over the last few frames.
    void AddFrameTime(float milliseconds);
    float FrameTimeAverage() const { return mFrameTimeAverage; }
    // The encoder's process id while one runs, else 0.
    qint64 EncoderProcessId() const;

public slots:
    void StartRender(bool on);
    void OnCoronaRepaintStarted();
    void OnCoronaRepaintFinished(bool finalPass, bool, bool);

signals:
    void RenderModeChanged(bool on);
    // Render mode was left, or could not be entered, during a final render.
    void FinalRenderFinished();

private:
    LayerCorona* CoronaLayer() const;
    int TargetIterations(LayerCorona* layer) const;
    void SetCurrentFrame(int frame);
    // The animation at the frame, the layer to be simulated afresh for it.
    void GoToFrame(int frame);
    bool SaveFrame();
    void StartEncoding();
    void StopEncoding();
    QString FrameText(int done, int frame) const;

    PainterQtInterface* mpPainter = nullptr;
    bool mPainterInitialized = false;
    // A frame was asked for and its pass has not reported its start yet.
    bool mAwaitingRepaint = false;
    DialogRendering* mpDialogRendering = nullptr;
    VideoEncoder* mpEncoder = nullptr;
    RenderParameters mParameters;
    std::unique_ptr<FrameFiles> mpFrameFiles;
    QElapsedTimer mFrameTimer;
    float mFrameTimeMin;
    float mFrameTimeMax;
    float mFrameTimeSum = 0.0f;
    float mFrameTimeAverage = 0.0f;
    int mFrameTimeCount = 0;
    int mFrameTimeWindow = 5;
    std::deque<float> mFrameTimes;
};
