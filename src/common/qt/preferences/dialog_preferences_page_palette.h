#pragma once

#include "common/qt/preferences/dialog_preferences_page_interface.h"

class QRadioButton;
class QSlider;
class Spinbox;

// The Palette page: the tracing colour's sample size, the mix-colour
// sensitivity and the keyboard colour step ("palette").
class DialogPreferencesPagePalette : public DialogPreferencesPageInterface
{
    Q_OBJECT

public:
    explicit DialogPreferencesPagePalette(QWidget* parent = nullptr);

    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateBeforeShow() override { LoadSettings(); }

    // The stored mix sensitivity (2 to 100) and the slider position over
    // minimum..maximum, each way.
    static int MixSensitivityToSlider(int stored, int minimum, int maximum);
    static int MixSliderToSensitivity(int position, int minimum, int maximum);

    QRadioButton* radioButton1x1 = nullptr;
    QRadioButton* radioButton3x3 = nullptr;
    QRadioButton* radioButton5x5 = nullptr;
    QSlider* sliderMixmodeSensitivity = nullptr;
    Spinbox* spinboxMixmodeSensitivity = nullptr;
    QSlider* sliderChangeColorsByKey = nullptr;
    Spinbox* spinboxChangeColorsByKey = nullptr;
};
