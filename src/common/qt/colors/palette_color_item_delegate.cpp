#include "common/qt/colors/palette_color_item_delegate.h"

#include <QPainter>
#include <QPixmap>
#include <QTextOption>

#include <algorithm>

#include "common/core/dpi_manager.h"

namespace {

int swatch_scaled(int pixels)
{
    return std::max(1, DpiManager::GetInstance().GetScaledPixels(pixels, 72));
}

} // namespace

PaletteColorItemDelegate::PaletteColorItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void PaletteColorItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                     QModelIndex const& index) const
{
    painter->save();
    QPalette const& palette = option.palette;
    QColor frame = palette.color(QPalette::Base);
    if (option.state & QStyle::State_Selected)
        frame = palette.color(QPalette::Highlight);
    else if (option.state & QStyle::State_MouseOver)
        frame = palette.color(QPalette::HighlightedText);
    painter->setPen(QPen(frame, 1));

    QVariant const decoration = index.data(Qt::DecorationRole);
    QPixmap const swatch = decoration.type() == QVariant::Pixmap ? decoration.value<QPixmap>() : QPixmap();
    QPoint const corner = option.rect.topLeft();
    int const s1 = swatch_scaled(1);
    painter->drawPixmap(corner + QPoint(1, 1), swatch);
    painter->drawRect(QRect(corner, QSize(swatch.width() + 2 - s1, swatch.height() + 2 - s1)));

    if (mSwatchOnly == 0) {
        QRect const textRect = option.rect.adjusted(mSwatchWidth + swatch_scaled(3), 0, -swatch_scaled(3), 0);
        painter->setPen(QPen(palette.color(QPalette::Text)));
        QString const text =
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), option.textElideMode, textRect.width());
        painter->drawText(QRectF(textRect), text, QTextOption());
    }
    painter->restore();
}

QSize PaletteColorItemDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return QSize(mSwatchOnly ? mSwatchWidth : mNamedItemWidth, mItemHeight);
}

QWidget* PaletteColorItemDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const& option,
                                                QModelIndex const& index) const
{
    return QItemDelegate::createEditor(parent, option, index);
}

void PaletteColorItemDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                                    QModelIndex const&) const
{
    QRect rect = option.rect.adjusted(mSwatchWidth + swatch_scaled(3), 0, 0, 0);
    int const needed = option.fontMetrics.height() + 2 * swatch_scaled(2);
    if (rect.height() < needed) {
        int const grow = (needed - rect.height() + 1) / 2;
        rect.adjust(0, -grow, 0, grow);
    }
    editor->setGeometry(rect);
}

bool PaletteColorItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           QStyleOptionViewItem const& option, QModelIndex const& index)
{
    return QItemDelegate::editorEvent(event, model, option, index);
}
