#include "common/qt/dialogs/dialog_info.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "settings/application_info.h"
#include "settings/settings.h"

DialogInfo::DialogInfo(int id, QWidget* parent)
    : QDialog(parent)
    , mpLabel(new QLabel("info", this))
    , mpCheckboxDontShowAgain(new QCheckBox(tr("Dont show this message again"), this))
    , mpButtonbox(new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this))
    , mId(id)
{
    setObjectName("DialogInfo");
    resize(370, 81);
    auto* const vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    mpLabel->setObjectName("label");
    mpLabel->setWordWrap(true);
    vertical->addWidget(mpLabel);
    vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* const bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout");
    mpCheckboxDontShowAgain->setObjectName("checkboxDontShowAgain");
    mpButtonbox->setObjectName("buttonbox");
    bottom->addWidget(mpCheckboxDontShowAgain);
    bottom->addWidget(mpButtonbox);
    vertical->addLayout(bottom);
    connect(mpButtonbox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mpButtonbox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mpButtonbox, &QDialogButtonBox::clicked, this, &DialogInfo::on_buttonbox_clicked);

    setWindowTitle(ApplicationInfoBase::GetProductName());
    if (id == 0) {
        mpLabel->setText(tr("Only a single stroke can be painted on a vector layer. Painting another stroke "
                            "discards the previous one.\n\nWould you like to discard the stroke and paint a new one?"));
        mpButtonbox->addButton(QDialogButtonBox::Cancel);
    }
}

QString DialogInfo::SettingKey() const { return QString("show_dialog_id_%1").arg(mId); }

int DialogInfo::exec()
{
    Settings settings;
    settings.BeginGroup("dialog_info");
    QVariant const show = settings.GetValue(SettingKey());
    settings.endGroup();
    if (!show.isValid())
        return kNotShown;
    if (show.toBool())
        return QDialog::exec();
    // The box is stored only with OK: a silenced notice gives that answer
    // again, so that the caller does what the user chose.
    return QDialog::Accepted;
}

void DialogInfo::on_buttonbox_clicked(QAbstractButton* button)
{
    if (button == mpButtonbox->button(QDialogButtonBox::Ok)) {
        if (mpCheckboxDontShowAgain->isChecked()) {
            Settings settings;
            settings.BeginGroup("dialog_info");
            settings.setValue(SettingKey(), false);
            settings.endGroup();
        }
        accept();
    } else if (button == mpButtonbox->button(QDialogButtonBox::Cancel)) {
        reject();
    }
}
