#include "common/qt/layers/panel_layers.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cmath>

#include "common/core/color_qt.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/layers_model/layers_selection_model.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/layers/panel_layers_icons.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "common/qt/toolkit/keyboard_action.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/toolkit/widget_setup.h"
#include "fluid/fluid_interface.h"
#include "parameters/exec_in_thread.h"

namespace {

// Combo order: the modes in six groups, a separator after each group's last.
struct BlendEntry
{
    ColorMixMode::Enum mode;
    bool separatorAfter;
};

BlendEntry const kBlendOrder[] = {
    {ColorMixMode::NORMAL, true},
    {ColorMixMode::DARKEN, false},
    {ColorMixMode::MULTIPLY, false},
    {ColorMixMode::COLOR_BURN, false},
    {ColorMixMode::LINEAR_BURN, true},
    {ColorMixMode::LIGHTEN, false},
    {ColorMixMode::SCREEN, false},
    {ColorMixMode::COLOR_DODGE, false},
    {ColorMixMode::ADDITIVE, true},
    {ColorMixMode::OVERLAY, false},
    {ColorMixMode::SOFT_LIGHT, false},
    {ColorMixMode::HARD_LIGHT, false},
    {ColorMixMode::VIVID_LIGHT, false},
    {ColorMixMode::LINEAR_LIGHT, false},
    {ColorMixMode::PIN_LIGHT, false},
    {ColorMixMode::HARD_MIX, true},
    {ColorMixMode::DIFFERENCE, false},
    {ColorMixMode::EXCLUSION, false},
    {ColorMixMode::SUBTRACTIVE, true},
    {ColorMixMode::HUE, false},
    {ColorMixMode::SATURATION, false},
    {ColorMixMode::COLOR, false},
    {ColorMixMode::LUMINOSITY, false},
};

int scaled_dock_side(float factor)
{
    float const pixels = float(DpiManager::GetInstance().GetCurrentDpi()) * factor;
    return std::max(1, int(std::lround(pixels)));
}

} // namespace

QSize DockWidgetLayers::GetMinimumDockSize() const
{
    return QSize(scaled_dock_side(2.777778f), scaled_dock_side(5.555556f));
}

PanelLayers::PanelLayers(QWidget* parent)
    : QWidget(parent)
    , mpUi(new Ui_PanelLayers)
{
    register_panel_layers_icons();
    mpUi->setupUi(this);
    mpLayersView = mpUi->tableView;

    mpUi->comboboxBlending->blockSignals(true);
    mpUi->comboboxBlending->clear();
    for (BlendEntry const& entry : kBlendOrder) {
        AddBlendModeItem(entry.mode);
        if (entry.separatorAfter)
            mpUi->comboboxBlending->insertSeparator(mpUi->comboboxBlending->count());
    }
    mpUi->comboboxBlending->blockSignals(false);

    mpUi->buttonExportToPhotoshop->hide();
    mpUi->frameBgColor->hide();
    mpUi->buttonImportImage->hide();
    mpUi->buttonBlendToLayerBelow->hide();
    setMinimumHeight(150);
    mpUi->buttonNewEditable->hide();

    connect(mpUi->buttonDelete, &LayerDropButton::LayersDropped, this,
            [this](std::vector<int> rows) { DeleteLayers(rows); });
    // Whatever is dropped, the current layer is cleared.
    connect(mpUi->buttonClean, &LayerDropButton::LayersDropped, this, [this](std::vector<int>) { on_buttonClean_clicked(); });
    connect(mpUi->buttonDuplicate, &LayerDropButton::LayersDropped, this,
            [this](std::vector<int> rows) { DuplicateLayers(rows); });
    connect(mpUi->buttonCollapse, &LayerDropButton::LayersDropped, this,
            [this](std::vector<int> rows) { CollapseLayers(rows); });
    // Rows dropped on "Add Layer" are duplicated.
    connect(mpUi->buttonNew, &LayerDropButton::LayersDropped, this,
            [this](std::vector<int> rows) { DuplicateLayers(rows); });
}

PanelLayers::~PanelLayers()
{
    delete mpUi;
}

QSize PanelLayers::sizeHint() const
{
    return QSize(200, 300);
}

void PanelLayers::AddBlendModeItem(int mode)
{
    int const row = mpUi->comboboxBlending->count();
    mModeToComboRow[mode] = row;
    mComboRowToMode[row] = mode;
    mpUi->comboboxBlending->insertItem(row, QIcon(), ColorMixMode::ToUserInterfaceString(ColorMixMode::Enum(mode)));
}

int PanelLayers::ModeOfComboRow(int row) const
{
    auto const it = mComboRowToMode.find(row);
    return it == mComboRowToMode.end() ? -1 : it->second;
}

int PanelLayers::ComboRowOfMode(int mode) const
{
    auto const it = mModeToComboRow.find(mode);
    return it == mModeToComboRow.end() ? -1 : it->second;
}

void PanelLayers::SetPainter(PainterQtInterface* painter)
{
    if (mpPainter) {
        // The painter's objects may go before the panel does: nothing here
        // reaches them from now on.
        disconnect(mpPainter, nullptr, this, nullptr);
        mpLayersView->mpPainter = nullptr;
        mpLayersView->SetModel(nullptr);
        if (mpPainter->GetLayersModel() == mpLayersModel)
            mpPainter->SetLayersModel(nullptr);
        delete mpSelectionModel;
        delete mpLayersModel;
        mpSelectionModel = nullptr;
        mpLayersModel = nullptr;
    }
    mpPainter = painter;
    if (!painter)
        return;
    mpLayersModel = new LayersModel(painter, this);
    painter->SetLayersModel(mpLayersModel);
    mpLayersView->SetModel(mpLayersModel);
    mpSelectionModel = new LayersSelectionModel(mpLayersModel);
    mpSelectionModel->setParent(mpLayersModel);
    mpLayersView->setSelectionModel(mpSelectionModel);
    mpLayersView->mpPainter = painter;
    connect(painter, &PainterQtInterface::RepaintStarted, this, &PanelLayers::OnStrokeRepaintThreadStarted);
    connect(painter, &PainterQtInterface::RepaintFinished, this, &PanelLayers::OnStrokeRepaintThreadFinished);
    AddTitlebarAction();
}

void PanelLayers::AddTitlebarAction()
{
    auto* const dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr;
    if (!titlebar || !titlebar->GetMenu())
        return;
    QWidget* const host = window();
    for (QAction* action : host ? host->actions() : QList<QAction*>()) {
        if (action->property("id").toString() == QLatin1String("menuLayers_do_render_structure")) {
            if (!titlebar->GetMenu()->actions().contains(action))
                titlebar->GetMenu()->addAction(action);
            return;
        }
    }
}

void PanelLayers::PainterInitializationFinished()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    setup_slider_spinbox(mpUi->sliderOpacity, mpUi->spinboxOpacity, 0.0f, 100.0f, 100.0f, 1.0f);
    mpLayersView->PainterInitializationFinished();

    QPointer<PanelLayers> self(this);
    layers->AddCurrentIndexChangedCallback(thread(), [self](int position) {
        LayerManager* const manager = self && self->mpPainter ? self->mpPainter->GetLayerManager() : nullptr;
        // Shown, not chosen again: the painter may have moved on meanwhile.
        if (manager && position == manager->GetCurrentLayerIndex())
            self->mpLayersView->ShowLayers({manager->GetCurrentLayerId()});
    }, true);
    // The value is read where it changes: by the time a posted call ran, the
    // layer and its parameter could be gone.
    layers->AddCurrentLayerParameterChangedCallback(CALLBACKS_ANY_THREAD, [self](int layerId, Parameter* parameter) {
        if (!parameter)
            return;
        int const id = parameter->mId;
        double value = 0.0;
        if (auto* const flag = dynamic_cast<ParameterBool*>(parameter))
            value = flag->mValue ? 1.0 : 0.0;
        else if (auto* const choice = dynamic_cast<ParameterEnum*>(parameter))
            value = choice->mValue;
        else if (auto* const number = dynamic_cast<ParameterFloat*>(parameter))
            value = number->GetInputValue();
        else
            return;
        exec_in_gui_thread([self, layerId, id, value] {
            if (self)
                self->OnCurrentLayerParameterChanged(layerId, id, value);
        }, "");
    }, true);
    RegisterFluidListeners();

    connect(mpLayersView, &LayersView::SelectionChanged, this, &PanelLayers::OnSelectionChanged);
    connect(mpLayersModel, &QAbstractItemModel::rowsInserted, this, &PanelLayers::OnLayersCountChanged);
    connect(mpLayersModel, &QAbstractItemModel::rowsRemoved, this, &PanelLayers::OnLayersCountChanged);
    connect(mpLayersModel, &QAbstractItemModel::modelReset, this, &PanelLayers::OnLayersCountChanged);

    layers->AddBackgroundColorChangedCallback(thread(), [self](ColorA8 color) {
        if (self)
            self->mpUi->buttonBgColor->SetColor(QColor(color.r, color.g, color.b, color.a));
    }, true);
}

void PanelLayers::ArtworkInitializationFinished()
{
    if (mpLayersModel)
        mpLayersModel->ArtworkInitializationFinished();
}

void PanelLayers::OnCurrentLayerParameterChanged(int layerId, int parameterId, double value)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers || layerId != layers->GetCurrentLayerId())
        return;
    std::vector<int> const rows = mpLayersView->GetSelectedRows();
    if (rows.size() != 1 || layers->GetLayerIdAt(rows[0]) != layerId)
        return;
    switch (parameterId) {
    case LayerParameterIds::LOCKED:
        mpUi->buttonLock->setChecked(value != 0.0);
        break;
    case LayerParameterIds::BLENDING_MODE: {
        int const row = ComboRowOfMode(int(value));
        if (row >= 0)
            mpUi->comboboxBlending->setCurrentIndex(row);
        break;
    }
    case LayerParameterIds::OPACITY: {
        int const percent = int(std::lround(value));
        mpUi->sliderOpacity->setValue(percent);
        mpUi->spinboxOpacity->setValue(percent);
        break;
    }
    default:
        break;
    }
}

void PanelLayers::OnSelectionChanged()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    std::vector<int> const rows = mpLayersView->GetSelectedRows();
    if (!layers || rows.empty() || !mpPainter->IsArtworkInitialized())
        return;
    Layer* const layer = layers->GetLayerAt(rows[0]);
    mpUi->buttonLock->setChecked(layer ? layer->IsLocked() : true);
}

void PanelLayers::OnLayersCountChanged()
{
    for (QPushButton* button : {static_cast<QPushButton*>(mpUi->buttonNew), static_cast<QPushButton*>(mpUi->buttonDuplicate)}) {
        button->setEnabled(true);
        QPointer<QPushButton> later(button);
        QTimer::singleShot(100, button, [later] {
            if (later)
                later->update();
        });
    }
    emit LayersCountChanged();
}

void PanelLayers::SelectCurrentLayer()
{
    QPointer<PanelLayers> self(this);
    exec_in_gui_thread([self] {
        if (self)
            self->mpLayersView->SelectCurrentLayer(false);
    }, "");
}

void PanelLayers::UpdateShortcutTooltips()
{
    struct Tip
    {
        char const* id;
        QPushButton* button;
        char const* format;
    };
    Tip const tips[] = {
        {"show_wet", mpUi->buttonShowWet, QT_TRANSLATE_NOOP("PanelLayers", "Show Wet %1")},
        {"fast_dry", mpUi->buttonFastDry,
         QT_TRANSLATE_NOOP("PanelLayers", "Fast Dry %1 (water is removed, but layer remains wet)")},
        {"dry_layer", mpUi->buttonDryAll, QT_TRANSLATE_NOOP("PanelLayers", "Dry the Layer %1")},
        {"wet_layer", mpUi->buttonWetAll, QT_TRANSLATE_NOOP("PanelLayers", "Wet the Layer %1")},
        {"start_flow", mpUi->buttonPlaySimulation, QT_TRANSLATE_NOOP("PanelLayers", "Pause Diffusion %1")},
        {"menuLayers_clear_layer", mpUi->buttonClean, QT_TRANSLATE_NOOP("PanelLayers", "Clear Layer %1")},
    };
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    for (Tip const& tip : tips) {
        KeyboardActionManager::ActionPtr const action = manager.GetAction(QString::fromLatin1(tip.id));
        if (action)
            tip.button->setToolTip(QCoreApplication::translate("PanelLayers", tip.format).arg(action->GetShortcutHint()));
    }
}
