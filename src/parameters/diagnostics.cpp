#include "parameters/diagnostics.h"

#include <QMutexLocker>
#include <atomic>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>

Q_LOGGING_CATEGORY(lcTiming, "vellora.timing")
Q_LOGGING_CATEGORY(lcDebugLines, "vellora.debug")
Q_LOGGING_CATEGORY(lcStatistics, "vellora.statistics")

namespace {

std::atomic<bool> sDeveloperNotes{true};

} // namespace

bool developer_notes_enabled() { return sDeveloperNotes.load(); }

void set_developer_notes_enabled(bool on) { sDeveloperNotes = on; }

bool developer_notes_enabled(QLoggingCategory const& category)
{
    return sDeveloperNotes.load() && category.isDebugEnabled();
}

char const* source_location(char const* file)
{
    if (!file)
        return "";
    // The last of the repository's top folders in the path: the build may
    // have recorded it absolute, or relative to its own folder.
    static char const* const kTopFolders[] = {"src/", "tests/", "bench/", "fuzz/"};
    char const* found = nullptr;
    char const* base = file;
    for (char const* p = file; *p; ++p) {
        if (*p == '/')
            base = p + 1;
        if (p != file && p[-1] != '/')
            continue;
        for (char const* top : kTopFolders)
            if (std::strncmp(p, top, std::strlen(top)) == 0)
                found = p;
    }
    return found ? found : base;
}

QMutexLog& iostream_mutex()
{
    static QMutexLog* const mutex = new QMutexLog("iostream_mutex", QMutex::Recursive);
    return *mutex;
}

namespace {

// Made during static initialisation, before main, like the other named globals.
[[maybe_unused]] QMutexLog& sIostreamMutexAtStart = iostream_mutex();

} // namespace

void write_diagnostic(std::ostream& os, std::string const& text)
{
    QMutexLocker lock(&iostream_mutex());
    os.write(text.data(), std::streamsize(text.size()));
    os.put('\n');
    os.flush();
}

void print_warning(std::string const& message)
{
    write_diagnostic(std::cerr, "WARNING: " + message);
}

void print_error(std::string const& message)
{
    write_diagnostic(std::cerr, "ERROR: " + message);
}

float elapsed_seconds(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    return float(double(ns) * 1e-9);
}

std::string timing_line(char const* file, char const* function, char const* tag, float seconds)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << source_location(file) << ":" << function << tag << " duration: " << seconds << " FPS: " << 1.0f / seconds;
    return os.str();
}

void print_timing_line(std::ostream& os, char const* file, char const* function, char const* tag, float seconds)
{
    if (!developer_notes_enabled(lcTiming()))
        return;
    write_diagnostic(os, timing_line(file, function, tag, seconds));
}

void print_timing_line(char const* file, char const* function, char const* tag, float seconds)
{
    print_timing_line(std::cout, file, function, tag, seconds);
}
