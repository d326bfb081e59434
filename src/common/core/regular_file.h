#pragma once

#include <QString>

class QFile;

// What the program reads from its data folder and its settings store must be
// a regular file: a FIFO in its place holds the open for ever, a device reads
// without end. Both checks below never block; a file that fails them is
// damaged, as a file that does not parse is.

// Whether path names a regular file (links followed) or a Qt resource.
bool is_regular_file(QString const& path);

// Whether path names something there that is known not to be a regular
// file: a FIFO, a device, a folder, or a link to one or to nothing. A path
// that cannot be looked at (a folder on the way the user may not enter) is
// not: nothing is known of it, and it is left alone.
bool is_known_irregular_file(QString const& path);

// Opens file, named and not yet open, for reading when it is a regular file
// or a resource. The type is taken from the opened descriptor, so a FIFO put
// in the file's place between a check and the open cannot hold it either.
// False, with file closed, when it is missing, unreadable or not a regular
// file; reason, when given, then says which, for the user. The open file has
// no name of its own (it is open by descriptor): keep the path aside.
bool open_regular_file(QFile& file, QString* reason = nullptr);
