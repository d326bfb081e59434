#pragma once

#include <QString>

#include <iosfwd>

#include "parameters/diagnostics.h"

// One line of the debug log on standard error, under "iostream_mutex": "[",
// the seconds since the debug singleton started (fixed, 2 decimals, 8 wide),
// "] ", "thr#" and the thread's local number and a blank when thread numbers
// are on, the source file within the repository left-aligned in 40 columns,
// ":", the line number right-aligned in 5 and "> ", then the text and a line
// break. Once the singleton has gone the time reads 0.00, without thread
// number or lock. Written only while the category's notes are enabled (the
// debug lines' category unless another is given).
void debug_log_line(char const* file, int line, QString const& text);
void debug_log_line(QLoggingCategory const& category, char const* file, int line, QString const& text);
// The same line written to os, whatever the switches say.
void debug_log_line_to(std::ostream& os, char const* file, int line, QString const& text);

#define DBG_LINE(text) debug_log_line(__FILE__, __LINE__, (text))
// A statistics report in one debug line.
#define DBG_STATISTICS(text) debug_log_line(lcStatistics(), __FILE__, __LINE__, (text))
