#include "common/qt/main_window/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <atomic>
#include <memory>

#include "common/painter/painter_qt_interface.h"
#include "common/qt/dialogs/dialog_tutorial.h"
#include "common/qt/startup.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/dock_widget.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"
#include "settings/settings.h"

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A file asked for at start is what the window opens with, and a replay
    // what it runs: neither the welcome nor the new-artwork offer stands in
    // front of them (a replay's end closes the window, and an offer left up
    // behind it kept the program running). The welcome waits for a start
    // without one.
    if (!mStartupFile.isEmpty() || mReplayAtStart) {
        mShowNewArtworkAtStart = false;
        return;
    }
    Settings settings;
    settings.BeginGroup("tutorial");
    QString const key = "shown_v" + ApplicationInfoBase::GetVersionString();
    if (!settings.GetValue(key, false).toBool()) {
        mDialogTutorial->Display(true);
        settings.setValue(key, true);
        return;
    }
    if (!mShowNewArtworkAtStart || !mPainter)
        return;
    mShowNewArtworkAtStart = false;
    QPointer<MainWindow> self(this);
    // Behind the question about an auto-saved artwork, and only when it
    // was declined.
    RequirePainterCoreInitialized([self] {
        if (!self || self->mRecoveredAtStart)
            return;
        // A splash still up would stand behind the dialog, which waits for it.
        if (self->mGLWidget && self->mGLWidget->IsSplashShown())
            self->mNewArtworkAfterSplash = true;
        else
            self->PostNewArtworkOffer();
    });
}

void MainWindow::PostNewArtworkOffer()
{
    QPointer<MainWindow> self(this);
    // Posted: the work waiting behind it does not wait for the dialog.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->mDestroying && self->mDialogNewArtwork)
            self->mDialogNewArtwork->exec();
    });
}

void MainWindow::resizeEvent(QResizeEvent*)
{
    // The bytes are taken here, where the window lives; the painter thread
    // only stores them.
    bool const normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    QByteArray const geometry = normal ? saveGeometry() : QByteArray();
    if (!mPainter || !mGLWidget)
        return;
    mPainter->Exec([normal, geometry] {
        if (!normal)
            return;
        Settings settings;
        settings.BeginGroup("mainwindow");
        settings.setValue("geometry", geometry);
        settings.endGroup();
    }, "");
    mGLWidget->UpdateWholeWidget();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    DpiManager::GetInstance().UpdateScreenDpi(geometry().center());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (mProcessing && mPainter) {
        emit mPainter->ProcessingSetProgressMax(0);
        emit mPainter->ProcessingShow(mProcessingTitle, mProcessingText, mProcessingDoneText, false);
    }
    if (mCloseConfirmed) {
        event->accept();
        Settings settings;
        settings.BeginGroup("mainwindow");
        if (mSaveWindowState)
            settings.setValue("windowState", saveState(0));
        if (mSaveMaximized)
            settings.setValue("maximized", bool(windowState() & Qt::WindowMaximized));
        settings.setValue("fullscreen", bool(windowState() & Qt::WindowFullScreen));
        settings.endGroup();
        ApplicationSettings::GetInstance().SaveAll();
        QWidget::closeEvent(event);
        return;
    }
    // The answer can come after this returns, when the save it asked for
    // ends on the painter thread; that close is then carried out with no
    // second request. Whichever of the two comes second closes.
    enum : int { kAsking, kReturned, kConfirmed };
    auto const step = std::make_shared<std::atomic<int>>(kAsking);
    QPointer<MainWindow> self(this);
    CloseArtwork([this, self, step] {
        mCloseConfirmed = true;
        if (step->exchange(kConfirmed) != kReturned)
            return;
        exec_in_thread(QCoreApplication::instance()->thread(), [self] {
            if (!self || !self->isVisible())
                return;
            if (self->mPainter)
                self->mPainter->Pause();
            self->close();
        }, false, "");
    });
    if (step->exchange(kReturned) == kConfirmed) {
        if (mPainter)
            mPainter->Pause();
        closeEvent(event);
        return;
    }
    event->ignore();
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        emit RefreshSplashScreen();
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject*, QEvent*)
{
    return false;
}

void MainWindow::SetDefault()
{
    Settings settings;
    settings.BeginGroup("mainwindow");
    settings.setValue("maximized", true);
    settings.remove("windowState");
    settings.endGroup();
    mSaveWindowState = false;
    mSaveMaximized = false;
    for (QDockWidget* const dock : mDocks)
        if (qobject_cast<DockWidget*>(dock)) {
            forget_widget_state(dock);
            freeze_widget_state(dock, true);
        }
    QMessageBox::information(this, tr("Reset to default user interface"),
                             tr("Please restart the application to set the default user interface."),
                             QMessageBox::Ok);
}

void MainWindow::StartPeriodicUpdate()
{
    if (mGLWidget)
        mGLWidget->StartPeriodicUpdate();
}

void MainWindow::SplashScreenOnClose()
{
    if (mGLWidget)
        mGLWidget->SetSplashShown(false);
    mSplashClosedEvent.Process();
    if (mNewArtworkAfterSplash) {
        mNewArtworkAfterSplash = false;
        PostNewArtworkOffer();
    }
}

void MainWindow::OnMenuShow()
{
    if (splash_pauses_canvas_updates && mPainter && mGLWidget)
        mGLWidget->StopPeriodicUpdate();
}

void MainWindow::OnMenuHide()
{
    if (splash_pauses_canvas_updates && mPainter && mGLWidget)
        mGLWidget->StartPeriodicUpdate();
}

void MainWindow::ToggleFullscreen()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void MainWindow::StayOnTop()
{
    setWindowFlags(windowFlags() ^ Qt::WindowStaysOnTopHint);
    show();
}

void MainWindow::TurnCursorOnOff()
{
    if (mGLWidget)
        mGLWidget->SetCursorShown(!mGLWidget->IsCursorShown());
}

void MainWindow::TurnDotsOnOff()
{
    if (mGLWidget)
        mGLWidget->SetDotsShown(!mGLWidget->AreDotsShown());
}

void MainWindow::ShowMenuBars()
{
    if (mMenuBar)
        mMenuBar->show();
}
