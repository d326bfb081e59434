#include "common/qt/toolkit/spinbox.h"

Spinbox::Spinbox(QWidget* parent, int rangeMode) : QSpinBox(parent), mRangeMode(rangeMode) {}

void Spinbox::setValue(int value)
{
    QSpinBox::setValue(value);
    update();
}
