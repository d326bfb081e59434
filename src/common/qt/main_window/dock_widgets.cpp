#include "common/qt/main_window/dock_widgets.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "common/qt/tools/panel_brushes.h"

namespace {

// The height of the dock's title bar added to the scaled size, when it has one.
QSize title_bar_size(QDockWidget const* dock, QSize const& base, float factor)
{
    QWidget const* const titlebar = dock->titleBarWidget();
    if (!titlebar)
        return base;
    int const n = dock_scaled_pixels(factor);
    return QSize(n, titlebar->height() + n);
}

} // namespace

int dock_scaled_pixels(float factor)
{
    DpiManager const& dpi = DpiManager::GetInstance();
    float const current = std::trunc(dpi.GetDpi() * dpi.GetDpiMultiplier());
    return std::max(1, int(std::round(current * factor)));
}

DockWidgetTools::DockWidgetTools(QString const& objectName, QString const& title, QWidget* parent,
                                 Qt::WindowFlags flags)
    : DockWidget(objectName, title, parent, flags)
{
    connect(this, SIGNAL(TitlebarReset()), this, SLOT(OnTitlebarReset()));
}

QSize DockWidgetTools::GetMinimumDockSize() const
{
    auto const* const panel = qobject_cast<PanelBrushes const*>(widget());
    if (!panel)
        return DockWidget::GetMinimumDockSize();
    static QSize const sizes[] = {QSize(404, 100), QSize(67, 380), QSize(212, 162)};
    int const layout = panel->GetLayoutNumber();
    if (layout < 0 || layout > 2)
        return QSize(0, 0);
    float const unit = 0.013888889f;
    return QSize(dock_scaled_pixels(unit * sizes[layout].width()), dock_scaled_pixels(unit * sizes[layout].height()));
}

void DockWidgetTools::OnTitlebarReset()
{
    if (mpFilteredTitlebar)
        mpFilteredTitlebar->removeEventFilter(this);
    mpFilteredTitlebar = titleBarWidget();
    if (mpFilteredTitlebar)
        mpFilteredTitlebar->installEventFilter(this);
}

bool DockWidgetTools::eventFilter(QObject* object, QEvent* event)
{
    if (!object || object != mpFilteredTitlebar)
        return false;
    if (event->type() == QEvent::MouseButtonPress && !isFloating())
        SetPanelPressed(true);
    else if (event->type() == QEvent::MouseButtonRelease)
        SetPanelPressed(false);
    return false;
}

bool DockWidgetTools::event(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        SetPanelPressed(false);
    return DockWidget::event(event);
}

void DockWidgetTools::SetPanelPressed(bool pressed)
{
    if (auto* const panel = qobject_cast<PanelBrushes*>(widget()))
        panel->SetPressedOnDock(pressed);
}

QSize DockWidgetTilt::GetMinimumDockSize() const
{
    return title_bar_size(this, DockWidget::GetMinimumDockSize(), 1.9444444f);
}

QSize DockWidgetGradients::GetMinimumDockSize() const
{
    return title_bar_size(this, DockWidget::GetMinimumDockSize(), 2.777778f);
}

QSize DockWidgetNavigator::GetMinimumDockSize() const
{
    return title_bar_size(this, DockWidget::GetMinimumDockSize(), 2.777778f);
}
