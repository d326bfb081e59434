// The operations of LayersModel that change the layer stack.

#include "common/painter/layers_model/layers_model.h"

#include "common/core/messages.h"
#include "common/core/row_moves.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/action_change_layer_order.h"
#include "common/painter/layers_model/action_collapse_layer.h"
#include "common/painter/layers_model/action_convert_layer_to_bitmap.h"
#include "common/painter/layers_model/action_delete_layer.h"
#include "common/painter/layers_model/action_duplicate_layer.h"
#include "common/painter/layers_model/action_new_layer.h"
#include "common/painter/painter_qt_interface.h"
#include "parameters/scoped_guard.h"
#include "undo/actions.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

namespace {

ColorA8 const kTransparent(0, 0, 0, 0);

QString cannot_create_text()
{
    return LayersModel::tr("Unable to create a new layer.");
}

} // namespace

LayerBitmap* LayersModel::CreateNewLayer(LayerType::Enum type, int pos, bool createUndo)
{
    if (!mpLayerManager)
        return nullptr;
    pos = std::clamp(pos, 0, rowCount());
    Layer* const layer = mpLayerManager->CreateNewLayer(type, kTransparent);
    if (!layer)
        return nullptr;
    RunWithGuiPaused([&] {
        beginInsertRows(QModelIndex(), pos, pos);
        ScopedGuard const endRows([this] { endInsertRows(); });
        {
            Actions_CreateNewActions_ScopedGuard const off(mpActions);
            mpLayerManager->AddLayer(layer, pos);
            SetupNewLayer(layer);
        }
        if (createUndo && mpActions)
            mpActions->Add(std::make_unique<ActionNewLayer>(layer->GetId(), mpLayerManager, this));
    });
    mpLayerManager->SelectLayer(layer->GetId(), true);
    return dynamic_cast<LayerBitmap*>(layer);
}

void LayersModel::CopyLayerToLayersModel(Layer* layer, int pos)
{
    if (!mpPainter || !layer)
        return;
    mpPainter->Exec(
        [this, layer, pos] {
            if (!mpLayerManager)
                return;
            int const at = std::clamp(pos, 0, rowCount());
            RunWithGuiPaused([&] {
                beginInsertRows(QModelIndex(), at, at);
                ScopedGuard const endRows([this] { endInsertRows(); });
                Actions_CreateNewActions_ScopedGuard const off(mpActions);
                mpLayerManager->AddLayer(layer, at);
            });
            mpLayerManager->SelectLayerAt(at, true);
            mpLayerManager->UpdateCurrentLayer();
        },
        "");
}

void LayersModel::RemoveLayerAtPos(int pos)
{
    if (!mpPainter)
        return;
    mpPainter->Exec(
        [this, pos] {
            if (!mpLayerManager || mpLayerManager->GetLayersCount() <= 1 || pos < 0 || pos >= rowCount())
                return;
            RunWithGuiPaused([&] {
                beginRemoveRows(QModelIndex(), pos, pos);
                ScopedGuard const endRows([this] { endRemoveRows(); });
                mpLayerManager->RemoveLayerAt(pos);
                mpLayerManager->RequestFullRedraw();
            });
        },
        "");
}

std::vector<int> LayersModel::RemoveLayersAtPos(std::vector<int> positions, RemoveLayerReason::Enum reason)
{
    if (!mpLayerManager)
        return positions;
    positions = ValidPositions(positions);
    if (reason == RemoveLayerReason::USER_DELETE) {
        if (positions.empty())
            return positions;
        bool const locked = std::any_of(positions.begin(), positions.end(), [this](int p) {
            Layer* const layer = mpLayerManager->GetLayerAt(p);
            return layer && layer->IsLocked();
        });
        if (locked)
            return positions;
    }
    if (!positions.empty() && int(positions.size()) >= mpLayerManager->GetLayersCount())
        positions.pop_back();
    if (positions.empty())
        return positions;

    RunWithGuiPaused([&] {
        // The layers taken out belong to the deletion action; unrecorded, it
        // holds them only until they are out and then deletes them. Merged
        // layers belong to the merge's own action.
        std::unique_ptr<ActionDeleteLayer> unrecorded;
        if (reason != RemoveLayerReason::MERGE) {
            auto action = std::make_unique<ActionDeleteLayer>(positions, mpPainter, this);
            if (mpActions && mpActions->CanCreateNewActions())
                mpActions->Add(std::move(action));
            else
                unrecorded = std::move(action);
        }
        Actions_CreateNewActions_ScopedGuard const off(mpActions);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            RemoveLayerAtPos(positions[i]);
            for (std::size_t j = i + 1; j < positions.size(); ++j) {
                if (positions[j] > positions[i])
                    --positions[j];
            }
        }
        unrecorded.reset();
    });
    return positions;
}

QString LayersModel::CopyName(QString const& name) const
{
    QString base = name;
    static QRegularExpression const numbered(QStringLiteral("(.*) copy \\(\\d+\\)$"));
    QRegularExpressionMatch const match = numbered.match(name);
    if (match.hasMatch())
        base = match.captured(1).trimmed();

    std::set<unsigned> used;
    if (!base.isEmpty() && mpLayerManager) {
        QRegularExpression const copies(QRegularExpression::escape(base) + QStringLiteral(" copy \\((\\d+)\\)"));
        for (int p = 0; p < mpLayerManager->GetLayersCount(); ++p) {
            Layer* const layer = mpLayerManager->GetLayerAt(p);
            if (!layer)
                continue;
            QRegularExpressionMatch const m = copies.match(QString::fromStdString(layer->GetName()));
            bool ok = false;
            unsigned const n = m.hasMatch() ? m.captured(1).toUInt(&ok) : 0;
            if (ok)
                used.insert(n);
        }
    }
    unsigned n = 1;
    while (n <= 999 && used.count(n))
        ++n;
    return QStringLiteral("%1 copy (%2)").arg(base).arg(n);
}

Layer* LayersModel::DuplicateLayerAtPos(int pos)
{
    if (!mpLayerManager)
        return nullptr;
    Layer* const source = mpLayerManager->GetLayerAt(pos);
    if (!source)
        return nullptr;
    std::unique_ptr<Layer> copy;
    try {
        copy.reset(mpLayerManager->CreateNewLayer(source->GetType(), kTransparent));
        if (!copy)
            return nullptr;
        // Every layer class copies its own parameters and pixels (a Corona
        // layer too), so a copy is never an empty layer under the source's name.
        copy->CopyFrom(source);
        // A Corona layer's picture is made from its fields: a copy without
        // them would be redrawn as another picture.
        auto* const coronaCopy = dynamic_cast<LayerCorona*>(copy.get());
        auto* const coronaSource = dynamic_cast<LayerCorona*>(source);
        if (coronaCopy && coronaSource)
            coronaCopy->CopyFieldsFrom(*coronaSource);
        copy->SetReferential(false);
        copy->SetLocked(false);
        QString const name = CopyName(QString::fromStdString(source->GetName()));
        Layer* const added = copy.get();
        RunWithGuiPaused([&] {
            beginInsertRows(QModelIndex(), pos, pos);
            ScopedGuard const endRows([this] { endInsertRows(); });
            {
                Actions_CreateNewActions_ScopedGuard const off(mpActions);
                mpLayerManager->AddLayer(added, pos);
                copy.release();
                SetupNewLayer(added);
            }
            added->SetName(name.toUtf8().toStdString());
        });
        return added;
    } catch (std::exception const& e) {
        if (copy && mpLayerManager->GetLayer(copy->GetId()) == copy.get())
            copy.release();
        show_exception_error(cannot_create_text(), e);
        return nullptr;
    }
}

void LayersModel::DuplicateLayersAtPos(std::vector<int> positions)
{
    if (!mpPainter)
        return;
    mpPainter->Exec(
        [this, positions]() mutable {
            positions = ValidPositions(positions);
            if (positions.empty())
                return;
            RunWithGuiPaused([&] {
                std::vector<int> created;
                for (std::size_t i = 0; i < positions.size(); ++i) {
                    Layer* const copy = DuplicateLayerAtPos(positions[i]);
                    if (!copy)
                        continue;
                    int const c = mpLayerManager->GetLayerPosition(copy->GetId());
                    created.push_back(c);
                    for (std::size_t j = i + 1; j < positions.size(); ++j) {
                        if (positions[j] >= c)
                            ++positions[j];
                    }
                }
                if (mpActions)
                    mpActions->Add(std::make_unique<ActionDuplicateLayer>(created, mpPainter, this));
            });
        },
        "");
}

LayerBitmap* LayersModel::CollapseLayers(std::vector<int> positions)
{
    if (!mpLayerManager)
        return nullptr;
    positions = ValidPositions(positions);
    if (positions.size() < 2)
        return nullptr;

    QString name = QStringLiteral("Merged Layer");
    bool fluid = false;
    bool named = false;
    for (int p : positions) {
        Layer* const layer = mpLayerManager->GetLayerAt(p);
        if (!named && dynamic_cast<LayerBitmap*>(layer)) {
            name = QString::fromStdString(layer->GetName());
            named = true;
        }
        if (layer && layer->GetType() == LayerType::FLUID)
            fluid = true;
    }

    std::unique_ptr<Layer> merged;
    try {
        merged.reset(mpLayerManager->CreateNewLayer(fluid ? LayerType::FLUID : LayerType::BITMAP, kTransparent));
        if (!merged)
            return nullptr;
        mpLayerManager->MergeLayers(positions, merged.get());
    } catch (std::exception const& e) {
        show_exception_error(cannot_create_text(), e);
        return nullptr;
    }

    int const target = positions.front();
    Layer* const layer = merged.release();
    RunWithGuiPaused([&] {
        beginInsertRows(QModelIndex(), target, target);
        ScopedGuard const endRows([this] { endInsertRows(); });
        {
            Actions_CreateNewActions_ScopedGuard const off(mpActions);
            mpLayerManager->AddLayer(layer, target);
            for (int& p : positions)
                ++p;
            SetupNewLayer(layer);
        }
        layer->SetName(name.toUtf8().toStdString());
    });
    mpLayerManager->SelectLayer(layer->GetId(), true);
    // The merged layers belong to the merge action; unrecorded, it holds
    // them only until they are out.
    auto action = std::make_unique<ActionCollapseLayer>(positions, target, mpPainter, this);
    std::unique_ptr<ActionCollapseLayer> unrecorded;
    if (mpActions && mpActions->CanCreateNewActions())
        mpActions->Add(std::move(action));
    else
        unrecorded = std::move(action);
    {
        Actions_CreateNewActions_ScopedGuard const off(mpActions);
        RemoveLayersAtPos(positions, RemoveLayerReason::MERGE);
    }
    if (unrecorded)
        RunWithGuiPaused([&] { unrecorded.reset(); });
    return dynamic_cast<LayerBitmap*>(layer);
}

LayerBitmap* LayersModel::ConvertLayersToBitmapLayers(int pos)
{
    if (!mpLayerManager)
        return nullptr;
    auto* const source = dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayerAt(pos));
    if (!source)
        return nullptr;
    std::string const name = source->GetName();
    std::unique_ptr<Layer> made;
    LayerBitmap* layer = nullptr;
    try {
        made.reset(mpLayerManager->CreateNewLayer(LayerType::BITMAP, kTransparent));
        layer = dynamic_cast<LayerBitmap*>(made.get());
        if (!layer)
            return nullptr;
        layer->mpImage->CopyFrom(*source->mpImage);
        layer->mpImage->Update(BoundingBox<int>(0, 0, layer->mpImage->mWidth - 1, layer->mpImage->mHeight - 1));
    } catch (std::exception const& e) {
        show_exception_error(cannot_create_text(), e);
        return nullptr;
    }
    made.release();
    RunWithGuiPaused([&] {
        beginInsertRows(QModelIndex(), 0, 0);
        ScopedGuard const endRows([this] { endInsertRows(); });
        {
            Actions_CreateNewActions_ScopedGuard const off(mpActions);
            mpLayerManager->AddLayer(layer, 0);
            SetupNewLayer(layer);
        }
        layer->SetName(name);
    });
    {
        Actions_CreateNewActions_ScopedGuard const off(mpActions);
        RemoveLayerAtPos(pos + 1);
        if (pos != 0)
            MoveRow({0}, pos + 1, false);
    }
    mpLayerManager->SelectLayer(layer->GetId(), true);
    return layer;
}

bool LayersModel::ConvertEditableLayersToBitmapLayers(std::vector<int> const& rows)
{
    if (!mpLayerManager)
        return false;
    std::vector<int> editable;
    for (int row : rows) {
        Layer* const layer = mpLayerManager->GetLayerAt(row);
        if (layer && layer->GetType() == LayerType::EDITABLE)
            editable.push_back(row);
    }
    if (editable.empty())
        return false;
    // The action owns the layers taken out; unrecorded, it holds them only
    // until they are out.
    auto action = std::make_unique<ActionConvertLayerToBitmap>(editable, mpLayerManager, this, mpPainter);
    std::unique_ptr<ActionConvertLayerToBitmap> unrecorded;
    if (mpActions && mpActions->CanCreateNewActions())
        mpActions->Add(std::move(action));
    else
        unrecorded = std::move(action);
    for (int row : editable)
        ConvertLayersToBitmapLayers(row);
    if (unrecorded)
        RunWithGuiPaused([&] { unrecorded.reset(); });
    return true;
}

void LayersModel::MoveRow(std::vector<int> const& rows, int target, bool createUndo)
{
    if (!mpLayerManager)
        return;
    RunWithGuiPaused([&] {
        std::vector<int> const sorted = ValidPositions(rows);
        int const to = std::clamp(target, 0, rowCount());
        std::unique_ptr<ActionChangeLayerOrder> action;
        if (createUndo)
            action = std::make_unique<ActionChangeLayerOrder>(sorted, to, mpLayerManager, this);
        for (RowMove const& move : row_moves(sorted, to)) {
            int const source = std::get<0>(move);
            int const destination = std::get<1>(move);
            if (destination == source || destination == source + 1)
                continue;
            beginMoveRows(QModelIndex(), source, source, QModelIndex(), destination);
            ScopedGuard const endRows([this] { endMoveRows(); });
            mpLayerManager->MoveLayer(source, destination);
        }
        if (action && mpActions) {
            action->Finish();
            mpActions->Add(std::move(action));
        }
    });
}

void LayersModel::ResetWrapper(std::function<void()> const& step)
{
    RunWithGuiPaused([&] {
        beginResetModel();
        ScopedGuard const endReset([this] { endResetModel(); });
        step();
    });
}

void LayersModel::Clear()
{
    if (!mpLayerManager)
        return;
    RunWithGuiPaused([&] {
        int const count = rowCount();
        if (count == 0)
            return;
        beginRemoveRows(QModelIndex(), 0, count - 1);
        ScopedGuard const endRows([this] { endRemoveRows(); });
        mpLayerManager->RemoveAllLayers();
    });
}
