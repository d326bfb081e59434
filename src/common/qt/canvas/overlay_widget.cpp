#include "common/qt/canvas/overlay_widget.h"

#include <QEvent>
#include <QResizeEvent>

OverlayWidget::OverlayWidget(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        parent->installEventFilter(this);
        resize(parent->size());
        raise();
    }
}

bool OverlayWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange) {
        if (QWidget* const parent = parentWidget())
            parent->removeEventFilter(this);
    } else if (event->type() == QEvent::ParentChange) {
        if (QWidget* const parent = parentWidget()) {
            parent->installEventFilter(this);
            resize(parent->size());
            raise();
        }
    }
    return QWidget::event(event);
}

bool OverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            resize(static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}
