#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstddef>

#include "common/painter/tools/painter_interface.h"
#include "undo/painter_actions_interface.h"

class CoronaFieldEditor;
class Editor;
class EditorPath;
class LayersModel;
class LayerStackReset;
struct EditorPathPaintParams;

// The painter as the widgets hold it: a QObject with all of the painter's
// signals and the operations the user interface calls. Listeners on the GUI
// thread receive the signals queued, since the painter lives on the painter
// thread.
class PainterQtInterface : public QObject, public PainterInterface, public PainterActionsInterface
{
    Q_OBJECT

public:
    explicit PainterQtInterface(QObject* parent = nullptr);
    ~PainterQtInterface() override;

    // The painter thread (the object's own thread).
    QThread* thread() const override { return QObject::thread(); }
    virtual Editor* GetEditor() = 0;
    virtual LayersModel* GetLayersModel() = 0;
    // The model and the reset that artwork set-ups run inside are the same
    // object; the type is complete where a model is handed over.
    template <class Model>
    void SetLayersModel(Model* model)
    {
        BindLayersModel(model, model);
    }
    void SetLayersModel(std::nullptr_t) { BindLayersModel(nullptr, nullptr); }
    virtual void BindLayersModel(LayersModel* model, LayerStackReset* reset) = 0;
    virtual CoronaFieldEditor* GetCoronaFieldEditor() { return nullptr; }
    void SetGradient(Gradient const& gradient) override = 0;
    // Stroke repaint is enabled while the disabling steps are all taken back.
    virtual void SetStrokeRepaintEnabled(bool enable) override = 0;
    virtual bool IsStrokeRepaintEnabled() const override = 0;
    virtual void CreateActionAfterRepaint(bool create) = 0;
    virtual void SetPaintParamsOldSnap(EditorPathPaintParams const& params) = 0;
    virtual void OnParametersChanged() = 0;
    virtual void SelectCurrentLayer() = 0;
    // A stroke is drawn or pointer events wait. Any thread.
    virtual bool IsBusy() = 0;
    virtual bool IsRenderModeEnabled() const = 0;
    virtual void SetRenderMode(bool enabled) = 0;

signals:
    void PainterCoreInitialized();
    void PainterArtworkInitialized();
    void FpsChanged(float fps);
    void MainLoopBegin();
    void MainLoopEnd();
    void ReplayMouseFinished();
    void LayerChanged(int layerId);
    void DrawingBrushIconModeChanged(bool on);
    void MouseClicked();
    void SavedStateChanged();
    void DrawingStarted();
    void ThumbnailChanged(QImage thumbnail);
    void SampleFactorChanged(float factor);
    void SaveNewBrush(QString name);
    void ColorClicked(QColor colour);
    void LayerCleared();
    void Finished();
    // The painter thread asks the GUI thread to park (ParkGuiThread).
    void GuiPauseSignal();
    void RepaintStarted();
    void RepaintFinished(bool a, bool b, bool c);
    void Progress(int a, int b, int c, bool d);
    void Progress(int value);
    void ProcessingAddProgress(int steps);
    void ProcessingFinish();
    void ProcessingSetProgressMax(int maximum);
    void ProcessingShow(QString title, QString text, QString done, bool cancellable);
    void RedrawGLWidget();
    void AddKeyframe_signal();
    void PrevKeyframe_signal();
    void NextKeyframe_signal();
    void PrevFrame_signal();
    void NextFrame_signal();
    void PlayAnimation_signal();
    void Remove_signal();
    void StartFrame_signal();
    void EndFrame_signal();
    void MoveLayersDown();
    void MoveLayersUp();
    void SelectPrevLayer();
    void SelectNextLayer();
    void ColorValueChanged(int r, int g, int b);
    void TiltEnableDisable();
};
