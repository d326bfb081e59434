// The brush frames of the tool options panel: one column of labelled rows
// per watercolour tool, bound to the brush's parameters.

#include "common/qt/tools/panel_controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "brushes/brush_aquarelle_blend.h"
#include "brushes/brush_aquarelle_blow.h"
#include "brushes/brush_aquarelle_dry.h"
#include "brushes/brush_aquarelle_eraser.h"
#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/colors/brush_presets_item_delegate.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"
#include "common/qt/tools/checkbox_on_press.h"
#include "common/qt/tools/ui_panel_controls.h"
#include "parameters/exec_in_thread.h"

namespace {

// The loading buttons and the LOADING_TYPE value each stands for.
struct LoadingButton
{
    char const* name;
    char const* icon;
    int value;
};
LoadingButton const kLoadingButtons[] = {
    {"buttonClean", ":/icons/final/hires/brush-loading-empty.png", 1},
    {"buttonPermanent", ":/icons/final/hires/brush-loading-full.png", 2},
    {"buttonDirty", ":/icons/final/hires/brush-loading-dirty.png", 3},
    {"buttonNormal", ":/icons/final/hires/brush-loading-normal.png", 4},
};

QVBoxLayout* new_section()
{
    auto* const section = new QVBoxLayout();
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    return section;
}

QHBoxLayout* new_row(int spacing)
{
    auto* const row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The paint media share one registry layout; each medium is a builder.
template <class Brush>
Brush* brush_of(BrushAquarelleHooks* hooks)
{
    return dynamic_cast<Brush*>(hooks);
}

} // namespace

#define VELLORA_PAINT_FRAME(Method, Getter)                                                                       \
    void PanelControls::Method()                                                                                  \
    {                                                                                                             \
        namespace Ids = BrushAquarellePaintParameterIds;                                                              \
        auto* const brush = brush_of<BrushAquarellePaintInterface>(mpPainter ? mpPainter->Getter() : nullptr);     \
        if (!brush)                                                                                               \
            return;                                                                                               \
        ParametersBundle bundle;                                                                                  \
        bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);                                                   \
        bundle.mpPressure = brush->mParameters.GetFloat(Ids::PRESSURE);                                           \
        bundle.mpLoading = brush->mParameters.GetFloat(Ids::OPACITY);                                             \
        bundle.mpWater = brush->mParameters.GetFloat(Ids::ADD_WATER);                                             \
        bundle.mpLoadingType = brush->mParameters.GetEnum(Ids::LOADING_TYPE);                                     \
        CreateBrushFrame(brush, bundle);                                                                          \
    }

VELLORA_PAINT_FRAME(InitFrameWatercolor, GetBrushAquarellePaintWatercolor)
VELLORA_PAINT_FRAME(InitFrameAcrylic, GetBrushAquarellePaintAcrylic)
VELLORA_PAINT_FRAME(InitFrameInk, GetBrushAquarellePaintInk)
VELLORA_PAINT_FRAME(InitFramePencil, GetBrushAquarellePaintPencil)
VELLORA_PAINT_FRAME(InitFramePastel, GetBrushAquarellePaintPastel)
VELLORA_PAINT_FRAME(InitFrameMarker, GetBrushAquarellePaintMarker)
VELLORA_PAINT_FRAME(InitFrameAirbrush, GetBrushAquarellePaintAirbrush)
#undef VELLORA_PAINT_FRAME

void PanelControls::InitFrameSmudge()
{
    namespace Ids = BrushAquarelleSmudgeParameterIds;
    auto* const brush = brush_of<BrushAquarelleSmudge>(mpPainter ? mpPainter->GetBrushAquarelleSmudge() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    bundle.mpPressure = brush->mParameters.GetFloat(Ids::PRESSURE);
    bundle.mpOption = brush->mParameters.GetBool(Ids::SMEAR_ONLY_WET);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::InitFrameEraser()
{
    namespace Ids = BrushAquarelleEraserParameterIds;
    auto* const brush = brush_of<BrushAquarelleEraser>(mpPainter ? mpPainter->GetBrushAquarelleEraser() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    bundle.mpPressure = brush->mParameters.GetFloat(Ids::PRESSURE);
    bundle.mpSoftness = brush->mParameters.GetFloat(Ids::OPACITY);
    bundle.mpOption = brush->mParameters.GetBool(Ids::KEEP_LAYER_WET);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::InitFrameBlend()
{
    namespace Ids = BrushAquarelleBlendParameterIds;
    auto* const brush = brush_of<BrushAquarelleBlend>(mpPainter ? mpPainter->GetBrushAquarelleBlend() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    bundle.mpPressure = brush->mParameters.GetFloat(Ids::PRESSURE);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::InitFrameBlow()
{
    namespace Ids = BrushAquarelleBlowParameterIds;
    auto* const brush = brush_of<BrushAquarelleBlow>(mpPainter ? mpPainter->GetBrushAquarelleBlow() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::InitFrameWet()
{
    namespace Ids = BrushAquarelleWetParameterIds;
    auto* const brush = brush_of<BrushAquarelleWet>(mpPainter ? mpPainter->GetBrushAquarelleWet() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    bundle.mpWater = brush->mParameters.GetFloat(Ids::ADD_WATER);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::InitFrameDry()
{
    namespace Ids = BrushAquarelleDryParameterIds;
    auto* const brush = brush_of<BrushAquarelleDry>(mpPainter ? mpPainter->GetBrushAquarelleDry() : nullptr);
    if (!brush)
        return;
    ParametersBundle bundle;
    bundle.mpSize = brush->mParameters.GetFloat(Ids::SIZE);
    bundle.mpAbsorbency = brush->mParameters.GetFloat(Ids::OPACITY);
    bundle.mpOption = brush->mParameters.GetBool(Ids::KEEP_LAYER_WET);
    CreateBrushFrame(brush, bundle);
}

void PanelControls::CreateBrushFrame(BrushAquarelle* brush, ParametersBundle const& bundle)
{
    ToolId::Enum const tool = brush->mToolId;
    auto* const frame = new QWidget(this);
    frame->setObjectName("FRAME_" + Tool(tool).GetIdName());
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* const layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QVBoxLayout* const a = new_section();
    layout->addLayout(a);
    a->addSpacing(8);
    AddParameterSlider(tr("Size"), "Size", bundle.mpSize, 1, a);
    if (tool == ToolId::AQUARELLE_DRY)
        AddParameterSlider(tr("Absorbency"), "Absorbency", bundle.mpAbsorbency, 1, a);
    else if (tool == ToolId::AQUARELLE_WET)
        AddParameterSlider(tr("Water"), "Water", bundle.mpWater, 1, a);
    else if (tool != ToolId::AQUARELLE_BLOW)
        AddParameterSlider(tr("Pressure"), "Pressure", bundle.mpPressure, 1, a);

    bool const loading = tool == ToolId::AQUARELLE_PAINT_WATERCOLOR || tool == ToolId::AQUARELLE_PAINT_ACRYLIC;
    if (loading || tool == ToolId::AQUARELLE_PAINT_INK || tool == ToolId::AQUARELLE_SMUDGE ||
        tool == ToolId::AQUARELLE_ERASER || tool == ToolId::AQUARELLE_DRY) {
        QVBoxLayout* const b = new_section();
        layout->addLayout(b);
        if (loading) {
            AddParameterSlider(tr("Loading"), "Loading", bundle.mpLoading, 1, b);
            AddParameterSlider(tr("Water"), "Water", bundle.mpWater, 1, b);
        } else if (tool == ToolId::AQUARELLE_PAINT_INK) {
            AddParameterSlider(tr("Water"), "Water", bundle.mpWater, 1, b);
        } else if (tool == ToolId::AQUARELLE_SMUDGE) {
            AddParameterCheckbox(tr("Smudge All"), "checkboxSmearAll", bundle.mpOption, b);
        } else if (tool == ToolId::AQUARELLE_ERASER) {
            AddParameterSlider(tr("Softness"), "Softness", bundle.mpSoftness, 0, b);
            AddParameterCheckbox(tr("Keep Layer Wet"), "checkboxLayerWet", bundle.mpOption, b);
        } else {
            AddParameterCheckbox(tr("Keep Layer Wet"), "checkboxLayerWet", bundle.mpOption, b);
        }
    }

    if (loading) {
        std::map<int, QPointer<QAbstractButton>> buttons;
        QAbstractButton* made[4];
        for (int i = 0; i < 4; ++i) {
            made[i] = CreateCheckableButton(frame, QIcon(kLoadingButtons[i].icon), QString(), kLoadingButtons[i].name);
            buttons[kLoadingButtons[i].value] = made[i];
        }
        QAbstractButton* const clean = made[0];
        QAbstractButton* const permanent = made[1];
        QAbstractButton* const dirty = made[2];
        QAbstractButton* const normal = made[3];
        auto* const group = new QButtonGroup(this);
        group->setExclusive(true);
        for (QAbstractButton* const button : {permanent, normal, dirty, clean})
            group->addButton(button);
        normal->setChecked(true);

        ParameterEnum* const type = bundle.mpLoadingType;
        PainterQtInterface* const painter = mpPainter;
        connect(group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonPressed), group,
                [type, painter, buttons](QAbstractButton* pressed) {
                    for (auto const& entry : buttons) {
                        if (entry.second != pressed)
                            continue;
                        int const value = entry.first;
                        pressed->setChecked(true);
                        // The brush reads its loading on the painter thread.
                        if (type && painter)
                            painter->Exec([type, value] {
                                type->mValue = value;
                                type->OnChange();
                            }, "PanelControls::loading");
                        return;
                    }
                });
        if (type && mpPainter) {
            // Read where the value is written, shown here.
            QThread* const gui = thread();
            auto show = [buttons, gui](ParameterEnum* parameter) {
                int const value = parameter->mValue;
                exec_in_thread(gui, [buttons, value] {
                    auto const found = buttons.find(value);
                    if (found != buttons.end() && found->second)
                        found->second->setChecked(true);
                }, true, "");
            };
            type->mOnChangeCallbacksTyped.Add("", mpPainter->thread(), show, !type->mOnChangeCallbacksTyped.IsBlocked(),
                                              type);
        }

        auto* const column = new QVBoxLayout();
        column->setObjectName("vlayoutButtons");
        column->setContentsMargins(4, 8, 0, 0);
        column->setSpacing(0);
        QHBoxLayout* const row1 = new_row(0);
        row1->setObjectName("hlayoutButtons1");
        row1->addWidget(permanent);
        row1->addWidget(normal);
        QHBoxLayout* const row2 = new_row(0);
        row2->setObjectName("hlayoutButtons2");
        row2->addWidget(dirty);
        row2->addWidget(clean);
        column->addLayout(row1);
        column->addLayout(row2);
        layout->addLayout(column);
    }

    if (tool >= ToolId::AQUARELLE_PAINT_WATERCOLOR && tool <= ToolId::AQUARELLE_BLEND) {
        layout->addSpacing(8);
        auto* const list = new ListWidget(frame, true);
        list->setObjectName("listBrushPresets");
        // Tab stays free for the spin boxes and the panel toggle, as in
        // every dock.
        list->setFocusPolicy(Qt::ClickFocus);
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setWrapping(true);
        list->setViewMode(QListView::IconMode);
        list->setSpacing(2);
        list->setFlow(QListView::LeftToRight);
        list->setResizeMode(QListView::Adjust);
        list->setItemDelegate(new BrushPresetsItemDelegate(list));
        QVBoxLayout* const listLayout = new_section();
        listLayout->addWidget(list);
        layout->addLayout(listLayout);
        connect(list, &QListWidget::currentRowChanged, this, &PanelControls::OnListBrushPresetsCurrentRowChanged);
    }

    RegisterFrameSettings(frame);
    if (QWidget* const old = GetFrame(tool))
        old->deleteLater();
    mFrames[tool] = frame;
    mpUi->layout_frameToolSettings->insertWidget(0, frame);
}

void PanelControls::AddParameterSlider(QString const& label, QString const& name, ParameterFloat* parameter,
                                       int minimum, QBoxLayout* section)
{
    auto* const text = new QLabel(label);
    text->setObjectName("label" + name);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* const slider = new QSliderClickNGo(Qt::Horizontal);
    slider->setObjectName("sliderParameter");
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* const spinbox = new Spinbox();
    spinbox->setFocusPolicy(Qt::StrongFocus);
    spinbox->setObjectName("spinbox" + name);
    spinbox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spinbox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (parameter)
        setup_slider_spinbox_param(slider, spinbox, parameter, &mParametersPtrMap, float(minimum), 100.0f);
    QHBoxLayout* const row = new_row(0);
    section->addLayout(row);
    row->addWidget(text);
    row->addWidget(slider);
    row->addWidget(spinbox);
}

void PanelControls::AddParameterCheckbox(QString const& text, QString const& name, ParameterBool* parameter,
                                         QBoxLayout* section)
{
    auto* const box = new CheckboxOnPress(text);
    box->setObjectName(name);
    box->setChecked(false);
    box->setFocusPolicy(Qt::ClickFocus);
    PainterQtInterface* const painter = mpPainter;
    connect(box, &QCheckBox::toggled, box, [parameter, painter](bool checked) {
        if (!parameter || !painter)
            return;
        painter->Exec([parameter, checked] {
            parameter->mValue = checked;
            parameter->OnChange();
        }, "PanelControls::checkbox");
    });
    auto* const row = new QHBoxLayout();
    row->setSpacing(6);
    row->setContentsMargins(5, 4, 0, 2);
    section->addLayout(row);
    row->addWidget(box);
}

QAbstractButton* PanelControls::CreateCheckableButton(QWidget* parent, QIcon const& icon, QString const& tooltip,
                                                      QString const& name)
{
    auto* const button = new QPushButton(icon, QString(), parent);
    button->setCheckable(true);
    button->setToolTip(tooltip);
    button->setObjectName(name);
    button->setChecked(false);
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

void PanelControls::RegisterFrameSettings(QWidget* frame)
{
    std::shared_ptr<WidgetSettings> const panel = ApplicationSettings::GetInstance().GetWidgetSettings(this);
    if (!panel)
        return;
    std::shared_ptr<WidgetSettings> const settings = panel->AddWidget(frame, true);
    if (!settings)
        return;
    for (Spinbox* const spinbox : frame->findChildren<Spinbox*>())
        settings->AddSpinbox(spinbox, spinbox->value());
    for (QCheckBox* const box : frame->findChildren<QCheckBox*>())
        settings->AddCheckbox(box, box->isChecked());
    if (auto* const list = frame->findChild<QListWidget*>("listBrushPresets"))
        settings->AddListWidget(list, 0);
}
