// Feeds the Tindra document reader with hostile documents. The first byte
// chooses the form of the rest: 0 modulo 3, the bytes of the container
// itself; 1, a list of entries (name length, name, data length, data) packed
// into a well-formed zip; 2, the text of "artwork.xml", packed with a layer
// picture, which reaches the stroke reader at once. Every input is loaded
// into a fresh 8 x 8 artwork; exceptions with a message are the reader's way
// of refusing, anything else is a finding.

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <exception>
#include <memory>

#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/messages.h"
#include "fileformats/file_format_tindra.h"
#include "document_input.h"
#include "fuzz_home.h"

namespace {

constexpr int kSide = 8;

class Host : public LayerManagerHost
{
public:
    Canvas mCanvas{"", float(kSide), float(kSide)};

    Canvas* GetCanvas() override { return &mCanvas; }
};

class Painter : public PainterInterface
{
public:
    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mHost.mCanvas; }
    LayerManager* GetLayerManager() override { return mManager.get(); }
    BrushTindra* GetBrushTindra() override { return &mBrush; }

    Host mHost;
    Palette mPalette;
    BrushTindra mBrush;
    std::unique_ptr<LayerManager> mManager = std::make_unique<LayerManager>(&mHost);
};

struct State
{
    FuzzHome<QGuiApplication> home{"fuzz_tindra_document"};
    Painter painter;
    QString document = home.FilePath("input.tpa");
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
        FileFormatTindra(&painter).Load(state->document);
    } catch (std::exception const&) {
        // Refused with a message.
    }
    return 0;
}
