// Feeds the Corona document reader with hostile documents. The first byte
// chooses the form of the rest: 0 modulo 3, the bytes of the container
// itself; 1, a list of entries (name length, name, data length, data) packed
// into a well-formed zip; 2, the text of "artwork.xml", packed with a layer
// picture, which reaches the layer, field and palette readers at once. Every
// input is loaded into a fresh 8 x 8 artwork; exceptions with a message are
// the reader's way of refusing, anything else is a finding.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "animation/animation_manager.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/messages.h"
#include "fileformats/file_format_corona.h"
#include "corona_document_painter.h"
#include "document_input.h"

namespace {

constexpr int kSide = 8;

// The document's painter, of the size the reads use.
class Painter : public CoronaDocumentPainter
{
public:
    Painter() : CoronaDocumentPainter(kSide, kSide) {}
};

struct State
{
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Painter> painter;
    QString document;
    QByteArray picture;
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char name[] = "fuzz_corona_document";
    static char* qtArgv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("OMP_NUM_THREADS", "1");
    state = new State;
    state->app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    state->dir = std::make_unique<QTemporaryDir>();
    qputenv("VELLORA_DATA_DIR", (state->dir->path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (state->dir->path() + "/config").toUtf8());
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    state->painter = std::make_unique<Painter>();
    state->document = state->dir->path() + "/input.lum";
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer buffer(&state->picture);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    int const form = data[0] % 3;
    ++data;
    --size;
    QFile::remove(state->document);
    if (form == 1) {
        fuzz_input::write_entries(state->document, data, size);
    } else if (form == 2) {
        QByteArray const xml(reinterpret_cast<char const*>(data), int(size));
        fuzz_input::write_zip(state->document, {{"artwork.xml", xml}, {"layer0.png", state->picture}});
    } else {
        if (!fuzz_input::write_raw(state->document, data, size))
            return 0;
    }

    Painter& painter = *state->painter;
    painter.mManager->RemoveAllLayers();
    try {
        FileFormatCorona(&painter).Load(state->document);
    } catch (std::exception const&) {
        // Refused with a message.
    }
    return 0;
}
