#pragma once

class Parameter;
class ParametersPtrMap;
class QAbstractSpinBox;
class QObject;
class QSlider;
class QTableView;

// Binds a slider and a spin box (a Spinbox or a DoubleSpinbox) both ways over
// minimum..maximum, starting at value, the spin box stepping by step: moving
// one moves the other, without feedback loops. The slider runs in whole
// steps: for an integer box its values are the box's; for a decimal box it
// has (maximum - minimum) / step positions. The set-up itself emits nothing.
void setup_slider_spinbox(QSlider* slider, QAbstractSpinBox* spinbox, float minimum, float maximum, float value,
                          float step);

// Binds a slider and a spin box to a numeric (int or float) parameter over
// minimum..maximum, the parameter's input range (made so first when it
// differs, an int parameter taking the whole parts, and its listeners told),
// stepping by its range map's step. A spin-box change is written into the
// parameter at once (input value, then OnChange); a change of the parameter
// elsewhere moves both widgets on the widgets' thread. The binding goes into
// the map. Throws std::runtime_error for any other parameter type.
void setup_slider_spinbox_param(QSlider* slider, QAbstractSpinBox* spinbox, Parameter* parameter,
                                ParametersPtrMap* map, float minimum, float maximum);

// For a Spinbox or a DoubleSpinbox (other objects are left alone): the range
// (whole parts for an integer box), the step when positive, and the value
// when it differs, with the box's signals blocked.
void setup_spinbox(QObject* spinbox, float minimum, float maximum, float value, float step);

// Widens or narrows the column so that all columns together fill the view's
// width, less the vertical header and a visible vertical scroll bar.
void stretch_table_column(QTableView* view, int column);
