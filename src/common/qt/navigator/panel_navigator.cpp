#include "common/qt/navigator/panel_navigator.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QThread>
#include <QTransform>

#include <cmath>

#include "common/core/angles.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/painter.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/main_window/dock_widgets.h"
#include "common/qt/navigator/navigator_widget.h"
#include "common/qt/toolkit/keyboard_action.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/toolkit/widget_setup.h"
#include "common/qt/navigator/ui_panel_navigator.h"

namespace {

constexpr float kSmallestZoom = 0.01f;
constexpr float kLargestZoom = 20.0f;

int round_half_away(float value)
{
    return int(std::lround(value));
}

} // namespace

void ZoomSliderMap::SetUp()
{
    mInversePower = 100.0f;
    mPower = 0.01f;
    mShift = 0.01f;
    mMinimum = kSmallestZoom;
    mOffset = mScale * std::pow(mShift, mPower);
    float const m = mScale * std::pow(kLargestZoom + mShift - mMinimum, mPower) - mOffset;
    mInverseScale = m * 0.0025f;
    mScale = 400.0f / m;
    mOffset = mScale * std::pow(mShift, mPower);
}

float ZoomSliderMap::ZoomToSliderValue(float zoom) const
{
    return std::pow(zoom + mShift - mMinimum, mPower) * mScale - mOffset;
}

float ZoomSliderMap::SliderValueToZoom(float value) const
{
    return std::pow((value + mOffset) * mInverseScale, mInversePower) + mMinimum - mShift;
}

PanelNavigator::PanelNavigator(QWidget* parent)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_PanelNavigator>())
    , mpZoomSliderMap(std::make_unique<ZoomSliderMap>())
{
    mpUi->setupUi(this);
    mpUi->spinboxZoom->mRangeMode = 1;
    mpUi->spinboxRotationAngle->mRangeMode = 2;
    mpUi->layoutNavigatorWidget->setContentsMargins(0, 0, 0, 0);

    mpNavigatorWidget = std::make_unique<NavigatorWidget>();
    mpNavigatorWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpUi->layoutNavigatorWidget->addWidget(mpNavigatorWidget.get());

    QPointer<PanelNavigator> const self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int dpi) {
        if (self)
            self->OnDpiChanged(dpi);
    }, true);
}

PanelNavigator::~PanelNavigator()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

int PanelNavigator::CompactWidthThreshold()
{
    return dock_scaled_pixels(2.5555556f);
}

QSize PanelNavigator::sizeHint() const
{
    return QSize(50, 300);
}

void PanelNavigator::AddTitlebarAction(QAction* greyscale)
{
    auto* const dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr;
    if (titlebar && greyscale)
        titlebar->GetMenu()->addAction(greyscale);
}

void PanelNavigator::PainterInitializationFinished()
{
    mpZoomSliderMap->SetUp();
    setup_spinbox(mpUi->spinboxZoom, 1, 2000, 100, 1);
    {
        QSignalBlocker const block(mpUi->sliderZoom);
        mpUi->sliderZoom->setMinimum(0);
        mpUi->sliderZoom->setMaximum(int(std::ceil(ZoomToSliderValue(kLargestZoom))));
    }
    if (!mpPainter)
        return;
    QPointer<PanelNavigator> const self(this);
    if (Viewport* const viewport = mpPainter->GetViewport()) {
        viewport->AddOnTransformChangedCallback(thread(), [self] {
            if (self)
                self->OnTransformChanged();
        }, true);
        viewport->AddOnResizedCallback(thread(), [self] {
            if (self)
                self->OnViewResized();
        }, true);
    }
    if (!mpNavigatorWidget)
        return;
    mpNavigatorWidget->SetPainter(mpPainter);
    Canvas* const canvas = mpPainter->GetCanvas();
    if (Image* const image = canvas ? canvas->GetImage() : nullptr)
        image->AddUpdatedCallback(thread(), [self](BoundingBox<int> const) {
            if (self)
                self->OnCanvasImageUpdated();
        }, false);
    // On the GUI thread, not where the tool changes: the thumbnail is a widget.
    if (ToolManager* const tools = mpPainter->GetBrushManager())
        tools->AddActiveToolChangedCallback(thread(), [self](ToolId::Enum) {
            if (!self)
                return;
            self->mpNavigatorWidget->UpdateCanvasThumbnail();
            emit self->ThumbnailRefreshRequested();
        }, false);
    ConnectNavigatorWidget();
}

void PanelNavigator::ConnectNavigatorWidget()
{
    connect(mpNavigatorWidget.get(), &NavigatorWidget::Moved, this, &PanelNavigator::MoveViewport);
    Painter* const painter = mpPainter;
    connect(mpNavigatorWidget.get(), &NavigatorWidget::MovingFinished, painter,
            [painter] { painter->EndMovingViewport(); });
    connect(mpNavigatorWidget.get(), &NavigatorWidget::Scaled, this, &PanelNavigator::ScaleViewport);
}

void PanelNavigator::ArtworkInitializationFinished()
{
    if (!mpNavigatorWidget || !mpPainter || !mpPainter->GetCanvas())
        return;
    Canvas* const canvas = mpPainter->GetCanvas();
    mpNavigatorWidget->SetCanvasRect(QRect(QPoint(0, 0), QPoint(int(canvas->GetWidth()) - 1, int(canvas->GetHeight()) - 1)));
}

void PanelNavigator::SetCanvasWidget(QWidget* canvas)
{
    mpCanvasWidget = canvas;
    if (!canvas)
        return;
    // The canvas widget of a test may lack these signals.
    if (canvas->metaObject()->indexOfSignal("DrawRenderImage()") >= 0)
        connect(canvas, SIGNAL(DrawRenderImage()), this, SLOT(UpdateCanvasThumbnail()));
    if (canvas->metaObject()->indexOfSignal("SwitchImageSource()") >= 0)
        connect(canvas, SIGNAL(SwitchImageSource()), this, SLOT(UpdateCanvasThumbnail()));
}

void PanelNavigator::UpdateShortcutTooltips()
{
    struct Row
    {
        char const* id;
        char const* text;
        QPushButton* button;
    };
    Row const rows[] = {
        {"menuView_zoom_out", QT_TRANSLATE_NOOP("PanelNavigator", "Zoom out"), mpUi->buttonZoomOut},
        {"menuView_zoom_in", QT_TRANSLATE_NOOP("PanelNavigator", "Zoom in"), mpUi->buttonZoomIn},
        {"menuView_zoom_100", QT_TRANSLATE_NOOP("PanelNavigator", "Reset Zoom to 100%"), mpUi->buttonZoomReset},
        {"menuView_zoom_fit", QT_TRANSLATE_NOOP("PanelNavigator", "Fit to Screen"), mpUi->buttonZoomToFit},
        {"dec_angle", QT_TRANSLATE_NOOP("PanelNavigator", "Rotate Counterclockwise"), mpUi->buttonRotationAngleDec},
        {"inc_angle", QT_TRANSLATE_NOOP("PanelNavigator", "Rotate Clockwise"), mpUi->buttonRotationAngleInc},
        {"reset_angle", QT_TRANSLATE_NOOP("PanelNavigator", "Reset Rotation"), mpUi->buttonRotationAngleReset},
        {"flip", QT_TRANSLATE_NOOP("PanelNavigator", "Flip"), mpUi->buttonFlip},
    };
    KeyboardActionManager const& actions = KeyboardActionManager::GetInstance();
    for (Row const& row : rows)
        if (KeyboardActionManager::ActionPtr const action = actions.GetAction(row.id))
            row.button->setToolTip(QCoreApplication::translate("PanelNavigator", row.text) + " "
                                   + action->GetShortcutHint());
}

void PanelNavigator::UpdateCanvasThumbnail()
{
    if (mpNavigatorWidget)
        mpNavigatorWidget->UpdateCanvasThumbnail();
}

void PanelNavigator::OnDpiChanged(int)
{
    UpdateLayoutMode(true);
}

void PanelNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLayoutMode(false);
}

void PanelNavigator::UpdateLayoutMode(bool force)
{
    if (width() == 0 || height() == 0)
        return;
    bool const compact = width() < CompactWidthThreshold();
    LayoutMode const mode = compact ? LayoutMode::Compact : LayoutMode::Wide;
    if (mode == mLayoutMode && !force)
        return;
    mLayoutMode = mode;
    mpUi->sliderZoom->setVisible(!compact);
    mpUi->sliderRotationAngle->setVisible(!compact);
    for (Spinbox* const box : {mpUi->spinboxZoom, mpUi->spinboxRotationAngle}) {
        if (compact)
            box->SetHorizontalPolicyMinimumExpanding();
        else
            box->SetHorizontalPolicyFixed();
        box->SetValueBarVisible(compact);
    }
}

void PanelNavigator::OnTransformChanged()
{
    Viewport* const viewport = mpPainter ? mpPainter->GetViewport() : nullptr;
    if (!viewport)
        return;
    AffineTransformParams const view = viewport->GetViewParams();
    float const zoom = float(view.sx);
    int const sliderValue = round_half_away(ZoomToSliderValue(zoom));
    if (mpUi->sliderZoom->value() != sliderValue) {
        QSignalBlocker const block(mpUi->sliderZoom);
        mpUi->sliderZoom->setValue(sliderValue);
    }
    int const percent = round_half_away(100.0f * zoom);
    if (mpUi->spinboxZoom->value() != percent) {
        QSignalBlocker const block(mpUi->spinboxZoom);
        mpUi->spinboxZoom->setValue(percent);
    }
    float const angle = float(normalize_angle_180(view.angle));
    if (angle != float(mpUi->sliderRotationAngle->value())) {
        QSignalBlocker const block(mpUi->sliderRotationAngle);
        mpUi->sliderRotationAngle->setValue(int(angle));
    }
    if (angle != float(mpUi->spinboxRotationAngle->value())) {
        QSignalBlocker const block(mpUi->spinboxRotationAngle);
        mpUi->spinboxRotationAngle->setValue(int(angle));
    }
    bool const mirrored = view.fx * view.fy < 0;
    if (mirrored != mpUi->buttonFlip->isChecked())
        mpUi->buttonFlip->toggle();
    if (mpNavigatorWidget) {
        AffineTransformMapper const t = viewport->GetTransforms().forward;
        mpNavigatorWidget->SetTransform(QTransform(t.m11, t.m12, 0, t.m21, t.m22, 0, t.dx, t.dy, 1));
    }
}

void PanelNavigator::OnViewResized()
{
    Viewport* const viewport = mpPainter ? mpPainter->GetViewport() : nullptr;
    if (!viewport || !mpNavigatorWidget)
        return;
    QSize const size = viewport->GetViewSize();
    mpNavigatorWidget->SetViewportRect(QRectF(0, 0, size.width(), size.height()));
}

void PanelNavigator::OnCanvasImageUpdated()
{
    if (!mpNavigatorWidget || !mpPainter)
        return;
    ToolManager* const tools = mpPainter->GetBrushManager();
    Brush* const brush = tools ? tools->mpActiveBrush.load() : nullptr;
    if (brush && brush->IsDrawing())
        return;
    if (mpCanvasWidget && mpCanvasWidget->isVisible())
        return;
    mpNavigatorWidget->UpdateCanvasThumbnail();
}

namespace {

Viewport* viewport_of(Painter* painter)
{
    return painter ? painter->GetViewport() : nullptr;
}

} // namespace

void PanelNavigator::on_buttonZoomIn_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->ZoomIn();
}

void PanelNavigator::on_buttonZoomOut_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->ZoomOut();
}

void PanelNavigator::on_buttonZoomToFit_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->FitToWindow();
}

void PanelNavigator::on_buttonZoomReset_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->Zoom100();
}

void PanelNavigator::on_sliderZoom_valueChanged(int value)
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->SetScale(SliderValueToZoom(float(value)));
}

void PanelNavigator::on_spinboxZoom_valueChanged(int value)
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->SetScale(float(value) * 0.01f);
}

void PanelNavigator::MoveViewport(int x, int y, int previousX, int previousY)
{
    Viewport* const v = viewport_of(mpPainter);
    if (!v)
        return;
    mpPainter->StartMovingViewport();
    AffineTransformMapper const t = v->GetTransforms().forward;
    auto map = [&t](int cx, int cy) {
        return QPoint(int(float(t.m11 * cx + t.m21 * cy + t.dx)), int(float(t.m12 * cx + t.m22 * cy + t.dy)));
    };
    QPoint const p = map(previousX, previousY);
    QPoint const n = map(x, y);
    v->Move(p.x(), p.y(), n.x(), n.y());
}

void PanelNavigator::ScaleViewport(float steps)
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->AddScale(int(steps));
}

void PanelNavigator::on_buttonFlip_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->Flip();
}

void PanelNavigator::on_buttonRotationAngleReset_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->ResetRotation();
}

void PanelNavigator::on_buttonRotationAngleDec_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->DecreaseRotation();
}

void PanelNavigator::on_buttonRotationAngleInc_clicked()
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->IncreaseRotation();
}

void PanelNavigator::on_sliderRotationAngle_valueChanged(int angle)
{
    on_spinboxRotationAngle_valueChanged(angle);
}

void PanelNavigator::on_spinboxRotationAngle_valueChanged(int angle)
{
    if (Viewport* const v = viewport_of(mpPainter))
        v->SetRotation(float(angle));
}
