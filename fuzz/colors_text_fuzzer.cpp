// Palette text files of the data folder's "Colors" folder ("*.colors"): any
// bytes as the file. A colour is listed once whatever the file repeats.
#include "fuzz_home.h"
#include "common/palettes/colors_model.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

struct State
{
    FuzzHome<QGuiApplication> home{"fuzz_colors_text"};
    QString path = home.FilePath("fuzz.colors");
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    {
        QFile file(state->path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    // Not kept: the model must not write the file back.
    ColorsModel model;
    try {
        model.LoadFromFile(state->path, false);
    } catch (std::runtime_error const&) {
        return 0; // refused with a message
    }
    QSet<QRgb> seen;
    for (NamedColor const& color : model.GetColors()) {
        QRgb const rgb = color.mColor.rgb() & 0xffffffu;
        if (seen.contains(rgb))
            __builtin_trap(); // listed twice
        seen.insert(rgb);
    }
    return 0;
}
