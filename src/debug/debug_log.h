#pragma once

#include <QString>

// One line of the debug log on standard error, under the log's mutex: the
// elapsed time in square brackets, "thr#" and the thread's local number when
// those are on, the source position ("file:" and the line right-aligned in
// 5 characters) and "> ", then the text.
void debug_log_line(char const* file, int line, QString const& text);

#define DBG_LINE(text) debug_log_line(__FILE__, __LINE__, (text))
