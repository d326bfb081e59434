#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class QKeyEvent;

// What the application object asks of the main window.
class MainWindowHooks
{
public:
    virtual ~MainWindowHooks() = default;

    // Offered every key press and release before the focused widget gets it;
    // true keeps it from being delivered.
    virtual bool OnKeyPress(QKeyEvent* event) = 0;
    virtual bool OnKeyRelease(QKeyEvent* event) = 0;
    // Runs the function once the painter core is set up (at once when it is).
    virtual void RequirePainterCoreInitialized(std::function<void()> const& function) = 0;
    virtual void OpenArtwork(QString const& fileName, bool addToRecent) = 0;
};

// The application's tie to the main window: the hooks while the window
// exists, and a file the system asked to open before it did. GUI thread.
class MainWindowLink
{
public:
    // The hooks receive the keys and the files to open from now on, including
    // one asked for earlier; a null window unlinks.
    void SetMainWindow(QWidget* window, MainWindowHooks* hooks);
    // The hooks while the window lives, else null.
    MainWindowHooks* GetHooks() const;
    // Opens the file in the main window once the painter core is set up; kept
    // until the window exists.
    void OpenFile(QString const& fileName);

private:
    QPointer<QWidget> mpWindow;
    MainWindowHooks* mpHooks = nullptr;
    QString mPendingFile;
};

// The application object. Every event delivery on every thread passes its
// notify: key events go to the main window first, and exceptions escaping an
// event handler are shown to the user instead of ending the program; a
// critical_error ends the event loop with exit code 1.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The main window, once it exists (see MainWindowLink).
    void SetMainWindow(QWidget* window, MainWindowHooks* hooks) { mLink.SetMainWindow(window, hooks); }
    // A file-open request of the system.
    void OpenFile(QString const& fileName) { mLink.OpenFile(fileName); }

    // Whether a critical_error reached notify; start-up checks it, since
    // ending the event loop means nothing before the loop runs.
    bool HadCriticalError() const { return mCriticalError.load(); }

    // The routing of one delivery, for any application object: hooks (may be
    // null) see the keys first, deliver does the delivery; an escaping
    // exception is shown, and a critical_error also ends the event loop with
    // code 1 and sets criticalError when given. Returns whether the event
    // was handled.
    static bool Route(MainWindowHooks* hooks, QObject* receiver, QEvent* event, std::function<bool()> const& deliver,
                      bool* criticalError = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    MainWindowLink mLink;
    std::atomic<bool> mCriticalError{false};
};
