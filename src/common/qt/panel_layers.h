#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "common/painter/layers/layer.h"
#include "common/qt/toolkit/dock_widget.h"

class DialogPaperSelect;
class PainterQtInterface;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The dock of the layers panel.
class DockWidgetLayers : public DockWidget
{
    Q_OBJECT
public:
    using DockWidget::DockWidget;
};

// The content of the layers dock: the layer stack, top layer first, each
// row checked while its layer is visible; choosing a row makes its layer the
// current one, and a button adds a wet layer above the current one. Layer
// work runs on the painter thread; the list is refilled from what the
// painter thread reports back.
class PanelLayers : public QWidget
{
    Q_OBJECT
public:
    // One row of the list.
    struct Row
    {
        int mId;
        QString mName;
        bool mVisible;
    };

    explicit PanelLayers(QWidget* parent);

    void SetPainter(PainterQtInterface* painter) { mpPainter = painter; }
    void PainterInitializationFinished();
    void ArtworkInitializationFinished();
    void UpdateShortcutTooltips();
    // Shared with the new-artwork dialog; the panel only keeps it.
    void SetPaperDialog(DialogPaperSelect* dialog) { mpPaperDialog = dialog; }

    // A new layer of the type above the current one, made current. Reports
    // its own failures.
    void CreateNewLayer(LayerType::Enum type);

    QListWidget* GetList() const { return mpList; }
    QPushButton* GetAddButton() const { return mpAddButton; }
    // The rows as last reported by the painter thread, top first.
    std::vector<Row> const& GetRows() const { return mRows; }
    int GetCurrentLayerId() const { return mCurrentId; }

signals:
    void LayersCountChanged();
    void ImportPicture();

public slots:
    void LayerChanged(int layerId);
    void SelectCurrentLayer();
    void ChangeCurrentLayerVisibility();
    // Asks the painter thread for the layers and refills the list.
    void Refresh();

private:
    void Fill(std::vector<Row> const& rows, int currentId);
    // Whether the list already shows these rows, checks and current row.
    bool Shows(std::vector<Row> const& rows, int currentId) const;
    void OnItemChanged(QListWidgetItem* item);
    void OnCurrentRowChanged(int row);
    void SelectLayer(int layerId);
    void SetLayerVisible(int layerId, bool visible);

    PainterQtInterface* mpPainter = nullptr;
    DialogPaperSelect* mpPaperDialog = nullptr;
    QListWidget* mpList;
    QPushButton* mpAddButton;
    std::vector<Row> mRows;
    int mCurrentId = -1;
    // Set while the list is refilled, so its own signals change nothing.
    bool mFilling = false;
};
