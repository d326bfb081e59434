#include "common/qt/toolkit/combo_box_base.h"

#include <QPainter>
#include <QStandardItemModel>

bool ComboBoxSeparatorDelegate::IsSeparator(QModelIndex const& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void ComboBoxSeparatorDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                      QModelIndex const& index) const
{
    if (!IsSeparator(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    int const y = option.rect.center().y();
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
    painter->restore();
}

QSize ComboBoxSeparatorDelegate::sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    if (IsSeparator(index))
        return QSize(1, 5);
    return QStyledItemDelegate::sizeHint(option, index);
}

ComboBoxBase::ComboBoxBase(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new ComboBoxSeparatorDelegate(this));
}

void ComboBoxBase::AddSeparator()
{
    insertSeparator(count());
}
