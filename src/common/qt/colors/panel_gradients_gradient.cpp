// The gradient mode of the colour panel: the nine stops, the dials, flip,
// rotate, the length, the stored gradients and the palette's colour table.

#include "common/qt/colors/panel_gradients.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <stdexcept>

#include "common/core/color_qt.h"
#include "common/painter/images/palette.h"
#include "common/painter/painter_qt_interface.h"
#include "common/qt/colors/color_selector.h"
#include "common/qt/colors/gradients_model.h"
#include "common/qt/colors/gradients_view.h"
#include "common/qt/colors/ui_panel_gradients.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/label_dial.h"
#include "common/qt/toolkit/qslider_click_n_go.h"
#include "common/qt/toolkit/spinbox.h"
#include "parameters/exec_in_thread.h"
#include "undo/actions.h"

template <class Edit>
void PanelGradients::EditGradient(Edit const& edit)
{
    QMutexLocker lock(&mGradientMutex);
    edit(*mpGradient);
}

void PanelGradients::ConnectGradientBlock()
{
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        ColorButton* const stop = mStopButtons[i];
        stop->installEventFilter(this);
        connect(stop, &QPushButton::pressed, this, [this, i] { OnStopPressed(i); });
        connect(stop, &ColorButton::MouseDoubleClicked, this, [this, i] { OnStopPressed(i); });
        connect(stop, &ColorButton::ColorChanged, this, [this, i](QColor color) { OnStopColorChanged(i, color); });
        connect(stop, &ColorButton::ColorDropped, this,
                [this, i](QColor oldColor, QColor, QObject* source) {
                    Qt::KeyboardModifiers const modifiers = mDropModifiers;
                    mDropModifiers = Qt::NoModifier;
                    OnStopColorDropped(i, oldColor, source, modifiers);
                });
    }
    connect(mpForm->colorSelectorG, &ColorSelector::ColorChanged, this, &PanelGradients::SetColorG);
}

bool PanelGradients::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Drop)
        mDropModifiers = static_cast<QDropEvent*>(event)->keyboardModifiers();
    return QWidget::eventFilter(object, event);
}

void PanelGradients::SetGradient(Gradient const& gradient)
{
    QPointer<PanelGradients> self(this);
    Gradient const copy(gradient);
    exec_in_thread(QCoreApplication::instance()->thread(), [self, copy] {
        if (self)
            self->ApplyGradientInPlace(copy);
    }, true, "");
}

void PanelGradients::ApplyGradientInPlace(Gradient const& gradient)
{
    EditGradient([&gradient](Gradient& mine) {
        mine.Set(gradient);
        mine.mName = gradient.mName;
    });
    SwitchOnGradient();
    UpdateGradient();
}

void PanelGradients::SetGradientWithoutUndo(Gradient const& gradient)
{
    QPointer<PanelGradients> self(this);
    Gradient const copy(gradient);
    exec_in_thread(QCoreApplication::instance()->thread(), [self, copy] {
        if (!self)
            return;
        Actions* const actions = self->mpPainter ? self->mpPainter->GetActions() : nullptr;
        if (actions)
            actions->CreateNewActions(false);
        self->SetGradient(copy);
        if (actions)
            actions->CreateNewActions(true);
    }, true, "");
}

void PanelGradients::SwitchOnGradient()
{
    mpForm->buttonUseGradient->setChecked(true);
    UpdateUseGradient();
}

void PanelGradients::on_buttonUseGradient_toggled(bool)
{
    UpdateUseGradient();
}

void PanelGradients::on_buttonUseColor_toggled(bool)
{
    UpdateUseGradient();
}

void PanelGradients::UpdateUseGradient()
{
    Ui_PanelGradients& ui = *mpForm;
    bool const gradient = ui.buttonUseGradient->isChecked();
    if (gradient) {
        ui.panelBasicColor->hide();
        ui.panelGradient->show();
        ui.frameGradientsView->show();
        UpdatePreview();
    } else {
        ui.panelGradient->hide();
        ui.panelBasicColor->show();
        ui.frameGradientsView->hide();
    }
    if (!mPainterReady || !GetPalette())
        return;
    ParameterBool* const use = GetPalette()->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT);
    if (use->mValue != gradient) {
        use->mValue = gradient;
        use->OnChange();
        emit ParametersChanged();
    }
}

void PanelGradients::UpdatePreview()
{
    if (!mpForm || !mpGradient)
        return;
    QSize const size = mpForm->preview->contentsRect().size();
    if (!size.isEmpty())
        mpForm->preview->setPixmap(mpGradient->GetPixmap(size));
}

void PanelGradients::UpdateGradient()
{
    Ui_PanelGradients& ui = *mpForm;
    Gradient& gradient = *mpGradient;
    UpdatePreview();
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        mStopButtons[i]->SetColor(gradient.mColors[i]);
        mStopMarkers[i]->setChecked(gradient.mColorsActive[i]);
    }
    {
        QSignalBlocker blocker(ui.checkboxUseGradientTiming);
        ui.checkboxUseGradientTiming->setChecked(gradient.mUseTime);
    }
    ui.sliderTimeValue->setEnabled(gradient.mUseTime);
    ui.spinboxTimeValue->setEnabled(gradient.mUseTime);
    // The box's own change handler stores the length; the slider follows it.
    ui.spinboxTimeValue->setValue(int(gradient.mTimeValue));

    Palette* const palette = GetPalette();
    if (!mPainterReady || !palette)
        return;
    // The palette's settings and table are the painter thread's: both are
    // set there from the gradient as it is now; every change queues a new
    // setting, so the last one wins.
    Gradient const copy = GetGradient();
    bool const useGradient = ui.buttonUseGradient->isChecked();
    float const timeValue = gradient.mTimeValue;
    bool const useTime = gradient.mUseTime;
    QPointer<PanelGradients> self(this);
    QThread* const gui = thread();
    mpPainter->Exec([palette, copy, useGradient, timeValue, useTime, self, gui] {
        namespace Ids = PaletteParameterIds;
        ParameterFloat* const speed = palette->mParameters.GetFloat(Ids::GRADIENT_SPEED);
        speed->SetInputValue(timeValue);
        speed->OnChange();
        ParameterBool* const timing = palette->mParameters.GetBool(Ids::USE_GRADIENT_TIMING);
        timing->mValue = useTime;
        timing->OnChange();
        QImage image(int(palette->mColors.size()), 1, QImage::Format_ARGB32_Premultiplied);
        copy.Draw(&image, false);
        auto const* const pixels = reinterpret_cast<QRgb const*>(image.constScanLine(0));
        for (std::size_t x = 0; x < palette->mColors.size(); ++x)
            palette->mColors[x] = AtomicColorA8::Unpack(pixels[x]);
        if (useGradient)
            exec_in_thread(gui, [self] {
                if (self)
                    emit self->ParametersChanged();
            }, false, "");
    }, "");
}

void PanelGradients::SelectGradientColor(int index)
{
    if (index < 0 || index >= Gradient::STOP_COUNT)
        return;
    mSelectedStop = index;
    mpForm->colorSelectorG->SetColor(mpGradient->mColors[index]);
    mStopButtons[index]->setChecked(true);
    mStopButtons[index]->setFocus();
}

void PanelGradients::OnStopPressed(int index)
{
    ColorButton* const stop = mStopButtons[index];
    bool const wasChecked = stop->isChecked();
    stop->setChecked(true);
    // An unselected stop is selected and switched on; the selected one toggles.
    bool const active = !wasChecked || !mpGradient->mColorsActive[index];
    EditGradient([index, active](Gradient& gradient) { gradient.SetColorActive(index, active); });
    UpdateGradient();
    SelectGradientColor(index);
}

void PanelGradients::OnStopColorChanged(int index, QColor const& color)
{
    if (!color.isValid() || colors_match(color, mpGradient->mColors[index]))
        return;
    EditGradient([index, color](Gradient& gradient) { gradient.SetColor(index, color); });
    UpdateGradient();
}

void PanelGradients::OnStopColorDropped(int index, QColor const& oldColor, QObject* source,
                                        Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::ControlModifier) {
        auto const it = std::find(mStopButtons.begin(), mStopButtons.end(), source);
        if (it != mStopButtons.end())
            (*it)->SetColor(oldColor);
    }
    EditGradient([index](Gradient& gradient) { gradient.SetColorActive(index, true); });
    UpdateGradient();
    SelectGradientColor(index);
}

void PanelGradients::SetColorG(QColor const& color)
{
    int const index = mSelectedStop;
    EditGradient([index, color](Gradient& gradient) { gradient.SetColor(index, color); });
    UpdateGradient();
}

void PanelGradients::on_buttonFlip_clicked()
{
    EditGradient([](Gradient& gradient) { gradient.Flip(); });
    UpdateGradient();
}

void PanelGradients::on_buttonRotate_clicked()
{
    EditGradient([](Gradient& gradient) { gradient.Rotate(); });
    UpdateGradient();
}

int PanelGradients::DialDelta(int value, int* lastValue) const
{
    // One step across the dial's wrap counts as one step.
    int const m = mpForm->dialHue->maximum() - 1;
    int delta = value - *lastValue;
    if (delta < m / -2)
        delta += m;
    else if (delta > m / 2)
        delta -= m;
    *lastValue = value;
    return delta;
}

void PanelGradients::on_dialHue_valueChanged(int value)
{
    if (!mPainterReady || !mpGradient)
        return;
    int const delta = DialDelta(value, &mDialHueValue);
    EditGradient([delta](Gradient& gradient) {
        for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
            QColor const c = gradient.mColors[i];
            int hue = c.hslHue() + delta;
            if (hue < 0)
                hue += 359;
            else if (hue >= 360)
                hue -= 359;
            gradient.SetColor(i, QColor::fromHsl(hue, c.hslSaturation(), c.lightness(), 255));
        }
    });
    UpdateGradient();
}

void PanelGradients::on_dialSat_valueChanged(int value)
{
    if (!mPainterReady || !mpGradient)
        return;
    int const change = 2 * DialDelta(value, &mDialSatValue);
    EditGradient([change](Gradient& gradient) {
        for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
            QColor const c = gradient.mColors[i];
            int const saturation = std::max(std::min(c.hslSaturation() + change, 255), 0);
            gradient.SetColor(i, QColor::fromHsl(c.hslHue(), saturation, c.lightness(), 255));
        }
    });
    UpdateGradient();
}

void PanelGradients::on_dialLum_valueChanged(int value)
{
    if (!mPainterReady || !mpGradient)
        return;
    int const change = 2 * DialDelta(value, &mDialLumValue);
    EditGradient([change](Gradient& gradient) {
        for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
            QColor const c = gradient.mColors[i];
            int const lightness = std::max(std::min(c.lightness() + change, 255), 0);
            gradient.SetColor(i, QColor::fromHsl(c.hslHue(), c.hslSaturation(), lightness, 255));
        }
    });
    UpdateGradient();
}

void PanelGradients::on_spinboxTimeValue_valueChanged(int value)
{
    if (!mpGradient)
        return;
    float const length = float(value);
    if (mpGradient->mTimeValue == length)
        return;
    EditGradient([length](Gradient& gradient) { gradient.mTimeValue = length; });
    UpdateGradient();
}

void PanelGradients::on_checkboxUseGradientTiming_toggled(bool checked)
{
    if (!mpGradient)
        return;
    EditGradient([checked](Gradient& gradient) { gradient.mUseTime = checked; });
    UpdateGradient();
}

void PanelGradients::GradientsViewSelectionChanged(int row)
{
    if (!mpGradientsModel || row < 0 || row >= mpGradientsModel->rowCount())
        return;
    mpForm->buttonUseGradient->setChecked(true);
    Gradient const* const stored = mpGradientsModel->GetGradient(row);
    if (!stored)
        return;
    EditGradient([stored](Gradient& gradient) { gradient.Set(*stored); });
    UpdateGradient();
}

void PanelGradients::GradientsViewItemClicked(QModelIndex const& index)
{
    GradientsViewSelectionChanged(index.row());
}

void PanelGradients::on_buttonSaveGradient_clicked()
{
    if (mpGradientsModel)
        mpGradientsModel->AddGradient(GetGradient(), true);
}

void PanelGradients::on_buttonRemoveGradient_clicked()
{
    int const row = mpGradientsView->GetSelectedRow();
    if (row < 0 || !mpGradientsModel)
        return;
    DialogQuestion question(tr("Tindra Painter"), tr("Are you sure you want to delete the gradient?"),
                            DialogQuestion::Yes | DialogQuestion::No, DialogQuestion::No, this);
    if (question.Ask() == DialogQuestion::Yes)
        mpGradientsModel->RemoveGradient(row);
}
