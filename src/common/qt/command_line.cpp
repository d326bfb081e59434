#include "common/qt/command_line.h"

#include <QFile>

CommandLine parse_command_line(QStringList const& arguments)
{
    CommandLine result;
    if (arguments.size() == 2 && QFile::exists(arguments[1])) {
        result.startupFile = arguments[1];
        return result;
    }
    int i = 0;
    while (i < arguments.size()) {
        QString const& argument = arguments[i];
        bool const hasValue = i + 1 < arguments.size();
        if (argument == "-replay-mouse" && hasValue) {
            result.replayMouse = true;
            result.replayFile = arguments[i + 1];
            i += 2;
        } else if (argument == "-disable-debug") {
            result.disableDebug = true;
            i += 1;
        } else if (argument == "-fluid-engine" && hasValue) {
            QString const& name = arguments[i + 1];
            if (name == "opencl")
                result.engine = AquarelleEngineType::ENGINE_OPENCL;
            else if (name == "cpp")
                result.engine = AquarelleEngineType::ENGINE_CPP;
            else if (name == "simdmp")
                result.engine = AquarelleEngineType::ENGINE_SIMDMP;
            i += 2;
        } else {
            i += 1;
        }
    }
    return result;
}
