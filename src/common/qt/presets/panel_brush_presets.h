#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "common/core/gradient.h"
#include "parameters/color_a.h"

class BrushPreset;
class BrushPresetsModel;
class BrushPresetsView;
class PainterQtInterface;
class QCheckBox;
class QKeyEvent;
class QPushButton;

// The Tindra brush's presets of the user's "Brushes" folder: choosing one
// loads it into the brush (and, with "Use Palette", its colour or gradient
// into the colour panel); Add starts the new-brush-icon capture, whose save
// comes back as SaveNewBrush; Remove deletes the chosen preset after asking.
class PanelBrushPresets : public QWidget
{
    Q_OBJECT

public:
    explicit PanelBrushPresets(QWidget* parent);
    ~PanelBrushPresets() override;

    QSize sizeHint() const override { return QSize(200, 200); }

    void SetPainter(PainterQtInterface* painter) { mpPainter = painter; }
    void PainterInitializationFinished();
    void ApplyCurrentPreset();

    BrushPresetsModel* GetModel() const { return mpModel; }
    BrushPresetsView* GetView() const { return mpView; }
    QCheckBox* GetUseColor() const { return mpUseColor; }
    QCheckBox* GetUseBlendingMode() const { return mpUseBlendingMode; }
    QPushButton* GetButtonShare() const { return mpButtonShare; }
    QPushButton* GetButtonNew() const { return mpButtonNew; }
    QPushButton* GetButtonDelete() const { return mpButtonDelete; }

    // Asked when a preset is stored: true records the basic colour, false mpGradient.
    std::function<bool()> mIsBasicColorUsed = [] { return true; };
    Gradient* mpGradient = nullptr;

signals:
    void BrushParametersChanged();
    void ChangeBasicColor(ColorA8 colour);
    void ChangeGradient(Gradient gradient);

public slots:
    bool OnKeyPress(QKeyEvent*) { return false; }
    bool OnKeyRelease(QKeyEvent*) { return false; }
    // Stores the capture's picture and the brush as a preset named name.
    // The capture canvas is read and cleared on the painter thread only; the
    // preset is stored back here, and the capture ends once it is.
    void SaveNewBrush(QString name);
    void OnPublishBegin();
    void OnPublishEnd();

private slots:
    void ViewSelectionChanged(int row);
    void on_buttonNew_clicked();
    void on_buttonDelete_clicked();
    void on_buttonShare_clicked() {}

private:
    void StoreNewBrush(QString const& name, QImage const& icon);

    std::unique_ptr<BrushPreset> mpCurrentPreset;
    BrushPresetsModel* mpModel = nullptr;
    BrushPresetsView* mpView = nullptr;
    PainterQtInterface* mpPainter = nullptr;
    QCheckBox* mpUseColor = nullptr;
    QCheckBox* mpUseBlendingMode = nullptr;
    QPushButton* mpButtonShare = nullptr;
    QPushButton* mpButtonNew = nullptr;
    QPushButton* mpButtonDelete = nullptr;
};
