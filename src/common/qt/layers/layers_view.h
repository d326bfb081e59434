#pragma once

#include <QPoint>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "common/core/dpi_manager.h"

class Layer;
class LayerManager;
class LayersModel;
class PainterInterface;
class QDrag;
class StyleNoFocusRect;

// The table of the layers panel: one row per layer (eye, thumbnail, name,
// lock, opacity). Its selection and the layer manager's current layer are
// kept in step; a click on the eye or the lock column toggles it (Alt on the
// eye shows one layer alone, and again brings the others back), a drag down
// either column applies the pressed row's new state to every row passed; rows
// are reordered by dragging them, with an undo step. Sizes follow the
// interface scale. GUI thread; the selection requests may come from any
// thread and are carried out on the GUI thread.
class LayersView : public QTableView
{
    Q_OBJECT

public:
    explicit LayersView(QWidget* parent = nullptr);
    ~LayersView() override;

    void SetModel(LayersModel* model);
    void PainterInitializationFinished();

    // Makes the rows the selection, the current layer one of them.
    void selectRows(std::vector<int> rows);
    // Shows the layers with these ids as the selection, wherever they stand
    // when the GUI thread gets to it; the current layer is left as it is.
    // For choices the painter made: their rows may have moved since.
    void ShowLayers(std::vector<int> ids);
    // Ascending, each once.
    std::vector<int> GetSelectedRows() const;
    bool IsRowSelected(int row) const;
    // The row boundary a drop at viewport height y goes to, -1 for none.
    int DropRowAt(int y) const;
    // The picture of the dragged cells, rect their united rectangle in the
    // viewport.
    QPixmap RenderDragPixmap(QModelIndexList const& indexes, QRect* rect, double opacity) const;

    LayersModel* GetLayersModel() const { return mpLayersModel; }
    int GetDropRow() const { return mDropRow; }
    bool IsSoloActive() const { return mSoloActive; }

    int mDragRow = 0;
    LayersModel* mpLayersModel = nullptr;
    int mDropRow = -1;
    QPoint mPressPos;
    QDrag* mpDrag = nullptr;
    PainterInterface* mpPainter = nullptr;

public slots:
    void SelectCurrentLayer(bool keep);
    void SelectCurrentLayer();
    void SelectLayerByPos(int pos, bool keep);
    void SelectLayerByPos(int pos);
    void SelectPreviousLayer();
    void SelectNextLayer();
    void MoveUpSelectedLayers();
    void MoveDownSelectedLayers();

protected slots:
    void UpdateScrollBars();
    void OnDpiChanged();

signals:
    void SelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void selectionChanged(QItemSelection const& selected, QItemSelection const& deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    LayerManager* Manager() const;
    // On the GUI thread, while the view lives and something is selected.
    void WithSelectedRows(std::function<void(LayersView&, std::vector<int> const&)> work);
    // Sets the current layer to the one at the row.
    void MakeCurrent(int row);
    // The selection alone, on the GUI thread.
    void ShowRows(std::vector<int> rows);
    void PressEyeAlone(Layer* layer);
    void PressEye(QModelIndex const& index);
    void PressLock(QModelIndex const& index);
    // Drag along the eye or lock column: the state of the pressed row.
    void DragAlong(QModelIndex const& pressed, QPoint const& at, int column, std::vector<bool> const& atPress);

    std::unique_ptr<StyleNoFocusRect> mpNoFocusRectStyle;
    std::vector<bool> mVisibleAtPress;
    std::vector<bool> mLockedAtPress;
    bool mSoloActive = false;
    int mSoloLayerId = -1;
    std::vector<int> mVisibleBeforeSolo;
    DpiManager::Listener mDpiListener;
    // Set while the view shows a choice already made: it is not written back.
    bool mShowingChoice = false;
};
