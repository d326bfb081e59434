// The layer operations of the layers panel.

#include "common/qt/layers/panel_layers.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "common/core/messages.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/action_convert_layer_to_bitmap.h"
#include "common/painter/layers_model/action_layer_parameters_change.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/layers_model/layers_selection_model.h"
#include "common/painter/painter.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "parameters/exec_in_thread.h"
#include "undo/actions.h"
#include "undo/multi_action.h"

namespace {

// Ends a stroke in progress before the stack changes; painter thread.
void finish_drawing(PainterQtInterface* painter)
{
    if (auto* const full = dynamic_cast<Painter*>(painter))
        full->FinishDrawing();
}

} // namespace

void PanelLayers::on_buttonNew_clicked()
{
    CreateNewLayer(LayerType::FLUID);
}

void PanelLayers::on_buttonNewEditable_clicked()
{
    CreateNewLayer(LayerType::EDITABLE);
}

void PanelLayers::CreateNewLayer(int type)
{
    CreateNewLayer(LayerType::Enum(type));
}

void PanelLayers::CreateNewLayer(LayerType::Enum type)
{
    if (!mpPainter || !mpLayersModel)
        return;
    PainterQtInterface* const painter = mpPainter;
    LayersModel* const model = mpLayersModel;
    painter->Exec([painter, model, type] {
        finish_drawing(painter);
        LayerManager* const layers = painter->GetLayerManager();
        if (!layers)
            return;
        try {
            model->CreateNewLayer(type, std::max(0, layers->GetCurrentLayerIndex()), true);
            painter->SetIsSaved(false);
        } catch (std::exception const& e) {
            show_exception_error(QCoreApplication::translate("PanelLayers", "Unable to create a new layer."), e);
        }
    }, "");
}

void PanelLayers::on_buttonDuplicate_clicked()
{
    DuplicateLayers(mpLayersView->GetSelectedRows());
}

void PanelLayers::DuplicateLayer()
{
    on_buttonDuplicate_clicked();
}

void PanelLayers::DuplicateSelectedLayer()
{
    on_buttonDuplicate_clicked();
}

void PanelLayers::DuplicateLayers(std::vector<int> const& given)
{
    if (!mpPainter || !mpLayersModel)
        return;
    std::vector<int> const rows = mpLayersModel->ValidPositions(given);
    if (rows.empty())
        return;
    PainterQtInterface* const painter = mpPainter;
    LayersModel* const model = mpLayersModel;
    painter->Exec([painter, model, rows] {
        finish_drawing(painter);
        {
            Actions_CreateNewActions_ScopedGuard const off(painter->GetActions());
            painter->FlushDataToLayer();
        }
        LayerManager* const layers = painter->GetLayerManager();
        std::set<int> before;
        for (int p = 0; layers && p < layers->GetLayersCount(); ++p)
            before.insert(layers->GetLayerIdAt(p));
        model->DuplicateLayersAtPos(rows);
        // The copies are what the painter goes on with.
        std::vector<int> copies;
        for (int p = 0; layers && p < layers->GetLayersCount(); ++p) {
            if (!before.count(layers->GetLayerIdAt(p)))
                copies.push_back(p);
        }
        if (!copies.empty())
            layers->SetSelectedLayers(copies);
        painter->SetIsSaved(false);
    }, "");
}

void PanelLayers::on_buttonCollapse_clicked()
{
    CollapseLayers(mpLayersView->GetSelectedRows());
}

void PanelLayers::CollapseLayer()
{
    on_buttonCollapse_clicked();
}

void PanelLayers::CollapseSelectedLayers()
{
    on_buttonCollapse_clicked();
}

void PanelLayers::CollapseLayers(std::vector<int> rows)
{
    if (!mpPainter || !mpLayersModel)
        return;
    rows = mpLayersModel->ValidPositions(rows);
    if (rows.empty())
        return;
    // One layer merges with the one under it.
    if (rows.size() == 1 && rows[0] < mpLayersModel->rowCount() - 1)
        rows.push_back(rows[0] + 1);
    PainterQtInterface* const painter = mpPainter;
    LayersModel* const model = mpLayersModel;
    painter->Exec([painter, model, rows] {
        finish_drawing(painter);
        {
            Actions_CreateNewActions_ScopedGuard const off(painter->GetActions());
            painter->FlushDataToLayer();
        }
        if (rows.size() >= 2 && model->CollapseLayers(rows))
            painter->SetIsSaved(false);
    }, "");
}

void PanelLayers::on_buttonDelete_clicked()
{
    DeleteLayers(mpLayersView->GetSelectedRows());
}

void PanelLayers::DeleteLayer()
{
    on_buttonDelete_clicked();
}

void PanelLayers::DeleteSelectedLayers()
{
    on_buttonDelete_clicked();
}

void PanelLayers::DeleteLayers(std::vector<int> rows)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers || !mpLayersModel)
        return;
    rows = mpLayersModel->ValidPositions(rows);
    if (rows.empty())
        return;
    // One layer always stays.
    if (int(rows.size()) >= layers->GetLayersCount())
        rows.pop_back();
    if (rows.empty())
        return;
    PainterQtInterface* const painter = mpPainter;
    LayersModel* const model = mpLayersModel;
    painter->Exec([painter, model, rows] {
        finish_drawing(painter);
        model->RemoveLayersAtPos(rows, LayersModel::RemoveLayerReason::USER_DELETE);
        painter->SetIsSaved(false);
    }, "");
}

void PanelLayers::on_buttonClean_clicked()
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter] {
        if (auto* const full = dynamic_cast<Painter*>(painter))
            full->ClearCurrentLayer();
    }, "");
}

void PanelLayers::on_buttonLock_clicked()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    std::vector<int> const rows = mpLayersView->GetSelectedRows();
    if (!layers || !mpLayersModel || rows.empty())
        return;
    Layer* const first = layers->GetLayerAt(rows[0]);
    bool const locked = first ? !first->IsLocked() : false;
    for (int row : rows) {
        Layer* const layer = layers->GetLayerAt(row);
        if (!layer)
            continue;
        QModelIndex const cell = mpLayersModel->index(row, 3);
        emit mpLayersModel->dataChanged(cell, cell, {});
        layer->SetLocked(locked);
    }
}

void PanelLayers::ChangeCurrentLayerVisibility()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    for (int row : mpLayersView->GetSelectedRows()) {
        if (Layer* const layer = layers->GetLayerAt(row)) {
            layer->SetVisible(!layer->IsVisible());
            if (mpLayersModel) {
                QModelIndex const cell = mpLayersModel->index(row, 0);
                emit mpLayersModel->dataChanged(cell, cell, {});
            }
        }
    }
    mpPainter->SetIsSaved(false);
}

void PanelLayers::ChangeSelectedLayers(LayerParameterIds::Enum id, std::function<void(Parameter*)> const& set)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    auto group = std::make_unique<MultiAction>(ActionType::MULTIACTION);
    for (int row : mpLayersView->GetSelectedRows()) {
        int const layerId = layers->GetLayerIdAt(row);
        auto* const layer = dynamic_cast<LayerBitmap*>(layers->GetLayer(layerId));
        if (!layer)
            continue;
        auto action = std::make_unique<ActionLayerParametersChange>(layer->GetParameters(), mpPainter, layerId);
        set(layer->GetParameters().GetParameter(id));
        action->Finish(layer->GetParameters());
        group->AddAction(std::move(action));
        if (id == LayerParameterIds::OPACITY && mpLayersModel)
            mpLayersView->viewport()->update(mpLayersView->visualRect(mpLayersModel->index(row, 4)));
    }
    // A layer that already had the value records nothing; the others do.
    group->RemoveInvalidActions();
    if (Actions* const actions = mpPainter->GetActions()) {
        if (actions->Add(std::move(group)))
            mpPainter->SetIsSaved(false);
    }
}

void PanelLayers::on_comboboxBlending_currentIndexChanged(int row)
{
    if (!mpPainter)
        return;
    int const found = ModeOfComboRow(row);
    int const mode = found < 0 ? int(ColorMixMode::NORMAL) : found;
    ChangeSelectedLayers(LayerParameterIds::BLENDING_MODE, [mode](Parameter* parameter) {
        if (auto* const blend = dynamic_cast<ParameterEnum*>(parameter)) {
            blend->mValue = mode;
            blend->OnChange();
        }
    });
}

void PanelLayers::on_spinboxOpacity_valueChanged(int value)
{
    if (!mpPainter)
        return;
    ChangeSelectedLayers(LayerParameterIds::OPACITY, [value](Parameter* parameter) {
        if (auto* const opacity = dynamic_cast<ParameterFloat*>(parameter))
            opacity->SetInputValue(float(value));
    });
}

void PanelLayers::ConvertLayerToBitmap()
{
    QPointer<PanelLayers> self(this);
    exec_in_gui_thread([self] {
        if (!self || !self->mpPainter || !self->mpLayersModel)
            return;
        std::vector<int> const rows = self->mpLayersView->GetSelectedRows();
        if (rows.empty())
            return;
        PainterQtInterface* const painter = self->mpPainter;
        LayersModel* const model = self->mpLayersModel;
        painter->Exec([painter, model, rows] {
            if (model->ConvertEditableLayersToBitmapLayers(rows))
                painter->SetIsSaved(false);
        }, "");
    }, "");
}

void PanelLayers::on_buttonBlendToLayerBelow_clicked()
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter] {
        LayerManager* const layers = painter->GetLayerManager();
        if (!layers)
            return;
        int const c = layers->GetCurrentLayerIndex();
        int const b = c + 1;
        if (b < 0 || b > layers->GetLayersCount())
            return;
        auto* const source = dynamic_cast<LayerBitmap*>(layers->GetLayerAt(c));
        auto* const target = dynamic_cast<LayerBitmap*>(layers->GetLayerAt(b));
        if (!source || !target || !source->mpImage || !target->mpImage)
            return;
        Image* const image = target->mpImage;
        BoundingBox<int> const box(0, 0, image->mWidth - 1, image->mHeight - 1);
        image->Mix_BBox(source->mpImage, source->GetBlendingMode(), box);
        image->Update(box);
    }, "");
}

void PanelLayers::on_buttonImportImage_clicked()
{
    emit ImportPicture();
}

void PanelLayers::on_buttonExportToPhotoshop_clicked()
{
    emit ExportLayerToPhotoshop();
}

void PanelLayers::LayerChanged(int layerId)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers || !mpLayersModel || !layers->HasLayer(layerId))
        return;
    QModelIndex const cell = mpLayersModel->index(layers->GetLayerIndex(layerId), 1);
    mpLayersView->viewport()->update(mpLayersView->visualRect(cell));
}

void PanelLayers::CreateProgressBar(int value, int maximum, int layerId, bool quality)
{
    QPointer<PanelLayers> self(this);
    exec_in_gui_thread([self, value, maximum, layerId, quality] {
        if (!self || !self->mpPainter || !self->mpLayersModel)
            return;
        LayerManager* const layers = self->mpPainter->GetLayerManager();
        if (!layers || !layers->HasLayer(layerId))
            return;
        self->mpLayersModel->CreateProgressBar(value, maximum, layerId, quality);
        QModelIndex const cell = self->mpLayersModel->index(layers->GetLayerIndex(layerId), 1);
        self->mpLayersView->viewport()->update(self->mpLayersView->visualRect(cell));
    }, "");
}

void PanelLayers::OnStrokeRepaintThreadStarted()
{
    if (mpSelectionModel)
        mpSelectionModel->mBlocked = true;
}

void PanelLayers::OnStrokeRepaintThreadFinished(bool, bool, bool)
{
    if (mpSelectionModel)
        mpSelectionModel->mBlocked = false;
}
