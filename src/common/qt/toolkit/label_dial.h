#pragma once

#include <QDial>
#include <QString>

// A dial with a short text drawn in its middle.
class LabelDial : public QDial
{
    Q_OBJECT
public:
    explicit LabelDial(QWidget* parent = nullptr);

    // Drawn centred over the dial; set it before the dial shows, or update().
    QString label;

signals:
    void MousePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
