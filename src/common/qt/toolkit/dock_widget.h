#pragma once

#include <QDockWidget>

#include "common/core/dpi_manager.h"

class TitlebarWidget;

// The dock of every panel. It registers itself with ApplicationSettings under
// its object name, so that its title bar's collapse button is remembered.
class DockWidget : public QDockWidget
{
    Q_OBJECT
public:
    DockWidget(QString const& objectName, QString const& title, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~DockWidget() override;

    // The smallest size the dock takes when it floats: 200 x 300 at 72 DPI,
    // scaled to the interface DPI. Panels with other needs override it.
    virtual QSize GetMinimumDockSize() const;

    // Installs the bar as the title bar and lets its collapse button fold the
    // content away; the button's state is remembered between runs.
    void SetTitlebarWidget(TitlebarWidget* titlebar);
    TitlebarWidget* GetTitlebarWidget() const { return mpTitlebar; }

    bool IsCollapsed() const { return mCollapsed; }

signals:
    void TitlebarReset();
    void PanelCollapsed(bool collapsed);

public slots:
    void Collapse(bool collapse);

protected slots:
    void OnLocationChanged(Qt::DockWidgetArea area);
    void Undock(bool floating);

private:
    void ApplyMinimumFloatingSize();

    TitlebarWidget* mpTitlebar = nullptr;
    bool mCollapsed = false;
    DpiManager::Listener mDpiListener;
};
