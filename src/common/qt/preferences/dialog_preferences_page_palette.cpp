#include "common/qt/preferences/dialog_preferences_page_palette.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "common/qt/preferences/preferences_form.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"
#include "settings/settings.h"

DialogPreferencesPagePalette::DialogPreferencesPagePalette(QWidget* parent)
    : DialogPreferencesPageInterface(parent)
{
    PreferencesForm form(this);
    QVBoxLayout* tracing = form.AddGroup(tr("Tracing Color Sample Size"), "groupTracingSampleSize");
    radioButton1x1 = new QRadioButton(tr("1 pixel"), this);
    radioButton1x1->setObjectName("radioButton1x1");
    radioButton3x3 = new QRadioButton(tr("3x3 pixels"), this);
    radioButton3x3->setObjectName("radioButton3x3");
    radioButton5x5 = new QRadioButton(tr("5x5 pixels"), this);
    radioButton5x5->setObjectName("radioButton5x5");
    for (QRadioButton* button : {radioButton1x1, radioButton3x3, radioButton5x5})
        tracing->addWidget(button);
    radioButton3x3->setChecked(true);

    QVBoxLayout* mix = form.AddGroup(tr("Mix Color"), "groupMixMode");
    QHBoxLayout* mixRow = form.AddRow(mix, tr("Sensitivity"));
    sliderMixmodeSensitivity = form.AddSlider(mixRow, "sliderMixmodeSensitivity", 1, 100);
    spinboxMixmodeSensitivity = form.AddSpinbox(mixRow, "spinboxMixmodeSensitivity", 1, 100);

    QVBoxLayout* byKey = form.AddGroup(tr("Adjust color with keyboard shortcut"), "groupBoxChangeColorsByKey");
    QHBoxLayout* byKeyRow = form.AddRow(byKey, tr("Sensitivity"));
    sliderChangeColorsByKey = form.AddSlider(byKeyRow, "sliderChangeColorsByKey", 1, 10);
    spinboxChangeColorsByKey = form.AddSpinbox(byKeyRow, "spinboxChangeColorsByKey", 1, 10);
    form.Finish();

    for (auto [slider, spin] : {std::pair<QSlider*, Spinbox*>{sliderMixmodeSensitivity, spinboxMixmodeSensitivity},
                                {sliderChangeColorsByKey, spinboxChangeColorsByKey}})
        setup_slider_spinbox(slider, spin, slider->minimum(), slider->maximum(), slider->value(), 1);
}

int DialogPreferencesPagePalette::MixSensitivityToSlider(int stored, int minimum, int maximum)
{
    float const r = std::round(float(stored - 100) * 0.010204081f * float(maximum - minimum));
    return int(float(maximum) + r);
}

int DialogPreferencesPagePalette::MixSliderToSensitivity(int position, int minimum, int maximum)
{
    float const r = std::round(float(position - maximum) * 98.0f / float(maximum - minimum));
    return 100 + int(r);
}

void DialogPreferencesPagePalette::LoadSettings()
{
    Settings settings;
    settings.BeginGroup("palette");
    int const tracing = settings.GetValue("tracing_size", 1).toInt();
    (tracing == 0 ? radioButton1x1 : tracing == 1 ? radioButton3x3 : radioButton5x5)->setChecked(true);
    int const mix = settings.GetValue("mixmode_sensitivity", 31).toInt();
    sliderMixmodeSensitivity->setValue(MixSensitivityToSlider(mix, sliderMixmodeSensitivity->minimum(),
                                                              sliderMixmodeSensitivity->maximum()));
    sliderChangeColorsByKey->setValue(settings.GetValue("adjust_color_sensitivity").toInt());
    settings.endGroup();
}

void DialogPreferencesPagePalette::SaveSettings()
{
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue("tracing_size", radioButton1x1->isChecked() ? 0 : radioButton3x3->isChecked() ? 1 : 2);
    settings.setValue("mixmode_sensitivity",
                      MixSliderToSensitivity(sliderMixmodeSensitivity->value(), sliderMixmodeSensitivity->minimum(),
                                             sliderMixmodeSensitivity->maximum()));
    settings.setValue("adjust_color_sensitivity", sliderChangeColorsByKey->value());
    settings.endGroup();
    settings.sync();
}
