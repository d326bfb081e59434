// The colour picker's and the transform tool's frames of the tool options
// panel: where and how wide colours are sampled, and the numeric position,
// size, angle and mirroring of what the transform overlay holds.

#include "common/qt/tools/panel_controls.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/transform_overlay_controls.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/tools/ui_panel_controls.h"

namespace {

QString tr_controls(char const* text) { return QCoreApplication::translate("PanelControls", text); }

QPushButton* new_icon_button(QWidget* parent, char const* name, char const* icon, char const* tooltip, bool checkable)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setIcon(QIcon(icon));
    button->setCheckable(checkable);
    button->setAutoExclusive(false);
    button->setToolTip(tr_controls(tooltip));
    return button;
}

QLabel* new_label(QWidget* parent, char const* name, char const* text, int width)
{
    auto* const label = new QLabel(tr_controls(text), parent);
    label->setObjectName(name);
    label->setMinimumWidth(width);
    label->setMaximumWidth(width);
    return label;
}

// A margin left to the style.
constexpr int kStyleMargin = -1;

QHBoxLayout* new_row(char const* name)
{
    auto* const row = new QHBoxLayout();
    row->setObjectName(name);
    row->setSpacing(0);
    return row;
}

QVBoxLayout* new_column(char const* name)
{
    auto* const column = new QVBoxLayout();
    column->setObjectName(name);
    column->setSpacing(0);
    return column;
}

// A value outside -180..180 wraps into it: 190 is -170, -190 is 170.
double wrap_angle(double degrees)
{
    if (degrees >= -180 && degrees <= 180)
        return degrees;
    double wrapped = std::fmod(degrees + 180, 360);
    if (wrapped < 0)
        wrapped += 360;
    return wrapped - 180;
}

} // namespace

void build_pick_color_frame(QWidget* frame)
{
    auto* const outer = new QVBoxLayout(frame);
    outer->setObjectName("verticalLayout_9");
    outer->setSpacing(8);
    outer->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* const wrap = new_row("horizontalLayout_14");
    wrap->setContentsMargins(0, kStyleMargin, 0, 0);
    outer->addLayout(wrap);
    QVBoxLayout* const main = new_column("verticalLayoutMain");
    main->setContentsMargins(kStyleMargin, kStyleMargin, kStyleMargin, 0);
    wrap->addLayout(main);
    wrap->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    QVBoxLayout* const top = new_column("verticalLayout_0");
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setContentsMargins(kStyleMargin, 0, kStyleMargin, 0);
    main->addLayout(top);

    QHBoxLayout* const mix = new_row("horizontalLayout_0");
    mix->setContentsMargins(kStyleMargin, 6, kStyleMargin, 0);
    mix->addWidget(new_label(frame, "labelMixColor", "Mix Color:", 75));
    mix->addWidget(new_icon_button(frame, "buttonMixColor", ":/icons/final/hires/vel-mix-color.png", "Mix Color (X)",
                                   true));
    mix->addItem(new QSpacerItem(56, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    top->addLayout(mix);

    QHBoxLayout* const sample = new_row("horizontalLayout_1");
    sample->setContentsMargins(kStyleMargin, 4, kStyleMargin, 0);
    QLabel* const sampleLabel = new_label(frame, "labelSample", "Sample:", 75);
    sampleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sample->addWidget(sampleLabel);
    sample->addWidget(new_icon_button(frame, "buttonPickColorLayer", ":/icons/final/hires/pick-layer.png",
                                      "Current Layer", true));
    sample->addWidget(new_icon_button(frame, "buttonPickColorAllLayers", ":/icons/final/hires/pick-layers.png",
                                      "All Layers", true));
    sample->addWidget(new_icon_button(frame, "buttonPickColorCanvas", ":/icons/final/hires/pick-paper.png",
                                      "All Layers and Canvas", true));
    sample->addItem(new QSpacerItem(6, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    top->addLayout(sample);

    QVBoxLayout* const bottom = new_column("verticalLayout_1");
    bottom->setContentsMargins(kStyleMargin, 4, 0, kStyleMargin);
    main->addLayout(bottom);
    QHBoxLayout* const size = new_row("horizontalLayout_2");
    size->setContentsMargins(kStyleMargin, 0, 0, kStyleMargin);
    bottom->addLayout(size);

    QVBoxLayout* const sizeLabel = new_column("verticalLayoutSampleSize");
    sizeLabel->setContentsMargins(kStyleMargin, 4, kStyleMargin, kStyleMargin);
    sizeLabel->addWidget(new_label(frame, "labelSampleSize", "Sample Size:", 75));
    sizeLabel->addItem(new QSpacerItem(20, 34, QSizePolicy::Minimum, QSizePolicy::Expanding));
    size->addLayout(sizeLabel);

    QVBoxLayout* const radioColumn = new_column("verticalLayout_5");
    radioColumn->setContentsMargins(kStyleMargin, kStyleMargin, 0, 0);
    QVBoxLayout* const radios = new_column("verticalLayout_6");
    radios->setContentsMargins(6, 5, 0, kStyleMargin);
    for (auto const& r : {std::make_pair("radioButton1x1", "1 px"), std::make_pair("radioButton3x3", "3x3 px"),
                          std::make_pair("radioButton5x5", "5x5 px")}) {
        auto* const radio = new QRadioButton(tr_controls(r.second), frame);
        radio->setObjectName(r.first);
        radio->setMaximumHeight(100);
        radio->setFocusPolicy(Qt::ClickFocus);
        radios->addWidget(radio);
    }
    radioColumn->addLayout(radios);
    radioColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    size->addLayout(radioColumn);
    size->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void PanelControls::InitFramePickColor()
{
    QWidget* const frame = mpUi->framePickColor;
    mFrames[ToolId::PICK_COLOR] = frame;
    auto button = [frame](char const* name) { return frame->findChild<QAbstractButton*>(name); };
    // The buttons' on_ slots are connected by name as the form is built.
    if (!mpPickSourceGroup) {
        mpPickSourceGroup = new QButtonGroup(this);
        mpSampleSizeGroup = new QButtonGroup(this);
        for (char const* name : {"buttonPickColorLayer", "buttonPickColorAllLayers", "buttonPickColorCanvas"})
            mpPickSourceGroup->addButton(button(name));
        for (char const* name : {"radioButton1x1", "radioButton3x3", "radioButton5x5"})
            mpSampleSizeGroup->addButton(button(name));
        connect(mpPickSourceGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
                &PanelControls::OnButtonGroupButtonClicked);
        connect(mpSampleSizeGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
                &PanelControls::OnButtonGroupButtonClicked);
    }
    button("buttonPickColorCanvas")->setChecked(true);
    button("radioButton1x1")->setChecked(true);

    BrushPickColor* const picker = mpPainter ? mpPainter->GetBrushPickColor() : nullptr;
    if (picker) {
        QPointer<QAbstractButton> mixButton(button("buttonMixColor"));
        ParameterBool* const mix = &picker->mMixModeParameter;
        auto show = [mixButton, mix] {
            if (!mixButton)
                return;
            QSignalBlocker const block(mixButton.data());
            mixButton->setChecked(mix->mValue);
        };
        mix->mOnChangeCallbacks.Add(thread(), [show](Parameter*) { show(); });
        if (!mix->mOnChangeCallbacks.IsBlocked())
            show();
    }

    if (std::shared_ptr<WidgetSettings> const panel = ApplicationSettings::GetInstance().GetWidgetSettings(this)) {
        if (std::shared_ptr<WidgetSettings> const settings = panel->AddWidget(frame, true)) {
            settings->AddButton(button("buttonPickColorLayer"), false);
            settings->AddButton(button("buttonPickColorAllLayers"), false);
            settings->AddButton(button("buttonPickColorCanvas"), true);
            settings->AddButton(button("radioButton1x1"), true);
            settings->AddButton(button("radioButton3x3"), false);
            settings->AddButton(button("radioButton5x5"), false);
        }
    }
}

void PanelControls::on_buttonPickColorLayer_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mPickSource = BrushPickColor::LAYER;
}

void PanelControls::on_buttonPickColorAllLayers_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mPickSource = BrushPickColor::ALL_LAYERS;
}

void PanelControls::on_buttonPickColorCanvas_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mPickSource = BrushPickColor::CANVAS;
}

void PanelControls::on_radioButton1x1_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mSampleSize = 0;
}

void PanelControls::on_radioButton3x3_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mSampleSize = 1;
}

void PanelControls::on_radioButton5x5_toggled(bool checked)
{
    if (BrushPickColor* const picker = checked && mpPainter ? mpPainter->GetBrushPickColor() : nullptr)
        picker->mSampleSize = 2;
}

void PanelControls::on_buttonMixColor_toggled(bool checked)
{
    BrushPickColor* const picker = mpPainter ? mpPainter->GetBrushPickColor() : nullptr;
    if (!picker)
        return;
    picker->mMixModeParameter.mValue = checked;
    picker->mMixModeParameter.OnChange();
}

void build_transform_frame(QWidget* frame)
{
    auto* const outer = new QVBoxLayout(frame);
    outer->setObjectName("verticalLayoutEraser_5");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* const wrap = new_row("horizontalLayout");
    wrap->setContentsMargins(kStyleMargin, 0, 0, 0);
    outer->addLayout(wrap);
    QVBoxLayout* const inner = new_column("verticalLayout_3");
    inner->setContentsMargins(kStyleMargin, 0, 0, kStyleMargin);
    wrap->addLayout(inner);
    wrap->addItem(new QSpacerItem(1000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed));
    QVBoxLayout* const column = new_column("verticalLayoutTransform");
    column->setContentsMargins(kStyleMargin, 0, kStyleMargin, 0);
    inner->addLayout(column);

    QVBoxLayout* const groups[3] = {new_column("vertLayoutTransform_0"), new_column("vertLayoutTransform_1"),
                                    new_column("vertLayoutTransform_2")};
    groups[0]->setContentsMargins(kStyleMargin, 0, 0, 0);
    groups[1]->setContentsMargins(kStyleMargin, kStyleMargin, kStyleMargin, 0);
    groups[2]->setContentsMargins(kStyleMargin, kStyleMargin, kStyleMargin, 0);
    for (QVBoxLayout* const group : groups)
        column->addLayout(group);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    struct Field
    {
        char const* row;
        char const* label;
        char const* labelText;
        char const* box;
        int minimum;
        int group;
        int bottomMargin;
    };
    Field const fields[] = {
        {"horizLayout_0", "labelX", "X", "spinboxPosX", -1000000, 0, 0},
        {"horizLayout_1", "labelY", "Y", "spinboxPosY", -1000000, 0, kStyleMargin},
        {"horizLayout_2", "labelWidth", "Width", "spinboxWidth", 1, 1, 0},
        {"horizLayout_3", "labelHeight", "Height", "spinboxHeight", 1, 1, 0},
    };
    for (Field const& f : fields) {
        QHBoxLayout* const row = new_row(f.row);
        row->setContentsMargins(kStyleMargin, 2, 0, f.bottomMargin);
        row->addWidget(new_label(frame, f.label, f.labelText, 45));
        auto* const box = new Spinbox(frame);
        box->setObjectName(f.box);
        box->setFixedWidth(50);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setRange(f.minimum, 1000000);
        box->SetAlwaysEditable(true);
        row->addWidget(box);
        row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        groups[f.group]->addLayout(row);
    }
    QHBoxLayout* const angleRow = new_row("horizLayout_4");
    angleRow->setContentsMargins(kStyleMargin, 2, 0, 0);
    angleRow->addWidget(new_label(frame, "labelAngle", "Angle", 45));
    auto* const angle = new QDoubleSpinBox(frame);
    angle->setObjectName("spinboxAngle");
    angle->setFixedWidth(50);
    angle->setButtonSymbols(QAbstractSpinBox::NoButtons);
    angle->setSuffix(QString::fromUtf8("\xc2\xb0"));
    angle->setDecimals(1);
    angle->setSingleStep(0.1);
    // Typed values beyond a half turn are taken and wrapped by the slot.
    angle->setRange(-1000000, 1000000);
    angle->setValue(0);
    angle->setWrapping(false);
    angleRow->addWidget(angle);
    angleRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    groups[2]->addLayout(angleRow);

    QHBoxLayout* const flips = new_row("horizLayout_5");
    flips->setContentsMargins(kStyleMargin, 6, kStyleMargin, 0);
    flips->addWidget(new_icon_button(frame, "buttonFlipVertical", ":/icons/final/hires/flip-vertical.png",
                                     "Flip Vertically", false));
    flips->addWidget(new_icon_button(frame, "buttonFlipHorizontal", ":/icons/final/hires/flip-horizontal.png",
                                     "Flip Horizontally", false));
    flips->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    groups[2]->addLayout(flips);
}

void PanelControls::InitFrameTransform()
{
    QWidget* const frame = mpUi->frameTransform;
    mFrames[ToolId::TRANSFORM] = frame;
    if (!mTransformFieldsConnected) {
        mTransformFieldsConnected = true;
        auto box = [frame](char const* name) { return frame->findChild<Spinbox*>(name); };
        connect(box("spinboxPosX"), QOverload<int>::of(&QSpinBox::valueChanged), this,
                &PanelControls::OnSpinboxPosXChanged);
        connect(box("spinboxPosY"), QOverload<int>::of(&QSpinBox::valueChanged), this,
                &PanelControls::OnSpinboxPosYChanged);
        connect(box("spinboxWidth"), QOverload<int>::of(&QSpinBox::valueChanged), this,
                &PanelControls::OnSpinboxWidthChanged);
        connect(box("spinboxHeight"), QOverload<int>::of(&QSpinBox::valueChanged), this,
                &PanelControls::OnSpinboxHeightChanged);
        connect(frame->findChild<QDoubleSpinBox*>("spinboxAngle"), QOverload<double>::of(&QDoubleSpinBox::valueChanged),
                this, &PanelControls::OnSpinboxAngleChanged);
    }
    TransformOverlayControls* const overlay = mpOverlay;
    // One listener per overlay, however often the painter is initialised.
    if (overlay && overlay != mpWatchedOverlay) {
        mpWatchedOverlay = overlay;
        QPointer<PanelControls> self(this);
        overlay->AddOnContentsChangedCallback(thread(), [self] {
            if (self)
                self->OnTransformOverlayChanged();
        });
    }
}

void PanelControls::OnTransformOverlayChanged()
{
    TransformOverlayControls* const overlay = mpOverlay;
    QWidget* const frame = mpUi->frameTransform;
    if (!overlay || !frame)
        return;
    QPoint const position = overlay->GetContentsPosition();
    QSize const size = overlay->GetContentsSize();
    auto set = [frame](char const* name, int value) {
        if (Spinbox* const box = frame->findChild<Spinbox*>(name)) {
            QSignalBlocker const block(box);
            box->setValue(value);
        }
    };
    set("spinboxPosX", position.x());
    set("spinboxPosY", position.y());
    if (!mWidthEdited)
        set("spinboxWidth", size.width());
    if (!mHeightEdited)
        set("spinboxHeight", size.height());
    if (!mAngleEdited)
        if (auto* const angle = frame->findChild<QDoubleSpinBox*>("spinboxAngle")) {
            QSignalBlocker const block(angle);
            angle->setValue(overlay->GetContentsRotationAngle());
        }
    mWidthEdited = false;
    mHeightEdited = false;
    mAngleEdited = false;
}

void PanelControls::OnSpinboxPosXChanged(int v)
{
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->SetContentsX(v);
}

void PanelControls::OnSpinboxPosYChanged(int v)
{
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->SetContentsY(v);
}

void PanelControls::OnSpinboxWidthChanged(int v)
{
    mWidthEdited = true;
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->SetContentsWidth(v);
}

void PanelControls::OnSpinboxHeightChanged(int v)
{
    mHeightEdited = true;
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->SetContentsHeight(v);
}

void PanelControls::OnSpinboxAngleChanged(double v)
{
    double const wrapped = wrap_angle(v);
    if (wrapped != v)
        if (auto* const angle = mpUi->frameTransform->findChild<QDoubleSpinBox*>("spinboxAngle")) {
            QSignalBlocker const block(angle);
            angle->setValue(wrapped);
        }
    mAngleEdited = true;
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->SetContentsRotationAngle(wrapped);
}

void PanelControls::on_buttonFlipHorizontal_pressed()
{
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->Flip(1);
}

void PanelControls::on_buttonFlipVertical_pressed()
{
    if (TransformOverlayControls* const overlay = mpOverlay)
        overlay->Flip(2);
}
