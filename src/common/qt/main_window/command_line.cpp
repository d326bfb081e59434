#include "common/qt/main_window/command_line.h"

CommandLine parse_command_line(QStringList const& arguments)
{
    CommandLine result;
    // The first entry is the program itself.
    for (int i = 1; i < arguments.size(); ++i) {
        QString const& argument = arguments[i];
        bool const hasValue = i + 1 < arguments.size();
        if (argument == "-replay-mouse") {
            if (hasValue) {
                result.replayMouse = true;
                result.replayFile = arguments[++i];
            }
        } else if (argument == "-disable-debug") {
            result.disableDebug = true;
        } else if (argument == "-fluid-engine") {
            if (!hasValue)
                continue;
            QString const& name = arguments[++i];
            if (name == "opencl")
                result.engine = AquarelleEngineType::ENGINE_OPENCL;
            else if (name == "cpp")
                result.engine = AquarelleEngineType::ENGINE_CPP;
            else if (name == "simdmp")
                result.engine = AquarelleEngineType::ENGINE_SIMDMP;
        } else if (argument.isEmpty() || argument.startsWith('-')) {
            // Nothing, or an option of no meaning here.
        } else if (result.startupFile.isEmpty()) {
            result.startupFile = argument;
        } else {
            result.otherFiles << argument;
        }
    }
    return result;
}
