#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

#include "common/core/dpi_manager.h"

class NavigatorWidget;
class Painter;
class Ui_PanelNavigator;

// The zoom slider's curve: a power of the zoom between the smallest zoom
// and the largest, scaled onto the slider's 0..400. Single precision
// throughout, as the slider positions are defined in it.
struct ZoomSliderMap
{
    float mPower = 1.0f;
    float mInversePower = 1.0f;
    float mScale = 1.0f;
    float mInverseScale = 1.0f;
    float mShift = 0.0f;
    float mMinimum = 0.0f;
    float mOffset = 0.0f;

    // The curve from the smallest zoom 0.01 to the largest 20 over 0..400.
    void SetUp();
    float ZoomToSliderValue(float zoom) const;
    float SliderValueToZoom(float value) const;
};

// The navigator dock's panel: the thumbnail of the artwork with the view
// marked on it, a zoom row and a rotation row. Every control only asks the
// painter's viewport for a change, and follows the view through its
// transform listener, whoever changed it. A narrow panel hides the sliders
// and lets the spin boxes show their value bars instead.
//
// The panel and all its listeners run on the GUI thread; the tool-change
// listener is registered for it too, so the thumbnail is only ever touched
// there.
class PanelNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class LayoutMode
    {
        Compact = 1,
        Wide = 2,
    };

    explicit PanelNavigator(QWidget* parent = nullptr);
    ~PanelNavigator() override;

    // Before PainterInitializationFinished.
    void SetPainter(Painter* painter) { mpPainter = painter; }
    // Adds the window's greyscale action to the dock's title-bar menu, when
    // the panel sits in a dock with a title bar.
    void AddTitlebarAction(QAction* greyscale);
    void PainterInitializationFinished();
    void ArtworkInitializationFinished();
    void UpdateShortcutTooltips();
    // The canvas widget: while it shows, its repaint signals refresh the
    // thumbnail instead of the canvas image's updates.
    void SetCanvasWidget(QWidget* canvas);

    QSize sizeHint() const override;

    Ui_PanelNavigator* GetUi() const { return mpUi.get(); }
    NavigatorWidget* GetNavigatorWidget() const { return mpNavigatorWidget.get(); }
    ZoomSliderMap const& GetZoomSliderMap() const { return *mpZoomSliderMap; }
    LayoutMode GetLayoutMode() const { return mLayoutMode; }
    // The narrowest wide layout: 184 pixels at 72 DPI.
    static int CompactWidthThreshold();

    float ZoomToSliderValue(float zoom) const { return mpZoomSliderMap->ZoomToSliderValue(zoom); }
    float SliderValueToZoom(float value) const { return mpZoomSliderMap->SliderValueToZoom(value); }

signals:
    // The painter changed its tool and the thumbnail was asked to follow;
    // told on the GUI thread.
    void ThumbnailRefreshRequested();

public slots:
    void UpdateCanvasThumbnail();

private slots:
    void OnDpiChanged(int dpi);
    void on_buttonZoomIn_clicked();
    void on_buttonZoomOut_clicked();
    void on_buttonZoomToFit_clicked();
    void on_buttonZoomReset_clicked();
    void on_sliderZoom_valueChanged(int value);
    void on_spinboxZoom_valueChanged(int value);
    void MoveViewport(int x, int y, int previousX, int previousY);
    void ScaleViewport(float steps);
    void on_buttonFlip_clicked();
    void on_buttonRotationAngleReset_clicked();
    void on_buttonRotationAngleDec_clicked();
    void on_buttonRotationAngleInc_clicked();
    void on_sliderRotationAngle_valueChanged(int angle);
    void on_spinboxRotationAngle_valueChanged(int angle);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateLayoutMode(bool force);
    void OnTransformChanged();
    void OnViewResized();
    void OnCanvasImageUpdated();
    void ConnectNavigatorWidget();

    std::unique_ptr<Ui_PanelNavigator> mpUi;
    Painter* mpPainter = nullptr;
    std::unique_ptr<ZoomSliderMap> mpZoomSliderMap;
    std::unique_ptr<NavigatorWidget> mpNavigatorWidget;
    LayoutMode mLayoutMode = LayoutMode::Wide;
    QPointer<QWidget> mpCanvasWidget;
    DpiManager::Listener mDpiListener;
};
