#include <QApplication>

#include "common/qt/application_window.h"
#include "parameters/float_mode.h"

#ifdef _OPENMP
#include <omp.h>
#endif

int main(int argc, char** argv)
{
    // Threads made from here on inherit the mode; workers set it again at their start.
    enable_flush_to_zero();
#ifdef _OPENMP
    omp_set_dynamic(0);
#endif
    enable_flush_to_zero_in_openmp_workers();

    QApplication app(argc, argv);
    ApplicationWindow window;
    window.show();
    return app.exec();
}
