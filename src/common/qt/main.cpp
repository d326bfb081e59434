#include <QApplication>
#include <QLocale>

#include "common/qt/application_window.h"
#include "common/qt/toolkit/message_box.h"
#include "parameters/float_mode.h"
#include "settings/application_info.h"
#include "settings/first_start.h"

#ifdef _OPENMP
#include <omp.h>
#endif

int main(int argc, char** argv)
{
    // Before any Settings is made, so that every one opens the same store.
    apply_application_identity();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Threads made from here on inherit the mode; workers set it again at their start.
    enable_flush_to_zero();
#ifdef _OPENMP
    omp_set_dynamic(0);
#endif
    enable_flush_to_zero_in_openmp_workers();

    QApplication app(argc, argv);
    install_message_boxes();
    FirstStart();
    ApplicationWindow window;
    window.show();
    return app.exec();
}
