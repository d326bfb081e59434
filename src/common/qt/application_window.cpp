#include "common/qt/application_window.h"

ApplicationWindow::ApplicationWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Vellora");
    resize(1280, 800);
}
