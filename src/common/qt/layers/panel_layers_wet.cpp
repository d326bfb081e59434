// The wet layer, paper and background controls of the layers panel.

#include "common/qt/layers/panel_layers.h"

#include <QColorDialog>
#include <QPointer>

#include "common/core/color_qt.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "debug/debug_log.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_interface.h"
#include "parameters/exec_in_thread.h"

namespace {

Parameters<FluidParameterIds::Enum>* fluid_parameters(PainterQtInterface* painter)
{
    FluidInterface* const fluid = painter ? painter->GetFluid() : nullptr;
    return fluid ? fluid->GetFluidParameters() : nullptr;
}

template <class P, class V>
void set_and_tell(P* parameter, V const& value)
{
    parameter->mValue = value;
    parameter->OnChange();
}

// The paper as its button shows it, copied where the values are written.
struct PaperLook
{
    QString file;
    QColor color;
    float contrast;
    float lightness;
};

PaperLook read_paper_look(Parameters<FluidParameterIds::Enum>* fluid)
{
    float const m = fluid->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue;
    return {QString::fromStdString(fluid->GetString(FluidParameterIds::mPaperFilename)->mValue),
            color_to_qcolor(fluid->GetColor(FluidParameterIds::mPaperColor)->mValue),
            m * fluid->GetFloat(FluidParameterIds::renderPaperContrast)->mValue,
            m * fluid->GetFloat(FluidParameterIds::renderPaperLightness)->mValue};
}

void show_paper_look(QPointer<PanelLayers> const& panel, PaperLook const& look)
{
    exec_in_gui_thread([panel, look] {
        if (!panel)
            return;
        QPushButton* const button = panel->GetUi()->buttonBgLayer;
        QSize const size(button->width() - 4, button->height() - 4);
        // The file may come from an artwork: only the program's own papers open.
        button->setIcon(QIcon(DialogPaperSelect::CreatePaperPreview(resolve_paper_file(look.file), look.color, size,
                                                                  look.contrast, look.lightness)));
        button->setIconSize(size);
    }, "");
}

} // namespace

void PanelLayers::RegisterFluidListeners()
{
    Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(mpPainter);
    if (!fluid)
        return;
    QPointer<PanelLayers> self(this);
    PainterQtInterface* const painter = mpPainter;
    // Each listener reads the value where it changes and brings a copy to
    // the panel's thread: the widgets belong to it, and the parameter may be
    // gone by the time a posted call runs.
    auto flag_listener = [self](std::function<void(PanelLayers*, bool)> const& show) {
        return [self, show](Parameter* p) {
            bool const value = static_cast<ParameterBool*>(p)->mValue;
            exec_in_gui_thread([self, show, value] {
                if (self)
                    show(self, value);
            }, "");
        };
    };

    ParameterBool* const paperVisible = fluid->GetBool(FluidParameterIds::mPaperVisible);
    paperVisible->mOnChangeCallbacks.Add("", CALLBACKS_ANY_THREAD, flag_listener([](PanelLayers* panel, bool value) {
        panel->mpUi->checkboxBgLayer->setChecked(value);
    }), true, static_cast<Parameter*>(paperVisible));

    ParameterBool* const showWater = fluid->GetBool(FluidParameterIds::showWater);
    showWater->mOnChangeCallbacks.Add("", CALLBACKS_ANY_THREAD, flag_listener([painter](PanelLayers* panel, bool value) {
        panel->mpUi->buttonShowWet->setChecked(value);
        painter->Exec([painter, value] {
            LayerManager* const layers = painter->GetLayerManager();
            if (Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr)
                layer->mShowWater = value;
            FluidInterface* const fluid = painter->GetFluid();
            if (FluidEngine* const engine = fluid ? fluid->GetEngine() : nullptr)
                engine->UpdateAll();
        }, "");
    }), true, static_cast<Parameter*>(showWater));

    // Read on the thread that changed the paper (the painter's), while the
    // GUI thread would race its next change.
    auto const repaintPaper = [self, fluid](Parameter*) { show_paper_look(self, read_paper_look(fluid)); };
    Parameter* const file = fluid->GetString(FluidParameterIds::mPaperFilename);
    file->mOnChangeCallbacks.Add("", CALLBACKS_ANY_THREAD, repaintPaper, true, file);
    Parameter* const color = fluid->GetColor(FluidParameterIds::mPaperColor);
    color->mOnChangeCallbacks.Add("", CALLBACKS_ANY_THREAD, repaintPaper, true, color);

    // Changed from any thread; the button belongs to this one.
    ParameterBool* const paused = fluid->GetBool(FluidParameterIds::mPaused);
    paused->mOnChangeCallbacks.Add("", CALLBACKS_ANY_THREAD, flag_listener([](PanelLayers* panel, bool value) {
        panel->mpUi->buttonPlaySimulation->setChecked(value);
    }), true, static_cast<Parameter*>(paused));
}

void PanelLayers::on_buttonShowWet_clicked()
{
    if (Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(mpPainter))
        set_and_tell(fluid->GetBool(FluidParameterIds::showWater), mpUi->buttonShowWet->isChecked());
}

void PanelLayers::on_buttonPlaySimulation_toggled(bool checked)
{
    DBG_LINE(QString("checked: %1").arg(checked ? 1 : 0));
    if (Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(mpPainter))
        set_and_tell(fluid->GetBool(FluidParameterIds::mPaused), checked);
}

void PanelLayers::RunOnWetLayer(std::function<void(FluidEngine*)> const& operation)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    Layer* const layer = layers ? layers->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsLocked() || !layer->IsVisible())
        return;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, operation] {
        FluidInterface* const fluid = painter->GetFluid();
        if (FluidEngine* const engine = fluid ? fluid->GetEngine() : nullptr)
            operation(engine);
    }, "");
}

void PanelLayers::on_buttonWetAll_clicked()
{
    RunOnWetLayer([](FluidEngine* engine) { engine->WetAllCanvas(); });
}

void PanelLayers::on_buttonDryAll_clicked()
{
    RunOnWetLayer([](FluidEngine* engine) { engine->DryAllCanvas(); });
}

void PanelLayers::on_buttonFastDry_clicked()
{
    RunOnWetLayer([](FluidEngine* engine) { engine->DryFastAllCanvas(); });
}

void PanelLayers::on_checkboxBgLayer_clicked()
{
    if (Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(mpPainter))
        set_and_tell(fluid->GetBool(FluidParameterIds::mPaperVisible), mpUi->checkboxBgLayer->isChecked());
}

void PanelLayers::on_buttonBgLayer_clicked()
{
    Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(mpPainter);
    if (!mpDialogPaperSelect || !fluid)
        return;
    DialogPaperSelect* const dialog = mpDialogPaperSelect;
    dialog->SetTexturePath(QString::fromStdString(fluid->GetString(FluidParameterIds::mPaperFilename)->mValue));
    dialog->SelectColor(color_to_qcolor(fluid->GetColor(FluidParameterIds::mPaperColor)->mValue));
    dialog->SetTextureVisibility(fluid->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue);
    dialog->SetTextureScale(fluid->GetFloat(FluidParameterIds::mPaperScale)->mValue);
    if (dialog->exec() != QDialog::Accepted)
        return;
    std::string const file = dialog->GetSelectedTexturePath().toUtf8().toStdString();
    ColorA8 const color = qcolor_to_color(dialog->GetSelectedColor());
    float const strength = dialog->GetTextureVisibility();
    float const scale = dialog->GetTextureScale();
    mpUi->checkboxBgLayer->setChecked(true);
    // Read here: the painter thread must not touch the widget.
    bool const visible = mpUi->checkboxBgLayer->isChecked();
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, file, color, strength, scale, visible] {
        FluidInterface* const fluid = painter->GetFluid();
        Parameters<FluidParameterIds::Enum>* const params = fluid ? fluid->GetFluidParameters() : nullptr;
        if (!params)
            return;
        if (FluidEngine* const engine = fluid->GetEngine())
            engine->UpdateAll();
        // The paper is saved with the artwork: another one is a change to it.
        bool const changed = params->GetString(FluidParameterIds::mPaperFilename)->mValue != file
                             || !(params->GetColor(FluidParameterIds::mPaperColor)->mValue == color)
                             || params->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue != strength
                             || params->GetFloat(FluidParameterIds::mPaperScale)->mValue != scale
                             || params->GetBool(FluidParameterIds::mPaperVisible)->mValue != visible;
        if (changed)
            painter->SetIsSaved(false);
        set_and_tell(params->GetString(FluidParameterIds::mPaperFilename), file);
        set_and_tell(params->GetColor(FluidParameterIds::mPaperColor), color);
        params->GetFloat(FluidParameterIds::renderPaperMultiplier)->SetOutputValue(strength);
        params->GetFloat(FluidParameterIds::mPaperScale)->SetOutputValue(scale);
        set_and_tell(params->GetBool(FluidParameterIds::mPaperVisible), visible);
    }, "");
}

void PanelLayers::UpdatePaperButton()
{
    PainterQtInterface* const painter = mpPainter;
    if (!painter)
        return;
    // The paper's values are written on the painter thread: read there.
    QPointer<PanelLayers> self(this);
    painter->Exec([self, painter] {
        if (Parameters<FluidParameterIds::Enum>* const fluid = fluid_parameters(painter))
            show_paper_look(self, read_paper_look(fluid));
    }, "");
}

void PanelLayers::on_buttonBgColor_clicked()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    QColor const chosen = QColorDialog::getColor(mpUi->buttonBgColor->GetColor(), this, QString(),
                                                 QColorDialog::ColorDialogOptions());
    if (!chosen.isValid())
        return;
    ColorA8 color = qcolor_to_color(chosen);
    color.a = 255;
    layers->SetBackgroundColor(color);
    mpUi->checkboxBgColor->setChecked(true);
}

void PanelLayers::on_checkboxBgColor_toggled(bool checked)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    // Hidden, the background keeps its colour for the next time it shows.
    ColorA8 color = layers->GetBackgroundColor();
    color.a = checked ? 255 : 0;
    PainterQtInterface* const painter = mpPainter;
    painter->Exec([painter, color] {
        if (LayerManager* const manager = painter->GetLayerManager())
            manager->SetBackgroundColor(color);
    }, "");
}
