#pragma once

#include <QListWidget>

// The program's list widget. Wrapping on: the items flow into rows and an
// overflowing list scrolls vertically; off: one row that scrolls
// horizontally.
class ListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr, bool wrapping = false);

    void SetWrapping(bool wrapping);
    bool IsWrapping() const { return mWrapping; }

private:
    bool mWrapping = false;
};
