#include "common/qt/application.h"

#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <exception>

#include "common/core/critical_error.h"
#include "common/core/messages.h"
#include "parameters/exec_in_thread.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::Route(MainWindowHooks* hooks, QObject* receiver, QEvent* event, std::function<bool()> const& deliver,
                        bool* criticalError)
{
    try {
        if (hooks && event) {
            if (event->type() == QEvent::KeyPress && hooks->OnKeyPress(static_cast<QKeyEvent*>(event)))
                return true;
            if (event->type() == QEvent::KeyRelease && hooks->OnKeyRelease(static_cast<QKeyEvent*>(event)))
                return true;
        }
        return deliver();
    } catch (critical_error const& e) {
        show_error(QString::fromUtf8(e.what()));
        if (criticalError)
            *criticalError = true;
        // The event loop is the GUI thread's; other threads ask it to end.
        exec_in_gui_thread([] { QCoreApplication::exit(1); }, "");
    } catch (std::exception const& e) {
        show_error(exception_to_string(e));
    }
    return false;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Keys reach only the GUI thread; elsewhere the window is not asked.
    bool const isKey = event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                       && QThread::currentThread() == thread();
    bool critical = false;
    bool const handled = Route(isKey ? mLink.GetHooks() : nullptr, receiver, event,
                               [&] { return QApplication::notify(receiver, event); }, &critical);
    if (critical)
        mCriticalError = true;
    return handled;
}

MainWindowHooks* MainWindowLink::GetHooks() const
{
    return mpWindow ? mpHooks : nullptr;
}

void MainWindowLink::SetMainWindow(QWidget* window, MainWindowHooks* hooks)
{
    mpWindow = window;
    mpHooks = window ? hooks : nullptr;
    if (mpHooks && !mPendingFile.isEmpty()) {
        QString const file = mPendingFile;
        mPendingFile.clear();
        OpenFile(file);
    }
}

void MainWindowLink::OpenFile(QString const& fileName)
{
    MainWindowHooks* hooks = mpWindow ? mpHooks : nullptr;
    if (!hooks) {
        mPendingFile = fileName;
        return;
    }
    QPointer<QWidget> window = mpWindow;
    hooks->RequirePainterCoreInitialized([window, hooks, fileName] {
        if (window)
            hooks->OpenArtwork(fileName, true);
    });
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        OpenFile(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}
