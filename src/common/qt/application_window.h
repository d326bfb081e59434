#pragma once

#include <QMainWindow>

// The main window shell until the full main window takes its place.
class ApplicationWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ApplicationWindow(QWidget* parent = nullptr);
};
