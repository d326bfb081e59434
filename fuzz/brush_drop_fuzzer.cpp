// Brush presets from outside: any bytes as a preset file (a PNG picture
// carrying its record), dropped as a file or handed over as a download, and
// any text as the page a browser drops, which is searched for the preset's
// address. The first byte chooses: 0 modulo 3, the bytes as a downloaded
// preset; 1, the bytes dropped as a file; 2, the bytes dropped as a page.
#include "common/core/messages.h"
#include "common/qt/presets/brush_presets_model.h"
#include "common/qt/presets/brush_presets_view.h"
#include "fileformats/brush_preset.h"
#include "fuzz_home.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QNetworkProxy>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

class View : public BrushPresetsView
{
public:
    View() : BrushPresetsView(nullptr) {}
    using BrushPresetsView::dropEvent;
};

FuzzHome<QApplication>* home = nullptr;

void drop(View& view, QMimeData& mime)
{
    QDropEvent event(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&event);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QApplication>("fuzz_brush_drop");
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    // An address found in a page is fetched: through a proxy that answers
    // nothing at once, so no input reaches the network.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int const form = data[0] % 3;
    QByteArray const bytes(reinterpret_cast<char const*>(data + 1), int(size - 1));
    QDir folder(home->FilePath("Brushes"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    BrushPresetsModel model(folder, nullptr);
    View view;
    view.SetModel(&model);
    if (form == 0) {
        BrushPreset preset;
        if (!preset.LoadFromData(bytes) && preset.GetError().isEmpty())
            __builtin_trap(); // a refusal says why
        view.AddBrushFromData("https://example.invalid/brushes/a_brush.png", bytes);
    } else if (form == 1) {
        QString const path = home->FilePath("dropped.png");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
        file.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        drop(view, mime);
    } else {
        QMimeData mime;
        mime.setHtml(QString::fromUtf8(bytes));
        drop(view, mime);
    }
    QCoreApplication::processEvents();
    return 0;
}
