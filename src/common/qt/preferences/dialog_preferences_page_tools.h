#pragma once

#include "common/qt/preferences/dialog_preferences_page_interface.h"

class QCheckBox;
class QGroupBox;
class QSlider;
class Spinbox;

// The Tools page: the "tools" options the brushes, the tool switch and the
// tilt panel read themselves.
class DialogPreferencesPageTools : public DialogPreferencesPageInterface
{
    Q_OBJECT

public:
    explicit DialogPreferencesPageTools(QWidget* parent = nullptr);

    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateBeforeShow() override { LoadSettings(); }

    QCheckBox* checkboxAutomaticBrushSelection = nullptr;
    QCheckBox* checkboxAutoShowWater = nullptr;
    QSlider* sliderLazyMouseStrength = nullptr;
    Spinbox* spinboxLazyMouseStrength = nullptr;
    QGroupBox* groupBox_accelerometer = nullptr;
    QSlider* sliderAccelerometerSensitivity = nullptr;
    Spinbox* spinboxAccelerometerSensitivity = nullptr;
};
