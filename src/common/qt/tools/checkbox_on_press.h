#pragma once

#include <QCheckBox>

// A check box that toggles as the button goes down, not as it comes up, so
// that a quick click on a panel never loses the change to a drag.
class CheckboxOnPress : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckboxOnPress(QString const& text, QWidget* parent = nullptr);
    ~CheckboxOnPress() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
