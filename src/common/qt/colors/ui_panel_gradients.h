#pragma once

#include <QCoreApplication>

class ColorButton;
class ColorSelector;
class GradientsView;
class LabelDial;
class ListWidget;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QVBoxLayout;
class QWidget;
class QSliderClickNGo;
class Spinbox;

// The widgets of the colour and gradient panel, built into a given widget.
// The object names are what the style sheet, the saved widget states and
// the panel's by-name slots refer to.
class Ui_PanelGradients
{
    Q_DECLARE_TR_FUNCTIONS(PanelGradients)

public:
    // Builds the widgets into panel, then connects panel's on_<object>_<signal>
    // slots by name.
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);

    QVBoxLayout* verticalLayout = nullptr;

    // Tab row.
    QWidget* panelTabButtons = nullptr;
    QPushButton* buttonUseColor = nullptr;
    QPushButton* buttonUseGradient = nullptr;

    QSplitter* splitter = nullptr;

    // Colour area.
    QWidget* panelBasicColor = nullptr;
    QFrame* lineUnderTabButtons = nullptr;
    QLabel* label_Color = nullptr;
    QHBoxLayout* layoutColorSelectorC = nullptr;
    QHBoxLayout* horizontalLayoutSliders = nullptr;
    QVBoxLayout* verticalLayoutColorButtons = nullptr;
    QWidget* widgetColorButtons = nullptr;
    ColorButton* color = nullptr;
    ColorButton* colorBg = nullptr;
    QWidget* frameSliders = nullptr;
    QLabel* labelHueRed = nullptr;
    QSliderClickNGo* sliderHueRed = nullptr;
    Spinbox* spinboxHueRed = nullptr;
    QLabel* labelSatGreen = nullptr;
    QSliderClickNGo* sliderSatGreen = nullptr;
    Spinbox* spinboxSatGreen = nullptr;
    QLabel* labelLumBlue = nullptr;
    QSliderClickNGo* sliderLumBlue = nullptr;
    Spinbox* spinboxLumBlue = nullptr;
    QWidget* spacerWidget = nullptr;
    QWidget* frameRGBHSL = nullptr;
    QPushButton* switchColorSelector = nullptr;
    QRadioButton* radioButtonHR = nullptr;
    QRadioButton* radioButtonSG = nullptr;
    QRadioButton* radioButtonLB = nullptr;
    QPushButton* buttonRGBHSL = nullptr;

    // Gradient list area.
    QWidget* panelLists = nullptr;
    QSplitter* splitter_3 = nullptr;
    QWidget* frameGradientsView = nullptr;
    GradientsView* gradientsView = nullptr;
    QPushButton* buttonSaveGradient = nullptr;
    QPushButton* buttonRemoveGradient = nullptr;

    // Gradient area.
    QWidget* panelGradient = nullptr;
    QFrame* line_2 = nullptr;
    QLabel* label_Gradient = nullptr;
    QFrame* frameGrad = nullptr;
    QLabel* preview = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    ColorButton* stops[9] = {};
    QPushButton* checks[9] = {};
    QPushButton* buttonRotate = nullptr;
    QPushButton* buttonFlip = nullptr;
    ColorSelector* colorSelectorG = nullptr;
    QSliderClickNGo* sliderColorValueG = nullptr;
    QGridLayout* gridLayout = nullptr;
    LabelDial* dialHue = nullptr;
    LabelDial* dialSat = nullptr;
    LabelDial* dialLum = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QCheckBox* checkboxUseGradientTiming = nullptr;
    QSliderClickNGo* sliderTimeValue = nullptr;
    Spinbox* spinboxTimeValue = nullptr;

    // Palette-groups area.
    QWidget* panel_paletteGroups = nullptr;
    QFrame* line_3 = nullptr;
    QWidget* widget = nullptr;
    ListWidget* listWidget = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QPushButton* pushButton_3 = nullptr;
    QPushButton* pushButton = nullptr;
};
