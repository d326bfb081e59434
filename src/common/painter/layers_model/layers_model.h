#pragma once

#include "common/painter/layer_stack_reset.h"
#include "common/painter/layers/layer.h"

#include <QAbstractTableModel>
#include <QMimeData>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <vector>

class Actions;
class Layer;
class LayerBitmap;
class LayerManager;
class PainterQtInterface;

// The painter's layer stack as a table: one row per layer, row 0 the top
// layer, five columns (visibility, thumbnail, name, lock, opacity), every
// cell read live from the layer manager. It also holds the operations that
// change the stack (layers_model_operations.cpp); their row notifications
// run with the GUI thread parked when they come from another thread.
class LayersModel : public QAbstractTableModel, public LayerStackReset
{
    Q_OBJECT

public:
    struct RemoveLayerReason
    {
        enum Enum
        {
            // Whatever the lock.
            MERGE = 0,
            // Nothing when any listed layer is locked.
            USER_DELETE = 1,
        };
    };

    static constexpr int kColumns = 5;
    static char const* const kRowListMimeType;

    LayersModel(PainterQtInterface* painter, QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

    // The rows of a row-list payload that are layers of this stack, sorted,
    // each once: a payload may come from anywhere.
    std::vector<int> ReadRowList(QMimeData const* data) const;
    // The positions that are layers of this stack, sorted, each once.
    std::vector<int> ValidPositions(std::vector<int> positions) const;

    void ArtworkInitializationFinished();
    void SetupNewLayer(Layer* layer);
    void SetupLayerParameters(Layer* layer);

    // The stack operations.
    LayerBitmap* CreateNewLayer(LayerType::Enum type, int pos, bool createUndo);
    void CopyLayerToLayersModel(Layer* layer, int pos);
    void RemoveLayerAtPos(int pos);
    std::vector<int> RemoveLayersAtPos(std::vector<int> positions, RemoveLayerReason::Enum reason);
    Layer* DuplicateLayerAtPos(int pos);
    void DuplicateLayersAtPos(std::vector<int> positions);
    LayerBitmap* CollapseLayers(std::vector<int> positions);
    // The layer taken out is the caller's from then on (the conversion
    // action's).
    LayerBitmap* ConvertLayersToBitmapLayers(int pos);
    // The panel's conversion of the editable layers among the rows: one
    // action, which owns the layers taken out; with recording off it is not
    // kept, and they end with it. False when no row held one.
    bool ConvertEditableLayersToBitmapLayers(std::vector<int> const& rows);
    void MoveRow(std::vector<int> const& rows, int target, bool createUndo);
    void ResetWrapper(std::function<void()> const& step) override;
    void Clear();

    // The name of a copy of a layer named name: "<base> copy (n)" with the
    // first n from 1 that no layer of the stack uses.
    QString CopyName(QString const& name) const;

    LayerManager* GetLayerManager() const { return mpLayerManager; }
    Actions* GetActions() const { return mpActions; }

public slots:
    void CreateProgressBar(int i, int iMax, int id, bool quality);

private:
    void RunWithGuiPaused(std::function<void()> const& step);
    void RefreshLayerCells(int layerId, int firstColumn, int lastColumn);
    QVariant ThumbnailCell(Layer* layer) const;

    PainterQtInterface* mpPainter;
    LayerManager* mpLayerManager;
    Actions* mpActions;
    int mProgressI;
    int mProgressIMax;
    int mProgressLayerId;
    bool mProgressQuality;
    // The progress strip, made at its first use and redrawn for every request.
    mutable QPixmap mProgressStrip;
};
