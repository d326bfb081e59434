#pragma once

#include <QString>

#include "common/core/dpi_manager.h"

// Applies the application style sheet ":/configs/style.qss" with its pixel
// sizes scaled to the interface DPI, and again whenever the DPI changes.
// GUI thread.
class StylesheetManager
{
public:
    static StylesheetManager& GetInstance();

    // Applies the sheet and follows DPI changes from now on.
    void Start();
    // Follows DPI changes no more; the sheet applied stays.
    void Stop();
    // Applies the sheet again.
    void Reload();

    // The sheet with every "<n>px" scaled from 72 DPI to the interface DPI.
    static QString ScaleSheet(QString const& sheet);

private:
    StylesheetManager() = default;
    ~StylesheetManager();

    bool mStarted = false;
    DpiManager::Listener mDpiListener;
};
