// The named paper sizes of the new-artwork dialog, shown from the presets
// store of the "paper.presets" file in the user data folder.

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QButtonGroup>

#include "common/core/paths.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/dialogs/paper_presets.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/spinbox.h"

namespace {

// The spin box's value as the list and the file show it: a full stop, no
// group separators.
QString shown_number(QDoubleSpinBox const* box) { return QString::number(box->value(), 'f', box->decimals()); }

} // namespace

QString DialogNewArtworkBase::GetPresetsPath() { return get_data_location() + "/Presets/paper.presets"; }

QList<QStringList> DialogNewArtworkBase::GetPresets() const
{
    return mpPresets ? mpPresets->GetPresets() : QList<QStringList>();
}

QString DialogNewArtworkBase::PresetText(QStringList const& fields)
{
    QString text;
    if (!fields.value(0).simplified().isEmpty())
        text = fields.value(0) + ", ";
    text += fields.value(1) + " x " + fields.value(2);
    bool ok = false;
    int const unit = fields.value(3).toInt(&ok);
    if (ok && unit >= 0 && unit <= 2) {
        QString const words[] = {tr("pixels"), tr("cm"), tr("inches")};
        text += " " + words[unit];
    }
    // Without a unit word the height and the DPI still stay apart.
    return text + ", " + fields.value(4) + " DPI";
}

void DialogNewArtworkBase::ConnectPresets()
{
    // Inserting and taking rows keeps each list's current row on its preset,
    // whichever dialog made the change.
    connect(mpPresets, &PaperPresets::Reset, this, &DialogNewArtworkBase::FillPresetList);
    connect(mpPresets, &PaperPresets::Inserted, this, [this](int index) {
        mpListWidgetPreset->insertItem(index, PresetText(mpPresets->GetPresets().at(index)));
    });
    connect(mpPresets, &PaperPresets::Removed, this,
            [this](int index) { delete mpListWidgetPreset->takeItem(index); });
    FillPresetList();
}

void DialogNewArtworkBase::FillPresetList()
{
    mpListWidgetPreset->clear();
    if (!mpPresets)
        return;
    for (QStringList const& fields : mpPresets->GetPresets())
        mpListWidgetPreset->addItem(PresetText(fields));
}

void DialogNewArtworkBase::on_listWidgetPreset_itemClicked(QListWidgetItem* item)
{
    int const row = mpListWidgetPreset->row(item);
    QList<QStringList> const presets = GetPresets();
    if (row < 0 || row >= presets.size())
        return;
    QStringList const fields = presets.at(row);
    {
        QSignalBlocker const blockGroup(mpButtonGroup);
        QSignalBlocker const blockDpi(mpSpinboxDpi);
        QSignalBlocker const blockHeight(mpSpinboxHeight);
        QSignalBlocker const blockWidth(mpSpinboxWidth);
        mpButtonRemovePreset->setEnabled(true);
        int const unit = fields.value(3).toInt();
        QRadioButton* const button = unit == 1   ? mpRadiobuttonCm
                                     : unit == 2 ? mpRadiobuttonInch
                                     : unit == 0 ? mpRadiobuttonPx
                                                 : nullptr;
        if (button) {
            button->setChecked(true);
            mAppliedUnitId = mpButtonGroup->id(button);
        }
        UpdateUnits();
        QString name = fields.value(0).simplified();
        if (name.isEmpty())
            name = fields.value(1) + " x " + fields.value(2);
        mpSpinboxDpi->setValue(fields.value(4).toInt());
        mpLineEditPreset->setText(name);
        mpSpinboxHeight->setValue(fields.value(2).toDouble());
        mpSpinboxWidth->setValue(fields.value(1).toDouble());
    }
    UpdateSizeInfo(false);
    UpdateBgPaperPreview();
}

void DialogNewArtworkBase::on_buttonNewPreset_clicked()
{
    QString const name = mpLineEditPreset->text().simplified();
    Units::Enum const unit = mpButtonGroup->checkedId() == mpButtonGroup->id(mpRadiobuttonPx) ? Units::PIXELS
                             : mpButtonGroup->checkedId() == mpButtonGroup->id(mpRadiobuttonCm)
                                 ? Units::CENTIMETERS
                                 : Units::INCHES;
    QStringList const fields = {name, shown_number(mpSpinboxWidth), shown_number(mpSpinboxHeight),
                                QString::number(int(unit)), QString::number(mpSpinboxDpi->value())};
    if (!mpPresets || !mpPresets->Add(fields))
        return;
    mpListWidgetPreset->setCurrentRow(0);
    mpButtonRemovePreset->setEnabled(true);
}

void DialogNewArtworkBase::on_buttonRemovePreset_clicked()
{
    int const row = mpListWidgetPreset->currentRow();
    QList<QStringList> const presets = GetPresets();
    if (row < 0 || row >= presets.size())
        return;
    DialogQuestion question(tr("Remove existing preset"),
                            tr("Do you want to remove preset %1?").arg("'" + presets.at(row).value(0) + "'"),
                            DialogQuestion::Yes | DialogQuestion::Cancel, DialogQuestion::Cancel, this,
                            {{DialogQuestion::Yes, tr("OK")}});
    if (question.Ask() == DialogQuestion::Yes && mpPresets)
        mpPresets->Remove(row);
}
