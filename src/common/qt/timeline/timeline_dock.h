#pragma once

#include <QDockWidget>
#include <QElapsedTimer>

#include <deque>
#include <memory>

#include "animation/render/render_parameters.h"

class DialogRendering;
class FrameFiles;
class TimelineWidget;
class Ui_TimelineDock;
class LayerCorona;
class PainterQtInterface;
class VideoEncoder;

// The timeline dock: the frame ruler and the buttons that play, step
// through frames and keys, set and remove keys. It also renders: frame by
// frame it sets the animation to a frame, lets the painter simulate the
// Corona layer up to its target and takes the finished canvas, into the
// frame cache (a preview) or into files and, for a video, through the
// encoder (a final render, shown in the rendering dialog). Driven by the
// painter's repaint signals. GUI thread.
class TimelineDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit TimelineDock(QWidget* parent = nullptr);
    // Ends an encoder still running and removes this render's frame folder.
    ~TimelineDock() override;

    void SetPainter(PainterQtInterface* painter);
    void PainterInitializationFinished();
    TimelineWidget* GetTimelineWidget() const;
    // The buttons' tooltips with the shortcuts of their keyboard actions.
    void UpdateShortcutTooltips();
    void SetControlsDisabled(bool disabled);
    // One frame on, or back, wrapping inside the playback range.
    void StepFrame(bool forwards);
    // The nearest key after (or before) the current frame of the fields
    // keyframes are set on, wrapping inside the playback range.
    void GoToKeyframe(bool next);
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
    void OnFrameChanged(int frame);
    void AddKeyframe();
    void RemoveKeyframes();
    void TogglePlay();
    void StopPlayback();

signals:
    void RenderModeChanged(bool on);
    // Render mode was left, or could not be entered, during a final render.
    void FinalRenderFinished();
    // The scene settings button was clicked: the artwork's size is asked for.
    void SceneSettingsRequested();

private slots:
    void on_buttonAddKeyframe_pressed();
    void on_buttonPrev_pressed();
    void on_buttonNext_pressed();
    void on_buttonPrevKf_pressed();
    void on_buttonNextKf_pressed();
    void on_buttonPlay_toggled(bool checked);
    void on_buttonRemoveKeyframe_pressed();
    void on_buttonAutoKeyFrame_toggled(bool checked);
    void on_buttonAllFields_toggled(bool checked);
    void on_buttonStartPos_pressed();
    void on_buttonEndPos_pressed();
    // Set Key can act only on a Corona layer's fields: without one it is
    // disabled and its tooltip says why.
    void UpdateAddKeyframeButton();

private:
    // The current frame set with the ruler's clock held, so that playback
    // resumes from it.
    void MoveToFrame(int frame);
    LayerCorona* CoronaLayer() const;
    int TargetIterations(LayerCorona* layer) const;
    void SetCurrentFrame(int frame);
    // The animation at the frame, the layer to be simulated afresh for it.
    void GoToFrame(int frame);
    bool SaveFrame();
    void StartEncoding();
    void StopEncoding();
    QString FrameText(int done, int frame) const;

    std::unique_ptr<Ui_TimelineDock> mpUi;
    PainterQtInterface* mpPainter = nullptr;
    bool mPainterInitialized = false;
    bool mPaused = true;
    bool mControlsDisabled = false;
    // Set Key's tooltip while it can act.
    QString mAddKeyframeTip;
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
