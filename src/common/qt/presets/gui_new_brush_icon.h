#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <memory>

#include "common/painter/new_brush_icon_capture.h"

class Canvas;
class ImageOneFrameTindra;
class PainterQtInterface;
class QLineEdit;
class QPushButton;
class QWidget;

// The mode in which the icon of a new Tindra brush preset is painted: the
// canvas widget shows a 256 x 256 capture canvas, opaque black at the start,
// in its middle, and a bar with a name field, Save and Cancel. Save hands
// the name to SaveRequested. The painter switches the mode (on its thread);
// the capture canvas is drawn on and read there only.
class GuiNewBrushIcon : public QObject, public NewBrushIconCapture
{
    Q_OBJECT

public:
    static constexpr int kSide = 256;

    // parent: the canvas widget, which holds the bar.
    GuiNewBrushIcon(QWidget* parent, PainterQtInterface* painter);
    ~GuiNewBrushIcon() override;

    bool IsActive() const override { return mActive.load(); }
    void SetActive(bool active) override;
    Canvas* GetCaptureCanvas() override { return mpCanvas.get(); }
    ImageOneFrameTindra* GetCaptureFrame() override { return mpImageOneFrame.get(); }
    void ClearCanvas() override;
    Coord2d<float> GetOffset() const override { return mOffset; }
    // Presses all paint: none is the capture's own.
    bool OnPointerPress(Coord2d<float> position) override { return false; }

    // The capture canvas centred in a widget of that size.
    void SetViewSize(int width, int height);

    QWidget* GetControls() const { return mpNewBrushControls; }
    QLineEdit* GetLineEdit() const { return mpLineEdit; }
    QPushButton* GetButtonSave() const { return mpButtonSave; }
    QPushButton* GetButtonCancel() const { return mpButtonCancel; }

public slots:
    // An empty name is refused with a warning; otherwise SaveRequested, then
    // the view is fitted to the window again.
    void Save();
    void Cancel();

signals:
    void SaveRequested(QString name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PainterQtInterface* mpPainter;
    Coord2d<float> mOffset{0, 0};
    std::atomic<bool> mActive{false};
    std::unique_ptr<Canvas> mpCanvas;
    std::unique_ptr<ImageOneFrameTindra> mpImageOneFrame;
    QWidget* mpNewBrushControls = nullptr;
    QPushButton* mpButtonSave = nullptr;
    QPushButton* mpButtonCancel = nullptr;
    QLineEdit* mpLineEdit = nullptr;
    bool mSelectOnRelease = false;
};
