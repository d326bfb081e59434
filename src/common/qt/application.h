#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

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

    // The main window, once it exists; its hooks then receive the keys and
    // the files the system asks to open, including one asked for earlier.
    void SetMainWindow(QWidget* window, MainWindowHooks* hooks);

    // Opens the file in the main window once the painter core is set up; kept
    // until the window exists.
    void OpenFile(QString const& fileName);

    // Whether a critical_error reached notify; start-up checks it, since
    // ending the event loop means nothing before the loop runs.
    bool HadCriticalError() const { return mCriticalError; }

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
    MainWindowHooks* GetHooks() const;

    QPointer<QWidget> mpWindow;
    MainWindowHooks* mpHooks = nullptr;
    QString mPendingFile;
    bool mCriticalError = false;
};
