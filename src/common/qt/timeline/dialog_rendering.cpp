#include "common/qt/timeline/dialog_rendering.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

DialogRendering::DialogRendering(QWidget* parent) : QDialog(parent)
{
    setObjectName("DialogRendering");
    setWindowTitle(tr("Rendering..."));
    setModal(true);
    auto* const layout = new QVBoxLayout(this);
    mpText = new QLabel(this);
    mpText->setObjectName("labelText");
    mpProgress = new QProgressBar(this);
    mpProgress->setObjectName("progressBar");
    mpEstimated = new QLabel(this);
    mpEstimated->setObjectName("labelEstimated");
    mpTotal = new QLabel(this);
    mpTotal->setObjectName("labelTotal");
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    mpOpenFolder = buttons->addButton(tr("Open output folder"), QDialogButtonBox::ActionRole);
    mpOpenFolder->setObjectName("buttonOpenFolder");
    layout->addWidget(mpText);
    layout->addWidget(mpProgress);
    layout->addWidget(mpEstimated);
    layout->addWidget(mpTotal);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogRendering::Canceled);
    connect(mpOpenFolder, &QPushButton::clicked, this, [this] {
        if (!mOutputFolder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(mOutputFolder));
    });
    mClock.setInterval(1000);
    connect(&mClock, &QTimer::timeout, this, &DialogRendering::RefreshTimes);
    RefreshTimes();
}

QString DialogRendering::FormatTime(qint64 milliseconds)
{
    qint64 const seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg((seconds / 60) % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

void DialogRendering::Run(QString const& text)
{
    mClosedByProgram = false;
    mpProgress->setValue(mpProgress->minimum());
    mpText->setText(text);
    mClock.start();
    mElapsed.restart();
    RefreshTimes();
    if (mRunning)
        return;
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    mRunning = true;
    exec();
    mRunning = false;
}

void DialogRendering::SetText(QString const& text)
{
    mpText->setText(text);
}

void DialogRendering::SetProgress(int value)
{
    mpProgress->setValue(value);
}

void DialogRendering::SetProgressRange(int min, int max)
{
    mpProgress->setRange(min, max);
}

QString DialogRendering::GetText() const
{
    return mpText->text();
}

int DialogRendering::GetProgress() const
{
    return mpProgress->value();
}

QString DialogRendering::GetEstimatedText() const
{
    return mpEstimated->text();
}

QString DialogRendering::GetTotalText() const
{
    return mpTotal->text();
}

void DialogRendering::RefreshTimes()
{
    float const estimate = mEstimate ? mEstimate() : 0.0f;
    qint64 const remaining = std::isfinite(estimate) ? qint64(estimate) : 0;
    mpEstimated->setText(tr("Estimated: %1").arg(FormatTime(remaining)));
    mpTotal->setText(tr("Total: %1").arg(FormatTime(mElapsed.isValid() ? mElapsed.elapsed() : 0)));
}

bool DialogRendering::close()
{
    mClosedByProgram = true;
    mClock.stop();
    return QDialog::close();
}

void DialogRendering::closeEvent(QCloseEvent* event)
{
    if (!mClosedByProgram) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DialogRendering::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit Canceled();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogRendering::reject()
{
    // Only the program ends the dialog; the user's wish goes to the owner.
    if (mClosedByProgram)
        QDialog::reject();
}

void DialogRendering::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit WindowStateChanged();
}
