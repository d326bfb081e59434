#include "common/qt/tools/checkbox_on_press.h"

#include <QMouseEvent>

CheckboxOnPress::CheckboxOnPress(QString const& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

CheckboxOnPress::~CheckboxOnPress() = default;

void CheckboxOnPress::mousePressEvent(QMouseEvent* event)
{
    toggle();
    QCheckBox::mousePressEvent(event);
}

void CheckboxOnPress::mouseReleaseEvent(QMouseEvent* event)
{
    // The press toggled already; the base would toggle back on release.
    event->accept();
    setDown(false);
}
