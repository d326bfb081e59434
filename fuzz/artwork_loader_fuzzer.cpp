// Feeds the artwork loader with hostile documents. The first byte chooses the
// form of the rest: even, the bytes of the container itself; odd, a list of
// entries (name length, name, data length, data) packed into a well-formed
// zip, which lets the fuzzer reach the text, the arrays and the pictures.
// Every input is loaded into a fresh 8 x 8 artwork; exceptions with a message
// are the loader's way of refusing, anything else is a finding.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "fuzz_home.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/messages.h"
#include "fileformats/file_format_aquarelle.h"
#include "document_input.h"
#include "fluid/fluid.h"
#include "fluid/layer_fluid.h"

namespace {

constexpr int kSide = 8;

class Host : public LayerManagerHost
{
public:
    Canvas mCanvas{"", float(kSide), float(kSide)};

    Canvas* GetCanvas() override { return &mCanvas; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return type == LayerType::FLUID ? new LayerFluid(width, height, id) : nullptr;
    }
};

class Painter : public PainterInterface
{
public:
    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return mFluid.get(); }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mHost.mCanvas; }
    LayerManager* GetLayerManager() override { return mManager.get(); }

    Host mHost;
    Palette mPalette;
    std::unique_ptr<Fluid> mFluid = std::make_unique<Fluid>();
    std::unique_ptr<LayerManager> mManager = std::make_unique<LayerManager>(&mHost);
};

struct State
{
    FuzzHome<QGuiApplication> home{"fuzz_artwork_loader"};
    Painter painter;
    QString document = home.FilePath("input.vel");
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Warnings about papers that cannot be stored are expected; nobody reads them.
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    state = new State;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    bool const entries = data[0] & 1;
    ++data;
    --size;
    QFile::remove(state->document);
    if (entries) {
        fuzz_input::write_entries(state->document, data, size);
    } else {
        if (!fuzz_input::write_raw(state->document, data, size))
            return 0;
    }

    Painter& painter = state->painter;
    painter.mManager->RemoveAllLayers();
    float canvasSize[2] = {0, 0};
    int layerCount = 0, safeBoundary = 0, units = 0;
    float sampling = 0;
    FileFormat::ReadArtworkInfo(state->document, canvasSize, &layerCount, &safeBoundary, &units, &sampling);
    try {
        FileFormatAquarelle(&painter).Load(state->document);
    } catch (std::exception const&) {
        // Refused with a message.
    }
    FileFormat::LoadPreview(state->document);
    // Adopted papers would pile up and slow every later input.
    QDir(state->home.FilePath("data/Papers")).removeRecursively();
    return 0;
}
