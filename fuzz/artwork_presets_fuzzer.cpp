// The new-artwork window's named sizes: any bytes as the presets file of
// the data folder, listed when the window is made, and every listed size
// chosen in turn, as a click on its row does.
#include "common/core/messages.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/toolkit/list_widget.h"
#include "fuzz_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

FuzzHome<QApplication>* home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QApplication>("fuzz_artwork_presets");
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const path = DialogNewArtworkBase::GetPresetsPath();
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    DialogNewArtworkBase dialog(nullptr);
    ListWidget* const list = dialog.mpListWidgetPreset;
    for (int row = 0; row < list->count() && row < 64; ++row) {
        emit list->itemClicked(list->item(row));
        if (!std::isfinite(dialog.GetCanvasWidth()) || !std::isfinite(dialog.GetCanvasHeight()))
            __builtin_trap();
    }
    return 0;
}
