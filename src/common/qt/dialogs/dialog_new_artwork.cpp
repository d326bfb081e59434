#include "common/qt/dialogs/dialog_new_artwork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QDoubleValidator>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/core/dpi_manager.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/dialogs/dialogs_icons.h"
#include "common/qt/dialogs/paper_presets.h"
#include "common/qt/toolkit/color_button.h"
#include "common/qt/toolkit/combo_box_base.h"
#include "common/qt/toolkit/double_spinbox.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/spinbox.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

constexpr float kCmPerInch = 2.54f;
constexpr double kInchPerCm = 0.39370078740157477;

// Halves away from zero, to hundredths.
double round_hundredths(double value) { return std::round(value * 100.0) / 100.0; }

// A size in pixels in the unit at the resolution.
float pixels_in_unit(float pixels, Units::Enum unit, float dpi)
{
    if (unit == Units::PIXELS)
        return pixels;
    return unit == Units::CENTIMETERS ? pixels / dpi * kCmPerInch : pixels / dpi;
}

// On the dialog parent's size; its position is not added.
void centre_on_dialog_parent(QWidget* dialog)
{
    QWidget* const parent = dialog_parent();
    if (!parent)
        return;
    QRect const outer = parent->geometry();
    QRect const own = dialog->geometry();
    dialog->move((outer.right() - outer.left()) / 2 - (own.right() - own.left()) / 2,
                 (outer.bottom() - outer.top()) / 2 - (own.bottom() - own.top()) / 2);
}

} // namespace

int safe_boundary_pixels(int percent, float sideSum)
{
    int const pixels = int(float(percent) * sideSum * 0.005f);
    return std::min(Singleton<detail::ApplicationInfo>::GetInstance().GetMaxSafeBoundary(), pixels);
}

DialogNewArtworkBase::DialogNewArtworkBase(QWidget* parent, PaperPresets* presets)
    : QDialog(parent)
{
    setObjectName("DialogNewArtworkBase");
    register_dialogs_icons();
    resize(520, 500);
    setWindowTitle(tr("New Artwork"));

    auto* const labelSize = new QLabel(tr("Picture Size:"), this);
    labelSize->setObjectName("labelSize");
    auto makeSize = [this](char const* name) {
        auto* const box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setFixedWidth(60);
        box->setDecimals(2);
        box->setRange(1, 10000);
        box->setValue(800);
        return box;
    };
    mpSpinboxWidth = makeSize("spinboxWidth");
    mpSpinboxHeight = makeSize("spinboxHeight");
    mpLabelUnits = new QLabel(tr("pixels"), this);
    mpLabelUnits->setObjectName("labelUnits");
    mpLabelUnits->setMinimumWidth(40);
    mpLabelUnits2 = new QLabel(tr("pixels"), this);
    mpLabelUnits2->setObjectName("labelUnits_2");
    mpLabelUnits2->setMinimumWidth(40);

    mpSpinboxDpi = new Spinbox(this);
    mpSpinboxDpi->setObjectName("spinboxDpi");
    mpSpinboxDpi->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mpSpinboxDpi->setRange(1, 9999);

    mpRadiobuttonPx = new QRadioButton(tr("pixel"), this);
    mpRadiobuttonPx->setObjectName("radiobuttonPx");
    mpRadiobuttonCm = new QRadioButton(tr("cm"), this);
    mpRadiobuttonCm->setObjectName("radiobuttonCm");
    mpRadiobuttonInch = new QRadioButton(tr("inch"), this);
    mpRadiobuttonInch->setObjectName("radiobuttonInch");
    mpButtonGroup = new QButtonGroup(this);
    mpButtonGroup->setObjectName("buttonGroup");
    for (QRadioButton* button : {mpRadiobuttonPx, mpRadiobuttonCm, mpRadiobuttonInch})
        mpButtonGroup->addButton(button);

    auto* const labelSizeInfo = new QLabel(tr("Picture Size Info:"), this);
    labelSizeInfo->setObjectName("labelSizeInfo");
    labelSizeInfo->setMinimumWidth(130);
    mpLabelSizeInfoPx = new QLabel("TextLabel", this);
    mpLabelSizeInfoPx->setObjectName("labelSizeInfoPx");
    mpLabelSizeInfoCm = new QLabel("TextLabel", this);
    mpLabelSizeInfoCm->setObjectName("labelSizeInfoCm");
    mpLabelSizeInfoInch = new QLabel("TextLabel", this);
    mpLabelSizeInfoInch->setObjectName("labelSizeInfoInch");

    auto* const frameSafeBoundary = new QFrame(this);
    frameSafeBoundary->setObjectName("frameSafeBoundary");
    mpSpinboxSafeBoundary = new Spinbox(frameSafeBoundary);
    mpSpinboxSafeBoundary->setObjectName("spinboxSafeBoundary");
    mpSpinboxSafeBoundary->setRange(0, 99999);
    mpSpinboxSafeBoundary->setValue(100);
    auto* const safeLayout = new QHBoxLayout(frameSafeBoundary);
    safeLayout->addWidget(new QLabel(tr("Safe boundary:"), frameSafeBoundary));
    safeLayout->addWidget(mpSpinboxSafeBoundary);
    safeLayout->addWidget(new QLabel(tr("%"), frameSafeBoundary));

    mpSwitchWidthHeight = new QPushButton(this);
    mpSwitchWidthHeight->setObjectName("switchWidthHeight");
    mpSwitchWidthHeight->setIcon(QIcon(":/icons/final/hires/swap.png"));
    mpSwitchWidthHeight->setToolTip(tr("Swap Width and Height"));
    mpSwitchWidthHeight->setMaximumSize(16, 40);
    mpSwitchWidthHeight->setFocusPolicy(Qt::NoFocus);

    // Kept, loaded and stored, never shown: nothing reads the playback speed.
    auto* const framePlayback = new QFrame(this);
    framePlayback->setObjectName("framePlayback");
    auto* const comboboxPlayback = new QComboBox(framePlayback);
    comboboxPlayback->setObjectName("comboboxPlayback");
    comboboxPlayback->setEditable(true);
    comboboxPlayback->setInsertPolicy(QComboBox::NoInsert);
    comboboxPlayback->addItems({"30", "29.97", "25", "24", "20"});
    comboboxPlayback->setValidator(new QDoubleValidator(1, 240, 2, comboboxPlayback));
    auto* const checkboxLoopAnim = new QCheckBox(tr("Playback Looping"), framePlayback);
    checkboxLoopAnim->setObjectName("checkboxLoopAnim");
    checkboxLoopAnim->setChecked(true);
    auto* const playbackLayout = new QHBoxLayout(framePlayback);
    playbackLayout->addWidget(new QLabel(tr("Playback speed: "), framePlayback));
    playbackLayout->addWidget(comboboxPlayback);
    playbackLayout->addWidget(new QLabel(tr("FPS"), framePlayback));
    playbackLayout->addWidget(checkboxLoopAnim);

    auto* const frameBgPaper = new QFrame(this);
    frameBgPaper->setObjectName("frameBgPaper");
    // One preset a row: the entries are wide.
    mpListWidgetPreset = new ListWidget(frameBgPaper, true);
    mpListWidgetPreset->setObjectName("listWidgetPreset");
    mpListWidgetPreset->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mpListWidgetPreset->setSelectionBehavior(QAbstractItemView::SelectRows);
    mpListWidgetPreset->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mpLineEditPreset = new QLineEdit(frameBgPaper);
    mpLineEditPreset->setObjectName("lineEditPreset");
    auto makeSmall = [frameBgPaper](char const* name, char const* icon, QString const& tip) {
        auto* const button = new QPushButton(frameBgPaper);
        button->setObjectName(name);
        button->setFixedSize(24, 24);
        button->setIcon(QIcon(icon));
        button->setToolTip(tip);
        return button;
    };
    mpButtonNewPreset = makeSmall("buttonNewPreset", ":/icons/final/hires/add-2.png", tr("Add Preset"));
    mpButtonRemovePreset = makeSmall("buttonRemovePreset", ":/icons/final/hires/remove-2.png", tr("Remove Preset"));

    auto* const frameBgColor = new QFrame(frameBgPaper);
    frameBgColor->setObjectName("frameBgColor");
    mpComboboxBgColor = new ComboBoxBase(frameBgColor);
    mpComboboxBgColor->setObjectName("comboboxBgColor");
    mpComboboxBgColor->setEditable(false);
    mpComboboxBgColor->clear();
    mpComboboxBgColor->addItems({"Black", "White", "Custom...", "None"});
    mpButtonBgColor = new ColorButton(frameBgColor);
    mpButtonBgColor->setObjectName("buttonBgColor");
    mpButtonBgColor->setFixedHeight(32);
    auto* const bgColorLayout = new QHBoxLayout(frameBgColor);
    bgColorLayout->addWidget(new QLabel(tr("Background Color:"), frameBgColor));
    bgColorLayout->addWidget(mpComboboxBgColor);
    bgColorLayout->addWidget(mpButtonBgColor);

    auto* const framePaperSelect = new QFrame(frameBgPaper);
    framePaperSelect->setObjectName("framePaperSelect");
    mpButtonBgPaper = new QPushButton(framePaperSelect);
    mpButtonBgPaper->setObjectName("buttonBgPaper");
    mpButtonBgPaper->setFixedSize(86, 86);
    auto* const paperLayout = new QVBoxLayout(framePaperSelect);
    paperLayout->addWidget(new QLabel(tr("Canvas:"), framePaperSelect));
    paperLayout->addWidget(mpButtonBgPaper);
    paperLayout->addStretch();

    auto* const presetButtons = new QHBoxLayout;
    presetButtons->addWidget(mpLineEditPreset);
    presetButtons->addWidget(mpButtonNewPreset);
    presetButtons->addWidget(mpButtonRemovePreset);
    auto* const presetColumn = new QVBoxLayout;
    presetColumn->addWidget(new QLabel(tr("Presets:"), frameBgPaper));
    presetColumn->addWidget(mpListWidgetPreset);
    presetColumn->addLayout(presetButtons);
    presetColumn->addWidget(frameBgColor);
    auto* const bgPaperLayout = new QHBoxLayout(frameBgPaper);
    bgPaperLayout->addLayout(presetColumn, 1);
    bgPaperLayout->addWidget(framePaperSelect);

    mpButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mpButtonBox->setObjectName("buttonBox");

    auto* const grid = new QGridLayout;
    grid->addWidget(labelSize, 0, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Width:"), this), 1, 0);
    grid->addWidget(mpSpinboxWidth, 1, 1);
    grid->addWidget(mpLabelUnits, 1, 2);
    grid->addWidget(new QLabel(tr("Height:"), this), 2, 0);
    grid->addWidget(mpSpinboxHeight, 2, 1);
    grid->addWidget(mpLabelUnits2, 2, 2);
    grid->addWidget(mpSwitchWidthHeight, 1, 4, 2, 1);
    grid->addWidget(new QLabel(tr("DPI:"), this), 3, 0);
    grid->addWidget(mpSpinboxDpi, 3, 1);
    auto* const units = new QHBoxLayout;
    units->addWidget(mpRadiobuttonPx);
    units->addWidget(mpRadiobuttonCm);
    units->addWidget(mpRadiobuttonInch);
    grid->addLayout(units, 4, 0, 1, 3);
    grid->addWidget(labelSizeInfo, 0, 3);
    grid->addWidget(mpLabelSizeInfoPx, 1, 3);
    grid->addWidget(mpLabelSizeInfoCm, 2, 3);
    grid->addWidget(mpLabelSizeInfoInch, 3, 3);
    auto* const layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(framePlayback);
    layout->addWidget(frameSafeBoundary);
    layout->addWidget(frameBgPaper, 1);
    layout->addWidget(mpButtonBox);
    setTabOrder(mpSpinboxWidth, mpSpinboxHeight);
    setTabOrder(mpSpinboxHeight, mpSpinboxDpi);
    setTabOrder(mpSpinboxDpi, mpSpinboxSafeBoundary);
    setTabOrder(mpSpinboxSafeBoundary, mpListWidgetPreset);
    setTabOrder(mpListWidgetPreset, mpLineEditPreset);
    setTabOrder(mpLineEditPreset, mpButtonNewPreset);
    setTabOrder(mpButtonNewPreset, mpButtonRemovePreset);
    setTabOrder(mpButtonRemovePreset, mpButtonBox);
    setTabOrder(mpButtonBox, mpComboboxBgColor);
    setTabOrder(mpComboboxBgColor, comboboxPlayback);

    // Kept and stored, never shown.
    framePlayback->hide();
    checkboxLoopAnim->hide();
    frameBgColor->hide();
    frameSafeBoundary->hide();

    connect(mpSpinboxWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DialogNewArtworkBase::on_spinboxWidth_valueChanged);
    connect(mpSpinboxHeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DialogNewArtworkBase::on_spinboxHeight_valueChanged);
    connect(mpSpinboxDpi, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DialogNewArtworkBase::on_spinboxDpi_valueChanged);
    connect(mpButtonGroup, &QButtonGroup::idToggled, this, &DialogNewArtworkBase::on_buttonGroup_buttonToggled);
    connect(mpButtonBox, &QDialogButtonBox::clicked, this, &DialogNewArtworkBase::on_buttonBox_clicked);
    connect(mpSwitchWidthHeight, &QPushButton::clicked, this, &DialogNewArtworkBase::on_switchWidthHeight_clicked);
    connect(mpButtonBgPaper, &QPushButton::clicked, this, &DialogNewArtworkBase::on_buttonBgPaper_clicked);
    connect(mpListWidgetPreset, &QListWidget::itemClicked, this,
            &DialogNewArtworkBase::on_listWidgetPreset_itemClicked);
    connect(mpButtonNewPreset, &QPushButton::clicked, this, &DialogNewArtworkBase::on_buttonNewPreset_clicked);
    connect(mpButtonRemovePreset, &QPushButton::clicked, this, &DialogNewArtworkBase::on_buttonRemovePreset_clicked);
    // Before any slot the owner connects: the owner reads what was stored.
    connect(this, &QDialog::accepted, this, &DialogNewArtworkBase::OnAccepted);

    if (!presets) {
        presets = new PaperPresets(GetPresetsPath(), this);
        presets->Load();
    }
    mpPresets = presets;
    ConnectPresets();
    DialogNewArtworkBase::LoadSettings();
}

DialogNewArtworkBase::~DialogNewArtworkBase() = default;

int DialogNewArtworkBase::GetDpi() const { return mpSpinboxDpi->value(); }

Units::Enum DialogNewArtworkBase::GetUnits() const
{
    if (mpRadiobuttonCm->isChecked())
        return Units::CENTIMETERS;
    if (mpRadiobuttonInch->isChecked())
        return Units::INCHES;
    return Units::PIXELS;
}

int DialogNewArtworkBase::GetSafeBoundary() const { return mpSpinboxSafeBoundary->value(); }

Units::Enum DialogNewArtworkBase::CheckedUnit() const
{
    if (mpRadiobuttonPx->isChecked())
        return Units::PIXELS;
    if (mpRadiobuttonCm->isChecked())
        return Units::CENTIMETERS;
    return Units::INCHES;
}

void DialogNewArtworkBase::SetUnits(int units)
{
    QRadioButton* const button = units == Units::CENTIMETERS ? mpRadiobuttonCm
                                 : units == Units::INCHES    ? mpRadiobuttonInch
                                                             : mpRadiobuttonPx;
    // The size shown is already in this unit: the toggle converts nothing.
    mAppliedUnitId = mpButtonGroup->id(button);
    button->setChecked(true);
}

void DialogNewArtworkBase::SetCanvasValues(Units::Enum units, int border, float width, float height)
{
    SetUnits(units);
    mPixelWidth = width;
    mPixelHeight = height;
    float const sum = width + height;
    mpSpinboxSafeBoundary->setValue(sum > 0 ? int(std::round(float(border) * 200.0f / sum)) : 0);
}

int DialogNewArtworkBase::exec()
{
    centre_on_dialog_parent(this);
    LoadSettings();
    return QDialog::exec();
}

void DialogNewArtworkBase::UpdateUnits()
{
    float const dpi = float(mpSpinboxDpi->value());
    Units::Enum const unit = CheckedUnit();
    QString text;
    for (QDoubleSpinBox* box : {mpSpinboxWidth, mpSpinboxHeight}) {
        float const maxPixels = box == mpSpinboxWidth ? mMaxPixelWidth : mMaxPixelHeight;
        if (unit == Units::PIXELS) {
            box->setDecimals(0);
            box->setSingleStep(1);
            box->setRange(1, double(maxPixels));
            text = tr("pixels");
        } else {
            box->setDecimals(2);
            box->setSingleStep(0.01);
            double const inches = double(maxPixels / dpi);
            box->setRange(0.01, unit == Units::CENTIMETERS ? inches * 2.54 : inches);
            text = unit == Units::CENTIMETERS ? tr("cm") : tr("inches");
        }
    }
    mpLabelUnits->setText(text);
    mpLabelUnits2->setText(text);
}

void DialogNewArtworkBase::UpdateSizeInfo(bool unitsChanged)
{
    float const shownWidth = float(mpSpinboxWidth->value());
    float const shownHeight = float(mpSpinboxHeight->value());
    float const dpi = float(mpSpinboxDpi->value());
    QSignalBlocker const blockWidth(mpSpinboxWidth);
    QSignalBlocker const blockHeight(mpSpinboxHeight);

    Units::Enum const unit = CheckedUnit();
    float width = shownWidth, height = shownHeight;
    if (mAppliedUnitId != mpButtonGroup->checkedId()) {
        // The unit just changed: the kept pixel size in the new unit.
        width = pixels_in_unit(mPixelWidth, unit, dpi);
        height = pixels_in_unit(mPixelHeight, unit, dpi);
    }
    if (unitsChanged)
        UpdateUnits();

    float px[2], cm[2], inch[2];
    float const sizes[2] = {width, height};
    for (int i = 0; i < 2; ++i) {
        if (unit == Units::PIXELS) {
            px[i] = sizes[i];
            inch[i] = px[i] / dpi;
            cm[i] = inch[i] * kCmPerInch;
        } else if (unit == Units::CENTIMETERS) {
            cm[i] = sizes[i];
            inch[i] = float(double(cm[i]) * kInchPerCm);
            px[i] = dpi * inch[i];
        } else {
            inch[i] = sizes[i];
            cm[i] = inch[i] * kCmPerInch;
            px[i] = dpi * inch[i];
        }
    }
    mPixelWidth = std::clamp(px[0], 1.0f, mMaxPixelWidth);
    mPixelHeight = std::clamp(px[1], 1.0f, mMaxPixelHeight);
    if (unitsChanged) {
        mpSpinboxWidth->setValue(double(width));
        mpSpinboxHeight->setValue(double(height));
    }

    QString const format = "%1 x %2 ";
    mpLabelSizeInfoPx->setText(format.arg(int(std::round(mPixelWidth))).arg(int(std::round(mPixelHeight)))
                               + tr("pixels"));
    mpLabelSizeInfoCm->setText(format.arg(round_hundredths(cm[0]), 0, 'f', 2).arg(round_hundredths(cm[1]), 0, 'f', 2)
                               + tr("cm"));
    mpLabelSizeInfoInch->setText(
        format.arg(round_hundredths(inch[0]), 0, 'f', 2).arg(round_hundredths(inch[1]), 0, 'f', 2) + tr("inches"));
}

void DialogNewArtworkBase::OnValuesChanged(bool unitsChanged)
{
    if (!mpListWidgetPreset->selectedItems().isEmpty()) {
        mpListWidgetPreset->clearSelection();
        mpLineEditPreset->setText(tr("Custom"));
    }
    UpdateSizeInfo(unitsChanged);
}

void DialogNewArtworkBase::on_spinboxWidth_valueChanged(double)
{
    OnValuesChanged(false);
    UpdateBgPaperPreview();
}

void DialogNewArtworkBase::on_spinboxHeight_valueChanged(double)
{
    OnValuesChanged(false);
    UpdateBgPaperPreview();
}

void DialogNewArtworkBase::on_switchWidthHeight_clicked()
{
    double const width = mpSpinboxWidth->value();
    double const height = mpSpinboxHeight->value();
    mpSpinboxWidth->setValue(height);
    mpSpinboxHeight->setValue(width);
}

QColor DialogNewArtworkBase::GetBackgroundColor() const
{
    switch (mBackgroundIndex) {
    case 1:
        return QColor(255, 255, 255, 255);
    case 2:
        return mCustomBackgroundColor;
    case 3:
        return QColor(0, 0, 0, 0);
    default:
        return QColor(0, 0, 0, 255);
    }
}

void DialogNewArtworkBase::on_buttonBgPaper_clicked()
{
    DialogPaperSelect* const dialog = mpDialogPaperSelect;
    if (!dialog)
        return;
    dialog->SetTexturePath(mPaper.fileName);
    dialog->SelectColor(mPaper.color);
    dialog->SetTextureVisibility(mPaper.textureStrength);
    dialog->SetTextureScale(mPaper.scale);
    if (dialog->exec() != QDialog::Accepted)
        return;
    mPaper.fileName = dialog->GetSelectedTexturePath();
    mPaper.color = dialog->GetSelectedColor();
    mPaper.textureStrength = dialog->GetTextureVisibility();
    mPaper.scale = dialog->GetTextureScale();
    UpdateBgPaperPreview();
}

void DialogNewArtworkBase::UpdateBgPaperPreview()
{
    int const margin = std::max(1, DpiManager::GetInstance().GetScaledPixels(3));
    QSize inner(mpButtonBgPaper->width() - 2 * margin, mpButtonBgPaper->height() - 2 * margin);
    double const width = mpSpinboxWidth->value();
    double const height = mpSpinboxHeight->value();
    if (width != 0 && height != 0) {
        double const ratio = width / height;
        if (ratio >= 1)
            inner.setHeight(std::max(1, int(std::round(inner.height() / ratio))));
        else
            inner.setWidth(std::max(1, int(std::round(inner.width() * ratio))));
    }
    float const strength = 30.0f * mPaper.textureStrength;
    mpButtonBgPaper->setIcon(
        QIcon(DialogPaperSelect::CreatePaperPreview(mPaper.fileName, mPaper.color, inner, strength, strength)));
    mpButtonBgPaper->setIconSize(inner);
}

void DialogNewArtworkBase::showEvent(QShowEvent* event)
{
    centre_on_dialog_parent(this);
    UpdateBgPaperPreview();
    QDialog::showEvent(event);
}

void DialogNewArtworkBase::on_spinboxDpi_valueChanged(int) { OnValuesChanged(false); }

void DialogNewArtworkBase::on_buttonGroup_buttonToggled(int id, bool checked)
{
    if (!checked)
        return;
    OnValuesChanged(true);
    mAppliedUnitId = id;
}

void DialogNewArtworkBase::on_buttonBox_clicked(QAbstractButton* button)
{
    if (button == mpButtonBox->button(QDialogButtonBox::Ok))
        accept();
    else if (button == mpButtonBox->button(QDialogButtonBox::Cancel))
        reject();
}

void DialogNewArtworkBase::LoadSettings()
{
    mpButtonRemovePreset->setEnabled(!mpListWidgetPreset->selectedItems().isEmpty());
    Settings settings;
    mpSpinboxSafeBoundary->setValue(settings.GetValue("safe_boundary/size_percent").toInt());
    settings.BeginGroup("new");
    {
        // The stored pixel size wins over what the boxes showed before.
        QSignalBlocker const block(mpSpinboxDpi);
        mpSpinboxDpi->setValue(settings.GetValue("dpi").toInt());
    }
    mCustomBackgroundColor = QColor(settings.GetValue("custom_bg_color").toString());
    mpComboboxBgColor->setCurrentIndex(settings.GetValue("background_index").toInt());
    settings.endGroup();
    {
        QSignalBlocker const blockWidth(mpSpinboxWidth);
        QSignalBlocker const blockHeight(mpSpinboxHeight);
        float const dpi = float(mpSpinboxDpi->value());
        mpSpinboxWidth->setValue(double(pixels_in_unit(mPixelWidth, CheckedUnit(), dpi)));
        mpSpinboxHeight->setValue(double(pixels_in_unit(mPixelHeight, CheckedUnit(), dpi)));
    }
    UpdateSizeInfo(false);
    mBackgroundIndex = mpComboboxBgColor->currentIndex();
    mpButtonBgColor->SetColor(GetBackgroundColor());
    LoadPaperSettings();
    UpdateBgPaperPreview();
}

void DialogNewArtworkBase::LoadPaperSettings()
{
    Settings settings;
    settings.BeginGroup("new");
    mPaper.fileName = settings.GetValue("bg_paper_filename").toString();
    mPaper.color = QColor(settings.GetValue("bg_paper_color").toString());
    mPaper.textureStrength = settings.GetValue("paper_texture_strength").toString().toFloat();
    mPaper.scale = settings.GetValue("paper_scale").toString().toFloat();
    settings.endGroup();
}

void DialogNewArtworkBase::SavePaperSettings()
{
    Settings settings;
    settings.BeginGroup("new");
    settings.setValue("bg_paper_filename", mPaper.fileName);
    settings.setValue("bg_paper_color", mPaper.color.name(QColor::HexArgb));
    settings.setValue("paper_texture_strength", QString::number(double(mPaper.textureStrength), 'f', 6));
    settings.setValue("paper_scale", QString::number(double(mPaper.scale), 'f', 6));
    settings.endGroup();
}

void DialogNewArtworkBase::OnAccepted()
{
    Settings settings;
    settings.BeginGroup("new");
    settings.setValue("canvas_width", mPixelWidth);
    settings.setValue("canvas_height", mPixelHeight);
    settings.setValue("safe_boundary", mpSpinboxSafeBoundary->value());
    settings.setValue("dpi", mpSpinboxDpi->value());
    settings.setValue("custom_bg_color", mCustomBackgroundColor.name());
    settings.setValue("background_index", mpComboboxBgColor->currentIndex());
    settings.setValue("units", int(GetUnits()));
    settings.endGroup();
    SavePaperSettings();
}

DialogNewArtwork::DialogNewArtwork(QWidget* parent, PaperPresets* presets)
    : DialogNewArtworkBase(parent, presets)
{
    setObjectName("DialogNewArtwork");
}

void DialogNewArtwork::LoadSettings()
{
    Settings settings;
    settings.BeginGroup("new");
    SetUnits(settings.GetValue("units").toInt());
    SetPixelSize(settings.GetValue("canvas_width").toFloat(), settings.GetValue("canvas_height").toFloat());
    settings.endGroup();
    DialogNewArtworkBase::LoadSettings();
}

DialogResizeArtwork::DialogResizeArtwork(QWidget* parent, PaperPresets* presets)
    : DialogNewArtworkBase(parent, presets)
{
    setObjectName("DialogResizeArtwork");
    setWindowTitle(tr("Resize Artwork"));
    mpCheckboxScaleMagnets = new QCheckBox(tr("Scale fields"), this);
    mpCheckboxScaleMagnets->setObjectName("checkboxScaleMagnets");
    mpCheckboxScaleMagnets->setChecked(true);
    // Field layers are not offered yet; the box keeps its place and value.
    mpCheckboxScaleMagnets->hide();
    if (auto* const box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertWidget(box->count() - 1, mpCheckboxScaleMagnets);
}
