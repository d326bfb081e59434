#include "common/qt/startup.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <iostream>
#include <string>

#include "parameters/diagnostics.h"
#include "settings/application_info.h"

bool startup_check_requested()
{
    return qEnvironmentVariable("VELLORA_STARTUP_CHECK") == "1";
}

void report_startup_step(char const* step)
{
    if (startup_check_requested())
        write_diagnostic(std::cerr, std::string("start-up: ") + step);
}

bool opengl_available()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid())
        return false;
    bool const current = context.makeCurrent(&surface);
    if (current)
        context.doneCurrent();
    return current;
}

QString opengl_missing_message()
{
    return QCoreApplication::translate("main", "This system has no OpenGL support; %1 starts without it.")
        .arg(ApplicationInfoBase::GetProductName());
}

void set_default_surface_format()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(0);
    format.setDepthBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
}
