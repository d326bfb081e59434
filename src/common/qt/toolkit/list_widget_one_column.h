#pragma once

#include <QListWidget>

// A list of one column of equal items, without scroll bars, whose item sizes
// follow the interface scale.
class ListWidgetOneColumn : public QListWidget
{
    Q_OBJECT

public:
    explicit ListWidgetOneColumn(QWidget* parent = nullptr);

    // Scales every item's size hint from dpi (0 counts as 72) to the current
    // DPI (an item without a hint counts with its drawn size), gives every
    // item the largest size, makes that the grid and fixes the list's width
    // to it.
    void ScaleItemSizes(int dpi);
};
