#include "common/qt/toolkit/dock_widget.h"

#include <QPointer>
#include <QToolButton>

#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/titlebar_widget.h"

DockWidget::DockWidget(QString const& objectName, QString const& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    setObjectName(objectName);
    connect(this, &QDockWidget::dockLocationChanged, this, &DockWidget::OnLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &DockWidget::Undock);
    ApplicationSettings::GetInstance().AddWidget(this, false);

    QPointer<DockWidget> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
        thread(),
        [self](int, int) {
            if (self)
                self->ApplyMinimumFloatingSize();
        },
        false);
}

DockWidget::~DockWidget()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

QSize DockWidget::GetMinimumDockSize() const
{
    return DpiManager::GetInstance().GetScaledSize(QSize(200, 300), 72);
}

void DockWidget::SetTitlebarWidget(TitlebarWidget* titlebar)
{
    if (!titlebar)
        return;
    mpTitlebar = titlebar;
    setTitleBarWidget(titlebar);
    titlebar->SetTitle(windowTitle());
    QToolButton* button = titlebar->GetCollapseButton();
    connect(button, &QToolButton::toggled, this, &DockWidget::Collapse);
    if (auto entry = ApplicationSettings::GetInstance().GetWidgetSettings(this))
        entry->AddButton(button, false);
    emit TitlebarReset();
}

void DockWidget::Collapse(bool collapse)
{
    if (collapse == mCollapsed)
        return;
    mCollapsed = collapse;
    if (widget())
        widget()->setVisible(!collapse);
    emit PanelCollapsed(collapse);
}

void DockWidget::OnLocationChanged(Qt::DockWidgetArea)
{
    ApplyMinimumFloatingSize();
}

void DockWidget::Undock(bool)
{
    ApplyMinimumFloatingSize();
}

void DockWidget::ApplyMinimumFloatingSize()
{
    if (!isFloating() || mCollapsed)
        return;
    QSize const minimum = GetMinimumDockSize();
    if (width() < minimum.width() || height() < minimum.height())
        resize(size().expandedTo(minimum));
}
