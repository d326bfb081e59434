#include "common/qt/colors/gradients_view.h"

#include "common/qt/colors/view_navigation_keys.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "common/qt/colors/gradients_model.h"
#include "common/qt/toolkit/style_no_focus_rect.h"

GradientsView::GradientsView(QWidget* parent) : QListView(parent)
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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mStyle = std::make_unique<StyleNoFocusRect>(style());
    setStyle(mStyle.get());
    setIconSize(QSize(40, 14));
}

GradientsView::~GradientsView()
{
    // The style must outlive every use the view makes of it.
    setStyle(nullptr);
}

void GradientsView::SetModel(GradientsModel* model)
{
    setModel(model);
    mModel = model;
    if (mModel)
        mModel->SetPixmapSize(iconSize());
}

QPixmap GradientsView::GetItemPixmap(QModelIndex const& index) const
{
    if (!mModel)
        return QPixmap();
    QVariant const data = mModel->data(index, Qt::DecorationRole);
    QIcon const icon = data.canConvert<QIcon>() ? data.value<QIcon>() : QIcon();
    return icon.pixmap(iconSize(), QIcon::Normal, QIcon::Off);
}

int GradientsView::GetSelectedRow() const
{
    if (!selectionModel())
        return -1;
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void GradientsView::mousePressEvent(QMouseEvent* event)
{
    QAbstractItemView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mPressPos = event->pos();
}

void GradientsView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QModelIndex const pressed = indexAt(mPressPos);
    QModelIndex const released = indexAt(event->pos());
    if (pressed.isValid() && released.isValid() && pressed.row() == released.row())
        emit SelectionChanged(pressed.row());
}

void GradientsView::keyPressEvent(QKeyEvent* event)
{
    if (is_view_navigation_key(event->key())) {
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void GradientsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    UpdateScrollBar();
}

void GradientsView::UpdateScrollBar()
{
    if (!mModel)
        return;
    QRect const last = visualRect(mModel->index(mModel->rowCount() - 1, 0));
    bool const fits = mModel->rowCount() > 0 && QRect(0, 0, width(), height()).contains(last);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    doItemsLayout();
}
