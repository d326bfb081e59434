#pragma once

#include <QString>
#include <QStringList>

#include "brushes/brush_manager_aquarelle.h"

// What the program's arguments ask for. Options are compared exactly; a
// later option wins over an earlier one of the same kind. Every argument
// after the program path that is neither an option (it starts with "-") nor
// an option's value names a file, in any order among the options.
struct CommandLine
{
    // The first file named: the artwork to open once the painter is ready,
    // whether or not it exists (the open says when it does not).
    QString startupFile;
    // The files named after the first, which are not opened.
    QStringList otherFiles;
    // "-replay-mouse FILE": the pointer recording to replay, after which the
    // window closes.
    bool replayMouse = false;
    QString replayFile;
    // "-disable-debug".
    bool disableDebug = false;
    // "-fluid-engine opencl|cpp|simdmp"; ENGINE_NONE when none was named.
    AquarelleEngineType::Enum engine = AquarelleEngineType::ENGINE_NONE;
    // "--help" or "-h", "--version": print and end before anything starts.
    bool help = false;
    bool version = false;
};

// Reads the argument list as the application gives it, the program path
// first. An option whose value is missing is skipped; an unknown engine
// name or option is ignored.
CommandLine parse_command_line(QStringList const& arguments);

// What "--help" prints: the program's arguments, one a line.
QString command_line_usage(QString const& program);
// What "--version" prints: the display name and the version.
QString command_line_version();
