#include "common/qt/colors/colors_view.h"

#include "common/qt/colors/view_navigation_keys.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "common/palettes/colors_model.h"
#include "common/qt/toolkit/style_no_focus_rect.h"

ColorsView::ColorsView(QWidget* parent)
    : QListView(parent)
{
    setDragEnabled(true);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setViewMode(QListView::IconMode);
    setSpacing(0);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpStyle = std::make_unique<StyleNoFocusRect>(style());
    setStyle(mpStyle.get());
}

ColorsView::~ColorsView()
{
    // The style goes before the widget would let go of it.
    setStyle(nullptr);
}

void ColorsView::SetColorsModel(ColorsModel* model)
{
    setModel(model);
    mpColorsModel = model;
}

NamedColor ColorsView::GetColor(int row) const
{
    return mpColorsModel->GetColor(row);
}

bool ColorsView::HasSelection() const
{
    return !selectedIndexes().isEmpty();
}

int ColorsView::GetSelectedRow() const
{
    QModelIndexList const selected = selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void ColorsView::UpdateScrollBar()
{
    if (!mpColorsModel)
        return;
    QRect const last = rectForIndex(mpColorsModel->index(mpColorsModel->rowCount() - 1, 0));
    bool const fits = !last.isEmpty() && QRect(0, 0, width(), height()).contains(last);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    doItemsLayout();
}

void ColorsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        mPressPos = event->localPos().toPoint();
        QModelIndex const index = indexAt(mPressPos);
        if (index.isValid()) {
            emit pressed(index);
            setCurrentIndex(index);
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void ColorsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        int const pressedRow = indexAt(mPressPos).row();
        int const releasedRow = indexAt(event->pos()).row();
        if (pressedRow == releasedRow && pressedRow != -1)
            emit SelectionChanged(pressedRow);
    }
    QListView::mouseReleaseEvent(event);
}

void ColorsView::mouseMoveEvent(QMouseEvent* event)
{
    // No rubber band and no drag of the list itself.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->pos() - mPressPos).manhattanLength() >= QApplication::startDragDistance())
        StartColorDrag();
}

void ColorsView::StartColorDrag()
{
    int const row = GetSelectedRow();
    if (row == -1 || !mpColorsModel)
        return;
    auto* mime = new QMimeData;
    mime->setColorData(mpColorsModel->GetColor(row).mColor);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap(QStringLiteral(":/images/drag.png")));
    drag->exec(Qt::CopyAction);
}

void ColorsView::keyPressEvent(QKeyEvent* event)
{
    if (is_view_navigation_key(event->key())) {
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ColorsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    if (mAutoScrollBar)
        UpdateScrollBar();
}

bool ColorsView::CanTakeDrop(QMimeData const* data, QObject const* source) const
{
    return !mDropsDisabled && data && data->hasColor() && source != this;
}

void ColorsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanTakeDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColorsView::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanTakeDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColorsView::dropEvent(QDropEvent* event)
{
    if (!CanTakeDrop(event->mimeData(), event->source()) || !mpColorsModel) {
        event->ignore();
        return;
    }
    QVariant const data = event->mimeData()->colorData();
    QColor const color = data.canConvert<QColor>() ? data.value<QColor>() : QColor();
    // A swatch without a colour would show nothing and write "#000000".
    if (!color.isValid()) {
        event->ignore();
        return;
    }
    int const row = mpColorsModel->AddColor(color);
    setCurrentIndex(mpColorsModel->index(row, 0));
    event->acceptProposedAction();
}

void ColorsView::currentChanged(QModelIndex const& current, QModelIndex const& previous)
{
    QListView::currentChanged(current, previous);
    emit CurrentIndexChanged(current);
}
