#pragma once

#include <QSpinBox>

// The program's integer spin box. setValue limits the value to the range,
// tells valueChanged only on a real change and redraws the box.
class Spinbox : public QSpinBox
{
    Q_OBJECT
public:
    explicit Spinbox(QWidget* parent = nullptr, int rangeMode = 0);

    // 2 wraps stepping and typed values around the range; anything else clamps.
    int mRangeMode;

public slots:
    void setValue(int value);
};
