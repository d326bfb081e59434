#pragma once

#include <QLoggingCategory>

#include <chrono>
#include <iosfwd>
#include <string>

#include "parameters/qmutex_log.h"

// Diagnostic output: timing lines on standard output, warnings, errors and
// statistics reports on standard error. Each complete line or block is
// written and flushed under the one recursive "iostream_mutex", so lines of
// different threads never interleave. A writer of a longer report may hold
// the mutex itself around several writes.
//
// Timing lines, debug lines and statistics reports are the program's notes
// to its developers. Each kind is a logging category, so QT_LOGGING_RULES
// can silence it ("vellora.timing.debug=false"), and one switch silences
// them all ("-disable-debug"). Warnings and errors are always written.

// "vellora.timing", "vellora.debug" and "vellora.statistics".
Q_DECLARE_LOGGING_CATEGORY(lcTiming)
Q_DECLARE_LOGGING_CATEGORY(lcDebugLines)
Q_DECLARE_LOGGING_CATEGORY(lcStatistics)

// The switch over all developer notes; on at start.
bool developer_notes_enabled();
void set_developer_notes_enabled(bool on);
// Whether notes of the category are written now: the switch is on and the
// category's debug level enabled.
bool developer_notes_enabled(QLoggingCategory const& category);

// The part of a source path as the build recorded it that names the file
// within the repository ("src/common/qt/canvas/glwidget.cpp"), whatever folder the
// build ran in; a path outside the repository's folders gives its base name.
char const* source_location(char const* file);

// The global "iostream_mutex". It is never destroyed, so objects may write
// from their destructors however late they run at exit.
QMutexLog& iostream_mutex();

// Writes text, a newline and a flush to the stream while holding the mutex.
// The text may hold several lines, which then stay together.
void write_diagnostic(std::ostream& os, std::string const& text);

// "WARNING: " or "ERROR: " followed by the message, on standard error.
void print_warning(std::string const& message);
void print_error(std::string const& message);

// Seconds from start to end, taken in nanoseconds and scaled by 1e-9 into a
// float, the precision the timing lines print.
float elapsed_seconds(std::chrono::steady_clock::time_point start,
                      std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now());

// file ":" function tag " duration: " seconds " FPS: " 1/seconds, numbers in
// the stream's default notation; tag is the literal "(): Timer t<n>". The
// file is given as source_location names it.
std::string timing_line(char const* file, char const* function, char const* tag, float seconds);

// Writes the timing line to the stream (standard output by default) while
// timing notes are enabled.
void print_timing_line(char const* file, char const* function, char const* tag, float seconds);
void print_timing_line(std::ostream& os, char const* file, char const* function, char const* tag, float seconds);

// The timing line of the calling function for the time since start, tagged
// with "(): Timer " and the given tag: PRINT_TIMING_LINE("t3", start).
#define PRINT_TIMING_LINE(tag, start) \
    print_timing_line(__FILE__, __func__, "(): Timer " tag, elapsed_seconds(start))
