#include "common/qt/panel_layers.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/core/messages.h"
#include "parameters/exec_in_thread.h"

namespace {

constexpr int LAYER_ID_ROLE = Qt::UserRole;

} // namespace

PanelLayers::PanelLayers(QWidget* parent)
    : QWidget(parent)
    , mpList(new QListWidget(this))
    , mpAddButton(new QPushButton(tr("New Layer"), this))
{
    setObjectName("PanelLayers");
    mpList->setObjectName("listLayers");
    mpList->setSelectionMode(QAbstractItemView::SingleSelection);
    mpAddButton->setObjectName("buttonAddLayer");
    mpAddButton->setEnabled(false);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mpList, 1);
    layout->addWidget(mpAddButton);
    connect(mpList, &QListWidget::itemChanged, this, &PanelLayers::OnItemChanged);
    connect(mpList, &QListWidget::currentRowChanged, this, &PanelLayers::OnCurrentRowChanged);
    connect(mpAddButton, &QPushButton::clicked, this, [this] { CreateNewLayer(LayerType::FLUID); });
}

void PanelLayers::PainterInitializationFinished()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    QPointer<PanelLayers> self(this);
    auto refresh = [self] {
        if (self)
            self->Refresh();
    };
    layers->AddLayersChangedCallback(thread(), refresh, false);
    layers->AddCurrentLayerChangedCallback(thread(), [refresh](int) { refresh(); }, false);
    layers->AddLayerParameterChangedCallback(thread(), [refresh](int, Parameter*) { refresh(); }, false);
    mpAddButton->setEnabled(true);
    UpdateShortcutTooltips();
    Refresh();
}

void PanelLayers::ArtworkInitializationFinished()
{
    Refresh();
}

void PanelLayers::UpdateShortcutTooltips()
{
    mpAddButton->setToolTip(tr("New Layer"));
}

void PanelLayers::Refresh()
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    QPointer<PanelLayers> self(this);
    painter->Exec([painter, self] {
        LayerManager* const layers = painter->GetLayerManager();
        if (!layers)
            return;
        std::vector<Row> rows;
        int const count = layers->GetLayersCount();
        rows.reserve(count);
        for (int position = 0; position < count; ++position)
            if (Layer* const layer = layers->GetLayerAt(position))
                rows.push_back({layer->GetId(), QString::fromStdString(layer->GetName()), layer->IsVisible()});
        int const current = layers->GetCurrentLayerId();
        exec_in_gui_thread([self, rows, current] {
            if (self)
                self->Fill(rows, current);
        }, "");
    }, "");
}

bool PanelLayers::Shows(std::vector<Row> const& rows, int currentId) const
{
    if (int(rows.size()) != mpList->count())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QListWidgetItem const* const item = mpList->item(int(i));
        if (item->data(LAYER_ID_ROLE).toInt() != rows[i].mId || item->text() != rows[i].mName
            || (item->checkState() == Qt::Checked) != rows[i].mVisible
            || (item == mpList->currentItem()) != (rows[i].mId == currentId))
            return false;
    }
    return true;
}

void PanelLayers::Fill(std::vector<Row> const& rows, int currentId)
{
    bool const countChanged = rows.size() != mRows.size();
    mRows = rows;
    mCurrentId = currentId;
    // The painter announces its layer at every pass while a stroke goes on;
    // rebuilding an unchanged list each time kept this thread busy.
    if (Shows(rows, currentId))
        return;
    mFilling = true;
    mpList->clear();
    for (Row const& row : rows) {
        auto* const item = new QListWidgetItem(row.mName, mpList);
        item->setData(LAYER_ID_ROLE, row.mId);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(row.mVisible ? Qt::Checked : Qt::Unchecked);
        if (row.mId == currentId)
            mpList->setCurrentItem(item);
    }
    mFilling = false;
    if (countChanged)
        emit LayersCountChanged();
}

void PanelLayers::LayerChanged(int)
{
    Refresh();
}

void PanelLayers::SelectCurrentLayer()
{
    // Called from the painter thread as well; the list belongs to this one.
    QPointer<PanelLayers> self(this);
    exec_in_thread(thread(), [self] {
        if (self)
            self->Refresh();
    }, true, "");
}

void PanelLayers::ChangeCurrentLayerVisibility()
{
    if (!mpPainter)
        return;
    // Decided on the painter thread, where the layer is.
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter] {
        LayerManager* const layers = painter->GetLayerManager();
        Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
        if (!layer)
            return;
        // The manager's next update sees the change and redraws, keeping
        // what it learned of the unchanged pixels.
        layer->SetVisible(!layer->IsVisible());
        painter->SetIsSaved(false);
    }, "");
}

void PanelLayers::CreateNewLayer(LayerType::Enum type)
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, type] {
        LayerManager* const layers = painter->GetLayerManager();
        if (!layers)
            return;
        try {
            Layer* const layer = layers->CreateNewLayer(type, ColorA8(0, 0, 0, 0));
            layers->AddLayer(layer, std::max(0, layers->GetCurrentLayerIndex()));
            layers->SelectLayer(layer->GetId(), true);
            painter->SetIsSaved(false);
        } catch (std::exception const& e) {
            show_exception_error(e, PanelLayers::tr("Unable to create a new layer."));
        }
    }, "");
}

void PanelLayers::OnItemChanged(QListWidgetItem* item)
{
    if (mFilling || !item)
        return;
    SetLayerVisible(item->data(LAYER_ID_ROLE).toInt(), item->checkState() == Qt::Checked);
}

void PanelLayers::OnCurrentRowChanged(int row)
{
    if (mFilling || row < 0 || row >= int(mRows.size()))
        return;
    SelectLayer(mRows[row].mId);
}

void PanelLayers::SelectLayer(int layerId)
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, layerId] {
        LayerManager* const layers = painter->GetLayerManager();
        if (layers && layers->HasLayer(layerId))
            layers->SelectLayer(layerId, true);
    }, "");
}

void PanelLayers::SetLayerVisible(int layerId, bool visible)
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, layerId, visible] {
        LayerManager* const layers = painter->GetLayerManager();
        Layer* const layer = layers ? layers->GetLayer(layerId) : nullptr;
        if (!layer || layer->IsVisible() == visible)
            return;
        layer->SetVisible(visible);
        painter->SetIsSaved(false);
    }, "");
}
