// The named paper sizes of the new-artwork dialog: the "paper.presets" file
// of the user data folder, one preset a line, five TAB-separated fields
// (name, width, height, unit code, DPI).

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QButtonGroup>

#include "common/core/paths.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/spinbox.h"

namespace {

// Far more than any list of sizes; a larger file is not read whole.
constexpr qint64 kMaxPresetsBytes = 1024 * 1024;

QString open_failure(QString const& path)
{
    return DialogNewArtworkBase::tr("Can not open file '%1'").arg(path);
}

// Each failing file is told once, however many dialogs load it.
void warn_once(QString const& text)
{
    static QString lastWarned;
    if (text == lastWarned)
        return;
    lastWarned = text;
    show_error(text);
}

QByteArray preset_line(QStringList const& fields) { return (fields.join('\t') + '\n').toLocal8Bit(); }

// The spin box's value as the list and the file show it: a full stop, no
// group separators.
QString shown_number(QDoubleSpinBox const* box) { return QString::number(box->value(), 'f', box->decimals()); }

} // namespace

QString DialogNewArtworkBase::GetPresetsPath() { return get_data_location() + "/Presets/paper.presets"; }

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

void DialogNewArtworkBase::LoadPresets()
{
    // A presets file that cannot be read or made leaves the list empty: the
    // window still opens, and adding or removing tells its own failure.
    QString const path = GetPresetsPath();
    QFile file(path);
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            warn_once(open_failure(path));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn_once(open_failure(path));
        return;
    }
    QString const text = QString::fromLocal8Bit(file.read(kMaxPresetsBytes));
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        QStringList const fields = line.split('\t');
        if (fields.size() < 5)
            continue;
        mPresets.append(fields);
        mpListWidgetPreset->addItem(PresetText(fields));
    }
}

bool DialogNewArtworkBase::WritePresetsFile(QByteArray const& text)
{
    QString const path = GetPresetsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        show_error(open_failure(path));
        return false;
    }
    return true;
}

void DialogNewArtworkBase::on_listWidgetPreset_itemClicked(QListWidgetItem* item)
{
    int const row = mpListWidgetPreset->row(item);
    if (row < 0 || row >= mPresets.size())
        return;
    QStringList const fields = mPresets.at(row);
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

    // The new line goes at the end of the file, the file replaced as a
    // whole; the list changes only once it is written.
    QByteArray text;
    QFile old(GetPresetsPath());
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            show_error(open_failure(GetPresetsPath()));
            return;
        }
        text = old.read(kMaxPresetsBytes);
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
    }
    if (!WritePresetsFile(text + preset_line(fields)))
        return;
    mPresets.prepend(fields);
    mpListWidgetPreset->insertItem(0, PresetText(fields));
    mpListWidgetPreset->setCurrentRow(0);
    mpButtonRemovePreset->setEnabled(true);
}

void DialogNewArtworkBase::on_buttonRemovePreset_clicked()
{
    int const row = mpListWidgetPreset->currentRow();
    if (row < 0 || row >= mPresets.size())
        return;
    DialogQuestion question(tr("Remove existing preset"),
                            tr("Do you want remove preset %1?").arg("'" + mPresets.at(row).value(0) + "'"),
                            DialogQuestion::Yes | DialogQuestion::Cancel, DialogQuestion::Cancel, this,
                            {{DialogQuestion::Yes, tr("OK")}});
    if (question.Ask() != DialogQuestion::Yes)
        return;
    QByteArray text;
    for (int i = 0; i < mPresets.size(); ++i)
        if (i != row)
            text += preset_line(mPresets.at(i));
    if (!WritePresetsFile(text))
        return;
    delete mpListWidgetPreset->takeItem(row);
    mPresets.removeAt(row);
}
