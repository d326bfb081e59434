// Pictures from outside: opened and imported files (read from disk, the
// format from the content), dropped or pasted bytes (read in memory) and
// the corners of the data folder's textures and papers that tiles and
// previews show. Any bytes as all three; what loads stays within its bound.
#include "fuzz_home.h"
#include "common/core/image_file.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

struct State
{
    FuzzHome<QGuiApplication> home{"fuzz_picture"};
    QString path = home.FilePath("picture");
};

State* state = nullptr;

void check_bound(QImage const& image)
{
    if (qint64(image.width()) * image.height() > kMaxLoadedImagePixels)
        __builtin_trap(); // the header check let a larger picture through
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    {
        QFile file(state->path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    try {
        QImage image;
        load_image_file(image, state->path);
        check_bound(image);
    } catch (ImageFileError const&) {
        // Refused with a message.
    } catch (std::bad_alloc const&) {
        // Reported as a memory shortage by the callers.
    }
    check_bound(picture_from_bytes(bytes));
    QImage const corner = read_image_corner(state->path, QSize(40, 24));
    if (corner.width() > 40 || corner.height() > 24)
        __builtin_trap(); // a corner is never larger than asked
    return 0;
}
