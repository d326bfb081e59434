#pragma once

#include <QWidget>

// A transparent widget that covers its parent exactly and stays above the
// parent's other children, whatever the parent's size.
class OverlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayWidget(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
