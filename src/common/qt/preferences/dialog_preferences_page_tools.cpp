#include "common/qt/preferences/dialog_preferences_page_tools.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include "common/qt/preferences/preferences_form.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"
#include "input/accelerometer.h"
#include "settings/settings.h"

DialogPreferencesPageTools::DialogPreferencesPageTools(QWidget* parent)
    : DialogPreferencesPageInterface(parent)
{
    PreferencesForm form(this);
    QVBoxLayout* brushes = form.AddGroup(tr("Brushes"), "groupBox");
    checkboxAutomaticBrushSelection = form.AddCheckBox(brushes, "checkboxAutomaticBrushSelection",
                                                       tr("Select last paint brush when color is picked from palette"));
    checkboxAutoShowWater =
        form.AddCheckBox(brushes, "checkboxAutoShowWater", tr("Show wet layer when using Water or Dry tools"));

    QVBoxLayout* lazy = form.AddGroup(tr("Lazy Mouse"), "groupBox_2");
    QHBoxLayout* lazyRow = form.AddRow(lazy, tr("Strength"));
    sliderLazyMouseStrength = form.AddSlider(lazyRow, "sliderLazyMouseStrength", 0, 10);
    spinboxLazyMouseStrength = form.AddSpinbox(lazyRow, "spinboxLazyMouseStrength", 0, 10);

    QVBoxLayout* accelerometer = form.AddGroup(tr("Accelerometer"), "groupBox_accelerometer");
    groupBox_accelerometer = findChild<QGroupBox*>("groupBox_accelerometer");
    QHBoxLayout* accelerometerRow = form.AddRow(accelerometer, tr("Sensitivity"));
    sliderAccelerometerSensitivity = form.AddSlider(accelerometerRow, "sliderAccelerometerSensitivity", 1, 10);
    spinboxAccelerometerSensitivity = form.AddSpinbox(accelerometerRow, "spinboxAccelerometerSensitivity", 1, 10);
    form.Finish();

    setup_slider_spinbox(sliderLazyMouseStrength, spinboxLazyMouseStrength, 0, 10, 1, 1);
    setup_slider_spinbox(sliderAccelerometerSensitivity, spinboxAccelerometerSensitivity, 1, 10,
                         spinboxAccelerometerSensitivity->value(), 1);
    if (!accelerometer_is_available())
        groupBox_accelerometer->setEnabled(false);
}

void DialogPreferencesPageTools::LoadSettings()
{
    Settings settings;
    settings.BeginGroup("tools");
    checkboxAutomaticBrushSelection->setChecked(settings.GetValue("automatic_brush_selection", true).toBool());
    checkboxAutoShowWater->setChecked(settings.GetValue("auto_show_water", true).toBool());
    sliderLazyMouseStrength->setValue(settings.GetValue("lazy_mouse_strength").toInt());
    sliderAccelerometerSensitivity->setValue(settings.GetValue("accelerometer_sensitivity", 4).toInt());
    settings.endGroup();
}

void DialogPreferencesPageTools::SaveSettings()
{
    Settings settings;
    settings.BeginGroup("tools");
    settings.setValue("automatic_brush_selection", checkboxAutomaticBrushSelection->isChecked() ? "1" : "0");
    settings.setValue("auto_show_water", checkboxAutoShowWater->isChecked() ? "1" : "0");
    settings.setValue("lazy_mouse_strength", sliderLazyMouseStrength->value());
    settings.setValue("accelerometer_sensitivity", sliderAccelerometerSensitivity->value());
    settings.endGroup();
    settings.sync();
}
