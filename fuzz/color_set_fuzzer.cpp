// Colour-set files of the data folder's "Colors" folder: a PNG picture whose
// text chunks hold the set's name and colour lines. The first byte chooses
// the form of the rest: even, the file's bytes as they are; odd, a name
// (one length byte, then the name) and the colour lines written into a
// well-formed small picture, which reaches the colour line reader.
#include "fuzz_home.h"
#include "common/core/metadata_handler.h"
#include "common/palettes/color_set_list_model.h"
#include "common/palettes/named_color.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct State
{
    FuzzHome<QGuiApplication> home{"fuzz_color_set"};
    QString path = home.FilePath("set.png");
    QByteArray picture;
};

State* state = nullptr;

QByteArray take(std::uint8_t const*& data, std::size_t& size, std::size_t n)
{
    n = n < size ? n : size;
    QByteArray bytes(reinterpret_cast<char const*>(data), int(n));
    data += n;
    size -= n;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer buffer(&state->picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    bool const framed = data[0] & 1;
    ++data;
    --size;
    QByteArray file;
    if (framed) {
        std::size_t const nameLength = size ? data[0] : 0;
        take(data, size, 1);
        std::string const name = take(data, size, nameLength).toStdString();
        std::string const colors = take(data, size, size).toStdString();
        std::vector<unsigned char> out;
        MetadataHandler handler;
        if (!handler.WriteTexts(reinterpret_cast<unsigned char const*>(state->picture.constData()),
                                std::size_t(state->picture.size()), {{"Name", name}, {"Colors", colors}}, out))
            return 0;
        file = QByteArray(reinterpret_cast<char const*>(out.data()), int(out.size()));
    } else {
        file = take(data, size, size);
    }
    {
        QFile out(state->path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(file);
    }
    ColorSet set;
    if (ColorSetListModel::ReadColorSetFile(state->path, set)) {
        for (NamedColor const& color : set.GetColors())
            if (!color.mColor.isValid())
                __builtin_trap(); // only colours that read are kept
    }
    return 0;
}
