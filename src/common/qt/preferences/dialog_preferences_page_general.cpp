#include "common/qt/preferences/dialog_preferences_page_general.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/qt/preferences/preferences_form.h"
#include "common/qt/toolkit/dpi_settings.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/widget_setup.h"
#include "settings/language.h"
#include "settings/settings.h"

DialogPreferencesPageGeneral::DialogPreferencesPageGeneral(QWidget* parent)
    : DialogPreferencesPageInterface(parent)
{
    PreferencesForm form(this);

    QVBoxLayout* startup = form.AddGroup(tr("Startup Screen"));
    checkboxShowNewArtwork = form.AddCheckBox(startup, "checkboxShowNewArtwork",
                                              tr("Show \"New Artwork\" dialog at application startup"));

    QVBoxLayout* tablet = form.AddGroup(tr("Tablet options"));
    radiobuttonUseMouse = new QRadioButton(tr("Use mouse position"), this);
    radiobuttonUseMouse->setObjectName("radiobuttonUseMouse");
    radiobuttonUsePen = new QRadioButton(tr("Use pen position"), this);
    radiobuttonUsePen->setObjectName("radiobuttonUsePen");
    buttonGroupPosition = new QButtonGroup(this);
    buttonGroupPosition->setObjectName("buttonGroupPosition");
    buttonGroupPosition->addButton(radiobuttonUseMouse);
    buttonGroupPosition->addButton(radiobuttonUsePen);
    tablet->addWidget(radiobuttonUseMouse);
    tablet->addWidget(radiobuttonUsePen);

    QVBoxLayout* interfaceGroup = form.AddGroup(tr("Interface"));
    QHBoxLayout* scaleRow = form.AddRow(interfaceGroup, tr("Scale"));
    sliderDpi = form.AddSlider(scaleRow, "sliderDpi", 0, int(dpi_multiplier_choices().size()) - 1);
    labelDpiVal = new QLabel("100%", this);
    labelDpiVal->setObjectName("labelDpiVal");
    labelDpiVal->setMinimumWidth(50);
    scaleRow->addWidget(labelDpiVal);

    QVBoxLayout* canvas = form.AddGroup(tr("Canvas"));
    checkboxZoomAtCursor = form.AddCheckBox(canvas, "checkboxZoomAtCursor", tr("Zoom at cursor"));

    QVBoxLayout* jpeg = form.AddGroup(tr("Jpeg Compression"));
    QHBoxLayout* qualityRow = form.AddRow(jpeg, tr("Quality"));
    sliderJpegQuality = form.AddSlider(qualityRow, "sliderJpegQuality", 0, 100);
    spinboxJpegQuality = form.AddSpinbox(qualityRow, "spinboxJpegQuality", 0, 100);

    QVBoxLayout* sensitivity = form.AddGroup(tr("Edit Box Sensitivity"));
    QHBoxLayout* mouseRow = form.AddRow(sensitivity, tr("Mouse"));
    sliderMouseMoveSensitivity = form.AddSlider(mouseRow, "sliderMouseMoveSensitivity", 1, 100);
    spinboxMouseMoveSensitivity = form.AddSpinbox(mouseRow, "spinboxMouseMoveSensitivity", 1, 100);
    QHBoxLayout* tabletRow = form.AddRow(sensitivity, tr("Tablet"));
    sliderTabletMoveSensitivity = form.AddSlider(tabletRow, "sliderTabletMoveSensitivity", 1, 100);
    spinboxTabletMoveSensitivity = form.AddSpinbox(tabletRow, "spinboxTabletMoveSensitivity", 1, 100);

    QVBoxLayout* language = form.AddGroup(tr("Language"));
    comboBoxLanguage = new QComboBox(this);
    comboBoxLanguage->setObjectName("comboBoxLanguage");
    language->addWidget(comboBoxLanguage);
    checkBoxLanguageAutoUpdate =
        form.AddCheckBox(language, "checkBoxLanguageAutoUpdate", tr("Update languages automatically"));
    form.Finish();

    connect(sliderDpi, &QSlider::valueChanged, this, &DialogPreferencesPageGeneral::OnSliderDpiValueChanged);
    setup_slider_spinbox(sliderJpegQuality, spinboxJpegQuality, 0, 100, 99, 1);
    setup_slider_spinbox(sliderMouseMoveSensitivity, spinboxMouseMoveSensitivity, 1, 100, 82, 1);
    setup_slider_spinbox(sliderTabletMoveSensitivity, spinboxTabletMoveSensitivity, 1, 100, 89, 1);

    QPointer<DialogPreferencesPageGeneral> self(this);
    Language::GetInstance().AddOnChangeCallback(thread(), [self] {
        if (!self)
            return;
        self->comboBoxLanguage->clear();
        self->FillLanguages();
    });
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int) {
        if (self)
            self->OnDpiChanged();
    }, true);
}

DialogPreferencesPageGeneral::~DialogPreferencesPageGeneral()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

void DialogPreferencesPageGeneral::SetLanguageCheckWindow(QWidget* window, std::function<bool()> const& startupOver,
                                                          std::function<bool()> const& windowPassStarted)
{
    mpWindow = window;
    mStartupOver = startupOver;
    mWindowPassStarted = windowPassStarted;
}

int DialogPreferencesPageGeneral::NearestScaleIndex(float multiplier)
{
    DpiMultiplierChoices const& m = dpi_multiplier_choices();
    int const last = int(m.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (m[i] + (m[i + 1] - m[i]) * 0.5f > multiplier)
            return i;
    return last;
}

void DialogPreferencesPageGeneral::OnSliderDpiValueChanged(int index)
{
    float const multiplier = dpi_multiplier_choices().at(std::size_t(index));
    labelDpiVal->setText(QString::number(100.0f * multiplier, 'g', 6) + "%");
}

void DialogPreferencesPageGeneral::OnDpiChanged()
{
    int const d = DpiManager::GetInstance().GetCurrentDpi();
    int const margin = int(std::round(d / 9.0f));
    int const spacing = std::max(1, int(std::round(d / 18.0f)));
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        QLayout* const layout = group->layout();
        if (!layout)
            continue;
        if (group->objectName() == "groupMain") {
            layout->setSpacing(spacing);
            continue;
        }
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->setSpacing(spacing);
    }
}

void DialogPreferencesPageGeneral::LoadSettings()
{
    Settings settings;
    settings.BeginGroup("general");
    checkboxShowNewArtwork->setChecked(settings.GetValue("show_new_artwork", true).toBool());
    checkboxZoomAtCursor->setChecked(settings.GetValue("zoom_at_cursor").toBool());
    sliderJpegQuality->setValue(settings.GetValue("jpeg_quality", 99).toInt());
    sliderMouseMoveSensitivity->setValue(settings.GetValue("spinbox_mouse_sensitivity", 82).toInt());
    sliderTabletMoveSensitivity->setValue(settings.GetValue("spinbox_tablet_sensitivity", 89).toInt());
    checkBoxLanguageAutoUpdate->setChecked(settings.GetValue("languages_auto_update", true).toBool());
    settings.endGroup();

    int const index = NearestScaleIndex(DpiManager::GetInstance().GetDpiMultiplier());
    sliderDpi->setValue(index);
    OnSliderDpiValueChanged(index);

    settings.BeginGroup("tablet");
    // The canvas reads the same key and the table's one default, so a save
    // here keeps the mode it uses.
    bool const pen = settings.GetValue("high_precision").toBool();
    settings.endGroup();
    (pen ? radiobuttonUsePen : radiobuttonUseMouse)->setChecked(true);

    FillLanguages();
    StartLanguageCheckIfDue();
}

void DialogPreferencesPageGeneral::FillLanguages()
{
    Language const& language = Language::GetInstance();
    if (comboBoxLanguage->count() == 0)
        for (Language::Lang const& lang : language.GetLanguages())
            comboBoxLanguage->addItem(lang.name);
    comboBoxLanguage->setCurrentIndex(language.GetCurrentIndex());
}

void DialogPreferencesPageGeneral::StartLanguageCheckIfDue()
{
    if (!mpWindow || dialog_parent() != mpWindow || mLanguageCheckStarted)
        return;
    if (!mStartupOver || !mStartupOver())
        return;
    if (!checkBoxLanguageAutoUpdate->isChecked())
        return;
    // The window's own pass at the painter's start counts: one a run.
    if (mWindowPassStarted && mWindowPassStarted())
        return;
    mLanguageCheckStarted = true;
    mLanguageUpdateChecker.Check();
}

void DialogPreferencesPageGeneral::SaveSettings()
{
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("show_new_artwork", checkboxShowNewArtwork->isChecked() ? "1" : "0");
        settings.setValue("zoom_at_cursor", checkboxZoomAtCursor->isChecked());
        settings.setValue("jpeg_quality", sliderJpegQuality->value());
        settings.setValue("spinbox_mouse_sensitivity", sliderMouseMoveSensitivity->value());
        settings.setValue("spinbox_tablet_sensitivity", sliderTabletMoveSensitivity->value());
        settings.setValue("languages_auto_update", checkBoxLanguageAutoUpdate->isChecked() ? "1" : "0");
        settings.endGroup();
    }
    set_dpi_multiplier(dpi_multiplier_choices().at(std::size_t(sliderDpi->value())));
    Settings settings;
    settings.BeginGroup("tablet");
    settings.setValue("high_precision", radiobuttonUsePen->isChecked() ? "1" : "0");
    settings.endGroup();
    Language::GetInstance().ChangeLanguage(comboBoxLanguage->currentIndex());
    settings.sync();
}
