// Values of the settings file read as they stand: the final render's
// settings (checked, then turned into the encoder's arguments) and the
// splash picture's path, display time, targets and spots. The input is
// lines of "group/key=value"; after a line "--", the bytes of the picture
// the splash path names.
#include "animation/render/ffmpeg_arguments.h"
#include "animation/render/render_parameters.h"
#include "common/core/messages.h"
#include "common/qt/online/splash_screen.h"
#include "fuzz_home.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

FuzzHome<QApplication>* home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QApplication>("fuzz_settings_values");
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    int const split = bytes.indexOf("\n--\n");
    QString const text = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    QString const picture = home->FilePath("splash.png");
    {
        QFile file(picture);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        if (split >= 0)
            file.write(bytes.mid(split + 4));
    }
    {
        Settings settings;
        settings.remove("final_render");
        settings.remove("splash");
        settings.setValue("splash/path", picture);
        for (QString const& line : text.split('\n')) {
            int const equals = line.indexOf('=');
            QString const key = line.left(equals);
            if (equals <= 0 || !(key.startsWith("final_render/") || key.startsWith("splash/")))
                continue;
            settings.setValue(key, line.mid(equals + 1));
        }
    }
    {
        Settings settings;
        RenderParameters const parameters = RenderParameters::FromSettings(settings);
        if (parameters.Validate(home->Path()).isEmpty()) {
            EncoderInput input;
            input.pattern = home->FilePath("frame.%05d.png");
            input.frameCount = 10;
            input.output = home->FilePath("out.mp4");
            input.passLogPrefix = home->FilePath("pass");
            for (QStringList const& pass : ffmpeg_passes(parameters, input)) {
                for (QString const& argument : pass) {
                    if (argument.contains('\n') || argument.contains(QChar(0)))
                        __builtin_trap(); // one argument, one line
                }
            }
        }
    }
    SplashScreen splash;
    if (!std::isfinite(splash.GetTimeout()))
        __builtin_trap();
    for (int y = -1; y < 600; y += 97)
        for (int x = -1; x < 800; x += 89)
            (void)splash.HitTest(x, y);
    return 0;
}
