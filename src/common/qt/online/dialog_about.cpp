#include "common/qt/online/dialog_about.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "common/qt/dialogs/dialog_pictures.h"
#include "settings/application_info.h"

namespace {

// value * now / before, single precision, half away from zero, at least 1;
// a side of 0 or less stays as it is.
int rescaled(int value, int before, int now)
{
    if (value <= 0 || before <= 0)
        return value;
    return std::max(1, int(std::lround(float(value) * float(now) / float(before))));
}

QSize rescaled(QSize const& size, int before, int now)
{
    return QSize(rescaled(size.width(), before, now), rescaled(size.height(), before, now));
}

QLabel* centred_label(QWidget* parent, char const* name, QString const& text)
{
    auto* const label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

DialogAbout::DialogAbout(QWidget* parent) : QDialog(parent)
{
    init_dialog_pictures();
    setObjectName("DialogAbout");
    setWindowTitle(tr("About Vellora"));
    resize(400, 599);
    setMinimumSize(400, 550);
    setMaximumSize(400, 800);
    setBaseSize(400, 600);
    auto* const layout = new QVBoxLayout(this);
    mpLabelVersion = new QLabel("v.0.1", this);
    mpLabelVersion->setObjectName("labelVersion");
    mpLabelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(mpLabelVersion);
    mpLabelLogo = new QLabel(this);
    mpLabelLogo->setObjectName("label");
    mpLabelLogo->setPixmap(QPixmap(":/images/vellora_app_logo_hires.png"));
    mpLabelLogo->setScaledContents(true);
    mpLabelLogo->setAlignment(Qt::AlignCenter);
    mpLabelLogo->setWordWrap(false);
    mpLabelLogo->setIndent(0);
    mpLabelLogo->setMinimumSize(350, 110);
    mpLabelLogo->setMaximumSize(350, 110);
    layout->addWidget(mpLabelLogo, 0, Qt::AlignHCenter);
    struct Credit
    {
        char const* roleName;
        char const* role;
        char const* namesName;
        char const* names;
    };
    Credit const credits[] = {
        {"label_3", QT_TR_NOOP("Concept, Core and UI Design"), "labelAuthor1", "Dunmere Studio"},
        {"label_8", QT_TR_NOOP("Backbone Design and Lead Programming"), "labelAuthor2", "Dunmere Studio"},
        {"label_10", QT_TR_NOOP("Programming"), "labelAuthor3", "The Vellora developers"},
        {"label_2", QT_TR_NOOP("Web Systems Engineer"), "labelAuthor4", "Dunmere Studio"},
        {"label_5", QT_TR_NOOP("Marketing and Support"), "labelAuthor5", "Dunmere Studio"},
    };
    for (Credit const& credit : credits) {
        layout->addSpacing(8);
        layout->addWidget(centred_label(this, credit.roleName, tr(credit.role)));
        layout->addWidget(centred_label(this, credit.namesName, QString::fromUtf8(credit.names)));
    }
    layout->addSpacing(8);
    auto* const websiteRow = new QHBoxLayout;
    mpButtonWebsite = new QPushButton(tr("Vellora Website"), this);
    mpButtonWebsite->setObjectName("buttonWebsite");
    mpButtonWebsite->setMinimumWidth(150);
    mpButtonWebsite->setFocusPolicy(Qt::NoFocus);
    websiteRow->addStretch();
    websiteRow->addWidget(mpButtonWebsite);
    websiteRow->addStretch();
    layout->addLayout(websiteRow);
    layout->addWidget(centred_label(this, "label_6", tr("Copyright Dunmere. All rights reserved.")));
    connect(mpButtonWebsite, &QPushButton::clicked, this, &DialogAbout::on_buttonWebsite_clicked);

    mpLabelVersion->setText(QString("v. %1").arg(ApplicationInfoBase::GetVersionString()));
    int const dpi = DpiManager::GetInstance().GetCurrentDpi();
    // Sized, not placed: shown, the box centres on its window as the other
    // dialogs do.
    resize(std::max(1, int(std::lround(dpi * 5.75))), std::max(1, int(std::lround(dpi * 7.611111))));
    mSourceLogo = mpLabelLogo->pixmap(Qt::ReturnByValue);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
        thread(), [this](int oldDpi, int) { OnDpiChanged(oldDpi); }, true);
}

DialogAbout::~DialogAbout()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

void DialogAbout::OnDpiChanged(int oldDpi)
{
    int const now = DpiManager::GetInstance().GetCurrentDpi();
    // The maximum scales too: left alone, a larger minimum would pass it and
    // the box could no longer grow with the interface.
    QSize const maximum = rescaled(maximumSize(), oldDpi, now).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QSize const minimum = rescaled(minimumSize(), oldDpi, now);
    // Taken first: a new minimum already resizes the box.
    QSize const current = rescaled(size(), oldDpi, now);
    // Widened first when growing, narrowed last when shrinking, so the
    // minimum never passes the maximum on the way.
    if (now >= oldDpi) {
        setMaximumSize(maximum);
        setMinimumSize(minimum);
    } else {
        setMinimumSize(minimum);
        setMaximumSize(maximum);
    }
    resize(current);
    QSize const logo = rescaled(mpLabelLogo->size(), oldDpi, now);
    QSize const logoMinimum = rescaled(mpLabelLogo->minimumSize(), oldDpi, now);
    QSize const logoMaximum = rescaled(mpLabelLogo->maximumSize(), oldDpi, now);
    if (now >= oldDpi) {
        mpLabelLogo->setMaximumSize(logoMaximum);
        mpLabelLogo->setMinimumSize(logoMinimum);
    } else {
        mpLabelLogo->setMinimumSize(logoMinimum);
        mpLabelLogo->setMaximumSize(logoMaximum);
    }
    mpLabelLogo->resize(logo);
    if (!mSourceLogo.isNull())
        mpLabelLogo->setPixmap(mSourceLogo.scaled(mpLabelLogo->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void DialogAbout::on_buttonWebsite_clicked()
{
    QString const page = Singleton<detail::ApplicationInfo>::GetInstance().GetProductPageUrl();
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page, QUrl::TolerantMode));
}
