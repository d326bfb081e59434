#include "common/qt/colors/panel_gradients.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

#include "common/core/color_qt.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/painter/images/palette.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/colors/color_selector.h"
#include "common/qt/colors/color_selector_factories.h"
#include "common/qt/colors/color_selector_interface.h"
#include "common/qt/colors/gradients_model.h"
#include "common/qt/colors/gradients_view.h"
#include "common/qt/colors/ui_panel_gradients.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/label_dial.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/toolkit/widget_setup.h"
#include "parameters/exec_in_thread.h"
#include "settings/settings.h"
#include "undo/actions.h"

namespace {

QColor const kDefaultBasicColor("#1765B3");

int scaled_nonzero(int pixels)
{
    return std::max(1, DpiManager::GetInstance().GetScaledPixels(pixels, 72));
}

QThread* gui_thread()
{
    return QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
}

bool last_item_is_spacer(QLayout* layout)
{
    int const count = layout->count();
    return count > 0 && layout->itemAt(count - 1)->spacerItem() != nullptr;
}

} // namespace

PanelGradients::PanelGradients(QWidget* parent)
    : QWidget(parent)
    , mpForm(new Ui_PanelGradients)
{
    mpForm->setupUi(this);
    Ui_PanelGradients& ui = *mpForm;

    mpClassicFactory = std::make_shared<ClassicColorSelectorFactory>();
    mpClassicFactory->mWithColorView = true;
    mpSquareFactory = std::make_shared<SquareColorSelectorFactory>();
    mpSquareFactory->mWithColorView = true;

    {
        Settings settings;
        settings.BeginGroup("palette");
        ui.buttonRGBHSL->setChecked(settings.GetValue("button_rgb_hsl", false).toBool());
        int const radio = settings.GetValue("radio_button_mode", 0).toInt();
        (radio == 0 ? ui.radioButtonHR : radio == 1 ? ui.radioButtonSG : ui.radioButtonLB)->setChecked(true);
        int const type = settings.GetValue("color_selector_type", SELECTOR_CIRCLE).toInt();
        mSelectorType = type >= SELECTOR_NONE && type <= SELECTOR_CIRCLE ? type : SELECTOR_CIRCLE;
        ui.frameSliders->setHidden(!settings.GetValue("visible_sliders", false).toBool());
        settings.endGroup();
    }

    ui.panelLists->hide();
    ui.buttonRGBHSL->hide();
    ui.switchColorSelector->hide();

    ui.dialHue->label = "H";
    ui.dialSat->label = "S";
    ui.dialLum->label = "L";
    for (LabelDial* dial : {ui.dialHue, ui.dialSat, ui.dialLum})
        dial->setValue(50);

    ui.colorBg->SetColor(Qt::black);
    ui.colorBg->hide();
    connect(ui.colorBg, &ColorButton::ColorChanged, this, &PanelGradients::OnBgColorChanged);

    mpGradient = std::make_unique<Gradient>(QColor(0, 0, 0, 0));
    QPointer<PanelGradients> self(this);
    QPointer<ColorSelector> selectorG(ui.colorSelectorG);
    mpGradient->AddColorChangedCallback(thread(), [self, selectorG](int index, QColor color) {
        if (self && selectorG && index == self->mSelectedStop)
            selectorG->SetColor(color);
    }, true);
    mpGradient->AddColorActiveChangedCallback(thread(), [](int, bool) {}, true);
    ui.colorSelectorG->SetColor(mpGradient->mColors[0]);

    mpColorGradientGroup = new QButtonGroup(this);
    mpColorGradientGroup->setExclusive(true);
    mpColorGradientGroup->addButton(ui.buttonUseColor);
    mpColorGradientGroup->addButton(ui.buttonUseGradient);
    ui.buttonUseColor->setChecked(true);

    mColorModel = ui.buttonRGBHSL->isChecked() ? RGB : HSL;
    SetModelLabels(mColorModel == RGB);

    std::shared_ptr<ColorSelectorInterface> first;
    if (mSelectorType == SELECTOR_SQUARE) {
        int const variant = CheckedChannel() + (mColorModel == RGB ? 3 : 0);
        first = mpClassicFactory->Create(Qt::green, variant, ScaledDpi(), nullptr);
    } else {
        first = mpSquareFactory->Create(Qt::green, 0, ScaledDpi(), nullptr);
    }
    if (first && mSelectorType == SELECTOR_NONE)
        first->hide();
    ui.layoutColorSelectorC->setContentsMargins(0, 0, 0, 0);
    InstallSelector(first, false);
    ui.colorSelectorG->SetValueSlider(ui.sliderColorValueG);

    mpGradientsView = ui.gradientsView;
    mDialHueValue = ui.dialHue->value();
    mDialSatValue = ui.dialSat->value();
    mDialLumValue = ui.dialLum->value();

    mpStopGroup = new QButtonGroup(this);
    mpStopGroup->setExclusive(true);
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        mStopButtons.push_back(ui.stops[i]);
        mStopMarkers.push_back(ui.checks[i]);
        mpStopGroup->addButton(ui.stops[i], i);
    }
    ui.stops[0]->setChecked(true);

    QString const folder = get_data_location() + "/Gradients";
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        show_error(tr("Unable to create the Gradients directory '%1'").arg(folder));
    mpGradientsModel = new GradientsModel(QDir(folder), this);
    mpGradientsView->SetModel(mpGradientsModel);

    ConnectGradientBlock();
    connect(mpColorGradientGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PanelGradients::OnButtonGroupButtonClicked);
    connect(mpStopGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PanelGradients::OnButtonGroupButtonClicked);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int) {
        if (self)
            self->OnDpiChanged(self->ScaledDpi());
    }, true);
    connect(mpGradientsView, &GradientsView::SelectionChanged, this, &PanelGradients::GradientsViewSelectionChanged);
    connect(mpGradientsView, &QAbstractItemView::clicked, this, &PanelGradients::GradientsViewItemClicked);

    ui.panelTabButtons->hide();
    ui.lineUnderTabButtons->hide();
    ui.label_Color->hide();
    ui.panel_paletteGroups->hide();

    UpdatePreview();
    CreateTitlebarMenu(parent);
    // The window gives its docks their title bars after building the panels.
    if (auto* const dock = qobject_cast<DockWidget*>(parent))
        connect(dock, &DockWidget::TitlebarReset, this, [this, dock] { CreateTitlebarMenu(dock); });
    if (auto state = ApplicationSettings::GetInstance().AddWidget(this, false))
        state->AddColorButton(ui.color, kDefaultBasicColor);
    ReadPreferences();
    UpdateLayout(true);
}

PanelGradients::~PanelGradients()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    Ui_PanelGradients& ui = *mpForm;
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue("color_selector_type", mSelectorType);
    settings.setValue("button_rgb_hsl", mColorModel == RGB ? "1" : "0");
    settings.setValue("radio_button_mode", ui.radioButtonHR->isChecked() ? 0 : ui.radioButtonSG->isChecked() ? 1 : 2);
    QList<int> const sizes = ui.splitter->sizes();
    settings.setValue("splitter_size_0", sizes.value(0));
    settings.setValue("splitter_size_1", sizes.value(1));
    settings.setValue("visible_sliders", ui.frameSliders->isHidden() ? "0" : "1");
    settings.endGroup();
    delete mpForm;
    mpForm = nullptr;
    // The selector is a child widget held by a shared pointer: it goes
    // before the widget tree does.
    mpSelector.reset();
    mpClassicFactory.reset();
    mpSquareFactory.reset();
    QMutexLocker lock(&mGradientMutex);
    mpGradient.reset();
}

QSize PanelGradients::sizeHint() const
{
    return QSize(200, 300);
}

void PanelGradients::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdatePreview();
    UpdateLayout(false);
}

void PanelGradients::SetPainter(PainterQtInterface* painter, QWidget* colorsPanel)
{
    mpPainter = painter;
    mpColorsPanel = colorsPanel;
}

Palette* PanelGradients::GetPalette() const
{
    return mpPainter ? mpPainter->GetPalette() : nullptr;
}

void PanelGradients::PainterInitializationFinished()
{
    Ui_PanelGradients& ui = *mpForm;
    connect(ui.color, &ColorButton::ColorChanged, this, &PanelGradients::OnCColorChanged, Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorHueChanged, this, &PanelGradients::OnColorHueChanged, Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorSatChanged, this, &PanelGradients::OnColorSatChanged, Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorValChanged, this, &PanelGradients::OnColorLumChanged, Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorRedChanged, this, &PanelGradients::OnColorRedChanged, Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorGreenChanged, this, &PanelGradients::OnColorGreenChanged,
            Qt::UniqueConnection);
    connect(ui.color, &ColorButton::ColorBlueChanged, this, &PanelGradients::OnColorBlueChanged, Qt::UniqueConnection);
    if (mpPainter) {
        connect(mpPainter, &PainterQtInterface::ColorClicked, this,
                QOverload<QColor const&>::of(&PanelGradients::OnColorClicked), Qt::UniqueConnection);
        connect(mpPainter, &PainterQtInterface::ColorValueChanged, this, &PanelGradients::OnPainterColorValueChange,
                Qt::UniqueConnection);
    }

    Palette* const palette = GetPalette();
    QColor const basic = palette ? color_to_qcolor(palette->GetRequestedBasicColor()) : ui.color->GetColor();
    bool const rgb = mColorModel == RGB;
    SetModelLabels(rgb);
    FillSpinboxes(basic, rgb);

    for (QSliderClickNGo* slider : {ui.sliderHueRed, ui.sliderSatGreen, ui.sliderLumBlue})
        connect(slider, &QSliderClickNGo::MousePressed, this, &PanelGradients::OnMousePressed, Qt::UniqueConnection);
    for (Spinbox* box : {ui.spinboxHueRed, ui.spinboxSatGreen, ui.spinboxLumBlue})
        connect(box, &Spinbox::MousePressed, this, &PanelGradients::OnMousePressed, Qt::UniqueConnection);

    if (palette) {
        namespace Ids = PaletteParameterIds;
        (palette->mParameters.GetBool(Ids::USE_GRADIENT)->mValue ? ui.buttonUseGradient : ui.buttonUseColor)
            ->setChecked(true);
        ui.checkboxUseGradientTiming->setChecked(palette->mParameters.GetBool(Ids::USE_GRADIENT_TIMING)->mValue);
        ParameterFloat* const speed = palette->mParameters.GetFloat(Ids::GRADIENT_SPEED);
        RangeMap* const range = speed->mpRangeMap.get();
        if (range->mInFrom != 1.0f || range->mInTo != 10.0f) {
            range->mInFrom = 1.0f;
            range->mInTo = 10.0f;
            speed->mOnChangeCallbacks.Process("", speed);
        }
        setup_slider_spinbox(ui.sliderTimeValue, ui.spinboxTimeValue, 1, 10, speed->GetInputValue(), 1);
    }

    mPainterReady = true;
    UpdateGradient();

    Settings settings;
    settings.BeginGroup("palette");
    int first = settings.GetValue("splitter_size_0", 0).toInt();
    int second = settings.GetValue("splitter_size_1", 0).toInt();
    settings.endGroup();
    if (first == 0 && second == 0) {
        QList<int> const sizes = ui.splitter->sizes();
        int sum = 0;
        for (int size : sizes)
            sum += size;
        first = second = sizes.isEmpty() ? 0 : sum / sizes.size();
    }
    ui.splitter->setSizes({first, second});

    ui.color->SetColor(kDefaultBasicColor);
}

Gradient PanelGradients::GetGradient() const
{
    QMutexLocker lock(&mGradientMutex);
    return mpGradient ? *mpGradient : Gradient();
}

QColor PanelGradients::GetBasicColor() const
{
    return mpForm->color->GetColor();
}

QColor PanelGradients::GetCurrentColor() const
{
    if (mpForm->buttonUseGradient->isChecked())
        return mStopButtons[mSelectedStop]->GetColor();
    return mpForm->color->GetColor();
}

void PanelGradients::SetCurrentColor(QColor const& color)
{
    if (mpForm->buttonUseGradient->isChecked())
        mStopButtons[mSelectedStop]->SetColor(color);
    else
        SetBasicColor(color);
}

void PanelGradients::SetBasicColor(QColor const& color)
{
    QPointer<PanelGradients> self(this);
    exec_in_thread(gui_thread(), [self, color] {
        if (!self || !self->mpForm)
            return;
        self->mpForm->buttonUseColor->setChecked(true);
        self->mpForm->color->SetColor(color);
    }, true, "");
}

void PanelGradients::SetBasicColor(ColorA8 color)
{
    SetBasicColor(color_to_qcolor(color));
}

void PanelGradients::SetBasicColorWithoutUndo(QColor const& color)
{
    QPointer<PanelGradients> self(this);
    exec_in_thread(gui_thread(), [self, color] {
        if (!self)
            return;
        Actions* const actions = self->mpPainter ? self->mpPainter->GetActions() : nullptr;
        if (actions)
            actions->CreateNewActions(false);
        self->SetBasicColor(color);
        if (actions)
            actions->CreateNewActions(true);
    }, true, "");
}

void PanelGradients::SetBgColor(QColor const& color)
{
    mpForm->colorBg->SetColor(color);
}

void PanelGradients::SetMixMode(bool mix)
{
    mMixMode = mix;
    if (mpSelector)
        mpSelector->mMixMode = mix;
}

void PanelGradients::AddCurrentColorToRecent()
{
    if (mpColorsPanel && mpColorsPanel->metaObject()->indexOfMethod("AddCurrentColorToRecent()") >= 0)
        QMetaObject::invokeMethod(mpColorsPanel, "AddCurrentColorToRecent");
}

void PanelGradients::ReadPreferences()
{
    Settings settings;
    settings.BeginGroup("palette");
    float const sensitivity = settings.GetValue("adjust_color_sensitivity", 5).toFloat();
    settings.endGroup();
    mKeyboardStepFraction = sensitivity < 1.0f ? 0.1f : std::max(11.0f - sensitivity, 1.0f) * 0.01f;
}

void PanelGradients::OnDpiChanged(int dpi)
{
    if (mpSelector)
        mpSelector->SetDpi(dpi);
    UpdateLayout(true);
}

int PanelGradients::ScaledDpi() const
{
    DpiManager const& dpi = DpiManager::GetInstance();
    return int(dpi.GetDpi() * dpi.GetDpiMultiplier());
}

bool PanelGradients::IsSelectorShown() const
{
    return mpSelector && !mpSelector->isHidden();
}

int PanelGradients::CheckedChannel() const
{
    return mpForm->radioButtonHR->isChecked() ? 0 : mpForm->radioButtonSG->isChecked() ? 1 : 2;
}

// The basic colour.

void PanelGradients::on_color_clicked()
{
    emit ColorClicked();
    QColor const chosen = QColorDialog::getColor(mpForm->color->GetColor(), this, QString(), {});
    if (chosen.isValid())
        mpForm->color->SetColor(chosen);
}

void PanelGradients::on_colorBg_clicked()
{
    QColor const background = mpForm->colorBg->GetColor();
    QColor const foreground = mpForm->color->GetColor();
    mpForm->color->SetColor(background);
    mpForm->colorBg->SetColor(foreground);
    emit ColorClicked();
}

void PanelGradients::OnCColorChanged(QColor const& color)
{
    if (mpSelector)
        mpSelector->SetColor(color, true);
    if (!mMixRunning) {
        mMixStep = 0;
        mMixBase = color;
    }
    if (mPainterReady) {
        if (Palette* const palette = GetPalette()) {
            // One word with the palette's own alpha: the painter thread reads
            // the colour while it is written.
            ColorA8 const current = palette->GetRequestedBasicColor();
            palette->SetBasicColor(qcolor_to_color(QColor(color.red(), color.green(), color.blue(), current.a)));
        }
        if (mpForm->buttonUseColor->isChecked())
            emit ParametersChanged();
    }
    if (mpColorsPanel && mpColorsPanel->metaObject()->indexOfMethod("OnCurrentColorChanged()") >= 0)
        QMetaObject::invokeMethod(mpColorsPanel, "OnCurrentColorChanged");
}

void PanelGradients::OnBgColorChanged(QColor const&)
{
}

PanelGradients::Row PanelGradients::GetRow(int index)
{
    Ui_PanelGradients& ui = *mpForm;
    switch (index) {
    case 0:
        return {ui.sliderHueRed, ui.spinboxHueRed, &mHueSetByProgram, &mRedSetByProgram};
    case 1:
        return {ui.sliderSatGreen, ui.spinboxSatGreen, &mSatSetByProgram, &mGreenSetByProgram};
    default:
        return {ui.sliderLumBlue, ui.spinboxLumBlue, &mLumSetByProgram, &mBlueSetByProgram};
    }
}

void PanelGradients::PutProgramValue(int row, int value)
{
    Row const r = GetRow(row);
    int const fitted = r.spinbox->FitToRange(value);
    if (fitted == r.spinbox->value())
        return;
    bool* const flag = mColorModel == RGB ? r.rgbFlag : r.hslFlag;
    *flag = true;
    r.spinbox->setValue(fitted);
    *flag = false;
}

void PanelGradients::OnColorComponentChanged(int row, int value, ColorModel model)
{
    if (mColorModel == model)
        PutProgramValue(row, value);
}

void PanelGradients::OnColorHueChanged(int value)
{
    OnColorComponentChanged(0, value, HSL);
}

void PanelGradients::OnColorSatChanged(int value)
{
    OnColorComponentChanged(1, value, HSL);
}

void PanelGradients::OnColorLumChanged(int value)
{
    OnColorComponentChanged(2, value, HSL);
}

void PanelGradients::OnColorRedChanged(int value)
{
    OnColorComponentChanged(0, value, RGB);
}

void PanelGradients::OnColorGreenChanged(int value)
{
    OnColorComponentChanged(1, value, RGB);
}

void PanelGradients::OnColorBlueChanged(int value)
{
    OnColorComponentChanged(2, value, RGB);
}

void PanelGradients::on_sliderHueRed_valueChanged(int value)
{
    mpForm->spinboxHueRed->setValue(value);
}

void PanelGradients::on_sliderSatGreen_valueChanged(int value)
{
    mpForm->spinboxSatGreen->setValue(value);
}

void PanelGradients::on_sliderLumBlue_valueChanged(int value)
{
    mpForm->spinboxLumBlue->setValue(value);
}

void PanelGradients::on_spinboxHueRed_valueChanged(int value)
{
    OnSpinboxValueChanged(0, value);
}

void PanelGradients::on_spinboxSatGreen_valueChanged(int value)
{
    OnSpinboxValueChanged(1, value);
}

void PanelGradients::on_spinboxLumBlue_valueChanged(int value)
{
    OnSpinboxValueChanged(2, value);
}

void PanelGradients::OnSpinboxValueChanged(int row, int value)
{
    Row const r = GetRow(row);
    r.slider->setValue(value);
    bool const byProgram = mColorModel == RGB ? *r.rgbFlag : *r.hslFlag;
    if (!byProgram && !mModeSwitching) {
        Ui_PanelGradients& ui = *mpForm;
        int const a = ui.spinboxHueRed->value(), b = ui.spinboxSatGreen->value(), c = ui.spinboxLumBlue->value();
        QColor color;
        if (mColorModel == RGB)
            color.setRgb(a, b, c, 255);
        else
            color = QColor::fromHsv(a, b, c, 255);
        SetBasicColor(color);
    }
    mModeSwitching = false;
    *r.hslFlag = false;
    *r.rgbFlag = false;
}

void PanelGradients::OnColorSelectorColorChanged(QColor const& color)
{
    SetBasicColor(color);
}

void PanelGradients::OnColorSelectorColorClicked(QColor const& color)
{
    OnColorClicked(color, false);
}

void PanelGradients::OnMousePressed()
{
    emit ColorClicked();
}

void PanelGradients::OnButtonGroupButtonClicked(QAbstractButton* button)
{
    if (button)
        button->setFocusPolicy(Qt::ClickFocus);
}

// Colour clicks and mixing.

void PanelGradients::OnColorClicked(QColor const& color, bool rgbMix)
{
    if (mpForm->buttonUseGradient->isChecked()) {
        mStopButtons[mSelectedStop]->SetColor(color);
        return;
    }
    if (!mMixMode) {
        SetBasicColor(color);
        return;
    }
    if (color != mMixTarget) {
        mMixStep = 0;
        mMixBase = mpForm->color->GetColor();
        mMixTarget = color;
        double const dr = color.red() - mMixBase.red();
        double const dg = color.green() - mMixBase.green();
        double const db = color.blue() - mMixBase.blue();
        double const distance = std::sqrt(dr * dr + dg * dg + db * db);
        Settings settings;
        settings.BeginGroup("palette");
        int const sensitivity = settings.GetValue("mixmode_sensitivity", 31).toInt();
        settings.endGroup();
        long const count = std::lround(distance / (255.0 * std::sqrt(3.0)) * sensitivity);
        mMixStepCount = int(std::max(count, 2L));
    }
    if (mMixStep < mMixStepCount)
        ++mMixStep;
    double const f = double(mMixStep) / double(mMixStepCount);
    auto mix = [f](int target, int base) { return int(target * f + base * (1.0 - f)); };

    QColor mixed;
    if (rgbMix || (mpSelector && mpSelector->IsRgbColorModel())) {
        mixed.setRgb(mix(color.red(), mMixBase.red()), mix(color.green(), mMixBase.green()),
                     mix(color.blue(), mMixBase.blue()), 255);
    } else {
        int const hueTarget = color.hsvHue(), hueBase = mMixBase.hsvHue();
        int const direct = std::abs(hueTarget - hueBase);
        int const around = 359 - direct;
        int hue;
        if (around < direct) {
            if (hueBase > hueTarget) {
                hue = int(hueBase + f * around);
                if (hue > 359)
                    hue -= 359;
            } else {
                hue = int(hueBase - f * around);
                if (hue < 0)
                    hue += 359;
            }
        } else {
            hue = mix(hueTarget, hueBase);
        }
        mixed = QColor::fromHsv(hue, mix(color.hsvSaturation(), mMixBase.hsvSaturation()),
                                mix(color.value(), mMixBase.value()), 255);
    }
    mMixRunning = true;
    SetBasicColor(mixed);
    mMixRunning = false;
}

// Keyboard steps.

void PanelGradients::OnPainterColorValueChange(int dHue, int dSat, int dLum)
{
    int const deltas[3] = {dHue, dSat, dLum};
    for (int row = 0; row < 3; ++row) {
        if (deltas[row] == 0)
            continue;
        QSlider* const slider = GetRow(row).slider;
        int const range = slider->maximum() - slider->minimum() + 1;
        if (range <= 1)
            continue;
        int const step = int(std::lround(mKeyboardStepFraction * range)) * (deltas[row] > 0 ? 1 : -1);
        int value = slider->value() + step;
        if (row == 0 && mColorModel == HSL) {
            if (value < slider->minimum())
                value += range;
            else if (value > slider->maximum())
                value -= range;
        }
        slider->setValue(value);
    }
}

// Colour model and selectors.

void PanelGradients::SetModelLabels(bool rgb)
{
    Ui_PanelGradients& ui = *mpForm;
    QLabel* const labels[3] = {ui.labelHueRed, ui.labelSatGreen, ui.labelLumBlue};
    QRadioButton* const radios[3] = {ui.radioButtonHR, ui.radioButtonSG, ui.radioButtonLB};
    // The first model's third channel is the HSV value, and named so.
    char const* const hsl[3] = {"H", "S", "V"};
    char const* const rgbNames[3] = {"R", "G", "B"};
    char const* const hslTips[3] = {"Hue", "Saturation", "Value"};
    char const* const rgbTips[3] = {"Red", "Green", "Blue"};
    for (int row = 0; row < 3; ++row) {
        Row const r = GetRow(row);
        labels[row]->setText(rgb ? rgbNames[row] : hsl[row]);
        r.spinbox->setToolTip(rgb ? rgbTips[row] : hslTips[row]);
        int const maximum = !rgb && row == 0 ? 359 : 255;
        r.spinbox->setRange(0, maximum);
        r.slider->setRange(0, maximum);
        radios[row]->setText(rgb ? rgbNames[row] : hsl[row]);
        radios[row]->setVisible(mSelectorType == SELECTOR_SQUARE);
    }
}

void PanelGradients::FillSpinboxes(QColor const& color, bool rgb)
{
    int const values[3] = {rgb ? color.red() : color.hsvHue(), rgb ? color.green() : color.hsvSaturation(),
                           rgb ? color.blue() : color.value()};
    for (int row = 0; row < 3; ++row)
        PutProgramValue(row, values[row]);
}

void PanelGradients::on_buttonRGBHSL_toggled(bool rgb)
{
    mColorModel = rgb ? RGB : HSL;
    mModeSwitching = true;
    QColor const color = mpForm->color->GetColor();
    SetModelLabels(rgb);
    FillSpinboxes(color, rgb);
    // A switch that changed no box would leave the flag for the user's next edit.
    mModeSwitching = false;
    if (mSelectorType == SELECTOR_SQUARE && mpSelector)
        SetClassicColorSelector(CheckedChannel());
}

void PanelGradients::InstallSelector(std::shared_ptr<ColorSelectorInterface> selector, bool atFront)
{
    if (!selector)
        return;
    selector->setObjectName("colorSelectorC");
    selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(selector.get(), &ColorSelectorInterface::ColorChanged, this, &PanelGradients::OnColorSelectorColorChanged);
    connect(selector.get(), &ColorSelectorInterface::ColorClicked, this, &PanelGradients::OnColorSelectorColorClicked);
    connect(selector.get(), &ColorSelectorInterface::MousePressed, this, &PanelGradients::OnMousePressed);
    bool const hidden = mSelectorType == SELECTOR_NONE || (mpSelector && mpSelector->isHidden());
    mpSelector = std::move(selector);
    if (atFront)
        mpForm->layoutColorSelectorC->insertWidget(0, mpSelector.get());
    else
        mpForm->layoutColorSelectorC->addWidget(mpSelector.get());
    mpSelector->setHidden(hidden);
}

void PanelGradients::SetClassicColorSelector(int channel)
{
    int const variant = channel + (mColorModel == RGB ? 3 : 0);
    InstallSelector(mpClassicFactory->CreateWidget(variant, mpForm->color->GetColor(), ScaledDpi(), mMixMode,
                                                   "colorSelectorC",
                                                   QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding),
                                                   nullptr),
                    true);
}

void PanelGradients::on_switchColorSelector_toggled(bool classic)
{
    Ui_PanelGradients& ui = *mpForm;
    for (QRadioButton* radio : {ui.radioButtonHR, ui.radioButtonSG, ui.radioButtonLB})
        radio->setVisible(classic);
    if (classic) {
        SetClassicColorSelector(CheckedChannel());
        return;
    }
    InstallSelector(mpSquareFactory->CreateWidget(0, ui.color->GetColor(), ScaledDpi(), mMixMode, "colorSelectorC",
                                                  QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding),
                                                  nullptr),
                    true);
}

void PanelGradients::on_radioButtonHR_clicked()
{
    SetClassicColorSelector(0);
}

void PanelGradients::on_radioButtonSG_clicked()
{
    SetClassicColorSelector(1);
}

void PanelGradients::on_radioButtonLB_clicked()
{
    SetClassicColorSelector(2);
}

// The title-bar menu.

void PanelGradients::CreateTitlebarMenu(QWidget* parent)
{
    auto* const dock = qobject_cast<QDockWidget*>(parent);
    auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr;
    QMenu* const menu = titlebar ? titlebar->GetMenu() : nullptr;
    if (!menu || (mpCircleAction && mpCircleAction->parent() == menu))
        return;
    Ui_PanelGradients& ui = *mpForm;

    auto add = [menu](QString const& text) {
        auto* const action = new QAction(text, menu);
        action->setCheckable(true);
        menu->addAction(action);
        return action;
    };
    mpCircleAction = add(tr("Circle"));
    mpSquareAction = add(tr("Square"));
    menu->addSeparator();
    mpSlidersAction = add(tr("Sliders"));
    menu->addSeparator();
    mpHslAction = add(tr("HSV"));
    mpRgbAction = add(tr("RGB"));
    menu->addSeparator();
    for (QAction*& action : mpChannelActions)
        action = add(QString());
    ui.frameRGBHSL->hide();
    UpdateChannelActionTexts();

    bool const shown = IsSelectorShown();
    mpSquareAction->setChecked(mSelectorType == SELECTOR_SQUARE && shown);
    mpCircleAction->setChecked(mSelectorType == SELECTOR_CIRCLE && shown);
    mpSlidersAction->setChecked(!ui.frameSliders->isHidden());
    (mColorModel == RGB ? mpRgbAction : mpHslAction)->setChecked(true);
    mpChannelActions[CheckedChannel()]->setChecked(true);

    auto* const models = new QActionGroup(menu);
    models->addAction(mpHslAction);
    models->addAction(mpRgbAction);
    auto* const channels = new QActionGroup(menu);
    for (QAction* action : mpChannelActions)
        channels->addAction(action);
    // Re-choosing the shown selector may leave none: the checks are set from
    // the state after every choice.
    mpSelectorGroup = new QActionGroup(menu);
    mpSelectorGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    mpSelectorGroup->addAction(mpCircleAction);
    mpSelectorGroup->addAction(mpSquareAction);

    UpdateMenuVisibility();
    UpdateMenuEnabling();

    connect(mpSlidersAction, &QAction::triggered, this, &PanelGradients::OnSlidersTriggered);
    connect(mpSquareAction, &QAction::triggered, this, [this] { OnSelectorTriggered(SELECTOR_SQUARE); });
    connect(mpCircleAction, &QAction::triggered, this, [this] { OnSelectorTriggered(SELECTOR_CIRCLE); });
    connect(mpHslAction, &QAction::triggered, this, [this] { OnColorModelTriggered(false); });
    connect(mpRgbAction, &QAction::triggered, this, [this] { OnColorModelTriggered(true); });
    for (int k = 0; k < 3; ++k)
        connect(mpChannelActions[k], &QAction::triggered, this, [this, k] { OnChannelTriggered(k); });
    UpdateLayout(true);
}

void PanelGradients::UpdateChannelActionTexts()
{
    if (!mpChannelActions[0])
        return;
    char const* const hsl[3] = {QT_TR_NOOP("Hue"), QT_TR_NOOP("Saturation"), QT_TR_NOOP("Value")};
    char const* const rgb[3] = {QT_TR_NOOP("Red"), QT_TR_NOOP("Green"), QT_TR_NOOP("Blue")};
    for (int k = 0; k < 3; ++k)
        mpChannelActions[k]->setText(tr(mColorModel == RGB ? rgb[k] : hsl[k]));
}

void PanelGradients::UpdateMenuVisibility()
{
    if (!mpSlidersAction)
        return;
    Ui_PanelGradients& ui = *mpForm;
    bool const shown = mpCircleAction->isChecked() || mpSquareAction->isChecked();
    ui.spacerWidget->setHidden(shown);
    if (mpSelector)
        mpSelector->setHidden(!shown);
    ui.widgetColorButtons->setHidden(!(mpSlidersAction->isChecked() && !shown));
}

void PanelGradients::UpdateMenuEnabling()
{
    if (!mpSlidersAction)
        return;
    bool const shown = mpCircleAction->isChecked() || mpSquareAction->isChecked();
    for (QAction* action : mpChannelActions)
        action->setEnabled(shown && mSelectorType == SELECTOR_SQUARE);
    bool const models = mpSlidersAction->isChecked() || mSelectorType == SELECTOR_SQUARE;
    mpHslAction->setEnabled(models);
    mpRgbAction->setEnabled(models);
}

void PanelGradients::OnSlidersTriggered(bool checked)
{
    bool const shown = mpCircleAction->isChecked() || mpSquareAction->isChecked();
    if (!checked && !shown) {
        // Neither sliders nor a selector would leave nothing to choose with.
        mpSlidersAction->setChecked(true);
        return;
    }
    mpForm->frameSliders->setHidden(!checked);
    UpdateMenuVisibility();
    UpdateMenuEnabling();
    UpdateLayout(true);
}

void PanelGradients::OnSelectorTriggered(int type)
{
    if (type == mSelectorType) {
        if (!mpSlidersAction->isChecked()) {
            // The last view stays.
            mpCircleAction->setChecked(mSelectorType == SELECTOR_CIRCLE);
            mpSquareAction->setChecked(mSelectorType == SELECTOR_SQUARE);
            return;
        }
        mSelectorType = SELECTOR_NONE;
    } else {
        mSelectorType = type;
    }
    mpCircleAction->setChecked(mSelectorType == SELECTOR_CIRCLE);
    mpSquareAction->setChecked(mSelectorType == SELECTOR_SQUARE);
    if (mSelectorType != SELECTOR_NONE) {
        mpForm->switchColorSelector->blockSignals(true);
        mpForm->switchColorSelector->setChecked(mSelectorType == SELECTOR_SQUARE);
        mpForm->switchColorSelector->blockSignals(false);
        on_switchColorSelector_toggled(mSelectorType == SELECTOR_SQUARE);
    }
    UpdateMenuVisibility();
    UpdateMenuEnabling();
    UpdateLayout(true);
}

void PanelGradients::OnColorModelTriggered(bool rgb)
{
    mColorModel = rgb ? RGB : HSL;
    {
        QSignalBlocker blocker(mpForm->buttonRGBHSL);
        mpForm->buttonRGBHSL->setChecked(rgb);
    }
    on_buttonRGBHSL_toggled(rgb);
    UpdateChannelActionTexts();
}

void PanelGradients::OnChannelTriggered(int k)
{
    QRadioButton* const radios[3] = {mpForm->radioButtonHR, mpForm->radioButtonSG, mpForm->radioButtonLB};
    radios[k]->click();
    UpdateChannelActionTexts();
}

// Layout.

void PanelGradients::UpdateLayout(bool force)
{
    if ((!mpCircleAction && !mpSquareAction) || geometry().isEmpty())
        return;
    Ui_PanelGradients& ui = *mpForm;
    QSlider* const sliders[3] = {ui.sliderHueRed, ui.sliderSatGreen, ui.sliderLumBlue};
    Spinbox* const boxes[3] = {ui.spinboxHueRed, ui.spinboxSatGreen, ui.spinboxLumBlue};
    QVBoxLayout* const buttons = ui.verticalLayoutColorButtons;
    if (width() < scaled_nonzero(184)) {
        if (mLayoutMode != 1 || force) {
            mLayoutMode = 1;
            for (QSlider* slider : sliders)
                slider->hide();
            for (Spinbox* box : boxes) {
                box->SetHorizontalPolicyMinimumExpanding();
                box->SetValueBarVisible(true);
            }
            if (last_item_is_spacer(buttons))
                delete buttons->takeAt(buttons->count() - 1);
            ui.horizontalLayoutSliders->setDirection(QBoxLayout::TopToBottom);
        }
    } else if (mLayoutMode != 2 || force) {
        mLayoutMode = 2;
        for (QSlider* slider : sliders)
            slider->show();
        for (Spinbox* box : boxes) {
            box->SetHorizontalPolicyFixed();
            box->SetValueBarVisible(false);
        }
        if (IsSelectorShown()) {
            if (last_item_is_spacer(buttons))
                delete buttons->takeAt(buttons->count() - 1);
        } else if (!last_item_is_spacer(buttons)) {
            buttons->addStretch();
        }
        ui.horizontalLayoutSliders->setDirection(QBoxLayout::LeftToRight);
    }
    UpdateMinimumHeight();
}

void PanelGradients::UpdateMinimumHeight()
{
    int const height = IsSelectorShown() ? 140 : mLayoutMode == 1 ? 128 : 78;
    setMinimumHeight(scaled_nonzero(height));
}
