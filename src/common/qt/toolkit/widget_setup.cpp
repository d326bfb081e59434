#include "common/qt/toolkit/widget_setup.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QThread>

#include <cmath>
#include <stdexcept>

#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/parameters_ptr_map.h"
#include "common/qt/toolkit/spinbox.h"
#include "parameters/parameter_number.h"

namespace {

int slider_positions(double minimum, double maximum, double step)
{
    if (!(step > 0.0))
        return 0;
    return int(std::lround((maximum - minimum) / step));
}

// Couples the two widgets; connections live as long as context does.
void couple_slider_spinbox(QSlider* slider, QAbstractSpinBox* spinbox, QObject* context)
{
    if (auto* const box = qobject_cast<QSpinBox*>(spinbox)) {
        QObject::connect(slider, &QSlider::valueChanged, context, [box](int v) {
            if (box->value() != v)
                box->setValue(v);
        });
        QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), context, [slider](int v) {
            if (slider->value() != v)
                slider->setValue(v);
        });
        return;
    }
    if (auto* const box = qobject_cast<QDoubleSpinBox*>(spinbox)) {
        QObject::connect(slider, &QSlider::valueChanged, context, [box](int v) {
            double const value = box->minimum() + v * box->singleStep();
            if (slider_positions(box->minimum(), box->value(), box->singleStep()) != v)
                box->setValue(value);
        });
        QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), context, [slider, box](double v) {
            int const position = slider_positions(box->minimum(), v, box->singleStep());
            if (slider->value() != position)
                slider->setValue(position);
        });
    }
}

// Range, step and value of both widgets with their signals blocked.
void set_slider_spinbox_values(QSlider* slider, QAbstractSpinBox* spinbox, float minimum, float maximum, float value,
                               float step)
{
    QSignalBlocker const blockSlider(slider);
    QSignalBlocker const blockBox(spinbox);
    if (auto* const box = qobject_cast<QSpinBox*>(spinbox)) {
        box->setRange(int(minimum), int(maximum));
        box->setSingleStep(std::max(1, int(step)));
        box->setValue(int(std::lround(value)));
        slider->setRange(box->minimum(), box->maximum());
        slider->setSingleStep(box->singleStep());
        slider->setValue(box->value());
    } else if (auto* const box = qobject_cast<QDoubleSpinBox*>(spinbox)) {
        box->setRange(minimum, maximum);
        if (step > 0.0f)
            box->setSingleStep(step);
        box->setValue(value);
        slider->setRange(0, slider_positions(box->minimum(), box->maximum(), box->singleStep()));
        slider->setSingleStep(1);
        slider->setValue(slider_positions(box->minimum(), box->value(), box->singleStep()));
    }
}

float parameter_input_value(Parameter* parameter)
{
    if (parameter->mType == ParameterType::INT)
        return float(static_cast<ParameterInt*>(parameter)->GetInputValue());
    return static_cast<ParameterFloat*>(parameter)->GetInputValue();
}

RangeMap* parameter_range_map(Parameter* parameter)
{
    if (parameter->mType == ParameterType::INT)
        return static_cast<ParameterInt*>(parameter)->mpRangeMap.get();
    return static_cast<ParameterFloat*>(parameter)->mpRangeMap.get();
}

} // namespace

void setup_slider_spinbox(QSlider* slider, QAbstractSpinBox* spinbox, float minimum, float maximum, float value,
                          float step)
{
    if (!slider || !spinbox)
        return;
    set_slider_spinbox_values(slider, spinbox, minimum, maximum, value, step);
    couple_slider_spinbox(slider, spinbox, spinbox);
}

void setup_slider_spinbox_param(QSlider* slider, QAbstractSpinBox* spinbox, Parameter* parameter,
                                ParametersPtrMap* map, float minimum, float maximum)
{
    if (!parameter || (parameter->mType != ParameterType::INT && parameter->mType != ParameterType::FLOAT))
        throw std::runtime_error("setup_slider_spinbox_param(): Invalid parameter type! Numeric type expected!");
    if (parameter->mType == ParameterType::INT) {
        minimum = std::trunc(minimum);
        maximum = std::trunc(maximum);
    }
    RangeMap* const range = parameter_range_map(parameter);
    if (range->mInFrom != minimum || range->mInTo != maximum) {
        range->mInFrom = minimum;
        range->mInTo = maximum;
        parameter->mOnChangeCallbacks.Process("setup_slider_spinbox_param", parameter);
    }
    float const step = range->mStep > 0.0f ? range->mStep : 1.0f;
    set_slider_spinbox_values(slider, spinbox, minimum, maximum, parameter_input_value(parameter), step);

    auto binding = std::make_unique<ParameterBinding>(parameter);
    QObject* const context = binding.get();
    couple_slider_spinbox(slider, spinbox, context);

    auto write = [parameter](float v) {
        if (parameter->mType == ParameterType::INT)
            static_cast<ParameterInt*>(parameter)->SetInputValue(int(std::lround(v)));
        else
            static_cast<ParameterFloat*>(parameter)->SetInputValue(v);
        parameter->OnChange();
    };
    if (auto* const box = qobject_cast<QSpinBox*>(spinbox))
        QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), context, [write](int v) { write(float(v)); });
    else if (auto* const box = qobject_cast<QDoubleSpinBox*>(spinbox))
        QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), context,
                         [write](double v) { write(float(v)); });

    // Runs on the widgets' thread; the widgets may be gone by then.
    QPointer<QSlider> const guardedSlider(slider);
    QPointer<QAbstractSpinBox> const guardedBox(spinbox);
    ParameterBinding::Listener const listener = parameter->mOnChangeCallbacks.Add(
        spinbox->thread(), [guardedSlider, guardedBox](Parameter* changed) {
            if (!guardedSlider || !guardedBox)
                return;
            RangeMap* const map = parameter_range_map(changed);
            set_slider_spinbox_values(guardedSlider, guardedBox, map->mInFrom, map->mInTo,
                                      parameter_input_value(changed), map->mStep > 0.0f ? map->mStep : 1.0f);
        });
    binding->SetListener(listener);
    if (map)
        map->Add(std::move(binding));
    else
        binding.release()->setParent(spinbox);
}

void setup_spinbox(QObject* spinbox, float minimum, float maximum, float value, float step)
{
    if (auto* const box = qobject_cast<Spinbox*>(spinbox)) {
        QSignalBlocker const block(box);
        box->setRange(int(minimum), int(maximum));
        if (step >= 1.0f)
            box->setSingleStep(int(step));
        if (box->value() != int(value))
            box->setValue(int(value));
    } else if (auto* const box = qobject_cast<DoubleSpinbox*>(spinbox)) {
        QSignalBlocker const block(box);
        box->setRange(minimum, maximum);
        if (step > 0.0f)
            box->setSingleStep(step);
        if (box->value() != double(value))
            box->setValue(value);
    }
}

void stretch_table_column(QTableView* view, int column)
{
    if (!view || !view->model() || column < 0 || column >= view->model()->columnCount())
        return;
    int available = view->width() - 2 * view->frameWidth();
    if (view->verticalHeader()->isVisible())
        available -= view->verticalHeader()->width();
    if (view->verticalScrollBar()->isVisible())
        available -= view->verticalScrollBar()->width();
    int others = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (c != column && !view->isColumnHidden(c))
            others += view->columnWidth(c);
    view->setColumnWidth(column, std::max(0, available - others));
}
