#include "common/qt/main_window/command_line.h"

#include <QFileInfo>

#include "settings/application_info.h"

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
        } else if (argument == "--help" || argument == "-h") {
            result.help = true;
        } else if (argument == "--version") {
            result.version = true;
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

QString command_line_usage(QString const& program)
{
    QString const name = QFileInfo(program).fileName().isEmpty() ? QStringLiteral("vellora")
                                                                   : QFileInfo(program).fileName();
    return QStringLiteral("Usage: %1 [options] [FILE]\n"
                          "\n"
                          "%2 paints with water and pigment on textured paper. FILE, an artwork (.vel)\n"
                          "or a picture, opens once the canvas is ready.\n"
                          "\n"
                          "Options:\n"
                          "  -replay-mouse FILE   replay a pointer recording, then close the window\n"
                          "  -disable-debug       write no timing lines, debug lines or statistics\n"
                          "  -fluid-engine NAME   the fluid simulation's engine: cpp, simdmp or opencl\n"
                          "  -h, --help           print this help and exit\n"
                          "  --version            print the version and exit\n")
        .arg(name, ApplicationInfoBase::GetProductName());
}

QString command_line_version()
{
    return ApplicationInfoBase::GetProductName() + ' ' + ApplicationInfoBase::GetVersionString() + '\n';
}
