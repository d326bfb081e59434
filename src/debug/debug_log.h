#pragma once

#include <QString>

#include <iosfwd>

// One line of the debug log on standard error, under "iostream_mutex": "[",
// the seconds since the debug singleton started (fixed, 2 decimals, 8 wide),
// "] ", "thr#" and the thread's local number and a blank when thread numbers
// are on, the source file left-aligned in 40 columns, ":", the line number
// right-aligned in 5 and "> ", then the text and a line break. Once the
// singleton has gone the time reads 0.00, without thread number or lock.
void debug_log_line(char const* file, int line, QString const& text);
// The same line written to os.
void debug_log_line_to(std::ostream& os, char const* file, int line, QString const& text);

#define DBG_LINE(text) debug_log_line(__FILE__, __LINE__, (text))
