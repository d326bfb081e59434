#pragma once

#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

#include "common/painter/layers/layer.h"
#include "common/qt/toolkit/dock_widget.h"

class DialogPaperSelect;
class FluidEngine;
class Parameter;
class LayersModel;
class LayersSelectionModel;
class LayersView;
class PainterQtInterface;
class Ui_PanelLayers;

// The dock of the layers panel; it floats at 200 x 400 at the least.
class DockWidgetLayers : public DockWidget
{
    Q_OBJECT
public:
    using DockWidget::DockWidget;

    QSize GetMinimumDockSize() const override;
};

// The content of the layers dock: the layer table over the painter's stack,
// the current layer's blend mode, opacity and lock, the layer buttons (add,
// duplicate, merge, remove, clear), and the wet layer, paper and background
// controls. It makes the layers model and hands it to the painter. Stack
// changes run on the painter thread through the model; lock, visibility,
// blend mode and opacity are set on the layers' parameters from here, the
// last two as undo steps. GUI thread; the slots that say so may be called
// from any thread.
class PanelLayers : public QWidget
{
    Q_OBJECT
public:
    explicit PanelLayers(QWidget* parent);
    ~PanelLayers() override;

    QSize sizeHint() const override;

    // Makes the model over the painter's stack; null unbinds the panel.
    void SetPainter(PainterQtInterface* painter);
    void PainterInitializationFinished();
    void ArtworkInitializationFinished();
    void UpdateShortcutTooltips();
    // Any thread.
    void UpdatePaperButton();
    void SetPaperDialog(DialogPaperSelect* dialog) { mpDialogPaperSelect = dialog; }

    // A new layer of the type above the current one, made current, as one
    // undo step. Reports its own failures.
    void CreateNewLayer(LayerType::Enum type);
    // The rows that are layers, sorted, each once; rows dropped on a button
    // may come from anywhere.
    void DuplicateLayers(std::vector<int> const& rows);
    void CollapseLayers(std::vector<int> rows);
    void DeleteLayers(std::vector<int> rows);

    Ui_PanelLayers* GetUi() const { return mpUi; }
    LayersView* GetLayersView() const { return mpLayersView; }
    LayersModel* GetLayersModel() const { return mpLayersModel; }
    // The blend mode of a row of the blend combo, -1 for none (a separator).
    int ModeOfComboRow(int row) const;
    int ComboRowOfMode(int mode) const;

    DialogPaperSelect* mpDialogPaperSelect = nullptr;

signals:
    void LayersCountChanged();
    void ImportPicture();
    void ExportLayerToPhotoshop();

public slots:
    void LayerChanged(int layerId);
    // Any thread.
    void SelectCurrentLayer();
    void DuplicateLayer();
    void CollapseLayer();
    void DeleteLayer();
    // Any thread.
    void ConvertLayerToBitmap();
    // Any thread.
    void CreateProgressBar(int value, int maximum, int layerId, bool quality);
    void ChangeCurrentLayerVisibility();
    void OnLayersCountChanged();
    void OnSelectionChanged();
    // For the Layer menu: a layer of the LayerType value.
    void CreateNewLayer(int type);

private slots:
    void on_buttonNew_clicked();
    void on_buttonNewEditable_clicked();
    void on_buttonDuplicate_clicked();
    void DuplicateSelectedLayer();
    void on_buttonCollapse_clicked();
    void CollapseSelectedLayers();
    void on_buttonDelete_clicked();
    void DeleteSelectedLayers();
    void on_comboboxBlending_currentIndexChanged(int row);
    void on_spinboxOpacity_valueChanged(int value);
    void OnStrokeRepaintThreadStarted();
    void OnStrokeRepaintThreadFinished(bool, bool, bool);
    void on_buttonClean_clicked();
    void on_buttonImportImage_clicked();
    void on_buttonBlendToLayerBelow_clicked();
    void on_buttonExportToPhotoshop_clicked();
    void on_buttonBgColor_clicked();
    void on_checkboxBgColor_toggled(bool checked);
    void on_buttonBgLayer_clicked();
    void on_checkboxBgLayer_clicked();
    void on_buttonShowWet_clicked();
    void on_buttonWetAll_clicked();
    void on_buttonDryAll_clicked();
    void on_buttonFastDry_clicked();
    void on_buttonLock_clicked();
    void on_buttonPlaySimulation_toggled(bool checked);

private:
    void AddBlendModeItem(int mode);
    void AddTitlebarAction();
    // The value as a number: a flag 0 or 1, a mode, an opacity in percent.
    void OnCurrentLayerParameterChanged(int layerId, int parameterId, double value);
    void RegisterFluidListeners();
    // Sets the parameter of every selected bitmap layer through set, each
    // change an undo step of one group.
    void ChangeSelectedLayers(LayerParameterIds::Enum id, std::function<void(Parameter*)> const& set);
    // The wet layer's operation when the current layer may be painted on.
    void RunOnWetLayer(std::function<void(FluidEngine*)> const& operation);

    Ui_PanelLayers* mpUi;
    LayersModel* mpLayersModel = nullptr;
    LayersView* mpLayersView;
    PainterQtInterface* mpPainter = nullptr;
    LayersSelectionModel* mpSelectionModel = nullptr;
    std::unordered_map<int, int> mModeToComboRow;
    std::unordered_map<int, int> mComboRowToMode;
};
