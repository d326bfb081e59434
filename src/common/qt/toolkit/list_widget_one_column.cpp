#include "common/qt/toolkit/list_widget_one_column.h"

#include <algorithm>

#include "common/core/dpi_manager.h"

ListWidgetOneColumn::ListWidgetOneColumn(QWidget* parent)
    : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMovement(QListView::Static);
}

void ListWidgetOneColumn::ScaleItemSizes(int dpi)
{
    if (dpi == 0)
        dpi = 72;
    DpiManager const& manager = DpiManager::GetInstance();
    QSize largest(0, 0);
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* const it = item(i);
        QSize size = it->sizeHint();
        if (size.isValid())
            size = QSize(std::max(1, manager.GetScaledPixels(size.width(), dpi)),
                         std::max(1, manager.GetScaledPixels(size.height(), dpi)));
        else
            size = visualItemRect(it).size();
        largest = largest.expandedTo(size);
    }
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(largest);
    setGridSize(largest);
    int const width = largest.width() + 2 * frameWidth();
    setMinimumWidth(width);
    setMaximumWidth(width);
}
