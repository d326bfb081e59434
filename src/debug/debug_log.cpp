#include "debug/debug_log.h"

#include "debug/dbg.h"
#include "parameters/diagnostics.h"

#include <QByteArray>
#include <QMutexLocker>

#include <iomanip>
#include <iostream>

namespace {

void write_line(std::ostream& os, bool alive, int threadId, char const* file, int line, QString const& text)
{
    float const elapsed = alive ? Dbg::GetInstance().GetElapsedSeconds() : 0.0f;
    std::ios_base::fmtflags const flags = os.flags();
    std::streamsize const precision = os.precision();
    os << "[" << std::fixed << std::setprecision(2) << std::right << std::setw(8) << elapsed << "] ";
    os.flags(flags);
    os.precision(precision);
    if (alive && Dbg::GetInstance().ThreadNumbersEnabled())
        os << "thr#" << threadId << " ";
    os << std::left << std::setw(40) << source_location(file) << ":" << std::right << std::setw(5) << line << "> ";
    os.flags(flags);
    os << text.toUtf8().constData() << "\n" << std::flush;
}

} // namespace

void debug_log_line(char const* file, int line, QString const& text)
{
    debug_log_line(lcDebugLines(), file, line, text);
}

void debug_log_line(QLoggingCategory const& category, char const* file, int line, QString const& text)
{
    if (developer_notes_enabled(category))
        debug_log_line_to(std::cerr, file, line, text);
}

void debug_log_line_to(std::ostream& os, char const* file, int line, QString const& text)
{
    // After the debug singleton has gone (program exit) the line is written
    // without the lock.
    if (Dbg::IsDestroyed()) {
        write_line(os, false, 0, file, line, text);
        return;
    }
    // The thread's number first, so that the stream's lock is never held
    // while waiting for another.
    int const threadId = Dbg::GetLocalThreadId();
    QMutexLocker lock(&iostream_mutex());
    write_line(os, true, threadId, file, line, text);
}
