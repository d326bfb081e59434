#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <exception>
#include <memory>

#include "common/qt/application.h"
#include "common/qt/desktop_identity.h"
#include "common/qt/main_window/command_line.h"
#include "common/qt/main_window/main_window.h"
#include "common/qt/startup.h"
#include "common/qt/canvas/touch_gestures.h"
#include "common/qt/online/splash_screen.h"
#include "common/core/critical_error.h"
#include "common/qt/toolkit/dpi_settings.h"
#include "common/qt/toolkit/general_style.h"
#include "common/qt/toolkit/message_box.h"
#include "common/qt/toolkit/stylesheet_manager.h"
#include "debug/dbg.h"
#include "parameters/diagnostics.h"
#include "parameters/float_mode.h"
#include "settings/application_info.h"
#include "settings/first_start.h"
#include "settings/language.h"
#include "settings/settings.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Pending events run so that the splash paints. Not in the start-up check,
// which quits from the event loop: a message waiting here (a damaged
// catalogue set aside) would open its box before that and hold the check.
void let_splash_paint()
{
    if (!startup_check_requested())
        QCoreApplication::processEvents();
}

int run(Application& app)
{
    // Before the window is made: it writes timing lines from its constructor.
    if (parse_command_line(QCoreApplication::arguments()).disableDebug)
        Dbg::GetInstance().SetEnabled(false);

    // The canvas paints with a raster painter, so a system without OpenGL
    // (a remote display, a virtual frame buffer) still runs the program.
    report_startup_step("opengl check");
    if (!opengl_available())
        print_warning(opengl_missing_message().toStdString());

    report_startup_step("style");
    app.setStyle(new GeneralStyle);

    report_startup_step("style sheet");
    load_dpi_multiplier_setting();
    StylesheetManager::GetInstance().Start();

    // Shown while the window is built; destroyed after it, when the event
    // loop has ended (its download may still be running until then). Before
    // the user data and the language, so that no message of theirs is
    // pending yet: showing a splash runs the pending events.
    report_startup_step("splash screen");
    auto const splash = std::make_unique<SplashScreen>();
    splash->show();

    report_startup_step("user data");
    FirstStart();

    // The chosen catalogue, for the whole run; a later choice waits for the
    // next start.
    report_startup_step("language");
    QTranslator translator;
    if (Language::GetInstance().LoadTranslator(&translator, -1))
        QCoreApplication::installTranslator(&translator);

    report_startup_step("surface format");
    set_default_surface_format();

    // The canvas grabs this gesture type when it is made; no widget takes
    // swipes.
    report_startup_step("gestures");
    register_two_finger_transform_gesture();

    report_startup_step("main window");
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (critical_error const&) {
        throw;
    } catch (std::runtime_error const& e) {
        show_error(QString::fromUtf8(e.what()));
        return 1;
    }
    report_startup_step("command line");
    window->ParseArgs(QCoreApplication::arguments());
    window->StartPeriodicUpdate();
    QObject::connect(splash.get(), &SplashScreen::OnClose, window.get(), &MainWindow::SplashScreenOnClose);
    // The keyboard goes to the window's canvas once the splash has gone
    // (the window's own first activation may have put it on a panel's box
    // meanwhile), unless a dialog has taken it.
    QObject::connect(splash.get(), &SplashScreen::OnClose, window.get(), [w = window.get(), s = splash.get()] {
        QWidget const* const active = QApplication::activeWindow();
        if (w->isVisible() && (!active || active == s || active == w) && !QApplication::activeModalWidget()
            && !QApplication::activePopupWidget()) {
            w->activateWindow();
            w->FocusCanvas();
        }
    });
    splash->StartCloseTimer();
    let_splash_paint();
    window->show();
    // The keyboard starts on the canvas (Tab hides the panels), not on the
    // first panel box the window would pick when it is first activated.
    window->FocusCanvas();
    window->activateWindow();
    // Without a window manager the window just shown would cover it.
    if (splash->isVisible())
        splash->raise();
    Settings::ReleaseStoreNotices();
    QObject::connect(&app, &QApplication::focusChanged, window.get(), &MainWindow::OnFocusChanged);
    app.SetMainWindow(window.get(), window.get());

    if (startup_check_requested())
        QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });

    report_startup_step("event loop");
    int const code = app.exec();
    int const windowCode = window->GetExitCode();
    app.SetMainWindow(nullptr, nullptr);
    // Focus leaving a child while the window is taken down must not reach
    // the half-destroyed window.
    QObject::disconnect(&app, &QApplication::focusChanged, window.get(), &MainWindow::OnFocusChanged);
    window.reset();
    report_startup_step("finished");
    if (app.HadCriticalError())
        return 1;
    return code != 0 ? code : windowCode;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything starts: no window, no data folder, no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine const options = parse_command_line(arguments);
    if (options.help || options.version) {
        QString const text = options.help ? command_line_usage(arguments.value(0)) : command_line_version();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Before any Settings is made, so that every one opens the same store.
    report_startup_step("identity");
    apply_application_identity();
    Settings::HoldStoreNotices();
    report_startup_step("locale");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Threads made from here on inherit the mode; workers set it again at their start.
    report_startup_step("threads");
    enable_flush_to_zero();
#ifdef _OPENMP
    omp_set_dynamic(0);
#endif
    enable_flush_to_zero_in_openmp_workers();

    report_startup_step("application");
    Application app(argc, argv);
    apply_desktop_identity(app);
    install_message_boxes();
    try {
        return run(app);
    } catch (critical_error const& e) {
        show_error(QString::fromUtf8(e.what()));
        return 1;
    } catch (std::exception const& e) {
        show_error(exception_to_string(e));
        return 1;
    }
}
