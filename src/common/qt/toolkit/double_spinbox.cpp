#include "common/qt/toolkit/double_spinbox.h"

#include "common/qt/toolkit/spin_box_text.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

double wrap_double_into(double value, double minimum, double maximum)
{
    double const width = maximum - minimum;
    if (!(width > 0.0) || !std::isfinite(value))
        return std::min(std::max(value, minimum), maximum);
    // Above the range into (minimum, maximum], below it into [minimum, maximum).
    if (value > maximum) {
        double const r = std::fmod(value - minimum, width);
        return r > 0.0 ? minimum + r : maximum;
    }
    if (value < minimum) {
        double const r = std::fmod(maximum - value, width);
        return r > 0.0 ? maximum - r : minimum;
    }
    return value;
}

} // namespace

DoubleSpinbox::DoubleSpinbox(QWidget* parent, int rangeMode)
    : QDoubleSpinBox(parent)
    , mRangeMode(rangeMode)
{
    mpLineEdit = new SpinboxLineEdit(this, this);
    setLineEdit(mpLineEdit);
}

double DoubleSpinbox::FitToRange(double value) const
{
    if (mRangeMode == 2)
        return wrap_double_into(value, minimum(), maximum());
    return std::min(std::max(value, minimum()), maximum());
}

void DoubleSpinbox::setValue(double value)
{
    QDoubleSpinBox::setValue(value);
    update();
}

void DoubleSpinbox::stepBy(int steps)
{
    if (mRangeMode != 2) {
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    setValue(wrap_double_into(value() + steps * singleStep(), minimum(), maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled DoubleSpinbox::stepEnabled() const
{
    if (mRangeMode == 2 && !isReadOnly() && maximum() > minimum())
        return StepUpEnabled | StepDownEnabled;
    return QDoubleSpinBox::stepEnabled();
}

bool DoubleSpinbox::ParseNumber(QString const& text, double* value) const
{
    QString const number = spin_box_number_text(text, prefix(), suffix());
    bool ok = false;
    double read = locale().toDouble(number, &ok);
    if (!ok)
        read = number.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    *value = FitToRange(read);
    return true;
}

QValidator::State DoubleSpinbox::validate(QString& text, int& pos) const
{
    double value = 0;
    if (ParseNumber(text, &value))
        return QValidator::Acceptable;
    return QDoubleSpinBox::validate(text, pos);
}

double DoubleSpinbox::valueFromText(QString const& text) const
{
    double value = 0;
    if (ParseNumber(text, &value))
        return value;
    return QDoubleSpinBox::valueFromText(text);
}

void DoubleSpinbox::SetAlwaysEditable(bool editable)
{
    mAlwaysEditable = editable;
}

void DoubleSpinbox::focusOutEvent(QFocusEvent* event)
{
    mEditing = false;
    QDoubleSpinBox::focusOutEvent(event);
}

void DoubleSpinbox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit MousePressed();
    QDoubleSpinBox::mousePressEvent(event);
}

bool DoubleSpinbox::TakesDrags() const
{
    return !mAlwaysEditable && !mEditing && !isReadOnly();
}

void DoubleSpinbox::DragSteps(int steps)
{
    stepBy(steps);
}

void DoubleSpinbox::BeginEditing()
{
    mEditing = true;
    setFocus(Qt::MouseFocusReason);
    // After the focus events and the rest of the click, which move the cursor.
    QMetaObject::invokeMethod(this, &QAbstractSpinBox::selectAll, Qt::QueuedConnection);
}

void DoubleSpinbox::NoteMousePressed()
{
    emit MousePressed();
}
