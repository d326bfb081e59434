#include "common/qt/toolkit/dialog_processing.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/qt/toolkit/message_box.h"

namespace {

QString processing_text()
{
    return DialogProcessing::tr("Processing...");
}

} // namespace

DialogProcessing::DialogProcessing(QWidget* parent)
    : QDialog(parent)
    , mpLabels(new QVBoxLayout)
    , mpProgress(new QProgressBar(this))
    , mpButtons(new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mpFinishTimer(new QTimer(this))
{
    mpFinishTimer->setSingleShot(true);
    mpFinishTimer->setInterval(1000);
    connect(mpFinishTimer, &QTimer::timeout, this, &DialogProcessing::close);
    setObjectName("DialogProcessing");
    resize(400, 98);
    setWindowTitle(processing_text());
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    mpLabels->setObjectName("layoutLabels");
    mpLabels->addWidget(new QLabel(processing_text(), this));
    layout->addLayout(mpLabels);
    mpProgress->setObjectName("progressbar");
    mpProgress->setMinimum(0);
    mpProgress->setValue(0);
    layout->addWidget(mpProgress);
    mpButtons->setObjectName("buttonBox");
    mpButtons->setCenterButtons(true);
    layout->addWidget(mpButtons);
    connect(mpButtons, &QDialogButtonBox::rejected, this, &DialogProcessing::Canceled);

    setWindowFlags((windowFlags() & ~Qt::WindowCloseButtonHint) | Qt::CustomizeWindowHint);
    if (QWidget* centre = dialog_parent())
        move(centre->width() / 2 - width() / 2, centre->height() / 2 - height() / 2);
}

void DialogProcessing::Show(QString const& title, QString const& text, QString const& finishText, bool cancelable)
{
    mpFinishTimer->stop();
    mCanClose = cancelable;
    mCancelable = cancelable;
    mpButtons->setVisible(cancelable);
    mpProgress->setValue(mpProgress->minimum());
    SetLabelText(0, text);
    setWindowTitle(title);
    mFinishText = finishText;
    exec();
}

void DialogProcessing::AddProgress(int delta)
{
    mpProgress->setValue(mpProgress->value() + delta);
}

void DialogProcessing::SetMaximum(int maximum)
{
    mpProgress->setMaximum(maximum);
}

void DialogProcessing::SetLabelText(int index, QString const& text)
{
    if (index < 0 || index >= mpLabels->count())
        return;
    if (auto* label = qobject_cast<QLabel*>(mpLabels->itemAt(index)->widget()))
        label->setText(text);
}

QString DialogProcessing::GetLabelText(int index) const
{
    if (index < 0 || index >= mpLabels->count())
        return QString();
    auto* label = qobject_cast<QLabel*>(mpLabels->itemAt(index)->widget());
    return label ? label->text() : QString();
}

int DialogProcessing::GetProgress() const
{
    return mpProgress->value();
}

bool DialogProcessing::IsCancelVisible() const
{
    return !mpButtons->isHidden();
}

void DialogProcessing::Finish()
{
    SetLabelText(0, mFinishText);
    mpFinishTimer->start();
}

bool DialogProcessing::close()
{
    mCanClose = true;
    SetLabelText(0, processing_text());
    return QWidget::close();
}

void DialogProcessing::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The owner takes a cancel for an Esc press of its own; work that
        // cannot be cancelled gets none.
        event->accept();
        if (mCancelable)
            emit Canceled();
        return;
    }
    event->ignore();
}

void DialogProcessing::closeEvent(QCloseEvent* event)
{
    if (!mCanClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DialogProcessing::changeEvent(QEvent* event)
{
    event->accept();
    if (event->type() == QEvent::WindowStateChange)
        emit WindowStateChanged();
    QDialog::changeEvent(event);
}
