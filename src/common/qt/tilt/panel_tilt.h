#pragma once

#include <QMargins>
#include <QWidget>

class PainterQtInterface;
class QAction;
class TiltView;
class Ui_PanelTilt;

// The content of the Tilt dock: the tilt view, and in the dock's title-bar
// menu "Lock tilt to canvas", "Use accelerometer" and "Center accelerometer"
// (the last two disabled where the device has no motion sensor). The two
// checkable commands and the view's state are remembered between runs
// (widget settings "PanelTilt", with the view under "tilt_view").
class PanelTilt : public QWidget
{
    Q_OBJECT
public:
    // parent: the dock, whose title bar is set already.
    PanelTilt(bool undocked, QWidget* parent);
    ~PanelTilt() override;

    // Set by the main window before PainterInitializationFinished.
    PainterQtInterface* mpPainter = nullptr;
    void PainterInitializationFinished();
    // Re-reads "tools"/"accelerometer_sensitivity".
    void PreferencesChanged();
    void UpdateShortcutTooltips();

    TiltView* GetTiltView() const;
    QAction* GetLockAction() const { return mpActionLock; }
    QAction* GetAccelerometerAction() const { return mpActionAccelerometer; }
    QAction* GetCenterAction() const { return mpActionCenter; }

public slots:
    void Undock(bool undocked);

private:
    void CreateTitlebarMenu(QObject* dock);
    void RegisterSettings();

    Ui_PanelTilt* mpUi;
    QAction* mpActionLock = nullptr;
    QAction* mpActionAccelerometer = nullptr;
    QAction* mpActionCenter = nullptr;
    QMargins mSavedMargins;
    bool mUndocked;
};
