#pragma once

#include "common/qt/toolkit/dock_widget.h"

// factor x the interface DPI (the integer part of base DPI times
// multiplier), rounded half away from zero and at least 1: with factor
// n / 72, n pixels at 72 DPI.
int dock_scaled_pixels(float factor);

// The tools dock. A press on its title bar while it is docked holds the
// tools panel's layout until the release, so that moving the dock does not
// lay the panel out at every step.
class DockWidgetTools : public DockWidget
{
    Q_OBJECT
public:
    DockWidgetTools(QString const& objectName, QString const& title, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());

    // By the tools panel's layout: 0 a row, 1 a column, 2 a block.
    QSize GetMinimumDockSize() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void OnTitlebarReset();

private:
    void SetPanelPressed(bool pressed);

    QWidget* mpFilteredTitlebar = nullptr;
};

// The tilt dock.
class DockWidgetTilt : public DockWidget
{
    Q_OBJECT
public:
    using DockWidget::DockWidget;

    QSize GetMinimumDockSize() const override;
};

// The colour dock.
class DockWidgetGradients : public DockWidget
{
    Q_OBJECT
public:
    using DockWidget::DockWidget;

    QSize GetMinimumDockSize() const override;
};

// The navigator dock.
class DockWidgetNavigator : public DockWidget
{
    Q_OBJECT
public:
    using DockWidget::DockWidget;

    // With a title bar: 200 x (title bar + 200) pixels at 72 DPI.
    QSize GetMinimumDockSize() const override;
};
