// Feeds the Corona document reader with hostile documents. The first byte
// chooses the form of the rest: 0 modulo 3, the bytes of the container
// itself; 1, a list of entries (name length, name, data length, data) packed
// into a well-formed zip; 2, the text of "artwork.xml", packed with a layer
// picture, which reaches the layer, field and palette readers at once. Every
// input is loaded into a fresh 8 x 8 artwork; exceptions with a message are
// the reader's way of refusing, anything else is a finding.

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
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
#include "fuzz_home.h"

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
    FuzzHome<QGuiApplication> home{"fuzz_corona_document"};
    Painter painter;
    QString document = home.FilePath("input.lum");
    QByteArray picture = fuzz_input::solid_png(kSide, Qt::red);
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    state = new State;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (!fuzz_input::write_document(state->document, data, size, state->picture))
        return 0;

    Painter& painter = state->painter;
    painter.mManager->RemoveAllLayers();
    try {
        FileFormatCorona(&painter).Load(state->document);
    } catch (std::exception const&) {
        // Refused with a message.
    }
    return 0;
}
