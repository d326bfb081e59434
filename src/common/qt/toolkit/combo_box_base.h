#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

// Draws a row marked as a separator (QComboBox::insertSeparator marks it) as
// a thin line, with a small height, and every other row as usual.
class ComboBoxSeparatorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool IsSeparator(QModelIndex const& index);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

// The program's combo box: separator rows are drawn as lines and cannot be
// chosen.
class ComboBoxBase : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxBase(QWidget* parent = nullptr);

    // A separator row at the end.
    void AddSeparator();
};
