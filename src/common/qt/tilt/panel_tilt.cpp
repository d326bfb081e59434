#include "common/qt/tilt/panel_tilt.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

#include "common/qt/tilt/ui_panel_tilt.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "input/accelerometer.h"
#include "settings/settings.h"

PanelTilt::PanelTilt(bool undocked, QWidget* parent)
    : QWidget(parent)
    , mpUi(new Ui_PanelTilt)
    , mUndocked(undocked)
{
    mpUi->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    mpUi->frameTilt->setAttribute(Qt::WA_TranslucentBackground);
    CreateTitlebarMenu(parent);
    PreferencesChanged();
    RegisterSettings();
}

PanelTilt::~PanelTilt()
{
    delete mpUi;
}

TiltView* PanelTilt::GetTiltView() const
{
    return mpUi->tiltView;
}

void PanelTilt::CreateTitlebarMenu(QObject* dock)
{
    auto* const dockWidget = qobject_cast<QDockWidget*>(dock);
    auto* const titlebar = dockWidget ? qobject_cast<TitlebarWidget*>(dockWidget->titleBarWidget()) : nullptr;
    if (!titlebar || !titlebar->GetMenu())
        return;
    QMenu* const menu = titlebar->GetMenu();
    mpActionLock = menu->addAction(tr("Lock tilt to canvas"));
    mpActionLock->setObjectName("actionLockToCanvas");
    menu->addSeparator();
    mpActionAccelerometer = menu->addAction(tr("Use accelerometer"));
    mpActionAccelerometer->setObjectName("actionUseAccelerometer");
    mpActionCenter = menu->addAction(tr("Center accelerometer"));
    mpActionLock->setCheckable(true);
    mpActionLock->setChecked(false);
    mpActionAccelerometer->setCheckable(true);
    mpActionAccelerometer->setChecked(false);
    mpActionCenter->setEnabled(false);

    TiltView* const view = mpUi->tiltView;
    connect(mpActionLock, &QAction::toggled, view, &TiltView::SetLockToCanvas);
    if (!accelerometer_is_available()) {
        mpActionAccelerometer->setEnabled(false);
        return;
    }
    connect(mpActionAccelerometer, &QAction::toggled, this, [this, view](bool on) {
        mpActionLock->setChecked(false);
        view->SetUseAccelerometer(on);
        mpActionLock->setEnabled(!on);
        mpActionCenter->setEnabled(on);
    });
    connect(mpActionCenter, &QAction::triggered, view, &TiltView::CenterAccelerometer);
}

void PanelTilt::PainterInitializationFinished()
{
    mpUi->tiltView->SetPainter(mpPainter);
    mSavedMargins = contentsMargins();
    Undock(mUndocked);
}

void PanelTilt::Undock(bool undocked)
{
    mUndocked = undocked;
    setContentsMargins(undocked ? QMargins() : mSavedMargins);
    mpUi->tiltView->SetUndocked(undocked);
}

void PanelTilt::PreferencesChanged()
{
    Settings settings;
    settings.BeginGroup("tools");
    int const sensitivity = settings.GetValue("accelerometer_sensitivity", 4).toInt();
    settings.endGroup();
    mpUi->tiltView->SetSensitivity(float(sensitivity));
}

void PanelTilt::UpdateShortcutTooltips() {}

void PanelTilt::RegisterSettings()
{
    std::shared_ptr<WidgetSettings> const record = ApplicationSettings::GetInstance().AddWidget(this, false);
    if (!record)
        return;
    // Without a title bar there are no commands to remember.
    if (mpActionLock)
        record->AddAction(mpActionLock, mpActionLock->isChecked());
    if (mpActionAccelerometer)
        record->AddAction(mpActionAccelerometer, mpActionAccelerometer->isChecked());
    record->SetTiltView(mpUi->tiltView);
}
