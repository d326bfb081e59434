#include "common/painter/tools/painter_interface.h"

#include <QColor>
#include <QThread>

#include "common/core/gradient.h"
#include "parameters/exec_in_thread.h"

Gradient PainterInterface::GetGradient() const
{
    throw std::bad_function_call();
}

void PainterInterface::SetGradient(Gradient const&)
{
    throw std::bad_function_call();
}

void PainterInterface::SetBasicColor(QColor const&)
{
    throw std::bad_function_call();
}

void PainterInterface::EmitColorClick(QColor const&) {}

void PainterInterface::Exec(std::function<void()> const& function, char const* label)
{
    QThread* const painterThread = thread();
    if (!painterThread || painterThread == QThread::currentThread()) {
        function();
        return;
    }
    exec_in_thread(painterThread, std::function<void()>(function), false, label);
}

void PainterInterface::ExecBeforeMainLoop(std::function<void()> const& function, bool)
{
    function();
}
