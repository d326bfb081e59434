#include "common/qt/colors/ui_panel_gradients.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QVBoxLayout>

#include "common/qt/colors/color_selector.h"
#include "common/qt/colors/gradients_view.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/label_dial.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"

namespace {

constexpr int kNoLimit = 16777215;

QIcon icon_with_disabled(QString const& normal, QString const& disabled = QString())
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    if (!disabled.isEmpty())
        icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

QFrame* make_line(QWidget* parent, char const* name, int height)
{
    auto* const line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    if (height > 0)
        line->setFixedHeight(height);
    return line;
}

QPushButton* make_button(QWidget* parent, char const* name, QSize const& size, QIcon const& icon)
{
    auto* const button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setIcon(icon);
    return button;
}

QSliderClickNGo* make_row_slider(QWidget* parent, char const* name)
{
    auto* const slider = new QSliderClickNGo(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setMinimumWidth(20);
    slider->setMaximumWidth(10000);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

Spinbox* make_row_spinbox(QWidget* parent, char const* name)
{
    auto* const box = new Spinbox(parent);
    box->setObjectName(name);
    box->setMinimumSize(32, 22);
    box->setMaximumSize(64, 100);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

QLabel* make_row_label(QWidget* parent, char const* name)
{
    auto* const label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedWidth(10);
    label->setMaximumHeight(100);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

LabelDial* make_dial(QWidget* parent, char const* name)
{
    auto* const dial = new LabelDial(parent);
    dial->setObjectName(name);
    dial->setFixedSize(40, 40);
    dial->setRange(0, 100);
    dial->setWrapping(true);
    dial->setFocusPolicy(Qt::ClickFocus);
    return dial;
}

} // namespace

void Ui_PanelGradients::setupUi(QWidget* panel)
{
    panel->setObjectName("PanelGradients");
    panel->resize(468, 397);
    panel->setMinimumSize(214, 0);
    panel->setStyleSheet(QString());
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // Tab row.
    panelTabButtons = new QWidget(panel);
    panelTabButtons->setObjectName("panelTabButtons");
    panelTabButtons->setMaximumHeight(0);
    auto* const tabs = new QHBoxLayout(panelTabButtons);
    tabs->setSpacing(4);
    tabs->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonUseColor = new QPushButton(panelTabButtons);
    buttonUseColor->setObjectName("buttonUseColor");
    buttonUseColor->setMinimumSize(104, 22);
    buttonUseColor->setFocusPolicy(Qt::ClickFocus);
    buttonUseColor->setCheckable(true);
    buttonUseColor->setIcon(icon_with_disabled(":/icons/final/palette-color-2.png",
                                               ":/icons/final/disabled/palette-color-2.png"));
    tabs->addWidget(buttonUseColor);
    buttonUseGradient = new QPushButton(panelTabButtons);
    buttonUseGradient->setObjectName("buttonUseGradient");
    buttonUseGradient->setMinimumSize(104, 22);
    buttonUseGradient->setFocusPolicy(Qt::ClickFocus);
    buttonUseGradient->setCheckable(true);
    buttonUseGradient->setIcon(icon_with_disabled(":/icons/final/palette-gradient.png",
                                                  ":/icons/final/disabled/palette-gradient.png"));
    tabs->addWidget(buttonUseGradient);
    tabs->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(panelTabButtons);

    splitter = new QSplitter(Qt::Vertical, panel);
    splitter->setObjectName("splitter");
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    // Colour area.
    panelBasicColor = new QWidget(splitter);
    panelBasicColor->setObjectName("panelBasicColor");
    auto* const basic = new QVBoxLayout(panelBasicColor);
    basic->setSpacing(6);
    basic->setContentsMargins(0, 0, 0, 0);
    lineUnderTabButtons = make_line(panelBasicColor, "lineUnderTabButtons", 3);
    basic->addWidget(lineUnderTabButtons);
    label_Color = new QLabel(panelBasicColor);
    label_Color->setObjectName("label_Color");
    label_Color->setAlignment(Qt::AlignCenter);
    label_Color->setMaximumHeight(0);
    basic->addWidget(label_Color);
    layoutColorSelectorC = new QHBoxLayout();
    layoutColorSelectorC->setObjectName("layoutColorSelectorC");
    layoutColorSelectorC->setSpacing(0);
    layoutColorSelectorC->setContentsMargins(0, 160, 0, 0);
    basic->addLayout(layoutColorSelectorC);

    horizontalLayoutSliders = new QHBoxLayout();
    horizontalLayoutSliders->setObjectName("horizontalLayoutSliders");
    horizontalLayoutSliders->setSpacing(4);
    verticalLayoutColorButtons = new QVBoxLayout();
    verticalLayoutColorButtons->setObjectName("verticalLayoutColorButtons");
    verticalLayoutColorButtons->setSpacing(0);
    widgetColorButtons = new QWidget(panelBasicColor);
    widgetColorButtons->setObjectName("widgetColorButtons");
    auto* const colorButtons = new QVBoxLayout(widgetColorButtons);
    colorButtons->setSpacing(0);
    colorButtons->setContentsMargins(0, 0, 0, 0);
    color = new ColorButton(widgetColorButtons);
    color->setObjectName("color");
    color->setFixedSize(36, 36);
    color->setFocusPolicy(Qt::ClickFocus);
    colorButtons->addWidget(color);
    colorBg = new ColorButton(widgetColorButtons);
    colorBg->setObjectName("colorBg");
    colorBg->setFixedSize(36, 20);
    colorBg->setFocusPolicy(Qt::ClickFocus);
    colorButtons->addWidget(colorBg);
    verticalLayoutColorButtons->addWidget(widgetColorButtons);
    verticalLayoutColorButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayoutSliders->addLayout(verticalLayoutColorButtons);

    frameSliders = new QWidget(panelBasicColor);
    frameSliders->setObjectName("frameSliders");
    auto* const sliders = new QGridLayout(frameSliders);
    sliders->setSpacing(0);
    sliders->setContentsMargins(1, 0, 0, 1);
    labelHueRed = make_row_label(frameSliders, "labelHueRed");
    sliderHueRed = make_row_slider(frameSliders, "sliderHueRed");
    spinboxHueRed = make_row_spinbox(frameSliders, "spinboxHueRed");
    labelSatGreen = make_row_label(frameSliders, "labelSatGreen");
    sliderSatGreen = make_row_slider(frameSliders, "sliderSatGreen");
    spinboxSatGreen = make_row_spinbox(frameSliders, "spinboxSatGreen");
    labelLumBlue = make_row_label(frameSliders, "labelLumBlue");
    sliderLumBlue = make_row_slider(frameSliders, "sliderLumBlue");
    spinboxLumBlue = make_row_spinbox(frameSliders, "spinboxLumBlue");
    QWidget* const rows[3][3] = {{labelHueRed, sliderHueRed, spinboxHueRed},
                                 {labelSatGreen, sliderSatGreen, spinboxSatGreen},
                                 {labelLumBlue, sliderLumBlue, spinboxLumBlue}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            sliders->addWidget(rows[row][column], row, column + 1);
    spacerWidget = new QWidget(frameSliders);
    spacerWidget->setObjectName("spacerWidget");
    auto* const spacer = new QVBoxLayout(spacerWidget);
    spacer->setContentsMargins(0, 0, 0, 0);
    spacer->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    sliders->addWidget(spacerWidget, 3, 2);
    horizontalLayoutSliders->addWidget(frameSliders);
    basic->addLayout(horizontalLayoutSliders);

    frameRGBHSL = new QWidget(panelBasicColor);
    frameRGBHSL->setObjectName("frameRGBHSL");
    auto* const rgbhsl = new QHBoxLayout(frameRGBHSL);
    rgbhsl->setSpacing(2);
    rgbhsl->setContentsMargins(5, 1, 5, 0);
    switchColorSelector = new QPushButton(frameRGBHSL);
    switchColorSelector->setObjectName("switchColorSelector");
    switchColorSelector->setFixedSize(14, 0);
    switchColorSelector->setFocusPolicy(Qt::ClickFocus);
    switchColorSelector->setCheckable(true);
    QIcon switchIcon;
    switchIcon.addFile(":/icons/final/hires/vel-palette-square.png", QSize(), QIcon::Normal, QIcon::Off);
    switchIcon.addFile(":/icons/final/hires/vel-palette-circle.png", QSize(), QIcon::Normal, QIcon::On);
    switchColorSelector->setIcon(switchIcon);
    rgbhsl->addWidget(switchColorSelector);
    rgbhsl->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QRadioButton** const radios[3] = {&radioButtonHR, &radioButtonSG, &radioButtonLB};
    char const* const radioNames[3] = {"radioButtonHR", "radioButtonSG", "radioButtonLB"};
    for (int i = 0; i < 3; ++i) {
        auto* const radio = new QRadioButton(frameRGBHSL);
        radio->setObjectName(radioNames[i]);
        radio->setMinimumSize(30, 0);
        radio->setMaximumSize(10000, 0);
        radio->setFocusPolicy(Qt::ClickFocus);
        rgbhsl->addWidget(radio);
        *radios[i] = radio;
    }
    buttonRGBHSL = new QPushButton(frameRGBHSL);
    buttonRGBHSL->setObjectName("buttonRGBHSL");
    buttonRGBHSL->setFixedSize(14, 0);
    buttonRGBHSL->setFocusPolicy(Qt::ClickFocus);
    buttonRGBHSL->setCheckable(true);
    rgbhsl->addWidget(buttonRGBHSL);
    basic->addWidget(frameRGBHSL);

    // Gradient list area.
    panelLists = new QWidget(splitter);
    panelLists->setObjectName("panelLists");
    panelLists->setMaximumHeight(0);
    auto* const lists = new QVBoxLayout(panelLists);
    lists->setSpacing(4);
    splitter_3 = new QSplitter(Qt::Horizontal, panelLists);
    splitter_3->setObjectName("splitter_3");
    splitter_3->setHandleWidth(2);
    splitter_3->setOpaqueResize(true);
    splitter_3->setMaximumHeight(0);
    frameGradientsView = new QWidget(splitter_3);
    frameGradientsView->setObjectName("frameGradientsView");
    frameGradientsView->setMaximumHeight(0);
    auto* const gradients = new QVBoxLayout(frameGradientsView);
    gradients->setSpacing(4);
    gradientsView = new GradientsView(frameGradientsView);
    gradientsView->setObjectName("gradientsView");
    gradientsView->setMaximumHeight(0);
    gradientsView->setFocusPolicy(Qt::ClickFocus);
    gradients->addWidget(gradientsView);
    auto* const gradientButtons = new QHBoxLayout();
    gradientButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonSaveGradient = new QPushButton(frameGradientsView);
    buttonSaveGradient->setObjectName("buttonSaveGradient");
    buttonSaveGradient->setFixedWidth(24);
    buttonSaveGradient->setFocusPolicy(Qt::ClickFocus);
    buttonSaveGradient->setIcon(icon_with_disabled(":/icons/final/hires/add-2.png"));
    gradientButtons->addWidget(buttonSaveGradient);
    buttonRemoveGradient = new QPushButton(frameGradientsView);
    buttonRemoveGradient->setObjectName("buttonRemoveGradient");
    buttonRemoveGradient->setFixedWidth(24);
    buttonRemoveGradient->setFocusPolicy(Qt::ClickFocus);
    buttonRemoveGradient->setIcon(icon_with_disabled(":/icons/final/hires/remove-2.png"));
    gradientButtons->addWidget(buttonRemoveGradient);
    gradients->addLayout(gradientButtons);
    splitter_3->addWidget(frameGradientsView);
    lists->addWidget(splitter_3);
    splitter->addWidget(panelBasicColor);
    splitter->addWidget(panelLists);
    verticalLayout->addWidget(splitter);

    // Gradient area.
    panelGradient = new QWidget(panel);
    panelGradient->setObjectName("panelGradient");
    panelGradient->setMaximumHeight(0);
    auto* const gradient = new QVBoxLayout(panelGradient);
    gradient->setSpacing(6);
    line_2 = make_line(panelGradient, "line_2", 3);
    gradient->addWidget(line_2);
    label_Gradient = new QLabel(panelGradient);
    label_Gradient->setObjectName("label_Gradient");
    label_Gradient->setAlignment(Qt::AlignCenter);
    gradient->addWidget(label_Gradient);
    auto* const gradientRow = new QHBoxLayout();
    gradientRow->addItem(new QSpacerItem(1000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* const gradientColumn = new QVBoxLayout();

    frameGrad = new QFrame(panelGradient);
    frameGrad->setObjectName("frameGrad");
    frameGrad->setFrameShape(QFrame::StyledPanel);
    frameGrad->setFrameShadow(QFrame::Raised);
    frameGrad->setFixedWidth(175);
    auto* const grad = new QVBoxLayout(frameGrad);
    grad->setSpacing(0);
    grad->setContentsMargins(0, 0, 0, 0);
    preview = new QLabel(frameGrad);
    preview->setObjectName("preview");
    preview->setFixedSize(173, 28);
    grad->addWidget(preview);
    gridLayout_4 = new QGridLayout();
    gridLayout_4->setObjectName("gridLayout_4");
    gridLayout_4->setHorizontalSpacing(0);
    gridLayout_4->setVerticalSpacing(1);
    gridLayout_4->setContentsMargins(1, gridLayout_4->contentsMargins().top(), 1, 2);
    for (int i = 0; i < 9; ++i) {
        auto* const stop = new ColorButton(frameGrad);
        stop->setObjectName(QString("color%1").arg(i));
        stop->setFixedHeight(12);
        stop->setMinimumWidth(0);
        stop->setMaximumWidth(i == 0 ? 16000 : kNoLimit);
        stop->setFocusPolicy(Qt::ClickFocus);
        stop->setCheckable(true);
        gridLayout_4->addWidget(stop, 0, i);
        stops[i] = stop;
        auto* const check = new QPushButton(frameGrad);
        check->setObjectName(QString("check%1").arg(i));
        check->setFixedHeight(3);
        check->setMinimumWidth(0);
        check->setMaximumWidth(i >= 5 && i <= 7 ? 16000 : kNoLimit);
        check->setEnabled(false);
        check->setFocusPolicy(Qt::ClickFocus);
        check->setCheckable(true);
        gridLayout_4->addWidget(check, 1, i);
        checks[i] = check;
    }
    grad->addLayout(gridLayout_4);
    gradientColumn->addWidget(frameGrad);

    auto* const turnRow = new QHBoxLayout();
    buttonRotate = make_button(panelGradient, "buttonRotate", QSize(24, 24),
                               icon_with_disabled(":/icons/final/palette-repeat.png",
                                                  ":/icons/final/disabled/palette-repeat.png"));
    turnRow->addWidget(buttonRotate);
    buttonFlip = make_button(panelGradient, "buttonFlip", QSize(24, 24),
                             icon_with_disabled(":/icons/final/palette-symmetry-2.png",
                                                ":/icons/final/disabled/palette-symmetry-2.png"));
    turnRow->addWidget(buttonFlip);
    turnRow->addStretch(1);
    gradientColumn->addLayout(turnRow);

    auto* const selectorRow = new QHBoxLayout();
    colorSelectorG = new ColorSelector(panelGradient, 2);
    colorSelectorG->setObjectName("colorSelectorG");
    colorSelectorG->setFixedSize(70, 70);
    colorSelectorG->setFrameShape(QFrame::StyledPanel);
    colorSelectorG->setFrameShadow(QFrame::Raised);
    selectorRow->addWidget(colorSelectorG);
    sliderColorValueG = new QSliderClickNGo(Qt::Vertical, panelGradient);
    sliderColorValueG->setObjectName("sliderColorValueG");
    sliderColorValueG->setMinimumWidth(0);
    sliderColorValueG->setMaximumWidth(10);
    sliderColorValueG->setFixedHeight(70);
    sliderColorValueG->setFocusPolicy(Qt::ClickFocus);
    selectorRow->addWidget(sliderColorValueG);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName("gridLayout");
    gridLayout->setSizeConstraint(QLayout::SetFixedSize);
    gridLayout->setSpacing(0);
    dialHue = make_dial(panelGradient, "dialHue");
    dialSat = make_dial(panelGradient, "dialSat");
    dialLum = make_dial(panelGradient, "dialLum");
    gridLayout->addWidget(dialHue, 3, 0);
    gridLayout->addWidget(dialSat, 3, 1);
    gridLayout->addWidget(dialLum, 3, 2);
    selectorRow->addLayout(gridLayout);
    gradientColumn->addLayout(selectorRow);

    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName("gridLayout_3");
    gridLayout_3->setSpacing(4);
    checkboxUseGradientTiming = new QCheckBox(panelGradient);
    checkboxUseGradientTiming->setObjectName("checkboxUseGradientTiming");
    checkboxUseGradientTiming->setFocusPolicy(Qt::ClickFocus);
    gridLayout_3->addWidget(checkboxUseGradientTiming, 0, 0);
    sliderTimeValue = new QSliderClickNGo(Qt::Horizontal, panelGradient);
    sliderTimeValue->setObjectName("sliderTimeValue");
    sliderTimeValue->setMaximumWidth(30);
    sliderTimeValue->setFocusPolicy(Qt::ClickFocus);
    gridLayout_3->addWidget(sliderTimeValue, 0, 1);
    spinboxTimeValue = new Spinbox(panelGradient);
    spinboxTimeValue->setObjectName("spinboxTimeValue");
    spinboxTimeValue->setMinimumSize(24, 20);
    spinboxTimeValue->setMaximumSize(20, 100);
    spinboxTimeValue->setFocusPolicy(Qt::StrongFocus);
    spinboxTimeValue->setWrapping(false);
    spinboxTimeValue->setButtonSymbols(QAbstractSpinBox::NoButtons);
    gridLayout_3->addWidget(spinboxTimeValue, 0, 2);
    gradientColumn->addLayout(gridLayout_3);

    gradientRow->addLayout(gradientColumn);
    gradientRow->addItem(new QSpacerItem(1000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gradient->addLayout(gradientRow);
    verticalLayout->addWidget(panelGradient);

    // Palette-groups area.
    panel_paletteGroups = new QWidget(panel);
    panel_paletteGroups->setObjectName("panel_paletteGroups");
    panel_paletteGroups->setMaximumHeight(0);
    auto* const groups = new QVBoxLayout(panel_paletteGroups);
    groups->setSpacing(4);
    line_3 = make_line(panel_paletteGroups, "line_3", 0);
    groups->addWidget(line_3);
    widget = new QWidget(panel_paletteGroups);
    widget->setObjectName("widget");
    groups->addWidget(widget);
    listWidget = new ListWidget(panel_paletteGroups);
    listWidget->setObjectName("listWidget");
    listWidget->setFocusPolicy(Qt::ClickFocus);
    groups->addWidget(listWidget);
    auto* const groupButtons = new QHBoxLayout();
    groupButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_2 = make_button(panel_paletteGroups, "pushButton_2", QSize(24, 24),
                               icon_with_disabled(":/icons/final/add-2.png", ":/icons/final/disabled/add-2.png"));
    groupButtons->addWidget(pushButton_2);
    pushButton_3 = make_button(panel_paletteGroups, "pushButton_3", QSize(24, 24),
                               icon_with_disabled(":/icons/final/layer-duplicate-4.png",
                                                  ":/icons/final/disabled/layer-duplicate-4.png"));
    groupButtons->addWidget(pushButton_3);
    pushButton = make_button(panel_paletteGroups, "pushButton", QSize(24, 24),
                             icon_with_disabled(":/icons/final/remove-2.png", ":/icons/final/disabled/remove-2.png"));
    groupButtons->addWidget(pushButton);
    groups->addLayout(groupButtons);
    verticalLayout->addWidget(panel_paletteGroups);

    QWidget::setTabOrder(spinboxHueRed, spinboxSatGreen);
    QWidget::setTabOrder(spinboxSatGreen, spinboxLumBlue);
    QWidget::setTabOrder(spinboxLumBlue, spinboxTimeValue);

    retranslateUi(panel);
    QMetaObject::connectSlotsByName(panel);
}

void Ui_PanelGradients::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(tr("Form"));
    buttonUseColor->setText(tr("Color"));
    buttonUseGradient->setText(tr("Gradient"));
    label_Color->setText(tr("Color"));
    color->setText(tr("FG"));
    colorBg->setText(tr("BG"));
    labelHueRed->setText(tr("H"));
    labelHueRed->setToolTip(tr("Hue | Red"));
    labelSatGreen->setText(tr("S"));
    labelSatGreen->setToolTip(tr("Saturation | Green"));
    labelLumBlue->setText(tr("V"));
    labelLumBlue->setToolTip(tr("Value | Blue"));
    spinboxHueRed->setToolTip(tr("Hue"));
    spinboxSatGreen->setToolTip(tr("Saturation"));
    spinboxLumBlue->setToolTip(tr("Value"));
    switchColorSelector->setToolTip(tr("Color Palette Switch"));
    radioButtonHR->setText(tr("H"));
    radioButtonSG->setText(tr("S"));
    radioButtonLB->setText(tr("V"));
    buttonRGBHSL->setToolTip(tr("HSV | RGB"));
    buttonSaveGradient->setToolTip(tr("Add Gradient"));
    buttonRemoveGradient->setToolTip(tr("Remove Gradient"));
    label_Gradient->setText(tr("Gradient"));
    buttonRotate->setToolTip(tr("Rotate"));
    buttonFlip->setToolTip(tr("Flip"));
    dialHue->setToolTip(tr("Hue"));
    dialSat->setToolTip(tr("Saturation"));
    dialLum->setToolTip(tr("Lightness"));
    checkboxUseGradientTiming->setText(tr("Length"));
    checkboxUseGradientTiming->setToolTip(tr("Gradient Length"));
    sliderTimeValue->setToolTip(tr("Gradient Length"));
    spinboxTimeValue->setToolTip(tr("Gradient Length"));
    pushButton_2->setToolTip(tr("Add Palette"));
    pushButton_3->setToolTip(tr("Duplicate Palette"));
    pushButton->setToolTip(tr("Remove Palette"));
}
