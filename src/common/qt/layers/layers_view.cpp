#include "common/qt/layers/layers_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>

#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/tools/painter_interface.h"
#include "common/qt/layers/item_view_delegate_pixmap.h"
#include "common/qt/toolkit/style_no_focus_rect.h"
#include "common/qt/toolkit/widget_setup.h"
#include "parameters/exec_in_thread.h"

namespace {

// n pixels at 72 DPI as the factor n / 72.
constexpr float kColumnEye = 0.3611111f;
constexpr float kColumnThumbnail = 0.5277778f;
constexpr float kColumnLock = 0.16666667f;
constexpr float kColumnOpacity = 0.3888889f;
constexpr float kRowHeight = 0.41666666f;

int scaled(float factor)
{
    float const pixels = float(DpiManager::GetInstance().GetCurrentDpi()) * factor;
    return std::max(1, int(std::lround(pixels)));
}

QPoint rounded(QPointF const& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace

LayersView::LayersView(QWidget* parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setDragEnabled(true);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAcceptDrops(true);
    // The view draws its own line where the rows go.
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    mpNoFocusRectStyle = std::make_unique<StyleNoFocusRect>(style());
    setStyle(mpNoFocusRectStyle.get());

    setItemDelegateForColumn(0, new ItemViewDelegatePixmap(this));
    setItemDelegateForColumn(3, new ItemViewDelegatePixmap(this));
    setItemDelegateForColumn(1, new ItemViewDelegatePixmap(this));

    QPointer<LayersView> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int) {
        if (self)
            self->OnDpiChanged();
    }, true);
}

LayersView::~LayersView()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    // The style must outlive every use the view makes of it.
    setStyle(nullptr);
}

LayerManager* LayersView::Manager() const
{
    return mpPainter ? mpPainter->GetLayerManager() : nullptr;
}

void LayersView::SetModel(LayersModel* model)
{
    mpLayersModel = model;
    QTableView::setModel(model);
    if (model) {
        connect(model, SIGNAL(rowsInserted(QModelIndex, int, int)), this, SLOT(UpdateScrollBars()));
        connect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, SLOT(UpdateScrollBars()));
        // A reset (a new or opened artwork) empties the selection, also of a
        // row selected while it ran, and the selection model empties it again
        // when it hears of the reset: the current layer's row is shown
        // selected once both are done. Only shown: the painter may already
        // be making another layer current, which the list follows.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            UpdateScrollBars();
            QMetaObject::invokeMethod(this, [this] {
                LayerManager* const layers = Manager();
                int const row = layers ? layers->GetCurrentLayerIndex() : -1;
                if (row >= 0)
                    ShowRows({row});
            }, Qt::QueuedConnection);
        });
    }
    // The column sizes need the model's columns.
    OnDpiChanged();
}

void LayersView::PainterInitializationFinished()
{
    OnDpiChanged();
    horizontalHeader()->hide();
    verticalHeader()->hide();
    LayerManager* const layers = Manager();
    if (!layers)
        return;
    QPointer<LayersView> self(this);
    // Whatever makes another layer current, on whichever thread, selects its
    // row alone. Only the latest change is followed, and its row is looked up
    // when the selection is made: a load makes one layer after another
    // current before the GUI thread runs again, and an undo moves rows after
    // making a layer current.
    auto const latest = std::make_shared<std::atomic<int>>(-1);
    auto const follow = [self, latest](Parameter* parameter) {
        int const id = static_cast<ParameterInt*>(parameter)->mValue;
        latest->store(id);
        if (id < 0)
            return;
        exec_in_gui_thread([self, latest, id] {
            if (self && latest->load() == id)
                self->ShowLayers({id});
        }, "");
    };
    ParameterInt* const current = layers->mpCurrentLayerIdParameter;
    current->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, follow);
    if (!current->mOnChangeCallbacks.IsBlocked())
        follow(current);
    connect(layers, &LayerManager::Select_signal, this, [self, layers](QVector<int> positions) {
        std::vector<int> ids;
        for (int position : positions)
            ids.push_back(layers->GetLayerIdAt(position));
        if (self)
            self->ShowLayers(ids);
    }, Qt::DirectConnection);
}

void LayersView::selectRows(std::vector<int> rows)
{
    if (rows.empty())
        return;
    LayerManager* const layers = Manager();
    if (!layers) {
        ShowRows(rows);
        return;
    }
    // Ids, not rows, cross the threads: rows may move before the other
    // thread runs.
    std::vector<int> ids;
    for (int row : rows) {
        int const id = layers->GetLayerIdAt(row);
        if (id >= 0)
            ids.push_back(id);
    }
    if (ids.empty())
        return;
    // The painter reads the current-layer parameter at its passes: it is
    // read and written on the painter's thread only (at once when this runs
    // there).
    mpPainter->Exec([layers, ids] {
        ParameterInt* const current = layers->mpCurrentLayerIdParameter;
        if (std::find(ids.begin(), ids.end(), current->mValue) == ids.end() && layers->HasLayer(ids[0]))
            current->SetOutputValue(ids[0]);
    }, "LayersView::selectRows");
    ShowLayers(ids);
}

void LayersView::ShowLayers(std::vector<int> ids)
{
    QPointer<LayersView> self(this);
    exec_in_gui_thread([self, ids] {
        LayerManager* const layers = self ? self->Manager() : nullptr;
        if (!layers)
            return;
        std::vector<int> rows;
        for (int id : ids) {
            int const row = layers->GetLayerIndex(id);
            if (row >= 0)
                rows.push_back(row);
        }
        self->ShowRows(rows);
    }, "");
}

void LayersView::ShowRows(std::vector<int> rows)
{
    QPointer<LayersView> self(this);
    exec_in_gui_thread([self, rows] {
        if (!self || rows.empty() || !self->model() || !self->selectionModel())
            return;
        QAbstractItemModel* const m = self->model();
        bool const wasShowing = self->mShowingChoice;
        self->mShowingChoice = true;
        // Selecting the first row alone on the way would make it current,
        // though the current layer may be another of the rows.
        self->selectionModel()->setCurrentIndex(m->index(rows[0], 1), QItemSelectionModel::NoUpdate);
        QItemSelection selection;
        for (int r : rows)
            selection.select(m->index(r, 1), m->index(r, 1));
        self->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        self->mShowingChoice = wasShowing;
    }, "");
}

std::vector<int> LayersView::GetSelectedRows() const
{
    std::set<int> rows;
    if (selectionModel()) {
        for (QModelIndex const& index : selectionModel()->selectedIndexes())
            if (index.row() >= 0)
                rows.insert(index.row());
    }
    return std::vector<int>(rows.begin(), rows.end());
}

bool LayersView::IsRowSelected(int row) const
{
    std::vector<int> const rows = GetSelectedRows();
    return std::binary_search(rows.begin(), rows.end(), row);
}

void LayersView::SelectCurrentLayer(bool keep)
{
    LayerManager* const layers = Manager();
    if (layers)
        SelectLayerByPos(layers->GetCurrentLayerIndex(), keep);
}

void LayersView::SelectCurrentLayer()
{
    SelectCurrentLayer(false);
}

void LayersView::SelectLayerByPos(int pos, bool keep)
{
    if (!Manager())
        return;
    if (keep && IsRowSelected(pos))
        selectRows(GetSelectedRows());
    else
        selectRows({pos});
}

void LayersView::SelectLayerByPos(int pos)
{
    SelectLayerByPos(pos, false);
}

void LayersView::WithSelectedRows(std::function<void(LayersView&, std::vector<int> const&)> work)
{
    QPointer<LayersView> self(this);
    exec_in_gui_thread([self, work = std::move(work)] {
        if (!self || !self->mpLayersModel)
            return;
        std::vector<int> const rows = self->GetSelectedRows();
        if (!rows.empty())
            work(*self, rows);
    }, "");
}

void LayersView::SelectPreviousLayer()
{
    WithSelectedRows([](LayersView& view, std::vector<int> const& rows) {
        if (rows[0] - 1 >= 0)
            view.SelectLayerByPos(rows[0] - 1, false);
    });
}

void LayersView::SelectNextLayer()
{
    WithSelectedRows([](LayersView& view, std::vector<int> const& rows) {
        if (rows[0] + 1 < view.mpLayersModel->rowCount())
            view.SelectLayerByPos(rows[0] + 1, false);
    });
}

void LayersView::MoveUpSelectedLayers()
{
    WithSelectedRows([](LayersView& view, std::vector<int> const& rows) {
        int const target = rows[0] - 1;
        int const n = int(rows.size());
        // Already gathered at the top.
        if (target < 0 && rows.back() < n)
            return;
        view.mpLayersModel->MoveRow(rows, std::max(target, 0), true);
    });
}

void LayersView::MoveDownSelectedLayers()
{
    WithSelectedRows([](LayersView& view, std::vector<int> const& rows) {
        int const target = rows[0] + int(rows.size()) + 1;
        if (target <= view.mpLayersModel->rowCount())
            view.mpLayersModel->MoveRow(rows, target, true);
    });
}

void LayersView::UpdateScrollBars()
{
    QPointer<LayersView> self(this);
    exec_in_gui_thread([self] {
        if (!self || !self->mpLayersModel)
            return;
        QRect const area(QPoint(0, 0), self->contentsRect().size());
        QModelIndex const last = self->mpLayersModel->index(self->mpLayersModel->rowCount() - 1, 1);
        bool const fits = area.contains(self->visualRect(last), true);
        self->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        stretch_table_column(self, 2);
    }, "");
}

void LayersView::OnDpiChanged()
{
    QHeaderView* const header = horizontalHeader();
    // The narrow columns (the lock's) must not be widened by the header.
    int const narrowest = std::min({scaled(kColumnEye), scaled(kColumnLock), scaled(kColumnOpacity)});
    if (header->minimumSectionSize() > narrowest)
        header->setMinimumSectionSize(narrowest);
    header->resizeSection(0, scaled(kColumnEye));
    header->resizeSection(1, scaled(kColumnThumbnail));
    header->resizeSection(3, scaled(kColumnLock));
    header->resizeSection(4, scaled(kColumnOpacity));
    stretch_table_column(this, 2);
    verticalHeader()->setDefaultSectionSize(scaled(kRowHeight));
}

void LayersView::MakeCurrent(int row)
{
    LayerManager* const layers = Manager();
    if (!layers || row < 0 || row >= layers->GetLayersCount())
        return;
    int const id = layers->GetLayerIdAt(row);
    // Written on the painter's thread, which reads it at its passes.
    if (id >= 0)
        mpPainter->Exec([layers, id] { layers->mpCurrentLayerIdParameter->SetOutputValue(id); },
                        "LayersView::MakeCurrent");
}

void LayersView::PressEyeAlone(Layer* layer)
{
    LayerManager* const layers = Manager();
    int const count = layers->GetLayersCount();
    auto hideAll = [&] {
        for (int p = 0; p < count; ++p)
            if (Layer* const other = layers->GetLayerAt(p))
                other->SetVisible(false);
    };
    if (mSoloActive && mSoloLayerId == layer->GetId()) {
        mSoloActive = false;
        mSoloLayerId = -1;
        hideAll();
        for (int id : mVisibleBeforeSolo)
            if (Layer* const shown = layers->GetLayer(id))
                shown->SetVisible(true);
        return;
    }
    // A solo on another layer keeps the set saved when the first one began.
    if (mSoloLayerId < 0 || mSoloLayerId == layer->GetId()) {
        mVisibleBeforeSolo.clear();
        for (int p = 0; p < count; ++p) {
            Layer* const other = layers->GetLayerAt(p);
            if (other && other->IsVisible())
                mVisibleBeforeSolo.push_back(other->GetId());
        }
    }
    hideAll();
    mSoloActive = true;
    mSoloLayerId = layer->GetId();
    layer->SetVisible(true);
}

void LayersView::PressEye(QModelIndex const& index)
{
    LayerManager* const layers = Manager();
    mSoloActive = false;
    mSoloLayerId = -1;
    mVisibleAtPress.clear();
    mVisibleBeforeSolo.clear();
    int const count = layers ? layers->GetLayersCount() : 0;
    for (int p = 0; p < count; ++p) {
        Layer* const layer = layers->GetLayerAt(p);
        bool const visible = layer && layer->IsVisible();
        mVisibleAtPress.push_back(visible);
        if (visible)
            mVisibleBeforeSolo.push_back(layer->GetId());
    }
    Layer* const layer = layers ? layers->GetLayerAt(index.row()) : nullptr;
    if (!layer)
        return;
    layer->SetVisible(!layer->IsVisible());
    mpLayersModel->setData(index, QVariant(layer->IsVisible()), Qt::EditRole);
}

void LayersView::PressLock(QModelIndex const& index)
{
    LayerManager* const layers = Manager();
    mLockedAtPress.clear();
    int const count = layers ? layers->GetLayersCount() : 0;
    for (int p = 0; p < count; ++p) {
        Layer* const layer = layers->GetLayerAt(p);
        mLockedAtPress.push_back(layer && layer->IsLocked());
    }
    if (Layer* const layer = layers ? layers->GetLayerAt(index.row()) : nullptr)
        mpLayersModel->setData(index, QVariant(!layer->IsLocked()), Qt::EditRole);
    emit SelectionChanged();
}

void LayersView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    if (!mpLayersModel)
        return;
    mPressPos = rounded(event->localPos());
    QModelIndex const index = indexAt(mPressPos);
    LayerManager* const layers = Manager();
    if (index.isValid() && index.column() == 0 && event->modifiers() == Qt::AltModifier) {
        if (Layer* const layer = layers ? layers->GetLayerAt(index.row()) : nullptr) {
            PressEyeAlone(layer);
            event->accept();
        }
        return;
    }
    if (index.isValid() && index.column() == 0) {
        PressEye(index);
        event->accept();
        return;
    }
    if (index.isValid() && index.column() == 3) {
        PressLock(index);
        event->accept();
        return;
    }
    QAbstractItemView::mousePressEvent(event);
}

void LayersView::DragAlong(QModelIndex const& pressed, QPoint const& at, int column, std::vector<bool> const& atPress)
{
    QModelIndex const over = indexAt(at);
    if (!over.isValid() || over.column() != column)
        return;
    int const row = over.row();
    int const from = pressed.row();
    if (row < 0 || row >= int(atPress.size()) || from < 0 || from >= int(atPress.size()))
        return;
    if (atPress[row] == atPress[from])
        mpLayersModel->setData(over, QVariant(!atPress[from]), Qt::EditRole);
}

void LayersView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mpLayersModel) {
        QAbstractItemView::mouseMoveEvent(event);
        return;
    }
    QModelIndex const pressed = indexAt(mPressPos);
    QPoint const at = rounded(event->localPos());
    if (pressed.isValid() && pressed.column() == 0) {
        if (indexAt(at).column() == 0)
            mSoloActive = false;
        DragAlong(pressed, at, 0, mVisibleAtPress);
        return;
    }
    if (pressed.isValid() && pressed.column() == 3) {
        DragAlong(pressed, at, 3, mLockedAtPress);
        return;
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void LayersView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!mpLayersModel || state() != QAbstractItemView::DraggingState)
        return;
    int const count = mpLayersModel->rowCount();
    if (mDropRow < 0 || mDropRow > count)
        return;
    int y = 0;
    if (mDropRow == count && count > 0)
        y = rowViewportPosition(count - 1) + verticalHeader()->sectionSize(count - 1);
    else
        y = rowViewportPosition(mDropRow);
    int const x0 = columnViewportPosition(0);
    int width = 0;
    for (int c = 0; c < mpLayersModel->columnCount(); ++c)
        width += columnWidth(c) - (showGrid() ? 1 : 0);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(180, 180, 180, 255), 2));
    painter.drawLine(x0, y, x0 + width, y);
}

void LayersView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    UpdateScrollBars();
}

void LayersView::dragEnterEvent(QDragEnterEvent* event)
{
    QAbstractItemView::dragEnterEvent(event);
}

void LayersView::dragMoveEvent(QDragMoveEvent* event)
{
    QAbstractItemView::dragMoveEvent(event);
    mDropRow = DropRowAt(int(std::lround(event->posF().y())));
    event->accept();
}

int LayersView::DropRowAt(int y) const
{
    if (!mpLayersModel)
        return -1;
    int const r = rowAt(y);
    if (r >= 0) {
        int const h = rowHeight(r) / 2;
        if (rowAt(y + h) == r)
            return r;
        if (rowAt(y - h) == r)
            return r + 1;
        return -1;
    }
    if (y >= 0 && y <= viewport()->height() - 1)
        return mpLayersModel->rowCount();
    return -1;
}

void LayersView::dropEvent(QDropEvent* event)
{
    if (!mpLayersModel)
        return;
    QAbstractItemView::dropEvent(event);
    // Rows from anywhere but this view are positions in another stack.
    if (event->source() != this)
        return;
    if (mDropRow >= 0 && mDropRow != mDragRow)
        mpLayersModel->MoveRow(GetSelectedRows(), mDropRow, true);
}

void LayersView::selectionChanged(QItemSelection const& selected, QItemSelection const& deselected)
{
    QItemSelection kept;
    if (model()) {
        int const rows = model()->rowCount();
        int const columns = model()->columnCount();
        for (QModelIndex const& index : deselected.indexes())
            if (index.row() < rows && index.column() < columns)
                kept.select(index, index);
    }
    QTableView::selectionChanged(selected, kept);
    std::vector<int> const rows = GetSelectedRows();
    if (rows.size() == 1 && !mShowingChoice)
        MakeCurrent(rows[0]);
    emit SelectionChanged();
}

void LayersView::startDrag(Qt::DropActions supportedActions)
{
    if (!mpLayersModel)
        return;
    QModelIndex const pressed = indexAt(mPressPos);
    if (pressed.isValid() && (pressed.column() == 0 || pressed.column() == 3))
        return;
    QModelIndexList const indexes = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (indexes.isEmpty())
        return;
    mDragRow = indexes.first().row();
    mDropRow = -1;
    mpDrag = new QDrag(this);
    mpDrag->setMimeData(mpLayersModel->mimeData(indexes));
    QRect rect;
    QPixmap const pixmap = RenderDragPixmap(indexes, &rect, 0.3);
    mpDrag->setPixmap(pixmap);
    // The hot spot in the picture, the list scrolled or not: both are in
    // viewport coordinates.
    mpDrag->setHotSpot(mPressPos - rect.topLeft());
    mpDrag->exec(supportedActions, Qt::MoveAction);
}

QPixmap LayersView::RenderDragPixmap(QModelIndexList const& indexes, QRect* rect, double opacity) const
{
    QRect const area(0, 0, viewport()->width(), viewport()->height());
    std::vector<std::pair<QRect, QModelIndex>> cells;
    QRect united;
    for (QModelIndex const& index : indexes) {
        QRect const cell = visualRect(index);
        if (!cell.intersects(area))
            continue;
        cells.emplace_back(cell, index);
        united |= cell;
    }
    united &= area;
    if (rect)
        *rect = united;
    if (cells.empty())
        return QPixmap();
    QPixmap pixmap(united.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(opacity);
    QStyleOptionViewItem option = viewOptions();
    if (wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    option.locale = locale();
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    option.widget = this;
    option.state |= QStyle::State_Selected;
    for (auto const& [cell, index] : cells) {
        option.rect = cell.translated(-united.topLeft());
        itemDelegate(index)->paint(&painter, option, index);
    }
    return pixmap;
}
