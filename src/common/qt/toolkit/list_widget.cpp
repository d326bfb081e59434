#include "common/qt/toolkit/list_widget.h"

ListWidget::ListWidget(QWidget* parent, bool wrapping)
    : QListWidget(parent)
{
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    SetWrapping(wrapping);
}

void ListWidget::SetWrapping(bool wrapping)
{
    mWrapping = wrapping;
    setWrapping(wrapping);
    setVerticalScrollBarPolicy(wrapping ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(wrapping ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}
